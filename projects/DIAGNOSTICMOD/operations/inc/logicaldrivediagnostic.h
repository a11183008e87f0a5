#ifndef VARDEX_DIAGNOSTICMOD_LOGICALDRIVEDIAGNOSTIC_H
#define VARDEX_DIAGNOSTICMOD_LOGICALDRIVEDIAGNOSTIC_H

// The member decodings of the logical-drive diagnostic visit
// (ReadDeviceDiagnosticInfo::visit(Schema::LogicalDrive&)). Each runs on the
// reply of its command as the command left it (its buffer, of the length
// the command settled) and on the structure node its dump filled; each
// finds its members by name (findMember), so a member the dump lacks adds
// nothing, and tests the reply bytes, never the dump's text. No step reads
// outside the reply: a byte outside it reads as 0.
//
// Extended maps and arrays (controllers of more than 128 physical drives)
// lie at the 16-bit offset their offset field holds. An offset of 0 means
// the controller gave none, and a map or array that would pass the end of
// the reply is not wholly there: either is left out.

#include "attributecomposite.h"
#include "boundedreader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace LogicalDriveDiagnostic {

// The logical drive's data and spare drives 0 to 127, the union of the
// configuration's two fixed maps; all clear until the configuration reply
// is decoded (and so when its command failed).
struct MemberDriveMap {
    enum : size_t { BYTES = 16, DRIVES = 128 };
    unsigned char bytes[BYTES];

    MemberDriveMap() : bytes() {}
    // Drives from 128 on are never members here.
    bool has(uint32_t drive) const {
        return drive < DRIVES && (bytes[drive / 8] & (1u << (drive % 8))) != 0;
    }
};

// One bit of a flag byte: its value texts when set and when clear (null:
// no node in that state) and the severity of each state (null: none).
struct FlagBit {
    uint8_t bit;
    const char *whenSet;
    const char *whenClear;
    const char *severityWhenSet;
    const char *severityWhenClear;
};

// The byte, or the little-endian word or double word, at offset; 0 outside
// the reply.
uint8_t replyByte(const Common::BoundedReader &reply, size_t offset);
uint16_t replyWord(const Common::BoundedReader &reply, size_t offset);
uint32_t replyDword(const Common::BoundedReader &reply, size_t offset);

// The bit nodes of the member's flags (a byte, word or double word; bits 0
// to 31), in the order of the rows.
void annotateFlagBits(const Core::AttributeCompositePtr &structure, const char *memberName,
                      uint32_t flags, const char *attribute, const FlagBit *rows, size_t count);

// The length bytes at the offset the 16-bit field at offsetField holds (an
// offset of 0 reads from the start of the reply); false (out empty) for a
// block not wholly in the reply.
bool extendedBlock(const Common::BoundedReader &reply, size_t offsetField, size_t length,
                   Common::BoundedReader &out);

// Bytes of an extended map for maxPhysical drives: (maxPhysical + 7) / 8.
inline size_t extendedMapLength(uint16_t maxPhysical) { return (size_t(maxPhysical) + 7) / 8; }

// IDENTIFY_LOGICAL_DRIVE: the boot support bit of bBIOSDisableFlag.
void annotateIdentifyLogicalDrive(const Common::BoundedReader &reply,
                                  const Core::AttributeCompositePtr &structure);
// LOGICAL_DRIVE_CONFIG: modes, flags, the RAID level, the drive maps (and
// their extended forms above 128 drives), drive type mixing and the cache
// settings; fills members from the two fixed maps.
void annotateLogicalDriveConfig(const Common::BoundedReader &reply,
                                const Core::AttributeCompositePtr &structure, uint16_t maxPhysical,
                                MemberDriveMap &members);
// LOGICAL_DRIVE_STATUS: the unit status and its severity, the spare, media,
// cache, expand, unit and encryption flags, the drive lists, the drive
// being rebuilt, redundant cabling and paths, and above 128 drives the
// seven extended maps and arrays.
void annotateLogicalDriveStatus(const Common::BoundedReader &reply,
                                const Core::AttributeCompositePtr &structure, uint16_t maxPhysical,
                                const MemberDriveMap &members);
// Whether the RAID text is a level whose drives are paired or grouped: the
// texts the logical drive read publishes for RAID 1, 10, 1ADM, 10ADM, 50
// and 60, exactly.
bool isMirrorPairLevel(const std::string &raid);
// MIRROR_DRIVE_PAIR_INFO: each member drive's partner (RAID 1 and 10) or
// parity group (the other paired levels), and the extended table when the
// controller declares more than 512 drives per logical unit.
void annotateMirrorDrivePairs(const Common::BoundedReader &reply,
                              const Core::AttributeCompositePtr &structure, uint16_t maxPhysical,
                              const MemberDriveMap &members, const std::string &raid);

} // namespace LogicalDriveDiagnostic

#endif
