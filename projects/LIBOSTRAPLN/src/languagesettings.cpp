#include "ostrapersonality.h"

#include <cstdlib>
#include <string>

namespace OSTRAPERSONALITY {

LanguageSettingsRecord LangSettings;

namespace {

struct Language {
    const char *code;
    const char *key;
};

// By index. The codes and the keys are unique, so the first match is the
// only one whatever order a search takes.
const Language LANGUAGES[] = {
    {"sy", "STR_LANGUAGE_SYSTEM"},     {"en", "STR_LANGUAGE_ENGLISH"},
    {"de", "STR_LANGUAGE_GERMAN"},     {"es", "STR_LANGUAGE_SPANISH"},
    {"fr", "STR_LANGUAGE_FRENCH"},     {"it", "STR_LANGUAGE_ITALIAN"},
    {"ja", "STR_LANGUAGE_JAPANESE"},   {"zh", "STR_LANGUAGE_CHINESE"},
    {"pt", "STR_LANGUAGE_PORTUGUESE"}, {"ru", "STR_LANGUAGE_RUSSIAN"},
};
const int LANGUAGE_COUNT = int(sizeof(LANGUAGES) / sizeof(LANGUAGES[0]));
const int SYSTEM_INDEX = 0;
const int ENGLISH_INDEX = 1;

// The index of the row whose code is the text; -1 when none is.
int rowOfCode(const std::string &code) {
    for (int index = 0; index < LANGUAGE_COUNT; ++index)
        if (code == LANGUAGES[index].code)
            return index;
    return -1;
}

} // namespace

int getLanguageIndex(std::string code) {
    const int row = rowOfCode(code);
    return row < 0 ? SYSTEM_INDEX : row;
}

std::string getLanguageCode(int index) {
    if (static_cast<unsigned int>(index) >= static_cast<unsigned int>(LANGUAGE_COUNT))
        index = ENGLISH_INDEX;
    return LANGUAGES[index].code;
}

std::string getLanguageStringId(std::string code) {
    const int row = rowOfCode(code);
    return row < 0 ? std::string() : std::string(LANGUAGES[row].key);
}

std::string getLanguageCodeFromStringId(std::string stringId) {
    for (const Language &language : LANGUAGES)
        if (stringId == language.key)
            return language.code;
    return std::string();
}

std::string getSystemLanguage() {
    const char *lang = std::getenv("LANG");
    const std::string start = lang == nullptr ? std::string() : std::string(lang).substr(0, 2);
    const int row = rowOfCode(start);
    return row < 0 || row == SYSTEM_INDEX ? std::string(LANGUAGES[ENGLISH_INDEX].code) : start;
}

} // namespace OSTRAPERSONALITY
