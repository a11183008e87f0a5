#include "ostrapersonality.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace LanguageSettingsTest {

namespace PS = OSTRAPERSONALITY;

// Sets or unsets LANG for the scope and puts the value before back.
class ScopedLang {
public:
    explicit ScopedLang(const char *value) {
        const char *before = std::getenv("LANG");
        m_hadValue = before != nullptr;
        if (m_hadValue)
            m_before = before;
        if (value != nullptr)
            setenv("LANG", value, 1);
        else
            unsetenv("LANG");
    }
    ~ScopedLang() {
        if (m_hadValue)
            setenv("LANG", m_before.c_str(), 1);
        else
            unsetenv("LANG");
    }

private:
    bool m_hadValue;
    std::string m_before;
};

TEST(SystemLanguage, TheFirstTwoCharactersOfLangWhenTheyNameALanguage) {
    struct Row {
        const char *lang; // null: unset
        const char *code;
    } rows[] = {
        {"de_DE.UTF-8", "de"}, {"pt_BR", "pt"},      {"zh_CN.GB18030", "zh"},
        {"ja_JP.eucJP", "ja"}, {"ru", "ru"},         {"es_ES", "es"},
        {"fr_CA", "fr"},       {"it_IT@euro", "it"}, {"en_GB", "en"},
        {"C", "en"},           {"POSIX", "en"},      {"EN_US", "en"},
        {"nl_NL", "en"},       {"e", "en"},          {"", "en"},
        {"sy_XX", "en"},       {nullptr, "en"},
    };
    for (const Row &row : rows) {
        ScopedLang lang(row.lang);
        EXPECT_EQ(row.code, PS::getSystemLanguage()) << (row.lang ? row.lang : "(unset)");
    }
}

TEST(LanguageTable, EveryRowRoundTripsThroughIndexCodeAndKey) {
    const char *const rows[][2] = {
        {"sy", "STR_LANGUAGE_SYSTEM"},     {"en", "STR_LANGUAGE_ENGLISH"},
        {"de", "STR_LANGUAGE_GERMAN"},     {"es", "STR_LANGUAGE_SPANISH"},
        {"fr", "STR_LANGUAGE_FRENCH"},     {"it", "STR_LANGUAGE_ITALIAN"},
        {"ja", "STR_LANGUAGE_JAPANESE"},   {"zh", "STR_LANGUAGE_CHINESE"},
        {"pt", "STR_LANGUAGE_PORTUGUESE"}, {"ru", "STR_LANGUAGE_RUSSIAN"},
    };
    for (int index = 0; index < 10; ++index) {
        const std::string code = rows[index][0];
        EXPECT_EQ(code, PS::getLanguageCode(index)) << index;
        EXPECT_EQ(index, PS::getLanguageIndex(code)) << code;
        EXPECT_EQ(rows[index][1], PS::getLanguageStringId(code)) << code;
        EXPECT_EQ(code, PS::getLanguageCodeFromStringId(rows[index][1])) << code;
        EXPECT_EQ(code, PS::getLanguageCode(PS::getLanguageIndex(code))) << code;
        EXPECT_EQ(code, PS::getLanguageCodeFromStringId(PS::getLanguageStringId(code))) << code;
    }
}

TEST(LanguageTable, UnknownInputsGetTheFallbacks) {
    for (int index : {10, -1, 11, INT_MAX, INT_MIN})
        EXPECT_EQ("en", PS::getLanguageCode(index)) << index;
    for (const char *code : {"xx", "EN", "en_US", "e", "", "sy "})
        EXPECT_EQ(0, PS::getLanguageIndex(code)) << code;
    for (const char *code : {"xx", "EN", "en_US", ""})
        EXPECT_EQ("", PS::getLanguageStringId(code)) << code;
    for (const char *key :
         {"STR_LANGUAGE_DUTCH", "str_language_english", "STR_LANGUAGE_ENGLISH ", "", "en"})
        EXPECT_EQ("", PS::getLanguageCodeFromStringId(key)) << key;
}

TEST(LanguageSettings, TheRecordStartsCleared) {
    EXPECT_FALSE(PS::LangSettings.flag);
    EXPECT_EQ("", PS::LangSettings.firstText);
    EXPECT_EQ("", PS::LangSettings.secondText);
    EXPECT_EQ("", PS::LangSettings.thirdText);
}

} // namespace LanguageSettingsTest
