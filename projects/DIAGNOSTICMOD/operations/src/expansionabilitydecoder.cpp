/*
 * Decodes what a controller reports about expanding and migrating its logical drives. The reply is
 * dumped as a structure, then its support flags are explained bit by bit, and then the capability
 * code of each listed logical drive is shown. Codes come from a fixed map for drives 0 to 31 and,
 * on controllers that allow more drives, from an extended map whose place and size the reply
 * itself gives. Both maps pass through the same helper, which skips drive numbers that are not in
 * the caller's list.
 */
#include "readdevicediagnosticinfo.h"

#include "boundedreader.h"
#include "controllerinfocmds.h"
#include "controllerstructuredecoding.h"
#include "controllerstructureidentifiers.h"
#include "interfacediagnosticmod.h"
#include "schemalogicaldrive.h"

#include <cstddef>
#include <cstdint>

namespace {

namespace ExpansionIds = Interface::DiagnosticMod::ArrayController;
using ControllerStructureDecoding::DriveNumberLookup;

const char *const EXPANSION_STRUCTURE = "SENSE_EXPANSION_ABILITY";
const char *const EXPANSION_FIXED_MAP = "pbTransformationCapabilityStatus";
const char *const EXPANSION_EXTENDED_MAP = "bExtendedTransformationCapabilityStatus";
// The fixed map takes bytes 8 to 39, one for each of 32 drives, and ends right before the extended
// offset field at byte 40.
const size_t EXPANSION_FIXED_MAP_OFFSET = 8;
const unsigned EXPANSION_FIXED_MAP_DRIVES = 32;
const size_t EXPANSION_EXTENDED_OFFSET = 40;
const size_t EXPANSION_MAX_LOGICAL = 42;
const size_t EXPANSION_TOTAL_LENGTH = 44;
// The label of a drive's transformation capability: no identifier of the
// storage model names it yet, so its text is spelt here.
const char *const EXPANSION_CAPABILITY_LABEL = "ATTR_NAME_TRANSFORMATION_CAPABILITY_STATUS";

// The five support flags, each shown set or clear; a clear flag of the
// first four is informational.
struct ExpansionSupportFlag {
    // Holds the addresses of the identifiers and not their texts, so the texts are fetched when a
    // reply is decoded and the table does not depend on the identifiers being initialised first.
    const char *const *whenSet;
    const char *const *whenClear;
    bool clearIsInformational;
};
// The position of a row is its bit number, so rows must not be reordered.
const ExpansionSupportFlag EXPANSION_SUPPORT_FLAGS[] = {
    {&ExpansionIds::ATTR_VALUE_SUPPORT_FLAG_VOLUME_EXPANSION_SUPPORTED,
     &ExpansionIds::ATTR_VALUE_SUPPORT_FLAG_VOLUME_EXPANSION_NOT_SUPPORTED, true},
    {&ExpansionIds::ATTR_VALUE_SUPPORT_FLAG_STRIPE_SIZE_MIGRATION_SUPPORTED,
     &ExpansionIds::ATTR_VALUE_SUPPORT_FLAG_STRIPE_SIZE_MIGRATION_NOT_SUPPORTED, true},
    {&ExpansionIds::ATTR_VALUE_SUPPORT_FLAG_RAID_LEVEL_MIGRATION_SUPPORTED,
     &ExpansionIds::ATTR_VALUE_SUPPORT_FLAG_RAID_LEVEL_MIGRATION_NOT_SUPPORTED, true},
    {&ExpansionIds::ATTR_VALUE_SUPPORT_FLAG_LOGICAL_DRIVE_EXTENSION_SUPPORTED,
     &ExpansionIds::ATTR_VALUE_SUPPORT_FLAG_LOGICAL_DRIVE_EXTENSION_NOT_SUPPORTED, true},
    {&ExpansionIds::ATTR_VALUE_SUPPORT_FLAG_EXPANSION_MEMORY_SIZE_FIELD_APPLICABLE,
     &ExpansionIds::ATTR_VALUE_SUPPORT_FLAG_EXPANSION_MEMORY_SIZE_FIELD_NOT_APPLICABLE, false},
};

// One index node per listed logical drive of the status map under member:
// the code's text, informational above code 1.
void appendCapabilityStatuses(const Core::AttributeCompositePtr &member,
                              const Common::BoundedReader &map, const DriveNumberLookup &drives) {
    // The position in the map is the logical drive number. A drive with code 2 is marked
    // informational, while codes 0 and 1 carry no status.
    for (size_t n = 0; n < map.size(); ++n) {
        if (!drives.holds(n))
            continue;
        const uint8_t code = map.data()[n];
        ControllerStructureDecoding::appendCodedIndexNode(
            member, uint16_t(n),
            Operations::ReadDeviceDiagnosticInfo::makeLogicalDriveAssociation(uint16_t(n)),
            EXPANSION_CAPABILITY_LABEL,
            Schema::LogicalDrive::toTransformationCapabilityStatusValue(code),
            code > 1 ? Interface::DiagnosticMod::AttributeComposite::ATTR_VALUE_STATUS_INFORMATIONAL
                     : nullptr);
    }
}

} // namespace

namespace Operations {

// A reply that lacks the extended map still yields the flags and the fixed map, because each later
// part returns without undoing the earlier ones.
void ReadDeviceDiagnosticInfo::decodeSenseExpansionAbility(
    BMICDevice &transport, Core::AttributeCompositePtr parent,
    const Common::StringList &logicalDrives) {
    SenseControllerCommand<SenseExpansionAbilityTrait> command;
    Core::AttributeCompositePtr structure = ControllerStructureDecoding::dumpControllerReply(
        *this, command, transport, EXPANSION_STRUCTURE, parent);
    if (structure.isNull())
        return;
    const Common::BoundedReader reply(command.buffer(), command.bufferSize());

    uint32_t flags = 0;
    reply.littleEndian32(0, flags);
    Core::AttributeCompositePtr flagMember = findMember(structure, "dwSupportFlags");
    // The bound has to equal the number of rows in the flag table. With flags 0x11, bits 0 and 4
    // show their set text, and bits 1 to 3 show their clear text as informational.
    for (uint8_t bit = 0; bit < 5; ++bit) {
        const ExpansionSupportFlag &flag = EXPANSION_SUPPORT_FLAGS[bit];
        const bool set = ((flags >> bit) & 1u) != 0;
        ControllerStructureDecoding::appendBitNode(
            flagMember, bit, ExpansionIds::ATTR_NAME_SUPPORT_FLAG,
            set ? *flag.whenSet : *flag.whenClear,
            !set && flag.clearIsInformational
                ? Interface::DiagnosticMod::AttributeComposite::ATTR_VALUE_STATUS_INFORMATIONAL
                : nullptr);
    }

    const DriveNumberLookup drives(logicalDrives);
    Common::BoundedReader fixed;
    // Each entry is one byte wide; if the reply does not hold the map, no fixed statuses are added
    // and decoding goes on.
    if (ControllerStructureDecoding::replyArray(reply, EXPANSION_FIXED_MAP_OFFSET,
                                                EXPANSION_FIXED_MAP_DRIVES, 1, fixed))
        appendCapabilityStatuses(findMember(structure, EXPANSION_FIXED_MAP), fixed, drives);

    const uint16_t maxLogical = transport.getMaxLogicalDrives();
    uint16_t offset = 0, replyCount = 0;
    uint32_t total = 0;
    reply.littleEndian16(EXPANSION_EXTENDED_OFFSET, offset);
    reply.littleEndian16(EXPANSION_MAX_LOGICAL, replyCount);
    reply.littleEndian32(EXPANSION_TOTAL_LENGTH, total);
    // The extended map is used only if the controller allows more than 32 drives, the offset is
    // not zero, and the map ends within the stated total. Offset 64 with 64 entries passes for a
    // total of 128 and is refused for 127. The sum is made in 32 bits, so two large 16-bit fields
    // cannot wrap round.
    if (maxLogical <= EXPANSION_FIXED_MAP_DRIVES || offset == 0 ||
        uint32_t(offset) + replyCount > total)
        return;
    // The map is read no further than the range the test above checked.
    const uint16_t count = maxLogical < replyCount ? maxLogical : replyCount;
    Common::BoundedReader extended;
    if (!ControllerStructureDecoding::replyArray(reply, offset, count, 1, extended))
        return;
    // Creates the member that findMember has to find on the next step; its hex text covers the
    // whole map, including drives that are not listed.
    ControllerStructureDecoding::appendExtraMember(
        structure, "BYTE []", extended.size(), Core::AttributeValue(uint16_t(offset)),
        EXPANSION_EXTENDED_MAP, ControllerStructureDecoding::elementsHexText(extended, 1));
    appendCapabilityStatuses(findMember(structure, EXPANSION_EXTENDED_MAP), extended, drives);
}

} // namespace Operations
