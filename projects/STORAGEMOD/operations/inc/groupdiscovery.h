#ifndef VARDEX_STORAGEMOD_GROUPDISCOVERY_H
#define VARDEX_STORAGEMOD_GROUPDISCOVERY_H

#include "boundedreader.h"
#include "drivemap.h"
#include "list.h"
#include "map.h"
#include "operationreturn.h"
#include "schemalogicaldrive.h"

#include <cstdint>
#include <vector>

// What the mirror and parity group discoveries of a logical drive share: the
// mirror drive pair information (BMIC 0x5D) of the drive with the data drive
// map of its array, and the step that hangs the groups found below the drive.
namespace GroupDiscovery {

// Member lists by group number, in ascending number order.
typedef Common::list<unsigned short> MemberList;
typedef Common::map<unsigned char, MemberList, Common::less<unsigned char>> GroupMap;

// The array's data drives and a private copy of the pair information reply.
struct PairInfo {
    PhysicalDriveMap dataDrives;
    std::vector<uint8_t> reply;

    // The paired-drive word of a drive index, little-endian: drives 0 to 255
    // at byte 2 x index; higher ones in the extended array at the offset held
    // at byte 512 (one word per drive index, counted from drive 0). False when
    // the reply carries no extended array (offset 0) or the word does not lie
    // wholly inside the reply received.
    bool pairedWord(unsigned long long index, uint16_t &word) const;
};

// Finds the array above the drive and sends the pair information command for
// the drive's number through the drive's transport. True with info filled
// when the command succeeded; false when there is no array above (result
// untouched) or the command failed (its status is in result).
bool readPairInfo(Schema::LogicalDrive &drive, PairInfo &info, Core::OperationReturn &result);

// Creates one group of class Group per entry, in ascending number, and adds
// each to the drive right after creating it.
template <class Group> void addGroups(Schema::LogicalDrive &drive, const GroupMap &groups) {
    for (GroupMap::const_iterator it = groups.begin(); it != groups.end(); ++it) {
        Common::shared_ptr<Core::Device> group(new Group(it->first, it->second));
        drive.AddDevice(group);
    }
}

} // namespace GroupDiscovery

#endif
