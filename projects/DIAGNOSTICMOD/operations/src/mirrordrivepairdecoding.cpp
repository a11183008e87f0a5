#include "readdevicediagnosticinfo.h"

#include "boundedreader.h"
#include "interfacediagnosticmod.h"
#include "logicaldrivediagnostic.h"
#include "schemalogicaldrive.h"

#include <string>

namespace {

namespace PairTree = Interface::DiagnosticMod::AttributeComposite;
namespace PairLd = Interface::StorageMod::LogicalDrive;
using LogicalDriveDiagnostic::MemberDriveMap;
using LogicalDriveDiagnostic::replyWord;
using Operations::ReadDeviceDiagnosticInfo;

enum : size_t {
    PAIRED_DRIVES = 0,          // pwPairedDrive: 256 words
    PAIRED_DRIVE_ENTRIES = 256, //
    EXTENDED_PAIRED_OFFSET = 512,
    MAX_DRIVES_PER_UNIT = 514,
    // The extended table is there only for more drives per unit than this.
    EXTENDED_PAIRED_GATE = 512,
};

// The index node of member drive i whose table entry is entry: its partner
// for RAID 1 and 10, else its parity group number.
void annotatePairEntry(const Core::AttributeCompositePtr &structure, const char *memberName,
                       uint16_t drive, uint16_t entry, bool partners) {
    const Core::AttributeValue meta =
        partners ? Core::AttributeValue(Core::AttributePair(
                       std::string(PairTree::ATTR_NAME_ASSOCIATION),
                       Core::AttributeValue(
                           ReadDeviceDiagnosticInfo::makeDeviceNumberAssociation(entry))))
                 : Core::AttributeValue(
                       Core::AttributePair(std::string(PairTree::ATTR_NAME_PARITY_GROUP),
                                           Core::AttributeValue(std::to_string(entry))));
    ReadDeviceDiagnosticInfo::annotateDriveIndexEntry(structure, memberName, drive, drive, nullptr,
                                                      &meta);
}

// Index nodes under the member for each member drive 0 to 127, from the
// table of 16-bit entries.
void annotatePairTable(const Core::AttributeCompositePtr &structure, const char *memberName,
                       const Common::BoundedReader &table, const MemberDriveMap &members,
                       bool partners) {
    for (uint16_t i = 0; i < MemberDriveMap::DRIVES; ++i)
        if (members.has(i))
            annotatePairEntry(structure, memberName, i, replyWord(table, 2u * i), partners);
}

} // namespace

namespace LogicalDriveDiagnostic {

void annotateMirrorDrivePairs(const Common::BoundedReader &reply,
                              const Core::AttributeCompositePtr &structure, uint16_t maxPhysical,
                              const MemberDriveMap &members, const std::string &raid) {
    const bool partners = raid == PairLd::ATTR_VALUE_RAID_1 || raid == PairLd::ATTR_VALUE_RAID_10;
    Common::BoundedReader paired;
    reply.sub(PAIRED_DRIVES, PAIRED_DRIVE_ENTRIES * 2, paired);
    annotatePairTable(structure, "pwPairedDrive", paired, members, partners);

    if (replyWord(reply, MAX_DRIVES_PER_UNIT) <= EXTENDED_PAIRED_GATE)
        return;
    // Up to 128 drives the fixed table stands in for the extended one; above,
    // the extended table is left out when the reply does not hold it. The
    // member shows the offset field's value either way, and its entries are
    // partners whatever the RAID level.
    Common::BoundedReader table = paired;
    size_t entries = PAIRED_DRIVE_ENTRIES;
    if (maxPhysical > MemberDriveMap::DRIVES) {
        entries = maxPhysical;
        if (!extendedBlock(reply, EXTENDED_PAIRED_OFFSET, entries * 2, table))
            return;
    }
    if (table.size() < entries * 2)
        return;
    ReadDeviceDiagnosticInfo::addRawWordMember(
        structure, entries, Core::AttributeValue(replyWord(reply, EXTENDED_PAIRED_OFFSET)),
        "wExtendedPairedDrive", table.data(), entries);
    annotatePairTable(structure, "wExtendedPairedDrive", table, members, true);
}

} // namespace LogicalDriveDiagnostic
