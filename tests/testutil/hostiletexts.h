#ifndef VARDEX_TESTS_TESTUTIL_HOSTILETEXTS_H
#define VARDEX_TESTS_TESTUTIL_HOSTILETEXTS_H

// Hostile device texts for the plain-text renderings, and the check that
// none of them forges a line there.
//
// The texts are those of the report writers' fuzz seed
// (fuzz/corpus/writers/hostile: each text a length byte and that many
// bytes, as the fuzz targets read their input): CR LF
// and lone line ends, escape sequences, NUL and other control bytes, DEL,
// and bytes that are no UTF-8. Each is given a tag of its own in front and
// a line break and a mark of its own behind, so that a test can tell what
// of it shows: the tagged text up to its first unprintable byte, never the
// mark behind its break.
//
//   for (const TestUtil::HostileText &t : TestUtil::hostileTexts("Zq")) ...
//   EXPECT_TRUE(TestUtil::plainTextHoldsNoForgery(output, "\r\n", texts));

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TestUtil {

struct HostileText {
    std::string text;  // what the device says
    std::string shown; // what a plain-text rendering may show of it
    std::string mark;  // behind its line break: never shown
};

inline std::string hostileSeedPath() {
    const std::string self = __FILE__;
    const std::string tests = self.substr(0, self.rfind("/testutil/"));
    return tests.substr(0, tests.rfind('/')) + "/fuzz/corpus/writers/hostile";
}

// The seed's texts that hold an unprintable byte, each tagged: tag + number
// + the seed's text + CR LF + the mark ("Fg" + tag + number).
inline std::vector<HostileText> hostileTexts(const std::string &tag) {
    std::ifstream in(hostileSeedPath(), std::ios::binary);
    const std::string seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<HostileText> texts;
    for (size_t at = 0; at < seed.size();) {
        const size_t length = static_cast<unsigned char>(seed[at++]);
        const std::string text = seed.substr(at, length);
        at += text.size();
        size_t printable = 0;
        while (printable < text.size() && static_cast<unsigned char>(text[printable]) >= 32 &&
               static_cast<unsigned char>(text[printable]) <= 126)
            ++printable;
        if (printable == text.size())
            continue;
        const std::string number = std::to_string(texts.size());
        HostileText hostile;
        hostile.mark = "Fg" + tag + number;
        hostile.text = tag + number + ":" + text + "\r\n" + hostile.mark;
        hostile.shown = tag + number + ":" + text.substr(0, printable);
        texts.push_back(hostile);
    }
    return texts;
}

// A plain-text rendering holds no forged line: every byte is printable
// ASCII, or part of the rendering's own line end (lineEnd, "\r\n" or "\n"),
// or a tab where the rendering lays out with tabs; no mark shows, so no
// line begins inside a device text; and each text in `shown` shows as far
// as it may.
inline ::testing::AssertionResult plainTextHoldsNoForgery(const std::string &output,
                                                          const std::string &lineEnd,
                                                          const std::vector<HostileText> &texts,
                                                          const std::vector<HostileText> &shown,
                                                          bool tabs = false) {
    for (size_t at = 0; at < output.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(output[at]);
        if (c >= 32 && c <= 126)
            continue;
        if (tabs && c == '\t')
            continue;
        if (output.compare(at, lineEnd.size(), lineEnd) == 0) {
            at += lineEnd.size() - 1;
            continue;
        }
        return ::testing::AssertionFailure() << "byte " << unsigned(c) << " at " << at << ": \""
                                             << output.substr(at < 40 ? 0 : at - 40, 80) << "\"";
    }
    for (const HostileText &text : texts)
        if (output.find(text.mark) != std::string::npos)
            return ::testing::AssertionFailure()
                   << "a line begins inside a device text: " << text.mark;
    for (const HostileText &text : shown)
        if (output.find(text.shown) == std::string::npos)
            return ::testing::AssertionFailure() << "not shown: \"" << text.shown << "\"";
    return ::testing::AssertionSuccess();
}

} // namespace TestUtil

#endif
