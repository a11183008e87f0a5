// The text report scanner and the two summaries on arbitrary text: the
// scanner is driven in its calling order as the summaries drive it, then
// both summaries are collected and written from the same text.
#include "reportsummary.h"
#include "textreportscanner.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

namespace PLN = OSTRAPLN_PRIVATE;

// Bounds the scan on texts that never end an entry run.
const int TEXT_FUZZ_STEPS = 100000;

void textFuzzScan(const std::string &text) {
    Common::shared_ptr<char> buffer(new char[text.size() + 1], Common::ArrayForm());
    std::memcpy(buffer.get(), text.data(), text.size());
    PLN::TextReportScanner scanner(buffer, text.size());
    std::string key;
    std::string value;
    int steps = 0;
    while (scanner.nextEntry(key, value) && ++steps < TEXT_FUZZ_STEPS) {
    }
    std::string name;
    while (scanner.nextController(name) && ++steps < TEXT_FUZZ_STEPS) {
        while (scanner.nextRISArea() && ++steps < TEXT_FUZZ_STEPS) {
            while (scanner.nextEntry(key, value) && ++steps < TEXT_FUZZ_STEPS) {
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    textFuzzScan(text);
    for (bool eventLog : {false, true}) {
        Common::OutputStreamToBuffer out;
        PLN::writeReportSummary(text, out, eventLog);
    }
    return 0;
}
