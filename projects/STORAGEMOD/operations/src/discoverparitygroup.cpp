/*
 * Sorts the data drives of a logical drive into parity groups and adds them as its children. For
 * RAID 10 each mirrored pair is one group; for RAID 50, 60 and 10 ADM the pairing data names the
 * group of each drive. Both sorting methods build a local map and copy it out only on success, so
 * a failure adds no groups.
 */
#include "discoverparitygroup.h"

#include "schemaparitygroup.h"
#include "sharedfilters.h"

using GroupDiscovery::GroupMap;
using GroupDiscovery::PairInfo;

namespace {
namespace LD = Interface::StorageMod::LogicalDrive;
} // namespace

namespace Operations {

DiscoverParityGroup::DiscoverParityGroup()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

DiscoverParityGroup::~DiscoverParityGroup() {}

std::string DiscoverParityGroup::name() {
    return Interface::StorageMod::LogicalDrive::OPERATION_DISCOVER_PARITY_GROUPS;
}

int DiscoverParityGroup::type() { return TYPE_DISCOVER; }

Common::shared_ptr<Core::Filter> DiscoverParityGroup::pFilterImpl() const {
    // The verdict of the online-firmware-activation test, INITIATE_PENDING
    // not blocking.
    class DiscoverParityGroupFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            return FilterOFAStatus(0).apply(device);
        }
    };
    return Common::shared_ptr<Core::Filter>(new DiscoverParityGroupFilter);
}

// With drives 0 to 3 and pairs 0-2 and 1-3, group 0 is {0, 2} and group 1 is {1, 3}. The mirror
// group operation puts the two drives of a pair in different groups instead.
bool DiscoverParityGroup::mirrorPairGroups(const PairInfo &info, GroupMap &groups) {
    // A working copy whose bits are cleared as drives are placed; the pairing data itself stays
    // unchanged.
    PhysicalDriveMap remaining(info.dataDrives);
    unsigned char number = 0;
    GroupMap found;
    for (unsigned long long i = 0; i < remaining.count(); ++i) {
        if (!remaining.isSet(i))
            continue;
        uint16_t partner = 0;
        if (!info.pairedWord(i, partner))
            return false;
        found[number].push_back(static_cast<unsigned short>(i));
        found[number].push_back(partner);
        remaining.unset(i);
        // The partner is cleared so that it does not start a group of its own. Its number comes
        // from the pairing data and may lie beyond the map, hence the range test.
        if (partner < remaining.count())
            remaining.unset(partner);
        ++number;
    }
    groups = found;
    return true;
}

bool DiscoverParityGroup::numberedGroups(const PairInfo &info, GroupMap &groups) {
    GroupMap found;
    for (unsigned long long i = 0; i < info.dataDrives.count(); ++i) {
        if (!info.dataDrives.isSet(i))
            continue;
        uint16_t word = 0;
        if (!info.pairedWord(i, word))
            return false;
        // Only the low byte is the group number: a word of 0x0102 puts the drive in group 2.
        // Drives keep ascending order within a group.
        found[static_cast<unsigned char>(word & 0xFF)].push_back(static_cast<unsigned short>(i));
    }
    groups = found;
    return true;
}

Core::OperationReturn DiscoverParityGroup::visit(Schema::LogicalDrive &drive) {
    Core::OperationReturn result;
    const std::string raid = drive.getAttributeAsString(LD::ATTR_NAME_RAID);
    // RAID 10 ADM is not treated as pairs, since its drives come in threes; it goes by group
    // numbers like RAID 50 and 60.
    const bool pairs = raid == LD::ATTR_VALUE_RAID_10;
    if (!pairs && raid != LD::ATTR_VALUE_RAID_50 && raid != LD::ATTR_VALUE_RAID_60 &&
        raid != LD::ATTR_VALUE_RAID_10ADM)
        return result;
    PairInfo info;
    if (!GroupDiscovery::readPairInfo(drive, info, result))
        return result;
    GroupMap groups;
    if (pairs ? mirrorPairGroups(info, groups) : numberedGroups(info, groups))
        GroupDiscovery::addGroups<Schema::ParityGroup>(drive, groups);
    return result;
}

} // namespace Operations
