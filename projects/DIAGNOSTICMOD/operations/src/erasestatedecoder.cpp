/*
 * Reads the erase progress reply of a controller and shows it as a structure with two word arrays,
 * one for physical and one for logical drives. The reply is dumped first; each array is then
 * located through its offset and count fields, added as an extra member, and given one node per
 * drive whose word is not zero.
 */
#include "readdevicediagnosticinfo.h"

#include "boundedreader.h"
#include "controllerinfocmds.h"
#include "controllerstructuredecoding.h"
#include "readphysicaldriveinfo.h"
#include "typeproxy.h"

#include <cstddef>
#include <cstdint>

namespace {

const char *const ERASE_STRUCTURE = "ERASE_STATE";
const size_t ERASE_FIXED_LENGTH = 16;

// The two word arrays: each counts when the fixed part covers its offset
// field (the fixed length is greater than the field's place).
struct EraseWordArray {
    size_t offsetField;
    size_t countField;
    const char *member;
    // Chooses whether an index is linked to a logical drive or to a device number.
    bool logical;
};
const EraseWordArray ERASE_WORD_ARRAYS[] = {
    {0, 8, "wPhysicalDriveEraseState", false},
    {4, 10, "wLogicalDriveEraseState", true},
};

} // namespace

namespace Operations {

void ReadDeviceDiagnosticInfo::decodeEraseState(BMICDevice &transport,
                                                Core::AttributeCompositePtr parent) {
    SenseControllerCommand<SenseDriveEraseProgressTrait> command;
    Core::AttributeCompositePtr structure = ControllerStructureDecoding::dumpControllerReply(
        *this, command, transport, ERASE_STRUCTURE, parent);
    // Without a structure there is nothing to attach the arrays to.
    if (structure.isNull())
        return;
    const Common::BoundedReader reply(command.buffer(), command.bufferSize());
    uint32_t fixedLength = 0;
    reply.littleEndian32(ERASE_FIXED_LENGTH, fixedLength);

    for (const EraseWordArray &row : ERASE_WORD_ARRAYS) {
        uint32_t offset = 0;
        uint16_t entries = 0;
        reply.littleEndian32(row.offsetField, offset);
        // A fixed length of 4 admits the physical array (4 > 0) but not the logical one (4 > 4
        // fails), whose count then stays 0.
        if (fixedLength > row.offsetField)
            reply.littleEndian16(row.countField, entries);
        Common::BoundedReader words;
        // An array that replyArray does not deliver is skipped on its own; the other one is still
        // tried.
        if (!ControllerStructureDecoding::replyArray(reply, offset, entries, 2, words))
            continue;
        // Has to come before findMember below, which looks this new member up by name.
        ControllerStructureDecoding::appendExtraMember(
            structure, "WORD []", entries, Core::AttributeValue(uint32_t(offset)), row.member,
            ControllerStructureDecoding::elementsHexText(words, 2));
        Core::AttributeCompositePtr member = findMember(structure, row.member);
        for (uint16_t i = 0; i < entries; ++i) {
            const unsigned short word =
                (unsigned short)ControllerStructureDecoding::elementAt(words, i, 2);
            // Drives with a zero word get no node, though the word still appears in the hex text
            // of the member.
            if (word == 0)
                continue;
            ControllerStructureDecoding::appendCodedIndexNode(
                member, i,
                row.logical ? makeLogicalDriveAssociation(i) : makeDeviceNumberAssociation(i),
                Interface::StorageMod::PhysicalDrive::ATTR_NAME_ERASE_STATUS,
                valueToHexString<unsigned short>(&word), nullptr);
        }
    }
}

} // namespace Operations
