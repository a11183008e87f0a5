#include "ostraplnplaceholders.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// What each row of the list answers today, by row (no row is left).
const std::map<std::string, std::function<void()>> &placeholderAnswers() {
    static const std::map<std::string, std::function<void()>> answers;
    return answers;
}

} // namespace

// Each row of the report library's placeholder list answers as the list
// says, and no answer is checked for a row the list no longer has.
TEST(ReportLibraryPlaceholders, EveryRowAnswersAsListed) {
#define VARDEX_OSTRAPLN_ROW_NAME(service) #service,
    const std::vector<std::string> rows = {VARDEX_OSTRAPLN_PLACEHOLDERS(VARDEX_OSTRAPLN_ROW_NAME)};
#undef VARDEX_OSTRAPLN_ROW_NAME
    const std::map<std::string, std::function<void()>> &answers = placeholderAnswers();
    for (const std::string &row : rows) {
        SCOPED_TRACE(row);
        std::map<std::string, std::function<void()>>::const_iterator answer = answers.find(row);
        ASSERT_NE(answers.end(), answer) << "no answer checked for this row";
        answer->second();
    }
    EXPECT_EQ(rows.size(), answers.size()) << "an answer is checked for a row no longer listed";
}
