#ifndef VARDEX_TESTS_GOLDENFILE_H
#define VARDEX_TESTS_GOLDENFILE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace TestUtil {

// The lines of a text ("\n" ends each line; a last line without it counts).
inline std::vector<std::string> linesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A line diff of two texts: common lines with "  ", lines only expected with
// "- ", lines only actual with "+ ", each with its line number in the
// expected and the actual text. Runs of more than two common lines are
// shortened to their ends.
inline std::string lineDiff(const std::string &expected, const std::string &actual) {
    const std::vector<std::string> a = linesOf(expected), b = linesOf(actual);
    // Longest common subsequence lengths of the suffixes.
    std::vector<std::vector<size_t>> common(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
    for (size_t i = a.size(); i-- > 0;)
        for (size_t j = b.size(); j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1
                                        : std::max(common[i + 1][j], common[i][j + 1]);
    std::ostringstream out;
    size_t i = 0, j = 0, same = 0;
    auto flushSame = [&](size_t upToI, size_t upToJ) {
        // The common lines before (upToI, upToJ), of which `same` are pending.
        if (same > 2)
            out << "  ... " << same - 2 << " equal lines\n";
        for (size_t k = same > 2 ? same - 2 : 0; k < same; ++k)
            out << "  " << (upToI - same + k + 1) << "," << (upToJ - same + k + 1) << ": "
                << a[upToI - same + k] << "\n";
        same = 0;
    };
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            ++same;
            ++i;
            ++j;
            continue;
        }
        flushSame(i, j);
        if (i < a.size() && (j == b.size() || common[i + 1][j] >= common[i][j + 1])) {
            out << "- " << (i + 1) << ": " << a[i] << "\n";
            ++i;
        } else {
            out << "+ " << (j + 1) << ": " << b[j] << "\n";
            ++j;
        }
    }
    if (same > 0)
        out << "  ... " << same << " equal lines\n";
    return out.str();
}

// Bytes as golden text: lines "OFFSET: XX XX ..." of 16 bytes each, the
// offset in six hexadecimal digits.
inline std::string hexLines(const uint8_t *bytes, size_t count) {
    std::string text;
    char cell[32];
    for (size_t at = 0; at < count; at += 16) {
        std::snprintf(cell, sizeof(cell), "%06zX:", at);
        text += cell;
        for (size_t i = at; i < count && i < at + 16; ++i) {
            std::snprintf(cell, sizeof(cell), " %02X", bytes[i]);
            text += cell;
        }
        text += '\n';
    }
    return text;
}

// The whole text against the file at path. On a mismatch the message is a
// line diff, and the actual text is written to actualPath (when given) so
// that it can be looked at or taken over.
inline testing::AssertionResult matchesGoldenFile(const std::string &path,
                                                  const std::string &actual,
                                                  const std::string &actualPath = std::string()) {
    std::ifstream golden(path, std::ios::binary);
    if (!golden.good())
        return testing::AssertionFailure() << "missing expected file " << path;
    std::stringstream expected;
    expected << golden.rdbuf();
    if (expected.str() == actual)
        return testing::AssertionSuccess();
    std::string written;
    if (!actualPath.empty()) {
        std::ofstream out(actualPath, std::ios::binary);
        out << actual;
        written = "; the actual text is in " + actualPath;
    }
    return testing::AssertionFailure()
           << path << " differs (- expected, + actual" << written << "):\n"
           << lineDiff(expected.str(), actual);
}

} // namespace TestUtil

#endif
