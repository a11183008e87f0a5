// The expand and rebuild progress of one logical drive, performed by name.
#include "readexpandrebuildinfo.h"

#include "drivecmds.h"
#include "drivemap.h"
#include "executecommand.h"
#include "interfacekoralmod.h"
#include "logicaldriveinforeads.h"
#include "readlogicaldriveinfo.h"
#include "schemalogicaldrive.h"
#include "sharedfilters.h"
#include "storageoperationnames.h"
#include "stringutils.h"

#include <string>

using namespace LogicalDriveInfoReads;

namespace {

// _LOGICAL_DRIVE_STATUS.
const size_t ERI_BLOCKS_LEFT = 421;     // dwBlocksLeftToRecover
const size_t ERI_BIG_BLOCKS_LEFT = 988; // qwBigBlocksLeftToRecover

// Publishes on the drive and into the result.
void eriPublish(Schema::LogicalDrive &drive, Core::OperationReturn &result, const char *name,
                const std::string &value) {
    publishText(drive, name, value);
    if (!value.empty())
        result.addAttribute(Core::AttributePair(name, Core::AttributeValue(value)));
}

uint64_t eriDecimalOf(Schema::LogicalDrive &drive, const char *name) {
    uint64_t value = 0;
    Common::parseInteger<unsigned long>(value, drive.getAttributeAsString(name));
    return value;
}

// The percentage of base done with left to go, when there is one.
void eriPublishPercent(Schema::LogicalDrive &drive, Core::OperationReturn &result, const char *name,
                       uint64_t base, uint64_t left) {
    double percent = 0.0;
    if (Operations::ReadLogicalDriveInfo::progressPercent(base, left, percent))
        eriPublish(drive, result, name, ldiPercentText(percent));
}

} // namespace

namespace Operations {

ReadExpandRebuildInfo::ReadExpandRebuildInfo() : Core::DeviceOperation(0) {}

ReadExpandRebuildInfo::~ReadExpandRebuildInfo() {}

std::string ReadExpandRebuildInfo::name() { return LdInfoIds::OPERATION_READ_EXPAND_REBUILD_INFO; }

int ReadExpandRebuildInfo::type() { return TYPE_READ; }

Common::shared_ptr<Core::Filter> ReadExpandRebuildInfo::pFilterImpl() const {
    class ReadExpandRebuildInfoFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn verdict;
            if (device.isNull() || !device->hasAttribute(LdInfoIds::ATTR_NAME_STATUS) ||
                !device->hasAttribute(LdInfoIds::ATTR_NAME_BLOCKS_PER_DRIVE) ||
                !device->hasAttribute(LdInfoIds::ATTR_NAME_USEABLE_BLOCKS) ||
                !(device->hasAttribute(LdInfoIds::ATTR_NAME_BLOCKS_LEFT_TO_EXPAND) ||
                  device->hasAttribute(LdInfoIds::ATTR_NAME_BLOCKS_LEFT_TO_REBUILD)))
                publishUnavailableReason(verdict, Interface::KORALMod::UnavailableOperationReason::
                                                      ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new ReadExpandRebuildInfoFilter());
}

Core::OperationReturn ReadExpandRebuildInfo::visit(Schema::LogicalDrive &drive) {
    ldiRemoveAttributes(drive, {LdInfoIds::ATTR_NAME_BLOCKS_LEFT_TO_EXPAND,
                                LdInfoIds::ATTR_NAME_BLOCKS_LEFT_TO_REBUILD,
                                LdInfoIds::ATTR_NAME_EXPAND_PERCENT_COMPLETE,
                                LdInfoIds::ATTR_NAME_REBUILD_PERCENT_COMPLETE,
                                LdInfoIds::ATTR_NAME_REBUILD_FAULT_TOLERANCE_PERCENT_COMPLETE});

    SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait> command(drive.getDriveNumber());
    command.setSkipCacheLookup(true);
    Core::OperationReturn result;
    if (!executeCommandAndPublishStatus(command, drive, result))
        return result;
    const LdiReply status = ldiReplyOf(command);
    publishText(drive, LdInfoIds::ATTR_NAME_STATUS, Schema::LogicalDrive::toStatusValue(status));
    uint64_t left = ldiMember(status, ERI_BLOCKS_LEFT, 4);
    if (left == 0xFFFFFFFFull && ldiMember(status, ERI_BIG_BLOCKS_LEFT, 8) != 0)
        left = ldiMember(status, ERI_BIG_BLOCKS_LEFT, 8);

    const std::string state = drive.getAttributeAsString(LdInfoIds::ATTR_NAME_STATUS);
    if (state == LdInfoIds::ATTR_VALUE_STATUS_RECOVERING) {
        const uint64_t base = eriDecimalOf(drive, LdInfoIds::ATTR_NAME_BLOCKS_PER_DRIVE);
        double percent = 0.0;
        const bool known = ReadLogicalDriveInfo::progressPercent(base, left, percent);
        BMICDevice &transport = drive;
        StructureMaps::ReplacementDrives map(transport);
        map.readFrom(
            reinterpret_cast<const StructureMaps::ReplacementDrives::Structure *>(status.get()),
            size_t(status.size()));
        const unsigned long long replacements = map.setBitCount();
        const uint16_t tolerance = Common::toInteger<unsigned short>(
            drive.getAttributeAsString(LdInfoIds::ATTR_NAME_DRIVES_FOR_FAULT_TOLERANCE));
        // Without a replacement drive the share would pass 100 percent.
        if (known && tolerance != 0 && replacements != 0 && replacements <= tolerance)
            eriPublish(drive, result, LdInfoIds::ATTR_NAME_REBUILD_FAULT_TOLERANCE_PERCENT_COMPLETE,
                       ldiPercentText(double(tolerance - replacements) * (100.0 / tolerance) +
                                      percent / tolerance));
        if (known)
            eriPublish(drive, result, LdInfoIds::ATTR_NAME_REBUILD_PERCENT_COMPLETE,
                       ldiPercentText(percent));
        eriPublish(drive, result, LdInfoIds::ATTR_NAME_BLOCKS_LEFT_TO_REBUILD,
                   std::to_string(left));
    } else if (state == LdInfoIds::ATTR_VALUE_STATUS_READY_FOR_RECOVERY) {
        eriPublish(drive, result, LdInfoIds::ATTR_NAME_REBUILD_PERCENT_COMPLETE,
                   ldiPercentText(0.0));
    } else if (state == LdInfoIds::ATTR_VALUE_STATUS_EXPANDING ||
               state == LdInfoIds::ATTR_VALUE_STATUS_ENCRYPTED_VOLUME_REKEYING ||
               state == LdInfoIds::ATTR_VALUE_STATUS_ENCRYPTION_MIGRATION) {
        eriPublishPercent(drive, result, LdInfoIds::ATTR_NAME_EXPAND_PERCENT_COMPLETE,
                          eriDecimalOf(drive, LdInfoIds::ATTR_NAME_USEABLE_BLOCKS), left);
        eriPublish(drive, result, LdInfoIds::ATTR_NAME_BLOCKS_LEFT_TO_EXPAND, std::to_string(left));
    } else if (state == LdInfoIds::ATTR_VALUE_STATUS_QUEUED_FOR_EXPANSION) {
        eriPublish(drive, result, LdInfoIds::ATTR_NAME_EXPAND_PERCENT_COMPLETE,
                   ldiPercentText(0.0));
    }
    return result;
}

} // namespace Operations
