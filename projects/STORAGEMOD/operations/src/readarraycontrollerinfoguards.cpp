// The identify-reply length guards and the shared predicates of the
// controller information read.
#include "readarraycontrollerinfo.h"

#include "controllerinforeads.h"
#include "controllerstructures.h"
#include "schemasensefeature.h"

#include <cstring>

using namespace ControllerInfoReads;

namespace {

namespace GuardIdentify = ControllerStructures::IdentifyController;

const uint32_t GUARD_EXTRA_CONTROLLER_FLAGS = 286;
const unsigned GUARD_SENSE_FEATURE_PAGES_BIT = 31;  // of dwEvenMoreControllerFlags
const unsigned GUARD_NO_CACHE_OPERATIONS_BIT = 7;   // of dwExtraControllerFlags
const unsigned GUARD_PAGE_CACHE_OPERATIONS_BIT = 2; // of page 1/1's bFlags
const uint32_t GUARD_BOARD_PRESENT = 210;           // CACHE_CONFIG_STATUS bBoardPresent

// Ties the start of an attribute name to the position of its drive class among the six policy
// bytes.
struct PolicyClass {
    const char *prefix;
    size_t index;
};

// The drive classes in the order of the policy bytes.
const PolicyClass POLICY_CLASSES[] = {
    {"ATTR_NAME_DWC_POLICY_SAS_HDD", 0},  {"ATTR_NAME_DWC_POLICY_SAS_SSD", 1},
    {"ATTR_NAME_DWC_POLICY_SATA_HDD", 2}, {"ATTR_NAME_DWC_POLICY_SATA_SSD", 3},
    {"ATTR_NAME_DWC_POLICY_NVME_HDD", 4}, {"ATTR_NAME_DWC_POLICY_NVME_SSD", 5},
};

} // namespace

// Callers ask this before they trust the flag word at that offset, so that a short reply is told
// apart from one whose flags are clear.
bool identifyControllerCoversOffset268(const unsigned char *identify, size_t size) {
    return identifyCoversOffset(identify, size, GuardIdentify::EVEN_MORE_CONTROLLER_FLAGS);
}

// The same test for the flag word at 286. When it fails, callers turn to another source or leave
// their flags false.
bool identifyControllerCoversOffset286(const unsigned char *identify, size_t size) {
    return identifyCoversOffset(identify, size, GUARD_EXTRA_CONTROLLER_FLAGS);
}

// The length test stands first and short-circuits, so a reply too short for the word answers false
// without the bit being looked at.
bool supportsSenseFeaturePages(const unsigned char *identify, size_t size) {
    return identifyControllerCoversOffset268(identify, size) &&
           bit32(Common::BoundedReader(identify, size), GuardIdentify::EVEN_MORE_CONTROLLER_FLAGS,
                 GUARD_SENSE_FEATURE_PAGES_BIT);
}

// Swaps the ten-character name prefix for the value prefix and appends the state:
// ATTR_NAME_VOD_SUPPORTED with true gives ATTR_VALUE_VOD_SUPPORTED_TRUE. The first ten characters
// are dropped without being compared. A null name, or one of ten characters or fewer, gives
// ATTR_VALUE__TRUE or ATTR_VALUE__FALSE.
std::string flagValue(const char *name, bool set) {
    static const size_t PREFIX = std::strlen("ATTR_NAME_");
    const std::string text = name != nullptr ? name : "";
    return "ATTR_VALUE_" + (text.size() > PREFIX ? text.substr(PREFIX) : std::string()) +
           (set ? "_TRUE" : "_FALSE");
}

namespace Operations {

// Three sources are tried in order and the first one available decides alone. With feature pages
// read, a missing page 1/1 means false; the identify reply is not asked.
bool ReadArrayControllerInfo::supportsCacheOperations(const Reply &identify,
                                                      const Reply &cacheConfigStatus,
                                                      const Reply &featurePages,
                                                      bool featurePagesAvailable) {
    if (featurePagesAvailable) {
        Common::BoundedReader page;
        return nonEmptyPage(featurePages, true, 0x1, 0x1, page) &&
               bit8(page, 4, GUARD_PAGE_CACHE_OPERATIONS_BIT);
    }
    // The bit has the opposite sense to the page's: set means that cache operations are not
    // supported, hence the negation.
    if (identifyControllerCoversOffset286(identify.data(), identify.size()))
        return !bit32(identify, GUARD_EXTRA_CONTROLLER_FLAGS, GUARD_NO_CACHE_OPERATIONS_BIT);
    // Zero means no board until the status reply supplies the byte.
    uint8_t board = 0;
    readerOf(cacheConfigStatus).u8(GUARD_BOARD_PRESENT, board);
    return board != 0;
}

// The name's prefix picks the byte and a word within the name picks two bits of it. For a SATA_SSD
// name with UNCONFIGURED and a fourth byte of 0x09, (0x09 >> 2) & 3 is 2, which gives the disable
// value. An unknown prefix gives an empty string.
std::string ReadArrayControllerInfo::decodeDriveWriteCachePolicy(const std::string &attributeName,
                                                                 const uint8_t (&policyBytes)[6]) {
    const PolicyClass *found = nullptr;
    for (const PolicyClass &policy : POLICY_CLASSES)
        if (attributeName.compare(0, std::strlen(policy.prefix), policy.prefix) == 0) {
            found = &policy;
            break;
        }
    if (found == nullptr)
        return std::string();
    unsigned shift = 0;
    // UNCONFIGURED must be tested first because it contains CONFIGURED; in the other order bits
    // 2-3 would never be used. A name with none of the three words reads bits 0-1, as CONFIGURED
    // does.
    if (attributeName.find("UNCONFIGURED") != std::string::npos)
        shift = 2;
    else if (attributeName.find("CONFIGURED") != std::string::npos)
        shift = 0;
    else if (attributeName.find("HBA") != std::string::npos)
        shift = 4;
    switch ((policyBytes[found->index] >> shift) & 3u) {
    case 0:
        return Interface::StorageMod::ArrayController::ATTR_VALUE_DWC_POLICY_DWC_DEFAULT;
    case 1:
        return Interface::StorageMod::ArrayController::ATTR_VALUE_DWC_POLICY_DWC_ENABLE;
    case 2:
        return Interface::StorageMod::ArrayController::ATTR_VALUE_DWC_POLICY_DWC_DISABLE;
    // The two-bit value 3 has no name and gives the same empty string as an unknown drive class.
    default:
        return std::string();
    }
}

// Either condition is enough; the second is asked only when the expansion memory size is zero.
bool ReadArrayControllerInfo::hasExpansionAbilityInfo(const Schema::ArrayController &controller) {
    if (controller.getExpansionMemorySize() != 0)
        return true;
    return controller.isPowerlessTransformationSupported();
}

} // namespace Operations
