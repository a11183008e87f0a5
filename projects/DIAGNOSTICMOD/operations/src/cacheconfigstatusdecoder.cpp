#include "readdevicediagnosticinfo.h"

#include "boundedreader.h"
#include "cachelogcmds.h"
#include "devicefinder.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "readarraycontrollerinfo.h"
#include "readlogicaldriveinfo.h"
#include "schemaarraycontroller.h"
#include "schemalogicaldrive.h"
#include "statusdecoderidentifiers.h"
#include "statusdecoding.h"

#include <set>
#include <string>

namespace {

namespace CacheTree = Interface::DiagnosticMod::AttributeComposite;
namespace CacheDm = Interface::DiagnosticMod::ArrayController;
namespace CacheSm = Interface::StorageMod::ArrayController;
using StatusDecoding::SetBitRow;

const char *const CACHE_STRUCTURE = "CACHE_CONFIG_STATUS";

// The backup hardware errors and the controller's support of the backup
// status: no identifier of the storage model names them yet, so their texts
// are spelt here.
const char *CACHE_BACKUP_SUPPORTED = "ATTR_NAME_BACKUP_POWER_AND_GREEN_BACKUP_STATUS_SUPPORTED";
const char *CACHE_BACKUP_SUPPORTED_TRUE =
    "ATTR_VALUE_BACKUP_POWER_AND_GREEN_BACKUP_STATUS_SUPPORTED_TRUE";
const char *CACHE_BACKUP_HARDWARE_ERROR = "ATTR_NAME_BACKUP_HARDWARE_ERROR";
const char *CACHE_BACKUP_ERRORS[] = {
    "ATTR_VALUE_BACKUP_HARDWARE_ERROR_NOT_RESPONDING",
    "ATTR_VALUE_BACKUP_HARDWARE_ERROR_REGION_ERROR",
    "ATTR_VALUE_BACKUP_HARDWARE_ERROR_ENABLE_PROTECTION_ERROR",
    "ATTR_VALUE_BACKUP_HARDWARE_ERROR_NAND_FLASH_CLEANUP_ERROR",
    "ATTR_VALUE_BACKUP_HARDWARE_ERROR_SET_PRESERVATION_ERROR",
    "ATTR_VALUE_BACKUP_HARDWARE_ERROR_CHARGE_START_ERROR",
    "ATTR_VALUE_BACKUP_HARDWARE_ERROR_CHECK_PRESERVATION_ERROR",
    "ATTR_VALUE_BACKUP_HARDWARE_ERROR_NAND_ERASE_ERROR",
    "ATTR_VALUE_BACKUP_HARDWARE_ERROR_UNKNOWN_ERROR",
};

const SetBitRow CACHE_BACKUP_ERROR_BITS[] = {
    {0, &CACHE_BACKUP_ERRORS[0], nullptr},  {1, &CACHE_BACKUP_ERRORS[1], nullptr},
    {2, &CACHE_BACKUP_ERRORS[2], nullptr},  {3, &CACHE_BACKUP_ERRORS[3], nullptr},
    {4, &CACHE_BACKUP_ERRORS[4], nullptr},  {5, &CACHE_BACKUP_ERRORS[5], nullptr},
    {6, &CACHE_BACKUP_ERRORS[6], nullptr},  {7, &CACHE_BACKUP_ERRORS[7], nullptr},
    {15, &CACHE_BACKUP_ERRORS[8], nullptr},
};

const char *const *const CACHE_INFO = &CacheTree::ATTR_VALUE_STATUS_INFORMATIONAL;
const char *const *const CACHE_WARNING = &CacheTree::ATTR_VALUE_STATUS_WARNING;
const char *const *const CACHE_CRITICAL = &CacheTree::ATTR_VALUE_STATUS_CRITICAL;

// dwStatus: bits 18, 20 to 29 and 31 have no row.
const SetBitRow CACHE_FLAG_BITS[] = {
    {0, &CacheDm::ATTR_VALUE_CACHE_FLAG_CONFIGURED_AND_ENABLED_FOR_AT_LEAST_ONE_LOGICAL_DRIVE,
     nullptr},
    {1, &CacheDm::ATTR_VALUE_CACHE_FLAG_TEMPORARILY_DISABLED, CACHE_WARNING},
    {2, &CacheDm::ATTR_VALUE_CACHE_FLAG_PERMANENTLY_DISABLED, CACHE_WARNING},
    {3, &CacheDm::ATTR_VALUE_CACHE_FLAG_VALID_DATA_FOUND_AT_RESET, CACHE_INFO},
    {4, &CacheDm::ATTR_VALUE_CACHE_FLAG_POSSIBLE_DATA_LOSS_AT_RESET_DUE_TO_LOW_OR_FAILED_BATTERIES,
     CACHE_WARNING},
    {5, &CacheDm::ATTR_VALUE_CACHE_FLAG_OBSOLETE_DATA_FOUND_AT_RESET_FROM_DRIVE_MOVEMENT,
     CACHE_WARNING},
    {6, &CacheDm::ATTR_VALUE_CACHE_FLAG_OBSOLETE_DATA_FLUSHED_TO_DRIVES, CACHE_WARNING},
    {7, &CacheDm::ATTR_VALUE_CACHE_FLAG_OBSOLETE_DATA_DISCARDED, CACHE_INFO},
    {8, &CacheDm::ATTR_VALUE_CACHE_FLAG_DIRTY_CACHE_LINE_UNABLE_TO_FLUSH_TO_DRIVES, CACHE_WARNING},
    {9, &CacheDm::ATTR_VALUE_CACHE_FLAG_MAX_DIRTY_CACHE_LINES_NOT_FLUSHED_REACHED, CACHE_WARNING},
    {10, &CacheDm::ATTR_VALUE_CACHE_FLAG_CACHE_LINE_DISABLED_DUE_TO_ECC_ERRORS, CACHE_WARNING},
    {11, &CacheDm::ATTR_VALUE_CACHE_FLAG_DATA_IN_CACHE_LOST_FROM_NON_BATTERY_REASON, CACHE_WARNING},
    {12, &CacheDm::ATTR_VALUE_CACHE_FLAG_CACHE_CONFIGURATION_IN_THE_RIS_AUTOMATICALLY_RECONFIGURED,
     CACHE_INFO},
    {13,
     &CacheDm::
         ATTR_VALUE_CACHE_FLAG_REDUNDANT_CONTROLLER_CACHE_AT_POWER_UP_TRANSFERRED_TO_THIS_CONTROLLER,
     CACHE_INFO},
    {14, &CacheDm::ATTR_VALUE_CACHE_FLAG_HARDWARE_PROBLEM_WITH_BATTERY_STATUS_BIT, CACHE_WARNING},
    {15, &CacheDm::ATTR_VALUE_CACHE_FLAG_CPLD_INCOMPATIBLE_WITH_BBWC, CACHE_WARNING},
    {16, &CacheDm::ATTR_VALUE_CACHE_FLAG_FLASH_BACKED_CACHE_MODULE_ATTACHED, CACHE_INFO},
    {17, &CacheDm::ATTR_VALUE_CACHE_FLAG_FLASH_MEMORY_COMPONENT_DETACHED, CACHE_INFO},
    {19, &CacheDm::ATTR_VALUE_CACHE_FLAG_INCOMPATIBLE_CACHE_MODULE, CACHE_CRITICAL},
    {30, &CacheDm::ATTR_VALUE_CACHE_FLAG_DATA_LOSS_CHECK_DISABLE_CODE, CACHE_CRITICAL},
};

// Disable codes that are critical; every other code warns.
bool isCriticalDisableCode(uint16_t code) {
    switch (code) {
    case 0:
    case 8:
    case 9:
    case 16:
    case 17:
    case 18:
    case 20:
    case 21:
    case 24:
    case 25:
        return true;
    default:
        return code >= 27 && code <= 33;
    }
}

const char *requiredBackupPowerText(uint8_t code) {
    switch (code) {
    case 0:
        return CacheDm::ATTR_VALUE_REQUIRED_BACKUP_POWER_TYPE_NONE;
    case 1:
        return CacheDm::ATTR_VALUE_REQUIRED_BACKUP_POWER_TYPE_SUPERCAP;
    case 2:
        return CacheDm::ATTR_VALUE_REQUIRED_BACKUP_POWER_TYPE_BATTERY;
    case 3:
        return CacheDm::ATTR_VALUE_REQUIRED_BACKUP_POWER_TYPE_VARNIS_KONDAR;
    default:
        return CacheDm::ATTR_VALUE_REQUIRED_BACKUP_POWER_TYPE_UNKNOWN;
    }
}

// The drive numbers that are plain decimal texts (no sign, no blank, no
// leading zero but for 0 itself) of a 32-bit value; others match no bit.
void addPlainDriveNumber(const std::string &text, std::set<uint32_t> &numbers) {
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0'))
        return;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return;
        value = value * 10 + uint64_t(c - '0');
    }
    if (value <= 0xFFFFFFFFull)
        numbers.insert(uint32_t(value));
}

// One node per existing logical drive below bits, bit n of the map for
// drive n (bit n mod 8 of byte n / 8), in ascending drive order.
void appendLogicalDriveBits(const Core::AttributeCompositePtr &member, const unsigned char *map,
                            uint64_t bits, const std::set<uint32_t> &drives) {
    namespace Ld = Interface::StorageMod::LogicalDrive;
    for (uint32_t n : drives) {
        if (n >= bits)
            break;
        const bool disabled = ((map[n / 8] >> (n % 8)) & 1u) != 0;
        Core::AttributeMap node;
        node[CacheTree::ATTR_NAME_VALUE] = Core::AttributeValue(uint16_t(n));
        node[CacheTree::ATTR_NAME_ASSOCIATION] = Core::AttributeValue(
            Operations::ReadDeviceDiagnosticInfo::makeLogicalDriveAssociation(uint16_t(n)));
        node[CacheTree::ATTR_NAME_META_VALUE] = StatusDecoding::meaningPair(
            Ld::ATTR_NAME_ARRAY_ACCELERATOR, disabled ? Ld::ATTR_VALUE_ARRAY_ACCELERATOR_DISABLED
                                                      : Ld::ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED);
        member->addComposite(Core::AttributeCompositePtr(new Core::AttributeComposite(
            CacheTree::ATTR_NAME_BIT_POSITION, Core::AttributeValue(node))));
    }
}

} // namespace

namespace Operations {

void ReadDeviceDiagnosticInfo::decodeCacheConfigStatus(BMICDevice &controller,
                                                       Core::AttributeCompositePtr parent) {
    if (parent.isNull())
        return;
    Core::Device *device = dynamic_cast<Core::Device *>(&controller);
    Common::shared_ptr<Core::Device> self =
        device != nullptr ? device->GetSharedThis() : Common::shared_ptr<Core::Device>();
    Common::shared_ptr<Core::Device> owner = self.isNull() ? self : findOwningController(self);

    // The logical drives are known before the command is sent.
    std::set<uint32_t> drives;
    if (!owner.isNull()) {
        Core::DeviceFinder finder(owner);
        finder.addCriterion(
            Interface::KORALMod::Device::ATTR_NAME_TYPE,
            Core::AttributeValue(
                Interface::StorageMod::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE));
        Core::DeviceList found;
        finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
        for (Core::DeviceList::iterator it = found.begin(); it != found.end(); ++it)
            addPlainDriveNumber((*it)->getAttributeAsString(
                                    Interface::StorageMod::LogicalDrive::ATTR_NAME_DRIVE_NUMBER),
                                drives);
    }

    SenseControllerCommand<SenseControllerCacheConfigStatusTrait> command;
    if (!command.execute(controller)) {
        publishCommandError(command, CACHE_STRUCTURE, parent, nullptr);
        return;
    }
    const unsigned char *data = command.buffer();
    const uint64_t size = command.bufferSize();
    Core::AttributeCompositePtr structure = appendStructureNode(parent, CACHE_STRUCTURE, nullptr);
    decodeStructure(CACHE_STRUCTURE, data, size, structure, self);

    // The reply is at least its default 512 bytes: a field outside reads 0.
    const Common::BoundedReader reply(data, size_t(size));
    uint32_t disabledMap = 0, fixedLength = 0, status = 0;
    uint16_t readSize = 0, writeSize = 0, extendedOffset = 0, maxLogical = 0, disableCode = 0,
             totalSize = 0, nonBackedSize = 0, availableSize = 0, backupErrors = 0;
    uint8_t disableFlag = 0, nvram = 0, shift = 0, green = 0, backupPower = 0;
    reply.littleEndian32(0, disabledMap);
    reply.littleEndian16(4, readSize);
    reply.littleEndian16(6, writeSize);
    reply.u8(8, disableFlag);
    reply.littleEndian16(9, extendedOffset);
    reply.littleEndian16(20, maxLogical);
    reply.littleEndian32(24, fixedLength);
    reply.littleEndian32(32, status);
    reply.littleEndian16(36, disableCode);
    reply.littleEndian16(38, totalSize);
    reply.u8(216, nvram);
    reply.u8(217, shift);
    reply.littleEndian16(218, nonBackedSize);
    reply.littleEndian16(222, availableSize);
    reply.littleEndian16(245, backupErrors);
    reply.u8(247, green);
    reply.u8(256, backupPower);

    const unsigned char baseMap[4] = {uint8_t(disabledMap), uint8_t(disabledMap >> 8),
                                      uint8_t(disabledMap >> 16), uint8_t(disabledMap >> 24)};
    appendLogicalDriveBits(findMember(structure, "dwCacheDisabledMap"), baseMap, 32, drives);

    const uint32_t multiplier = shift == 10 ? 2048 : 2;
    StatusDecoding::annotateMember(findMember(structure, "wReadCacheSize"),
                                   CacheSm::ATTR_NAME_CACHE_SIZE_READ,
                                   std::to_string(uint32_t(readSize) * multiplier), nullptr);
    StatusDecoding::annotateMember(findMember(structure, "wWriteCacheSize"),
                                   CacheSm::ATTR_NAME_CACHE_SIZE_WRITE,
                                   std::to_string(uint32_t(writeSize) * multiplier), nullptr);
    StatusDecoding::annotateMember(
        findMember(structure, "bDisableFlag"), CacheDm::ATTR_NAME_CACHE_BOARD,
        disableFlag != 0 ? CacheDm::ATTR_VALUE_CACHE_BOARD_DISABLED
                         : CacheDm::ATTR_VALUE_CACHE_BOARD_ENABLED,
        disableFlag != 0 ? CacheTree::ATTR_VALUE_STATUS_INFORMATIONAL : nullptr);
    StatusDecoding::appendSetBits(findMember(structure, "dwStatus"), status, CACHE_FLAG_BITS,
                                  CacheDm::ATTR_NAME_CACHE_FLAG);
    if ((status & 0x6u) != 0)
        StatusDecoding::annotateMember(
            findMember(structure, "wCacheDisableCode"), CacheSm::ATTR_NAME_CACHE_STATE_DISABLE_CODE,
            Schema::ArrayController::toCacheStateDisableCodeValue(disableCode),
            isCriticalDisableCode(disableCode) ? CacheTree::ATTR_VALUE_STATUS_CRITICAL
                                               : CacheTree::ATTR_VALUE_STATUS_WARNING);
    StatusDecoding::annotateMember(findMember(structure, "wTotalMemorySize"),
                                   CacheSm::ATTR_NAME_CACHE_SIZE_TOTAL,
                                   std::to_string(uint32_t(totalSize) * multiplier), nullptr);
    StatusDecoding::annotateMember(findMember(structure, "wNonBatteryBackedMemorySize"),
                                   CacheSm::ATTR_NAME_CACHE_SIZE_TOTAL_NON_BBBWC,
                                   std::to_string(uint32_t(nonBackedSize) * multiplier), nullptr);
    StatusDecoding::annotateMember(findMember(structure, "wTotalAvailableMemorySize"),
                                   CacheSm::ATTR_NAME_CACHE_SIZE_TOTAL,
                                   std::to_string(uint32_t(availableSize) * multiplier), nullptr);
    if (nvram != 0) {
        const bool checksum = (nvram & 0x40u) != 0;
        StatusDecoding::annotateMember(
            findMember(structure, "bNVRAMLoadStatus"), CacheDm::ATTR_NAME_NVRAM_LOAD_STATUS,
            checksum ? CacheDm::ATTR_VALUE_NVRAM_LOAD_STATUS_CHECKSUM_ERROR
                     : CacheDm::ATTR_VALUE_NVRAM_LOAD_STATUS_NVRAM_FAILURE,
            checksum ? CacheTree::ATTR_VALUE_STATUS_WARNING
                     : CacheTree::ATTR_VALUE_STATUS_CRITICAL);
    }

    // The extended map, read only where the reply holds all of it.
    if (controller.getMaxLogicalDrives() > 32) {
        const unsigned char *map = baseMap;
        uint64_t length = 4;
        if (fixedLength >= 10) {
            length = (uint64_t(maxLogical) + 7) / 8;
            map = reply.contains(extendedOffset, size_t(length)) ? data + extendedOffset : nullptr;
        }
        if (map != nullptr) {
            Core::AttributeCompositePtr extended = StatusDecoding::appendByteMember(
                structure, "bExtendedCacheDisabledMap", Core::AttributeValue(uint64_t(length * 8)),
                Core::AttributeValue(uint16_t(extendedOffset)), map, length);
            appendLogicalDriveBits(extended, map, length * 8, drives);
        }
    }

    if (!owner.isNull() &&
        owner->hasAttributeValue(CACHE_BACKUP_SUPPORTED, CACHE_BACKUP_SUPPORTED_TRUE)) {
        StatusDecoding::appendSetBits(findMember(structure, "wBackupHardwareError"), backupErrors,
                                      CACHE_BACKUP_ERROR_BITS, CACHE_BACKUP_HARDWARE_ERROR,
                                      StatusDecoding::BIT_NUMBER_U16);
        Core::AttributeCompositePtr flags = findMember(structure, "bGreenBackupFlags");
        const char *const states[2][2] = {
            {CacheDm::ATTR_VALUE_GREEN_BACKUP_FLAGS_PRESERVATION_DISABLED,
             CacheDm::ATTR_VALUE_GREEN_BACKUP_FLAGS_PRESERVATION_ENABLED},
            {CacheDm::ATTR_VALUE_GREEN_BACKUP_FLAGS_PRESERVATION_NOT_SET,
             CacheDm::ATTR_VALUE_GREEN_BACKUP_FLAGS_PRESERVATION_SET}};
        for (uint8_t bit = 0; bit < 2; ++bit) {
            const int set = (green >> bit) & 1;
            Core::AttributeMap node;
            node[CacheTree::ATTR_NAME_VALUE] = Core::AttributeValue(uint8_t(bit));
            node[CacheTree::ATTR_NAME_BIT_VALUE] = Core::AttributeValue(set);
            node[CacheTree::ATTR_NAME_META_VALUE] = StatusDecoding::meaningPair(
                CacheDm::ATTR_NAME_GREEN_BACKUP_FLAGS, states[bit][set]);
            flags->addComposite(Core::AttributeCompositePtr(new Core::AttributeComposite(
                CacheTree::ATTR_NAME_BIT_POSITION, Core::AttributeValue(node))));
        }
    }
    StatusDecoding::annotateMember(findMember(structure, "bRequiredBackupPowerType"),
                                   CacheDm::ATTR_NAME_REQUIRED_BACKUP_POWER_TYPE,
                                   requiredBackupPowerText(backupPower), nullptr);
}

} // namespace Operations
