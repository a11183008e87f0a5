#include "marketingblocks.h"

#include "interfaceidentifier.h"
#include "map.h"
#include "stringutils.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace Interface {
namespace StorageMod {
namespace PhysicalDrive {
INTERFACE_IDENTIFIER(ATTR_NAME_TOTAL_BLOCKS);
INTERFACE_IDENTIFIER(ATTR_NAME_BLOCK_SIZE);
INTERFACE_IDENTIFIER(ATTR_NAME_MARKETING_BLOCKS);
} // namespace PhysicalDrive
} // namespace StorageMod
} // namespace Interface

namespace {

namespace PD = Interface::StorageMod::PhysicalDrive;

typedef Common::map<std::string, std::string, Common::less<std::string>> TextMap;

const uint16_t DEFAULT_BLOCK_SIZE = 512;

// Block counts of well-known drive sizes and their nominal counts.
const char *const KNOWN_TOTALS[][2] = {
    {"644700", "675840"},         {"636508", "675840"},         {"1091000", "1126400"},
    {"1082808", "1126400"},       {"2051000", "2202010"},       {"2042808", "2202010"},
    {"4110000", "4404020"},       {"8386000", "9017758"},       {"8380080", "9017758"},
    {"8377808", "9017758"},       {"8371888", "9017758"},       {"17765332", "19084088"},
    {"17765308", "19084088"},     {"71132960", "75497478"},     {"117210240", "125829120"},
    {"117231408", "125829120"},   {"143374738", "150994948"},   {"234441648", "251658240"},
    {"286749488", "306184198"},   {"292968750", "314572800"},   {"312581808", "335544320"},
    {"488397168", "524288000"},   {"585937500", "629145600"},   {"585929308", "629145600"},
    {"781250000", "838860800"},   {"879097968", "943718400"},   {"976773168", "1048576000"},
    {"1172123568", "1258291200"}, {"1465149168", "1572864000"}, {"1953525168", "2147483648"},
    {"3907029168", "4294967296"}, {"5860533168", "6442450944"}, {"7814037168", "8589934592"},
};

// Filled on first use, never changed afterwards.
TextMap s_knownTotals;

// The "%f" text of value cut right after the first digit behind the point
// (no rounding); a text without a point stays whole.
std::string cutToOneDecimal(double value) {
    int size = std::snprintf(nullptr, 0, "%f", value);
    if (size <= 0)
        return "0";
    std::vector<char> text(size_t(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%f", value);
    std::string printed(text.data());
    std::string::size_type point = printed.find('.');
    if (point != std::string::npos && point + 2 <= printed.size())
        printed.resize(point + 2);
    return printed;
}

} // namespace

namespace Operations {

std::string getMarketingBlocks(const Core::Device &drive) {
    if (s_knownTotals.empty())
        for (const auto &row : KNOWN_TOTALS)
            s_knownTotals[row[0]] = row[1];
    if (!drive.hasAttribute(PD::ATTR_NAME_TOTAL_BLOCKS))
        return "";
    const std::string total = drive.getAttributeAsString(PD::ATTR_NAME_TOTAL_BLOCKS);
    TextMap::iterator known = s_knownTotals.find(total);
    if (known != s_knownTotals.end())
        return known->second;

    uint16_t blockSize = DEFAULT_BLOCK_SIZE;
    if (drive.hasAttribute(PD::ATTR_NAME_BLOCK_SIZE))
        blockSize =
            Common::toInteger<unsigned short>(drive.getAttributeAsString(PD::ATTR_NAME_BLOCK_SIZE));
    // A size of 0 would leave the division below without meaning.
    if (blockSize == 0)
        blockSize = DEFAULT_BLOCK_SIZE;

    double bytes = std::strtod(total.c_str(), nullptr) * blockSize;
    // A text such as "inf" or "nan" is no count of blocks.
    if (!std::isfinite(bytes) || bytes < 0)
        bytes = 0;
    unsigned thousands = 0;
    while (bytes >= 1000) {
        bytes /= 1000;
        ++thousands;
    }
    double nominal = std::strtod(cutToOneDecimal(bytes).c_str(), nullptr);
    for (unsigned i = 0; i < thousands; ++i)
        nominal *= 1024;
    const double blocks = nominal / blockSize;
    const uint64_t limit = std::numeric_limits<uint64_t>::max();
    // Totals near the top of 64 bits grow past it; they stay at its top.
    const uint64_t whole = blocks >= 18446744073709551615.0 ? limit : uint64_t(blocks);
    const uint64_t tens = whole / 10 * 10;
    return std::to_string(tens > limit - 10 ? tens : tens + 10);
}

} // namespace Operations
