/*
 * Splits the data drives of a mirrored logical drive into mirror groups, each holding one copy of
 * the data. RAID 1 and 10 give two groups and the ADM levels three. The visit reads the pairing
 * data once, lets one of two methods sort the drives, and adds groups only if the sorting succeeds
 * as a whole.
 */
#include "discovermirrorgroup.h"

#include "schemamirrorgroup.h"
#include "stack.h"

#include <array>

using GroupDiscovery::GroupMap;
using GroupDiscovery::MemberList;
using GroupDiscovery::PairInfo;

namespace {
namespace LD = Interface::StorageMod::LogicalDrive;

// The mirror set numbers a three-way level may report.
const size_t MIRROR_SETS = 96;
} // namespace

namespace Operations {

DiscoverMirrorGroup::DiscoverMirrorGroup()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

DiscoverMirrorGroup::~DiscoverMirrorGroup() {}

std::string DiscoverMirrorGroup::name() {
    return Interface::StorageMod::LogicalDrive::OPERATION_DISCOVER_MIRROR_GROUPS;
}

int DiscoverMirrorGroup::type() { return TYPE_DISCOVER; }

// The paired word of a drive is its partner's number. With drives 0 to 3 and pairs 0-2 and 1-3,
// the groups become {0, 1} and {2, 3}. On failure the caller's groups are left untouched.
bool DiscoverMirrorGroup::twoWayGroups(const PairInfo &info, GroupMap &groups) {
    MemberList first;
    MemberList second;
    for (unsigned long long i = 0; i < info.dataDrives.count(); ++i) {
        if (!info.dataDrives.isSet(i))
            continue;
        unsigned short drive = static_cast<unsigned short>(i);
        // A drive already entered as a partner is passed over; otherwise each pair would be
        // entered a second time the other way round.
        if (Common::find(second.begin(), second.end(), drive) != second.end())
            continue;
        uint16_t partner = 0;
        if (!info.pairedWord(i, partner))
            return false;
        first.push_back(drive);
        second.push_back(partner);
    }
    groups[0] = first;
    groups[1] = second;
    return true;
}

// Here the paired word is a mirror set number. Drives 0, 2, 4 in set 0 and 1, 3, 5 in set 1 give
// three groups of two, each with one drive from either set.
bool DiscoverMirrorGroup::threeWayGroups(const PairInfo &info, GroupMap &groups) {
    // Each set hands its drives out in the order they were put in.
    std::array<Common::stack<unsigned short>, MIRROR_SETS> sets;
    size_t drives = 0;
    for (unsigned long long i = 0; i < info.dataDrives.count(); ++i) {
        if (!info.dataDrives.isSet(i))
            continue;
        uint16_t set = 0;
        if (!info.pairedWord(i, set) || set >= MIRROR_SETS)
            return false;
        sets[set].push(static_cast<unsigned short>(i));
        ++drives;
    }
    if (drives % 3 != 0)
        return false;
    MemberList lists[3];
    // The sets must be numbered from 0 without gaps and hold three drives each. As the total is
    // exactly three per set read, a set with a fourth drive leaves another one short, and the
    // empty test catches that.
    for (size_t s = 0; s < drives / 3; ++s) {
        // More than 96 sets' worth of drives cannot all be in sets 0 to 95.
        if (s >= MIRROR_SETS)
            return false;
        for (int t = 2; t >= 0; --t) {
            if (sets[s].empty())
                return false;
            lists[t].push_back(sets[s].front());
            sets[s].pop();
        }
    }
    for (unsigned char number = 0; number < 3; ++number)
        groups[number] = lists[number];
    return true;
}

Core::OperationReturn DiscoverMirrorGroup::visit(Schema::LogicalDrive &drive) {
    Core::OperationReturn result;
    const std::string raid = drive.getAttributeAsString(LD::ATTR_NAME_RAID);
    const bool threeWay = raid == LD::ATTR_VALUE_RAID_1ADM || raid == LD::ATTR_VALUE_RAID_10ADM;
    // Other RAID levels have no mirror groups and return the default result.
    if (!threeWay && raid != LD::ATTR_VALUE_RAID_1 && raid != LD::ATTR_VALUE_RAID_10)
        return result;
    PairInfo info;
    // The result is passed along, so what readPairInfo puts in it is what the caller receives.
    if (!GroupDiscovery::readPairInfo(drive, info, result))
        return result;
    GroupMap groups;
    if (threeWay ? threeWayGroups(info, groups) : twoWayGroups(info, groups))
        GroupDiscovery::addGroups<Schema::MirrorGroup>(drive, groups);
    return result;
}

} // namespace Operations
