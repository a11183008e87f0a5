#include "reportpresentation.h"

#include "diagnosticconversion.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "stringutils.h"
#include "timeseam.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

// Byte counts, capacities and the report time as texts, and the display
// values of the (name, value) pairs that diagnostic composites carry.
namespace OSTRAPLN_PRIVATE {

namespace {

namespace TextDeviceIds = Interface::KORALMod::Device;

const char *const TEXT_BLOCK_SIZE = "ATTR_NAME_BLOCK_SIZE";
const char *const TEXT_ROTATIONAL_SPEED = "ATTR_NAME_ROTATIONAL_SPEED";
const char *const TEXT_ASSOCIATION = "ATTR_NAME_ASSOCIATION";
const char *const TEXT_VALUE_PREFIX = "ATTR_VALUE_";

// How a pair's value is shown, by the name it stands under.
enum TextAttributeRule {
    TEXT_ONE_BASED,
    TEXT_BLOCKS_IN_BYTES,
    TEXT_BYTES,
    TEXT_FREE_BLOCKS,
    TEXT_TOTAL_BLOCKS,
    TEXT_DELAY,
    TEXT_PERCENT,
    TEXT_PERCENT_TWO_PLACES,
};

struct TextAttributeRow {
    const char *name;
    TextAttributeRule rule;
};

const TextAttributeRow TEXT_ATTRIBUTE_RULES[] = {
    {"ATTR_NAME_DRIVE_NUMBER", TEXT_ONE_BASED},
    {"ATTR_NAME_BUS", TEXT_ONE_BASED},
    {"ATTR_NAME_HBA_PORT", TEXT_ONE_BASED},
    {"ATTR_NAME_USEABLE_BLOCKS", TEXT_BLOCKS_IN_BYTES},
    {"ATTR_NAME_STRIPE_SIZE", TEXT_BLOCKS_IN_BYTES},
    {"ATTR_NAME_CACHE_SIZE_READ", TEXT_BLOCKS_IN_BYTES},
    {"ATTR_NAME_CACHE_SIZE_WRITE", TEXT_BLOCKS_IN_BYTES},
    {"ATTR_NAME_CONTROLLER_MEMORY_SIZE", TEXT_BLOCKS_IN_BYTES},
    {"ATTR_NAME_CACHE_SIZE_TOTAL", TEXT_BLOCKS_IN_BYTES},
    {"ATTR_NAME_CACHE_SIZE_TOTAL_BBBWC", TEXT_BLOCKS_IN_BYTES},
    {"ATTR_NAME_CACHE_SIZE_TOTAL_NON_BBBWC", TEXT_BLOCKS_IN_BYTES},
    {"ATTR_NAME_DISK_EXTENT_SIZE", TEXT_BYTES},
    {"ATTR_NAME_FREE_BLOCKS", TEXT_FREE_BLOCKS},
    {"ATTR_NAME_TOTAL_BLOCKS", TEXT_TOTAL_BLOCKS},
    {"ATTR_NAME_MNP_DELAY", TEXT_DELAY},
    {"ATTR_NAME_ERASE_PERCENT_COMPLETE", TEXT_PERCENT},
    {"ATTR_NAME_EXPAND_PERCENT_COMPLETE", TEXT_PERCENT},
    {"ATTR_NAME_REBUILD_PERCENT_COMPLETE", TEXT_PERCENT},
    {"ATTR_NAME_PARITY_INITIALIZATION_PERCENTAGE", TEXT_PERCENT},
    {"ATTR_NAME_PARITY_INITIALIZATION_PERCENTAGE_EXTENDED", TEXT_PERCENT_TWO_PLACES},
};

// The (name, value) pair an attribute holds, in place; an empty name and
// value when it holds anything else.
const Core::AttributePair &textHeldPair(const Core::AttributePair &attribute) {
    static const Core::AttributePair NONE{std::string(), Core::AttributeValue()};
    if (const Core::AttributePair *pair = attribute.second.get<Core::AttributePair>())
        return *pair;
    return NONE;
}

// The rule for values under the name; null for a value shown as it is.
// Every pair a report shows is looked up: the rules are hashed by name once.
const TextAttributeRow *textAttributeRule(const std::string &name) {
    static const std::unordered_map<std::string, const TextAttributeRow *> RULES = [] {
        std::unordered_map<std::string, const TextAttributeRow *> rules;
        for (const TextAttributeRow &row : TEXT_ATTRIBUTE_RULES)
            rules.emplace(row.name, &row);
        return rules;
    }();
    const auto found = RULES.find(name);
    return found != RULES.end() ? found->second : nullptr;
}

} // namespace

std::string formatScaledNumber(int64_t bytes, bool base1024, int &exponent, bool alwaysFraction,
                               bool noFraction) {
    // Counted unsigned: a product that ran past the signed range still
    // shows its digits without a sign.
    const unsigned long long count = static_cast<unsigned long long>(bytes);
    unsigned long long unit = 1;
    int chosen = 0;
    for (int scale = 15; scale >= 3; scale -= 3) {
        unsigned long long scaleUnit = 1;
        for (int step = 0; step < scale / 3; ++step)
            scaleUnit *= base1024 ? 1024ull : 1000ull;
        if ((exponent == 0 && count >= scaleUnit) || exponent == scale) {
            unit = scaleUnit;
            chosen = scale;
            break;
        }
    }
    exponent = chosen;
    const unsigned long long whole = count / unit;
    const unsigned long long tenth = chosen == 0 ? 0 : (count % unit) * 10 / unit;
    std::string text = std::to_string(whole);
    if (alwaysFraction || (tenth != 0 && !noFraction))
        text += "." + std::to_string(tenth);
    return text;
}

std::string formatByteSize(int64_t bytes, bool base1024, bool alwaysFraction, bool decimalLabels) {
    static const char *const BINARY_SUFFIXES[] = {" KiB", " MiB", " GiB", " TiB", " PiB"};
    static const char *const DECIMAL_SUFFIXES[] = {" KB", " MB", " GB", " TB", " PB"};
    int exponent = 0;
    const std::string number =
        formatScaledNumber(bytes, base1024, exponent, alwaysFraction, !alwaysFraction);
    const int unit = exponent / 3 - 1;
    if (unit < 0 || unit > 4)
        return number;
    return number + (base1024 && !decimalLabels ? BINARY_SUFFIXES : DECIMAL_SUFFIXES)[unit];
}

std::string formatCapacity(uint64_t bytes) {
    const unsigned long long tera = 1000000000000ull;
    if (bytes < tera) {
        // The one capacity whose label is below its decimal quotient.
        const unsigned long long whole = bytes == 73407865856ull ? 72 : bytes / 1000000000ull;
        return std::to_string(whole) + " GB";
    }
    const unsigned long long tenth = (bytes % tera) * 10 / tera;
    return std::to_string(bytes / tera) +
           (tenth != 0 ? "." + std::to_string(tenth) : std::string()) + " TB";
}

std::string timeText(const std::tm &local) {
    char date[90];
    if (std::strftime(date, sizeof date, "%A %B %d, %Y", &local) == 0)
        date[0] = '\0';
    const int hour = local.tm_hour;
    const int clockHour = hour == 0 ? 12 : (hour >= 13 && hour <= 23 ? hour - 12 : hour);
    char text[256];
    std::snprintf(text, sizeof text, "%s %u:%02u:%02u%s", date, static_cast<unsigned>(clockHour),
                  static_cast<unsigned>(local.tm_min), static_cast<unsigned>(local.tm_sec),
                  hour >= 0 && hour <= 11 ? "AM" : "PM");
    return text;
}

std::string currentTimeText() {
    std::tm local = std::tm();
    if (!Common::localNow(local))
        return std::string();
    return timeText(local);
}

std::string percentText(const std::string &value, unsigned decimals) {
    char pattern[32];
    std::snprintf(pattern, sizeof pattern, "%%.%uf", decimals);
    char text[32];
    std::snprintf(text, sizeof text, pattern, std::strtod(value.c_str(), nullptr));
    return std::string(text) + "%";
}

std::string oneBasedNumberText(const std::string &value) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", Common::toInteger<unsigned int>(value) + 1u);
    return text;
}

std::string formatAttributeValue(const std::string &name, const std::string &value,
                                 const std::string &type, uint64_t blockSize) {
    const TextAttributeRow *row = textAttributeRule(name);
    if (row == nullptr)
        return value;
    const unsigned long long number = Common::toInteger<unsigned long>(value);
    const int64_t blockBytes = static_cast<int64_t>(number * blockSize);
    switch (row->rule) {
    case TEXT_ONE_BASED:
        return oneBasedNumberText(value);
    case TEXT_BLOCKS_IN_BYTES:
        return formatByteSize(blockBytes, true, false, false);
    case TEXT_BYTES:
        return formatByteSize(static_cast<int64_t>(number), true, false, false);
    case TEXT_FREE_BLOCKS:
        return formatByteSize(blockBytes, true, true, true);
    case TEXT_TOTAL_BLOCKS:
        return type == Interface::StorageMod::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE
                   ? formatCapacity(number * blockSize)
                   : value;
    case TEXT_DELAY:
        return value == "0" ? "Disabled" : value + " min";
    case TEXT_PERCENT:
        return percentText(value, 0);
    case TEXT_PERCENT_TWO_PLACES:
        return percentText(value, 2);
    }
    return value;
}

DisplayDeviceFacts displayDeviceFacts(const Common::shared_ptr<Core::Device> &device) {
    DisplayDeviceFacts facts;
    if (!device.isNull()) {
        if (device->hasAttribute(TEXT_BLOCK_SIZE))
            facts.blockSize =
                Common::toInteger<unsigned long>(device->getAttributeAsString(TEXT_BLOCK_SIZE));
        facts.type = device->getAttributeAsString(TextDeviceIds::ATTR_NAME_TYPE);
    }
    return facts;
}

namespace {

// The display text of the pair, the device read through the two only: the
// associated device's name (for an association pair) and the facts (for a
// name with a rule), each asked only when the pair needs it.
template <typename AssociatedName, typename Facts>
std::string textPairDisplayValue(const Core::AttributePair &attribute,
                                 const AssociatedName &associatedName, const Facts &facts) {
    const Core::AttributePair &pair = textHeldPair(attribute);
    const std::string &name = pair.first;
    std::string scratch;
    const std::string &value = valueText(pair.second, scratch);

    const std::string shown = CKVRPresenter::getDisplayValue(name, value, std::string());
    if (shown != value)
        return shown;
    if (name == TEXT_ROTATIONAL_SPEED)
        return value + " RPM";
    if (name == TEXT_ASSOCIATION) {
        const Core::AttributeMap *criteria = pair.second.get<Core::AttributeMap>();
        const std::string target =
            associatedName(criteria != nullptr ? *criteria : Core::AttributeMap());
        return target.empty() ? value : target;
    }

    // A value under a name without a rule is shown as it is, whatever the
    // device: the device is read only for a name with one.
    if (textAttributeRule(name) != nullptr) {
        const DisplayDeviceFacts &device = facts();
        const std::string formatted =
            formatAttributeValue(name, value, device.type, device.blockSize);
        if (formatted != value)
            return formatted;
    }
    // Value identifiers read as words; free texts (serial numbers, models)
    // stay as the device gave them.
    if (value.compare(0, 11, TEXT_VALUE_PREFIX) == 0)
        return identifierToTitle(stripValuePrefix(name, value), " ");
    return value;
}

} // namespace

std::string
CKVRPresenter::getAttributeDisplayValue(const Core::AttributePair &attribute,
                                        const Common::shared_ptr<Core::Device> &device) {
    DisplayDeviceFacts facts;
    return textPairDisplayValue(
        attribute,
        [&device](const Core::AttributeMap &criteria) {
            return findAssociatedDeviceName(criteria, device);
        },
        [&device, &facts]() -> const DisplayDeviceFacts & {
            return facts = displayDeviceFacts(device);
        });
}

std::string CKVRPresenter::getAttributeDisplayValue(const Core::AttributePair &attribute,
                                                    const DisplayDeviceFacts &facts) {
    return textPairDisplayValue(
        attribute,
        [](const Core::AttributeMap &) {
            // Only the device tree names an associated device.
            assert(!"an association pair converted without the device tree");
            return std::string();
        },
        [&facts]() -> const DisplayDeviceFacts & { return facts; });
}

std::string pairValueText(const Core::AttributePair &attribute) {
    return identifierToTitle(stripAttributeNamePrefix(textHeldPair(attribute).first), " ");
}

} // namespace OSTRAPLN_PRIVATE
