/*
 * Reads the maintenance flags of a controller and shows which devices have an operation running.
 * The reply is first dumped as a raw structure, then read again from the command's buffer to add
 * one node per flagged device. A fixed map is always tried, and controllers with more than 128
 * physical drives may add an extended map, which becomes a new member before its flags are
 * attached.
 */
#include "readdevicediagnosticinfo.h"

#include "boundedreader.h"
#include "controllerinfocmds.h"
#include "controllerstructuredecoding.h"

#include <cstddef>
#include <cstdint>

namespace {

const char *const MAINTENANCE_STRUCTURE = "MAINTENANCE_OPERATION";
const char *const MAINTENANCE_FIXED_MAP = "pbMaintenanceFlags";
const char *const MAINTENANCE_EXTENDED_MAP = "bExtendedMaintenanceFlags";
// One byte per device: 256 bytes from offset 8 end at 264, where the offset of the extended map is
// stored.
const size_t MAINTENANCE_FIXED_MAP_OFFSET = 8;
const unsigned MAINTENANCE_FIXED_MAP_DEVICES = 256;
const size_t MAINTENANCE_EXTENDED_OFFSET = 264;
// Above this many physical drives the controller keeps the extended map.
const uint16_t MAINTENANCE_FIXED_MAP_DRIVES = 128;

// The flags of one map byte; bits 3 to 7 mean nothing.
const char *const MAINTENANCE_FLAGS_LABEL = "ATTR_NAME_MAINTENANCE_FLAGS";
// The position in this array is the bit number, so the order must not change, and the bit loop
// below runs over exactly these three entries.
const char *const MAINTENANCE_FLAG_VALUES[] = {
    "ATTR_VALUE_MAINTENANCE_FLAGS_BLINKING",
    "ATTR_VALUE_MAINTENANCE_FLAGS_POWER_SUPPLY_LOAD_TEST_A_RUNNING",
    "ATTR_VALUE_MAINTENANCE_FLAGS_POWER_SUPPLY_LOAD_TEST_B_RUNNING",
};

// One index node per device whose flag byte is not 0, with a bit node per
// flag set, under member.
void appendMaintenanceFlags(const Core::AttributeCompositePtr &member,
                            const Common::BoundedReader &map) {
    // The position of a byte in the map is the device number, used both for the index node and for
    // its association.
    for (size_t n = 0; n < map.size(); ++n) {
        const uint8_t flags = map.data()[n];
        if (flags == 0)
            continue;
        Core::AttributeCompositePtr index = ControllerStructureDecoding::appendIndexNode(
            member, uint16_t(n),
            Operations::ReadDeviceDiagnosticInfo::makeDeviceNumberAssociation(uint16_t(n)));
        // A flag byte of 5 gives nodes for bits 0 and 2, that is blinking and load test B. A byte
        // with only higher bits set, such as 8, leaves an index node without bit nodes.
        for (uint8_t bit = 0; bit < 3; ++bit)
            if ((flags >> bit) & 1u)
                ControllerStructureDecoding::appendBitNode(index, bit, MAINTENANCE_FLAGS_LABEL,
                                                           MAINTENANCE_FLAG_VALUES[bit], nullptr);
    }
}

} // namespace

namespace Operations {

void ReadDeviceDiagnosticInfo::decodeMaintenanceOperation(BMICDevice &transport,
                                                          Core::AttributeCompositePtr parent) {
    SenseControllerCommand<SenseMaintenanceTrait> command;
    Core::AttributeCompositePtr structure = ControllerStructureDecoding::dumpControllerReply(
        *this, command, transport, MAINTENANCE_STRUCTURE, parent);
    // Without a structure there is nothing to annotate, so the command's buffer is not looked at.
    if (structure.isNull())
        return;
    // The reader works on the buffer of the command, so the command has to outlive the reader and
    // the views taken from it.
    const Common::BoundedReader reply(command.buffer(), command.bufferSize());

    Common::BoundedReader fixed;
    // If the fixed map cannot be taken from the reply, the extended map is still tried.
    if (ControllerStructureDecoding::replyArray(reply, MAINTENANCE_FIXED_MAP_OFFSET,
                                                MAINTENANCE_FIXED_MAP_DEVICES, 1, fixed))
        appendMaintenanceFlags(findMember(structure, MAINTENANCE_FIXED_MAP), fixed);

    const uint16_t count = transport.getMaxPhysicalDrives();
    if (count <= MAINTENANCE_FIXED_MAP_DRIVES)
        return;
    // An offset of 0 locates no extended map: the bytes there are the
    // structure's own fields, not flags.
    uint16_t offset = 0;
    Common::BoundedReader extended;
    // The order of the tests matters: the offset is used only after it has been read and found
    // nonzero, and the array must then hold one byte for each of count drives.
    if (!reply.littleEndian16(MAINTENANCE_EXTENDED_OFFSET, offset) || offset == 0 ||
        !ControllerStructureDecoding::replyArray(reply, offset, count, 1, extended))
        return;
    // This must come before the flags are appended, because the lookup that follows finds the
    // member by the name given here.
    ControllerStructureDecoding::appendExtraMember(
        structure, "BYTE []", extended.size(), Core::AttributeValue(uint16_t(offset)),
        MAINTENANCE_EXTENDED_MAP, ControllerStructureDecoding::elementsHexText(extended, 1));
    appendMaintenanceFlags(findMember(structure, MAINTENANCE_EXTENDED_MAP), extended);
}

} // namespace Operations
