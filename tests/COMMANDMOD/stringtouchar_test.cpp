#include "stringtouchar.h"

#include <gtest/gtest.h>

namespace {

TEST(StringToUCharTest, DecimalTextsWrapModulo256) {
    struct Row {
        const char *text;
        unsigned int expected;
    } rows[] = {
        {"", 0},    {"abc", 0},  {"7", 7},    {"  255", 255}, {"\t\n 9", 9},
        {"256", 0}, {"300", 44}, {"-1", 255}, {"-0", 0},      {"+12x", 12},
        {"- 5", 0}, {"1e3", 1},  {"0003", 3}, {"12 34", 12},  {"99999999999", 255},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.expected, static_cast<unsigned int>(stringToUChar(row.text)))
            << "\"" << row.text << "\"";
}

} // namespace
