// The sanitize capability, erase and status steps of the physical drive read,
// and the drive-type restrictions that keep a drive out of arrays.
#include "physicaldriveattributes.h"
#include "readphysicaldriveinfo.h"

#include "attributesource.h"
#include "discoverarray.h"
#include "discoverarraycontroller.h"
#include "discoverphysicaldrive.h"
#include "drivesanitize.h"
#include "readarraycontrollerinfo.h"
#include "readextendedinfo.h"
#include "schemaarraycontroller.h"
#include "schemaphysicaldrive.h"

#include <string>

namespace {

namespace AC = Interface::StorageMod::ArrayController;
namespace PD = Interface::StorageMod::PhysicalDrive;
using Operations::PhysicalDriveReadFrame;
using Operations::ReadPhysicalDriveInfo;

const uint8_t FAILED_DUE_TO_PSA = 0x37;
const uint8_t DEVICE_FLAG_PRESENT = 0x01;
const uint8_t DEVICE_FLAG_SECOND = 0x02;
const uint16_t EXTRA_ERASE_STATE = 0x10;
const uint16_t EXTRA_PREDICTIVE = 0x600;
const uint16_t STATUS_BLOCK_SIZE_4K = 4096;
const uint16_t CRYPTO_TIME_UNKNOWN = 0xFFFF;

void statusFlag(const PhysicalDriveReadFrame &frame, const char *name, bool set,
                const char *trueValue, const char *falseValue) {
    frame.publishFlag(name, set, trueValue, falseValue);
}

void publishStatusText(const PhysicalDriveReadFrame &frame, const char *status) {
    frame.publish(PD::ATTR_NAME_STATUS, std::string(status));
}

void publishEraseProgress(const PhysicalDriveReadFrame &frame, const std::string &status,
                          const std::string &eraseStatus, const std::string &pattern,
                          uint16_t percent) {
    frame.publish(PD::ATTR_NAME_STATUS, status);
    frame.publish(PD::ATTR_NAME_ERASE_STATUS, eraseStatus);
    frame.publish(PD::ATTR_NAME_ERASE_PATTERN, pattern);
    frame.publish(PD::ATTR_NAME_ERASE_PERCENT_COMPLETE, Core::AttributeValue(percent));
}

bool vtxKeepsStatus(uint8_t code) { return code == 0 || code == 1 || code == 6 || code == 7; }

bool isNvmeInterface(const std::string &interface) {
    const std::string hdd = PD::ATTR_VALUE_INTERFACE_NVME_HDD;
    const std::string ssd = PD::ATTR_VALUE_INTERFACE_NVME_SSD;
    return interface == hdd || interface == hdd + "_4K" || interface == ssd ||
           interface == ssd + "_4K";
}

} // namespace

namespace Operations {

uint64_t ReadPhysicalDriveInfo::totalBlockCount(const PhysicalDriveReadFrame &frame) {
    const uint32_t blocks = frame.u32(RECORD_TOTAL_BLOCKS);
    if (frame.largeDrives && blocks == 0xFFFFFFFFu)
        return frame.u64(RECORD_BIG_TOTAL_BLOCKS);
    return blocks;
}

void ReadPhysicalDriveInfo::publishSanitizeCapabilities(const PhysicalDriveReadFrame &frame,
                                                        Sanitize &sanitize) {
    if (frame.controllerHas(AC::ATTR_NAME_DRIVER_NAME, "archba.sys") ||
        frame.controllerHas(AC::ATTR_NAME_DRIVER_NAME, "aacraid"))
        return;
    if (!sanitize.mSanitizeSupported) {
        frame.publish(PD::ATTR_NAME_SANITIZE_ERASE_SUPPORTED,
                      std::string(PD::ATTR_VALUE_SANITIZE_ERASE_SUPPORTED_FALSE));
        return;
    }
    std::string model;
    for (size_t i = 0; i < 40; ++i)
        model.push_back(char(frame.u8(RECORD_DRIVE_MODEL + i)));
    statusFlag(frame, PD::ATTR_NAME_SANITIZE_WHITELISTED_DRIVE, sanitize.isWhiteListed(model),
               PD::ATTR_VALUE_SANITIZE_WHITELISTED_DRIVE_TRUE,
               PD::ATTR_VALUE_SANITIZE_WHITELISTED_DRIVE_FALSE);
    frame.publish(PD::ATTR_NAME_SANITIZE_ERASE_SUPPORTED,
                  std::string(PD::ATTR_VALUE_SANITIZE_ERASE_SUPPORTED_TRUE));
    statusFlag(frame, PD::ATTR_NAME_SANITIZE_METHOD_CRYPTO_SCRAMBLE_SUPPORTED,
               sanitize.mCryptoScrambleSupported,
               PD::ATTR_VALUE_SANITIZE_METHOD_CRYPTO_SCRAMBLE_SUPPORTED_TRUE,
               PD::ATTR_VALUE_SANITIZE_METHOD_CRYPTO_SCRAMBLE_SUPPORTED_FALSE);
    statusFlag(frame, PD::ATTR_NAME_SANITIZE_METHOD_BLOCK_ERASE_SUPPORTED,
               sanitize.mBlockEraseSupported,
               PD::ATTR_VALUE_SANITIZE_METHOD_BLOCK_ERASE_SUPPORTED_TRUE,
               PD::ATTR_VALUE_SANITIZE_METHOD_BLOCK_ERASE_SUPPORTED_FALSE);
    statusFlag(frame, PD::ATTR_NAME_SANITIZE_METHOD_OVERWRITE_SUPPORTED,
               sanitize.mOverwriteSupported,
               PD::ATTR_VALUE_SANITIZE_METHOD_OVERWRITE_SUPPORTED_TRUE,
               PD::ATTR_VALUE_SANITIZE_METHOD_OVERWRITE_SUPPORTED_FALSE);
    statusFlag(frame, PD::ATTR_NAME_SANITIZE_UNRESTRICTED_SUPPORTED,
               sanitize.mUnrestrictedSupported, PD::ATTR_VALUE_SANITIZE_UNRESTRICTED_SUPPORTED_TRUE,
               PD::ATTR_VALUE_SANITIZE_UNRESTRICTED_SUPPORTED_FALSE);
    if (frame.protocolText == PD::ATTR_VALUE_PROTOCOL_SATA &&
        (frame.controllerTrue(AC::ATTR_NAME_SANITIZE_LOCK_FREEZE_SUPPORTED) ||
         frame.controllerTrue(AC::ATTR_NAME_SANITIZE_LOCK_ANTIFREEZE_SUPPORTED))) {
        statusFlag(frame, PD::ATTR_NAME_SANITIZE_LOCK_FREEZE_SUPPORTED,
                   sanitize.mFreezeLockSupported,
                   PD::ATTR_VALUE_SANITIZE_LOCK_FREEZE_SUPPORTED_TRUE,
                   PD::ATTR_VALUE_SANITIZE_LOCK_FREEZE_SUPPORTED_FALSE);
        statusFlag(frame, PD::ATTR_NAME_SANITIZE_LOCK_ANTIFREEZE_SUPPORTED,
                   sanitize.mAntiFreezeLockSupported,
                   PD::ATTR_VALUE_SANITIZE_LOCK_ANTIFREEZE_SUPPORTED_TRUE,
                   PD::ATTR_VALUE_SANITIZE_LOCK_ANTIFREEZE_SUPPORTED_FALSE);
        statusFlag(frame, PD::ATTR_NAME_SANITIZE_LOCK_FREEZE_ERROR, sanitize.mFreezeLockError,
                   PD::ATTR_VALUE_SANITIZE_LOCK_FREEZE_ERROR_TRUE,
                   PD::ATTR_VALUE_SANITIZE_LOCK_FREEZE_ERROR_FALSE);
        statusFlag(frame, PD::ATTR_NAME_SANITIZE_LOCK_ANTIFREEZE_ERROR,
                   sanitize.mAntiFreezeLockError,
                   PD::ATTR_VALUE_SANITIZE_LOCK_ANTIFREEZE_ERROR_TRUE,
                   PD::ATTR_VALUE_SANITIZE_LOCK_ANTIFREEZE_ERROR_FALSE);
        const char *lock =
            sanitize.mLockState == Sanitize::LOCK_NONE     ? PD::ATTR_VALUE_SANITIZE_LOCK_NONE
            : sanitize.mLockState == Sanitize::LOCK_FREEZE ? PD::ATTR_VALUE_SANITIZE_LOCK_FREEZE
            : sanitize.mLockState == Sanitize::LOCK_ANTIFREEZE
                ? PD::ATTR_VALUE_SANITIZE_LOCK_ANTIFREEZE
                : PD::ATTR_VALUE_SANITIZE_LOCK_UNKNOWN;
        frame.publish(PD::ATTR_NAME_SANITIZE_LOCK, std::string(lock));
    }
    if (sanitize.mEstimatedTime != 0)
        frame.publish(PD::ATTR_NAME_SANITIZE_ESTIMATED_TIME,
                      Core::AttributeValue(sanitize.mEstimatedTime));
    if (sanitize.mCryptoScrambleEstimatedTime != 0 &&
        sanitize.mCryptoScrambleEstimatedTime != CRYPTO_TIME_UNKNOWN)
        frame.publish(PD::ATTR_NAME_SANITIZE_CRYPTO_SCRAMBLE_ESTIMATED_TIME,
                      Core::AttributeValue(sanitize.mCryptoScrambleEstimatedTime));
}

bool ReadPhysicalDriveInfo::publishEraseRunning(const PhysicalDriveReadFrame &frame,
                                                Sanitize &sanitize) {
    frame.drive.removeAttribute(PD::ATTR_NAME_SANITIZE_ERASE_RUNNING);
    if (frame.controllerHas(AC::ATTR_NAME_CONTROLLER_SANITIZE_SUPPORTED,
                            AC::ATTR_VALUE_CONTROLLER_SANITIZE_SUPPORTED_TRUE))
        return false;
    const std::string interface = frame.drive.getAttributeAsString(PD::ATTR_NAME_INTERFACE);
    if (interface != PD::ATTR_VALUE_INTERFACE_SAS_SSD &&
        interface != PD::ATTR_VALUE_INTERFACE_SATA_SSD &&
        interface != PD::ATTR_VALUE_INTERFACE_SAS && interface != PD::ATTR_VALUE_INTERFACE_SATA)
        return false;
    if (!sanitize.mDirectAccessSanitize)
        return false;
    std::string status, eraseStatus, pattern;
    uint16_t percent = 0;
    sanitize.getEraseStatus(status, eraseStatus, pattern, percent);
    if (status != PD::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS)
        return false;
    frame.publish(PD::ATTR_NAME_SANITIZE_ERASE_RUNNING,
                  std::string(PD::ATTR_VALUE_SANITIZE_ERASE_RUNNING_TRUE));
    publishEraseProgress(frame, status, eraseStatus, pattern, percent);
    return true;
}

void ReadPhysicalDriveInfo::publishDriveStatus(const PhysicalDriveReadFrame &frame,
                                               bool eraseRunning) {
    const uint8_t deviceFlags = frame.u8(RECORD_DEVICE_FLAGS);
    const uint16_t extra = frame.u16(RECORD_EXTRA_DEVICE_FLAGS);
    const uint8_t vtx = frame.u8(RECORD_VTX_SUPPORT);
    const uint8_t more = frame.u8(RECORD_MORE_DEVICE_FLAGS);
    if ((deviceFlags & (DEVICE_FLAG_PRESENT | DEVICE_FLAG_SECOND)) == 0 &&
        (extra & EXTRA_ERASE_STATE) == 0) {
        publishFailedIdentifyStatus(frame);
    } else if ((extra & EXTRA_PREDICTIVE) == EXTRA_PREDICTIVE) {
        publishStatusText(frame, PD::ATTR_VALUE_STATUS_PREDICTIVE_FAILURE);
    } else if (!vtxKeepsStatus(vtx)) {
        publishStatusText(frame, PD::ATTR_VALUE_STATUS_NOT_SUPPORTED);
        frame.publish(AC::ATTR_NAME_VTX_SUPPORT, Schema::ArrayController::toVTXSupportValue(vtx));
    } else if (frame.drive.hasAttributeValue(PD::ATTR_NAME_TRANSIENT_DATA_DRIVE,
                                             PD::ATTR_VALUE_TRANSIENT_DATA_DRIVE_TRUE)) {
        publishStatusText(frame, PD::ATTR_VALUE_STATUS_TRANSIENT_DATA_DRIVE);
    } else if ((extra & EXTRA_ERASE_STATE) != 0) {
        if (!eraseRunning) {
            Sanitize progress(frame.drive);
            std::string status, eraseStatus, pattern;
            uint16_t percent = 0;
            progress.decodeEraseStatus(status, eraseStatus, pattern, percent);
            publishEraseProgress(frame, status, eraseStatus, pattern, percent);
        }
    } else if (eraseRunning) {
        // The erase status published before stays.
    } else if ((more & 0x05) == 0x05 && (more & 0x0A) != 0) {
        publishStatusText(frame, PD::ATTR_VALUE_STATUS_PREDICTIVE_FAILURE);
    } else if (totalBlockCount(frame) == 0) {
        publishStatusText(frame, PD::ATTR_VALUE_STATUS_SIZE_NOT_VALID);
    } else {
        publishMnpStatistics(frame.controller, frame.drive, frame.record);
        publishStatusText(frame, PD::ATTR_VALUE_STATUS_OK);
    }
}

void ReadPhysicalDriveInfo::publishVtxDriveType(const PhysicalDriveReadFrame &frame) {
    const uint8_t vtx = frame.u8(RECORD_VTX_SUPPORT);
    if (vtx != 6 && vtx != 7)
        return;
    frame.publish(PD::ATTR_NAME_DRIVE_TYPE,
                  std::string(PD::ATTR_VALUE_DRIVE_TYPE_UNSUPPORTED_FOR_RAID));
    frame.publish(AC::ATTR_NAME_VTX_SUPPORT, Schema::ArrayController::toVTXSupportValue(vtx));
}

void ReadPhysicalDriveInfo::publishDriveTypeRestrictions(const PhysicalDriveReadFrame &frame) {
    if ((frame.u8(RECORD_DEVICE_FLAGS) & DEVICE_FLAG_PRESENT) == 0)
        return;
    const uint8_t vtx = frame.u8(RECORD_VTX_SUPPORT);
    const bool shingled =
        frame.recordingText != PD::ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_NONE;
    const bool unsupported4K = !frame.controllerTrue(AC::ATTR_NAME_4K_RAID_SUPPORTED) &&
                               frame.u16(RECORD_LOGICAL_BLOCK_SIZE) == STATUS_BLOCK_SIZE_4K;
    const bool unsupportedNvme =
        isNvmeInterface(frame.interfaceText) &&
        !frame.controllerTrue(AC::ATTR_NAME_CONTROLLER_SUPPORTS_NVME_CONFIGURATION);
    if ((vtx == 0 && (shingled || unsupported4K)) || unsupportedNvme)
        frame.publish(PD::ATTR_NAME_DRIVE_TYPE,
                      std::string(PD::ATTR_VALUE_DRIVE_TYPE_UNSUPPORTED_FOR_RAID));
}

void ReadPhysicalDriveInfo::publishFailedIdentifyStatus(const PhysicalDriveReadFrame &frame) {
    publishStatusText(frame, frame.u8(RECORD_LAST_FAILURE_REASON) == FAILED_DUE_TO_PSA
                                 ? PD::ATTR_VALUE_STATUS_FAILED_DUE_TO_PSA
                                 : PD::ATTR_VALUE_STATUS_FAILED);
}

} // namespace Operations
