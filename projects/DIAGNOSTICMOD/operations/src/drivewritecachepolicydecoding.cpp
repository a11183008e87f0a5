// The controller's drive write cache policy (CONTROLLER_PARAMETERS
// bDriveWriteCachePolicy): one two-bit code per drive class and drive state,
// each shown as a named node of the member.
#include "readdevicediagnosticinfo.h"

#include "boundedreader.h"
#include "controllerparametersidentifiers.h"

#include <string>

namespace {

// One byte per drive class from byte 280 on.
const size_t POLICY_OFFSET = 280;
const char *const POLICY_CLASSES[] = {"SAS_HDD",  "SAS_SSD",  "SATA_HDD",
                                      "SATA_SSD", "NVME_HDD", "NVME_SSD"};
// Three two-bit fields per byte, least significant first; bits 6-7 unread.
const char *const POLICY_STATES[] = {"CONFIGURED", "UNCONFIGURED", "HBA"};
// Per code: its action text and the number its node carries.
struct PolicyAction {
    const char *text;
    uint8_t nodeValue;
};
const PolicyAction POLICY_ACTIONS[] = {
    {"DEFAULT", 0}, {"ENABLE", 0}, {"DISABLE", 1}, {"UNDEFINED", 255}};

} // namespace

namespace Operations {

void ReadDeviceDiagnosticInfo::annotateDriveWriteCachePolicy(
    const Core::AttributeCompositePtr &structure, const unsigned char *reply, size_t size) {
    Core::AttributeCompositePtr member = findMember(structure, "bDriveWriteCachePolicy");
    const Common::BoundedReader bytes(reply, size);
    for (size_t cls = 0; cls < sizeof(POLICY_CLASSES) / sizeof(POLICY_CLASSES[0]); ++cls) {
        uint8_t byte = 0;
        bytes.u8(POLICY_OFFSET + cls, byte);
        for (size_t state = 0; state < sizeof(POLICY_STATES) / sizeof(POLICY_STATES[0]); ++state) {
            const PolicyAction &action = POLICY_ACTIONS[(byte >> (2 * state)) & 3];
            const std::string value = std::string("ATTR_VALUE_DRIVE_WRITE_CACHE_POLICY_") +
                                      POLICY_CLASSES[cls] + "_" + POLICY_STATES[state] +
                                      "_ACTION_IS_" + action.text;
            // The node carries the action's number, never the bit offset.
            annotateMemberBit(
                member, action.nodeValue,
                Interface::DiagnosticMod::ArrayController::ATTR_NAME_DRIVE_WRITE_CACHE_POLICY,
                value.c_str(), nullptr);
        }
    }
}

} // namespace Operations
