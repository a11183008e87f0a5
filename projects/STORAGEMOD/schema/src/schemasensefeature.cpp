#include "schemasensefeature.h"

#include "controllerstructures.h"

using Common::BoundedReader;

namespace {

namespace SFH = ControllerStructures::SenseFeatureStartingHeader;
namespace SPH = ControllerStructures::SenseFeaturePageHeader;
namespace RAID = ControllerStructures::SenseFeatureRaidPage;
namespace IC = ControllerStructures::IdentifyController;

// RAID page bits.
const uint8_t FLAGS_LARGE_LOGICAL_DRIVES = 1u << 5; // logical drives above 2 TiB
const uint8_t FLAGS_SPLIT_MIRROR = 1u << 6;
const uint8_t FLAGS2_EXTENDED_DRIVE_MAPS = 1u << 3; // variable-length drive maps
const uint32_t RAID_LEVEL_5 = 1u << 3;
const uint32_t RAID_LEVEL_ADM = 1u << 10; // RAID 1 ADM and RAID 10 ADM

// Identify bits.
const uint32_t FEATURE_BYTE_ADM = 5; // byte of pbFeaturesSupported
const uint8_t FEATURE_ADM = 1u << 1;
const uint8_t MORE_FLAGS_SPLIT_MIRROR = 1u << 4;
const uint8_t MORE_FLAGS_EXTENDED_DRIVE_MAPS = 1u << 6;
const uint8_t MORE_FLAGS_LARGE_VOLUMES = 1u << 7; // volumes above 2 TB
const uint32_t YET_MORE_NO_PARITY_RAID = 1u << 0;
const uint32_t YET_MORE_EXTENDED_FIELDS_VALID = 1u << 20; // the fields past the old end are valid

// The current controller modes that are RAID modes.
bool isRaidControllerMode(uint8_t mode) { return mode == 0 || mode == 2; }

// flag = the bit when the byte at offset is inside the data; else unchanged.
void setFromByte(const BoundedReader &data, size_t offset, uint8_t bit, bool &flag) {
    uint8_t value = 0;
    if (data.u8(offset, value))
        flag = (value & bit) != 0;
}

} // namespace

bool findFeaturePageEntry(const unsigned char *reply, size_t size, uint8_t page, uint8_t subPage,
                          BoundedReader &entry) {
    entry = BoundedReader();
    const BoundedReader buffer(reply, size);
    uint16_t totalLength = 0;
    if (!buffer.littleEndian16(SFH::TOTAL_LENGTH, totalLength))
        return false;
    // The valid bytes: never more than the buffer holds.
    const BoundedReader valid = buffer.prefix(totalLength);
    if (valid.size() < SFH::SIZE + SPH::SIZE)
        return false;

    size_t offset = SFH::SIZE;
    while (valid.contains(offset, SPH::SIZE)) {
        uint8_t pageCode = 0;
        uint8_t subPageCode = 0;
        uint16_t pageLength = 0;
        valid.u8(offset + SPH::PAGE_CODE, pageCode);
        valid.u8(offset + SPH::SUB_PAGE_CODE, subPageCode);
        valid.littleEndian16(offset + SPH::PAGE_LENGTH, pageLength);
        const size_t entrySize = SPH::SIZE + size_t(pageLength);
        // The first entry with both codes is the page, even when its length
        // claims more than the valid bytes: its view ends where they end, so
        // a reader sees only bytes inside both lengths and keeps the fields
        // that do lie inside.
        if (pageCode == page && subPageCode == subPage) {
            valid.sub(offset, valid.size() - offset, entry);
            entry = entry.prefix(entrySize);
            return true;
        }
        // Past an entry that overruns the valid bytes no next entry is known.
        if (!valid.contains(offset, entrySize))
            return false;
        offset += entrySize;
    }
    return false;
}

const unsigned char *findFeaturePage(const unsigned char *reply, size_t size, uint8_t page,
                                     uint8_t subPage) {
    BoundedReader entry;
    if (!findFeaturePageEntry(reply, size, page, subPage, entry))
        return nullptr;
    return entry.data();
}

const unsigned char *findFeaturePage(const Common::copy_ptr<unsigned char> &reply, uint8_t page,
                                     uint8_t subPage) {
    return findFeaturePage(reply.get(), size_t(reply.size()), page, subPage);
}

bool identifyCoversOffset(const unsigned char *identify, size_t size, uint32_t offset) {
    const BoundedReader data(identify, size);
    uint32_t flags = 0;
    uint32_t fixedLength = 0;
    if (!data.littleEndian32(IC::YET_MORE_CONTROLLER_FLAGS, flags) ||
        !data.littleEndian32(IC::FIXED_STRUCTURE_LENGTH, fixedLength))
        return false;
    return (flags & YET_MORE_EXTENDED_FIELDS_VALID) != 0 && fixedLength > offset;
}

bool identifyHasControllerMode(const unsigned char *identify, size_t size) {
    return identifyCoversOffset(identify, size, IC::CURRENT_CONTROLLER_MODE) &&
           BoundedReader(identify, size).contains(IC::CURRENT_CONTROLLER_MODE, 1);
}

bool identifyHasControllerMode(const Common::copy_ptr<unsigned char> &identify) {
    return identifyHasControllerMode(identify.get(), size_t(identify.size()));
}

void setFeatureFlags(Schema::ArrayController &controller, const unsigned char *identify,
                     size_t identifySize, const unsigned char *featurePages,
                     size_t featurePagesSize, bool pagesSupported) {
    const BoundedReader identifyData(identify, identifySize);
    if (pagesSupported) {
        BoundedReader raidPage;
        if (findFeaturePageEntry(featurePages, featurePagesSize, RAID::PAGE_CODE,
                                 RAID::SUB_PAGE_CODE, raidPage)) {
            setFromByte(raidPage, RAID::FLAGS2, FLAGS2_EXTENDED_DRIVE_MAPS,
                        controller.m_extendedDriveMapSupported);
            setFromByte(raidPage, RAID::FLAGS, FLAGS_LARGE_LOGICAL_DRIVES,
                        controller.m_largeLogicalDriveSupported);
            setFromByte(raidPage, RAID::FLAGS, FLAGS_SPLIT_MIRROR,
                        controller.m_splitMirrorSupported);
            controller.m_parityRaidSupported = true;
            uint32_t levels = 0;
            if (raidPage.littleEndian32(RAID::RAID_LEVEL_SUPPORT_BITMAP, levels)) {
                controller.m_advancedDataMirroringSupported = (levels & RAID_LEVEL_ADM) != 0;
                controller.m_raid5Supported = (levels & RAID_LEVEL_5) != 0;
            }
        }
    } else {
        setFromByte(identifyData, IC::MORE_CONTROLLER_FLAGS, MORE_FLAGS_EXTENDED_DRIVE_MAPS,
                    controller.m_extendedDriveMapSupported);
        uint8_t yetMoreLow = 0;
        if (identifyData.u8(IC::YET_MORE_CONTROLLER_FLAGS, yetMoreLow)) {
            const bool parity = (yetMoreLow & YET_MORE_NO_PARITY_RAID) == 0;
            controller.m_raid5Supported = parity;
            controller.m_parityRaidSupported = parity;
        }
        setFromByte(identifyData, IC::MORE_CONTROLLER_FLAGS, MORE_FLAGS_LARGE_VOLUMES,
                    controller.m_largeLogicalDriveSupported);
        setFromByte(identifyData, IC::MORE_CONTROLLER_FLAGS, MORE_FLAGS_SPLIT_MIRROR,
                    controller.m_splitMirrorSupported);
        setFromByte(identifyData, IC::FEATURES_SUPPORTED + FEATURE_BYTE_ADM, FEATURE_ADM,
                    controller.m_advancedDataMirroringSupported);
    }

    controller.m_raidMode = true;
    uint8_t mode = 0;
    if (identifyHasControllerMode(identify, identifySize) &&
        identifyData.u8(IC::CURRENT_CONTROLLER_MODE, mode) && !isRaidControllerMode(mode))
        controller.m_raidMode = false;
}

void setFeatureFlags(Schema::ArrayController &controller,
                     const Common::copy_ptr<unsigned char> &identify,
                     const Common::copy_ptr<unsigned char> &featurePages, bool pagesSupported) {
    setFeatureFlags(controller, identify.get(), size_t(identify.size()), featurePages.get(),
                    size_t(featurePages.size()), pagesSupported);
}
