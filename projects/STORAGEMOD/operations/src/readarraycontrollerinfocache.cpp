// The cache step of the controller information read: the cache module, the
// cache status and state, the batteries, the cache sizes and the cache ratio,
// all from the cache configuration status reply.
#include "readarraycontrollerinfo.h"

#include "associationphysicaldrivephysicaldrive.h"
#include "controllerinforeads.h"
#include "discoverarraycontroller.h"
#include "interfaceidentifier.h"
#include "schemalogicaldrive.h"
#include "stringutils.h"

#include <cstdio>
#include <cstdlib>

namespace Interface {
namespace StorageMod {
namespace ArrayController {
VARDEX_CACHE_IDENTIFIERS(INTERFACE_IDENTIFIER);
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

using namespace ControllerInfoReads;

namespace {

namespace CacheIds = Interface::StorageMod::ArrayController;
namespace CacheDriveIds = Interface::StorageMod::LogicalDrive;

// CACHE_CONFIG_STATUS.
const size_t CACHE_READ_SIZE = 4;
const size_t CACHE_WRITE_SIZE = 6;
const size_t CACHE_CONFIGURATION_FLAGS = 15;
const size_t CACHE_FIXED_STRUCTURE_LENGTH = 24;
const size_t CACHE_STATUS_FLAGS = 32;
const size_t CACHE_DISABLE_CODE = 36;
const size_t CACHE_TOTAL_MEMORY = 38;
const size_t CACHE_BATTERY_COUNT = 40;
const size_t CACHE_BATTERY_STATUS = 42;
const size_t CACHE_PARITY_READ_ERRORS = 44;
const size_t CACHE_PARITY_WRITE_ERRORS = 46;
const size_t CACHE_FAILED_BATTERIES = 208;
const size_t CACHE_BOARD_PRESENT = 210;
const size_t CACHE_SHIFT_FACTOR = 217;
const size_t CACHE_NON_BACKED_MEMORY = 218;
const size_t CACHE_AUTO_REVISION = 221;
const size_t CACHE_PERCENT_READ = 224;
const size_t CACHE_PERCENT_WRITE = 225;
const size_t CACHE_DEFAULT_PERCENT_READ = 226;
const size_t CACHE_DEFAULT_PERCENT_WRITE = 227;
const size_t CACHE_INSTALLED_BATTERIES = 228;
const size_t CACHE_SUPPORT_FLAGS = 230;
const size_t CACHE_DORVASTEN_HARDWARE_STATUS_2 = 250;
// The installed-battery map is there past this fixed length.
const uint32_t CACHE_INSTALLED_BATTERIES_LENGTH = 228;

// IDENTIFY_CONTROLLER.
const size_t CACHE_IDENTIFY_CONTROLLER_FLAGS = 41;
const size_t CACHE_IDENTIFY_FEATURES_3 = 121;
const size_t CACHE_IDENTIFY_YET_MORE_FLAGS = 184;
const size_t CACHE_IDENTIFY_EVEN_MORE_FLAGS = 268;

// SUBSYSTEM_PARAMETERS.
const size_t CACHE_SUBSYSTEM_TOTAL_LENGTH = 704;
const size_t CACHE_MODULE_DATA_WIDTH = 1256;
const size_t CACHE_MODULE_TRANSFER_RATE = 1258;

// The logical-drive value of a disabled no-battery write cache.
const char *const CACHE_NO_BATTERY_WRITE_CACHE_DISABLED =
    "ATTR_VALUE_NO_BATTERY_WRITE_CACHE_DISABLED";

// Expansions that move more than this many sectors per iteration need the
// expand fix.
const uint32_t CACHE_TRANSFORMATION_CAP = 0xFFFF;

struct CacheStateRow {
    uint16_t code;
    const char *state;
    bool cacheProblem; // the controller is marked not OK with a cache problem
};

// The cache state of a disabled cache by its disable code; a code without a
// row is RUN_KVR.
const CacheStateRow CACHE_STATE_ROWS[] = {
    {0, "ATTR_VALUE_CACHE_STATE_DISABLED_WRONG_BOARD", true},
    {1, "ATTR_VALUE_CACHE_STATE_DISABLED_LOW_BATTERIES", false},
    {2, "ATTR_VALUE_CACHE_STATE_DISABLED_REQUIRES_REBOOT", false},
    {3, "ATTR_VALUE_CACHE_STATE_DISABLED_LOW_RESOURCES", false},
    {4, "ATTR_VALUE_CACHE_STATE_DISABLED_ACCEL_BOARD_NOT_ATTACHED", false},
    {5, "ATTR_VALUE_CACHE_STATE_DISABLED_EXPAND_IN_PROGRESS", false},
    {6, "ATTR_VALUE_CACHE_STATE_DISABLED_SNAPSHOT_IN_PROGRESS", false},
    {7, "ATTR_VALUE_CACHE_STATE_DISABLED_LOW_BATTERIES_ON_REDUNDANT_CONTROLLER", false},
    {8, "ATTR_VALUE_CACHE_STATE_DISABLED_CACHE_SIZE_MISMATCH", false},
    {10, "ATTR_VALUE_CACHE_STATE_DISABLED_QZV_ENABLER_MISSING", false},
    {12, "ATTR_VALUE_CACHE_STATE_DISABLED_DORVASTEN_CAPACITOR_CHARGE_IS_LOW", false},
    {13, "ATTR_VALUE_CACHE_STATE_DISABLED_DORVASTEN_FLASH_MEMORY_ERASING", false},
    {17, "ATTR_VALUE_CACHE_STATE_DISABLED_READ_ERROR", true},
    {18, "ATTR_VALUE_CACHE_STATE_DISABLED_WRITE_ERROR", true},
    {20, "ATTR_VALUE_CACHE_STATE_DISABLED_EXCESSIVE_ECC_ERRORS", false},
    {21, "ATTR_VALUE_CACHE_STATE_DISABLED_EXCESSIVE_ECC_ERRORS_AT_POST", false},
    {22, "ATTR_VALUE_CACHE_STATE_DISABLED_BATTERY_WAS_HOT_REMOVED", false},
    {23, "ATTR_VALUE_CACHE_STATE_DISABLED_NOT_ENOUGH_BATTERIES", false},
    {24, "ATTR_VALUE_CACHE_STATE_DISABLED_MODULE_NOT_SUPPORTED_BY_FIRMWARE", false},
    {25, "ATTR_VALUE_CACHE_STATE_DISABLED_UNSUPPORTED_BATTERIES", false},
    {26, "ATTR_VALUE_CACHE_STATE_DISABLED_DORVASTEN_CAPACITOR_NOT_ATTACHED", false},
    {27, "ATTR_VALUE_CACHE_STATE_DISABLED_DORVASTEN_BACKUP_OPERATION_FAILED", false},
    {28, "ATTR_VALUE_CACHE_STATE_DISABLED_DORVASTEN_RESTORE_OPERATION_FAILED", false},
    {29, "ATTR_VALUE_CACHE_STATE_DISABLED_DORVASTEN_HARDWARE_FAILURE", false},
    {30, "ATTR_VALUE_CACHE_STATE_DISABLED_DORVASTEN_CAPACITOR_CHARGE_FAILED", false},
    {31, "ATTR_VALUE_CACHE_STATE_DISABLED_INCOMPATIBLE_CACHE_MODULE", false},
    {32, "ATTR_VALUE_CACHE_STATE_DISABLED_CHARGER_FAILED", false},
    {33, "ATTR_VALUE_CACHE_STATE_DISABLED_CABLE_ERROR", false},
};

// Firmware families whose good-battery count is wBatteryStatus as it is.
const char *const CACHE_GOOD_COUNT_FAMILIES[] = {
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_TULVANE",
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR",
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OEM1",
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SEVRANTH",
};

struct SurfaceAnalysisRow {
    const char *controllerName;
    float firmwareBelow;
};

// Models whose firmware below the version needs an update before surface
// analysis, tested in order.
const SurfaceAnalysisRow SURFACE_ANALYSIS_ROWS[] = {
    {"ATTR_VALUE_CONTROLLER_NAME_MOSSBECK", 1.74f}, {"ATTR_VALUE_CONTROLLER_NAME_TIRNAVEL", 1.74f},
    {"ATTR_VALUE_CONTROLLER_NAME_QUELLARD", 5.18f}, {"ATTR_VALUE_CONTROLLER_NAME_BRANTOVE", 5.18f},
    {"ATTR_VALUE_CONTROLLER_NAME_KESTIVAN", 5.18f}, {"ATTR_VALUE_CONTROLLER_NAME_HALVERA", 2.02f},
    {"ATTR_VALUE_CONTROLLER_NAME_ORVELIN", 5.18f},
};

uint8_t cacheByte(const Reply &reply, size_t offset) {
    uint8_t value = 0;
    readerOf(reply).u8(offset, value);
    return value;
}

uint16_t cacheWord(const Reply &reply, size_t offset) {
    uint16_t value = 0;
    readerOf(reply).littleEndian16(offset, value);
    return value;
}

uint32_t cacheDword(const Reply &reply, size_t offset) {
    uint32_t value = 0;
    readerOf(reply).littleEndian32(offset, value);
    return value;
}

// A memory size of the reply in KiB: the field shifted by the reply's shift
// factor, which counts modulo 32 (32-bit arithmetic).
uint32_t cacheMemory(const Reply &cacheStatus, size_t offset) {
    return uint32_t(cacheWord(cacheStatus, offset))
           << (cacheByte(cacheStatus, CACHE_SHIFT_FACTOR) & 31u);
}

unsigned cacheSetBits(uint32_t value) {
    unsigned count = 0;
    for (; value != 0; value &= value - 1)
        ++count;
    return count;
}

uint8_t downToMultipleOf5(uint8_t value) { return uint8_t(value - value % 5); }

std::string ratioText(unsigned read, unsigned write) {
    char text[64];
    std::snprintf(text, sizeof text, "ATTR_VALUE_CACHE_RATIO_%u_%u", read, write);
    return text;
}

std::string cacheDecimal(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    return text;
}

void publishDecimal(Core::Device &device, const char *name, uint32_t value) {
    publishText(device, name, cacheDecimal(value));
}

// Operations supported, and a controller that is no software RAID or has a
// board.
bool cacheIsUsable(const Schema::ArrayController &controller) {
    return controller.hasAttributeValue(CacheIds::ATTR_NAME_CACHE_OPERATIONS_SUPPORTED,
                                        "ATTR_VALUE_CACHE_OPERATIONS_SUPPORTED_TRUE") &&
           (controller.hasAttributeValue(CacheIds::ATTR_NAME_IS_SOFTWARE_RAID,
                                         "ATTR_VALUE_IS_SOFTWARE_RAID_FALSE") ||
            controller.hasAttributeValue(CacheIds::ATTR_NAME_CACHE_BOARD_PRESENT,
                                         "ATTR_VALUE_CACHE_BOARD_PRESENT_TRUE"));
}

// The controller's firmware version read as a number from its start, in
// single precision.
float firmwareNumber(const Schema::ArrayController &controller) {
    const std::string text = controller.getAttributeAsString(CacheIds::ATTR_NAME_FIRMWARE_VERSION);
    return float(std::strtod(text.c_str(), nullptr));
}

// The batteries: count, good count for four families, failed list, status.
void publishBatteries(Schema::ArrayController &controller, const Reply &cacheStatus,
                      uint32_t status) {
    const uint16_t count = cacheWord(cacheStatus, CACHE_BATTERY_COUNT);
    const uint16_t good = cacheWord(cacheStatus, CACHE_BATTERY_STATUS);
    const uint16_t failed = cacheWord(cacheStatus, CACHE_FAILED_BATTERIES);
    publishDecimal(controller, CacheIds::ATTR_NAME_BATTERY_PACK_COUNT, count);
    const std::string family =
        controller.getAttributeAsString(CacheIds::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY);
    for (const char *goodCountFamily : CACHE_GOOD_COUNT_FAMILIES)
        if (family == goodCountFamily) {
            publishDecimal(controller, CacheIds::ATTR_NAME_BATTERY_GOOD_COUNT, good);
            break;
        }
    if (failed != 0) {
        Core::AttributeValueList list;
        for (unsigned bit = 0; bit < 16; ++bit)
            if ((failed >> bit) & 1u)
                list.push_back(Core::AttributeValue(static_cast<unsigned char>(bit)));
        controller.addAttribute(Core::AttributePair(CacheIds::ATTR_NAME_BATTERY_FAILED_LIST,
                                                    Core::AttributeValue(list)));
    }

    std::string battery;
    if (cacheByte(cacheStatus, CACHE_BOARD_PRESENT) == 0) {
        battery.clear();
    } else if (failed != 0) {
        battery = "ATTR_VALUE_BATTERY_STATUS_FAILED";
    } else if ((status & 0x6u) != 0) {
        const uint16_t code = cacheWord(cacheStatus, CACHE_DISABLE_CODE);
        battery = code == 1 || code == 12 ? "ATTR_VALUE_BATTERY_STATUS_NOT_FULLY_CHARGED"
                                          : "ATTR_VALUE_BATTERY_STATUS_OK";
    } else {
        const unsigned required =
            cacheDword(cacheStatus, CACHE_FIXED_STRUCTURE_LENGTH) <=
                    CACHE_INSTALLED_BATTERIES_LENGTH
                ? count
                : cacheSetBits(cacheWord(cacheStatus, CACHE_INSTALLED_BATTERIES));
        battery = cacheSetBits(good) < required ? "ATTR_VALUE_BATTERY_STATUS_NOT_FULLY_CHARGED"
                                                : "ATTR_VALUE_BATTERY_STATUS_OK";
    }
    publishText(controller, CacheIds::ATTR_NAME_BATTERY_STATUS, battery);
}

} // namespace

namespace Operations {

bool ReadArrayControllerInfo::computeCacheRatio(const Reply &cacheStatus, uint8_t &read,
                                                uint8_t &write) {
    read = cacheByte(cacheStatus, CACHE_PERCENT_READ);
    write = cacheByte(cacheStatus, CACHE_PERCENT_WRITE);
    if (unsigned(read) + unsigned(write) == 100)
        return true;
    const uint32_t r = cacheMemory(cacheStatus, CACHE_READ_SIZE);
    const uint32_t w = cacheMemory(cacheStatus, CACHE_WRITE_SIZE);
    if (r == 0 && w == 0) {
        read = 100;
        write = 0;
        return true;
    }
    const uint32_t t = cacheMemory(cacheStatus, CACHE_TOTAL_MEMORY);
    // No total to divide by: no split can be told.
    if (t == 0)
        return false;
    read = nearestMultipleOf5Percent(uint8_t(r * 100u / t));
    write = nearestMultipleOf5Percent(uint8_t(w * 100u / t));
    return true;
}

void ReadArrayControllerInfo::publishCacheRatio(Schema::ArrayController &controller,
                                                const Reply &identify, const Reply &cacheStatus) {
    std::string defaultRatio = "ATTR_VALUE_CACHE_RATIO_50_50";
    if (controller.isAttributeTrue(CacheIds::ATTR_NAME_CACHE_MEMORY_NOT_FULLY_BATTERY_BACKED)) {
        const uint8_t backed = downToMultipleOf5(uint8_t(static_cast<unsigned>(
            Schema::ArrayController::backedCachePercent(controller.GetSharedThis(), 1))));
        defaultRatio = ratioText(100u - backed, backed);
    }
    const uint8_t defaultRead = cacheByte(cacheStatus, CACHE_DEFAULT_PERCENT_READ);
    const uint8_t defaultWrite = cacheByte(cacheStatus, CACHE_DEFAULT_PERCENT_WRITE);
    if (cacheMemory(cacheStatus, CACHE_TOTAL_MEMORY) ==
        cacheMemory(cacheStatus, CACHE_NON_BACKED_MEMORY)) {
        defaultRatio = "ATTR_VALUE_CACHE_RATIO_100_0";
    } else if (defaultRead != 0 || defaultWrite != 0) {
        const uint8_t write = downToMultipleOf5(defaultWrite);
        defaultRatio = ratioText(100u - write, write);
    }
    publishText(controller, CacheIds::ATTR_NAME_DEFAULT_CACHE_RATIO, defaultRatio);

    std::string current = defaultRatio;
    uint8_t read = 0, write = 0;
    if (logicalDriveCount(identify) != 0 && computeCacheRatio(cacheStatus, read, write)) {
        if (write % 5 != 0) {
            write = downToMultipleOf5(write);
            read = uint8_t(100u - write);
        }
        current = ratioText(read, write);
    }
    publishText(controller, CacheIds::ATTR_NAME_CACHE_RATIO, current);
}

void ReadArrayControllerInfo::publishCacheSizes(Schema::ArrayController &controller,
                                                const Reply &cacheStatus, const Reply &identify,
                                                const Reply &featurePages,
                                                bool featurePagesAvailable, bool split) {
    if (!controller.isRaidMode() &&
        !(controller.hasExpansionMemory() && controller.isPowerlessTransformationSupported()))
        return;

    if (cacheIsUsable(controller)) {
        publishDecimal(controller, CacheIds::ATTR_NAME_CACHE_PARITY_READ_ERRORS,
                       cacheWord(cacheStatus, CACHE_PARITY_READ_ERRORS));
        publishDecimal(controller, CacheIds::ATTR_NAME_CACHE_PARITY_WRITE_ERRORS,
                       cacheWord(cacheStatus, CACHE_PARITY_WRITE_ERRORS));
    }

    const uint32_t total = cacheMemory(cacheStatus, CACHE_TOTAL_MEMORY);
    const uint32_t read = cacheMemory(cacheStatus, CACHE_READ_SIZE);
    const uint32_t write = cacheMemory(cacheStatus, CACHE_WRITE_SIZE);
    const uint32_t nonBacked = cacheMemory(cacheStatus, CACHE_NON_BACKED_MEMORY);
    // More non-backed memory than there is memory backs none of it.
    const uint32_t backed = nonBacked > total ? 0 : total - nonBacked;

    bool readAndWrite = split;
    if (!split) {
        publishDecimal(controller, CacheIds::ATTR_NAME_CACHE_SIZE_TOTAL, 2 * total);
        publishDecimal(controller, CacheIds::ATTR_NAME_CACHE_SIZE_TOTAL_KB, total);
        const unsigned percents = unsigned(cacheByte(cacheStatus, CACHE_PERCENT_READ)) +
                                  cacheByte(cacheStatus, CACHE_PERCENT_WRITE);
        readAndWrite = percents <= 98 && (read != 0 || write != 0);
    }
    if (readAndWrite) {
        publishDecimal(controller, CacheIds::ATTR_NAME_CACHE_SIZE_READ, 2 * read);
        publishDecimal(controller, CacheIds::ATTR_NAME_CACHE_SIZE_READ_KB, read);
        publishDecimal(controller, CacheIds::ATTR_NAME_CACHE_SIZE_WRITE, 2 * write);
        publishDecimal(controller, CacheIds::ATTR_NAME_CACHE_SIZE_WRITE_KB, write);
    }

    publishDecimal(controller, CacheIds::ATTR_NAME_CACHE_SIZE_TOTAL_NON_BBBWC, 2 * nonBacked);
    publishDecimal(controller, CacheIds::ATTR_NAME_CACHE_SIZE_TOTAL_NON_BBBWC_KB, nonBacked);
    publishDecimal(controller, CacheIds::ATTR_NAME_CACHE_SIZE_TOTAL_BBBWC, 2 * backed);
    publishDecimal(controller, CacheIds::ATTR_NAME_CACHE_SIZE_TOTAL_BBBWC_KB, backed);
    publishFlag(controller, CacheIds::ATTR_NAME_CACHE_MEMORY_NOT_FULLY_BATTERY_BACKED,
                nonBacked > 0 && nonBacked < total);

    uint32_t transformation = 0;
    if (cacheWord(cacheStatus, CACHE_BATTERY_COUNT) == 0) {
        if (controller.isPowerlessTransformationSupported())
            transformation = controller.getExpansionMemorySize();
    } else if (controller.hasAttributeValue(CacheIds::ATTR_NAME_BATTERY_STATUS,
                                            "ATTR_VALUE_BATTERY_STATUS_OK")) {
        transformation =
            controller.hasExpansionMemory() ? controller.getExpansionMemorySize() : backed;
    }

    bool expandFix = false;
    bool surfaceAnalysisUpdate = false;
    if (controller.hasAttribute(CacheIds::ATTR_NAME_FIRMWARE_VERSION) &&
        controller.hasAttribute(CacheIds::ATTR_NAME_CONTROLLER_NAME)) {
        const float version = firmwareNumber(controller);
        const std::string name =
            controller.getAttributeAsString(CacheIds::ATTR_NAME_CONTROLLER_NAME);
        if (featurePagesAvailable) {
            Common::BoundedReader page;
            expandFix = nonEmptyPage(featurePages, true, 0xC, 0x1, page) && bit8(page, 4, 1);
        } else {
            expandFix =
                bit8(readerOf(identify), CACHE_IDENTIFY_CONTROLLER_FLAGS, 2) &&
                (controller.isAttributeTrue(CacheIds::ATTR_NAME_CACHE_OPERATIONS_SUPPORTED) ||
                 controller.isPowerlessTransformationSupported());
            if (name == "ATTR_VALUE_CONTROLLER_NAME_HALVERA" && version < 1.22f)
                expandFix = false;
        }
        for (const SurfaceAnalysisRow &row : SURFACE_ANALYSIS_ROWS)
            if (name == row.controllerName && version < row.firmwareBelow) {
                surfaceAnalysisUpdate = true;
                break;
            }
    }
    publishFlag(controller, CacheIds::ATTR_NAME_SURFACE_ANALYSIS_REQUIRES_FW_UPDATE,
                surfaceAnalysisUpdate);

    uint32_t sectors = 2 * transformation;
    if (sectors > CACHE_TRANSFORMATION_CAP && !expandFix)
        sectors = CACHE_TRANSFORMATION_CAP;
    publishDecimal(controller, CacheIds::ATTR_NAME_TRANSFORMATION_CACHE_SIZE, sectors);
    publishDecimal(controller, CacheIds::ATTR_NAME_TRANSFORMATION_CACHE_SIZE_KB, sectors >> 1);
    publishFlag(controller, CacheIds::ATTR_NAME_CACHE_HAS_BBWC, backed != 0);

    const std::string name = controller.getAttributeAsString(CacheIds::ATTR_NAME_CONTROLLER_NAME);
    if (name != "ATTR_VALUE_CONTROLLER_NAME_QUORIN_LSI" &&
        name != "ATTR_VALUE_CONTROLLER_NAME_QUORIN_AHCI")
        publishCacheRatio(controller, identify, cacheStatus);

    // Split mode publishes no total, so there is no share to give.
    if (!split &&
        controller.isAttributeTrue(CacheIds::ATTR_NAME_CACHE_MEMORY_NOT_FULLY_BATTERY_BACKED))
        publishNumber<double>(
            controller, CacheIds::ATTR_NAME_CACHE_RATIO_MAX_WRITE_PERCENT,
            Schema::ArrayController::backedCachePercent(controller.GetSharedThis(), 1));
}

void ReadArrayControllerInfo::publishCacheStatus(Schema::ArrayController &controller,
                                                 const Reply &cacheStatus, const Reply &identify,
                                                 const Reply &subsystemParameters,
                                                 const Reply &featurePages,
                                                 bool featurePagesAvailable) {
    controller.removeAttribute(CacheIds::ATTR_NAME_CACHE_STATUS);
    controller.removeAttribute(CacheIds::ATTR_NAME_CACHE_STATE);
    controller.removeAttribute(CacheIds::ATTR_NAME_WAIT_FOR_CACHE_ROOM);
    std::string status = "ATTR_VALUE_CACHE_STATUS_OK";
    std::string state;
    bool dirty = false;

    const uint8_t features = cacheByte(identify, CACHE_IDENTIFY_FEATURES_3);
    if ((features & 0x06u) == 0x06u) {
        publishNumber<unsigned char>(controller, CacheIds::ATTR_NAME_CACHE_AUTO_REVISION,
                                     cacheByte(cacheStatus, CACHE_AUTO_REVISION));
        unsigned long drives = 0;
        if ((cacheByte(cacheStatus, CACHE_DORVASTEN_HARDWARE_STATUS_2) & 0x01u) != 0 &&
            controller.hasAttribute(CacheIds::ATTR_NAME_LOGICAL_DRIVE_COUNT)) {
            Common::parseInteger<unsigned long>(
                drives, controller.getAttributeAsString(CacheIds::ATTR_NAME_LOGICAL_DRIVE_COUNT));
            dirty = drives != 0;
        }
    }

    publishFlag(controller, CacheIds::ATTR_NAME_CACHE_BOARD_PRESENT,
                cacheByte(cacheStatus, CACHE_BOARD_PRESENT) != 0);
    const bool usable = cacheIsUsable(controller);
    const uint32_t flags = cacheDword(cacheStatus, CACHE_STATUS_FLAGS);
    const uint16_t code = cacheWord(cacheStatus, CACHE_DISABLE_CODE);
    const bool disabled = (flags & 0x6u) != 0;

    if (usable) {
        publishFlag(controller, CacheIds::ATTR_NAME_CACHE_DISABLED, disabled);
        controller.removeAttribute(CacheIds::ATTR_NAME_CACHE_STATE_DISABLE_CODE);
        if (disabled)
            publishText(controller, CacheIds::ATTR_NAME_CACHE_STATE_DISABLE_CODE,
                        Schema::ArrayController::toCacheStateDisableCodeValue(code));
        if ((flags & 0x1u) == 0) {
            status = "ATTR_VALUE_CACHE_STATUS_NOT_CONFIGURED";
            if (disabled) {
                status = (flags & 0x4u) != 0 ? "ATTR_VALUE_CACHE_STATUS_PERMANENTLY_DISABLED"
                                             : "ATTR_VALUE_CACHE_STATUS_TEMPORARILY_DISABLED";
                const CacheStateRow *row = nullptr;
                for (const CacheStateRow &candidate : CACHE_STATE_ROWS)
                    if (candidate.code == code)
                        row = &candidate;
                if (row == nullptr) {
                    state = "ATTR_VALUE_CACHE_STATE_DISABLED_RUN_KVR";
                } else if (!(code == 0 && dirty)) {
                    state = row->state;
                    if (row->cacheProblem)
                        controller.publishNotOKState(
                            CacheIds::ATTR_VALUE_CONTROLLER_STATE_CACHE_PROBLEM);
                }
            }
        }
    }

    if (flags & (1u << 3))
        state = "ATTR_VALUE_CACHE_STATE_VALID_DATA_FOUND_IN_CACHE";
    if (flags & (1u << 4))
        state = "ATTR_VALUE_CACHE_STATE_ERROR_POSSIBLE_DATA_LOSS_FROM_LOW_BATT";
    // Bits 5-11, 13-15, 18 and 20-31: any other error.
    if (flags & 0xFFF4EFE0u)
        state = "ATTR_VALUE_CACHE_STATE_ERROR_DETECTED_RUN_KVR";
    if (flags & (1u << 19)) {
        state = "ATTR_VALUE_CACHE_STATE_DISABLED_INCOMPATIBLE_CACHE_MODULE";
        controller.publishNotOKState(
            CacheIds::ATTR_VALUE_CONTROLLER_STATE_INCOMPATIBLE_CACHE_MODULE_ATTACHED);
    }
    if (flags & (1u << 17))
        publishFlag(controller, CacheIds::ATTR_NAME_FLASH_MEMORY_DETACHED, true);

    const uint8_t support = cacheByte(cacheStatus, CACHE_SUPPORT_FLAGS);
    const uint8_t configuration = cacheByte(cacheStatus, CACHE_CONFIGURATION_FLAGS);
    publishFlag(controller, CacheIds::ATTR_NAME_FIRMWARE_CAN_WAIT_FOR_CACHE_ROOM,
                (support & 0x04u) != 0);
    if (support & 0x04u)
        publishFlag(controller, CacheIds::ATTR_NAME_WAIT_FOR_CACHE_ROOM,
                    (configuration & 0x04u) != 0);
    publishFlag(controller, CacheIds::ATTR_NAME_FIRMWARE_ALLOWS_RECOVER_CACHE_MODULE,
                (support & 0x20u) != 0);
    const bool dorvasten = bit32(identify, CACHE_IDENTIFY_YET_MORE_FLAGS, 31);
    publishFlag(controller, CacheIds::ATTR_NAME_DORVASTEN_SUPPORTED, dorvasten);
    if (dorvasten)
        publishFlag(controller, CacheIds::ATTR_NAME_DORVASTEN_INSTALLED, (flags & (1u << 16)) != 0);

    if (dirty)
        state = "ATTR_VALUE_CACHE_STATE_DISABLED_DIRTY_QUORIN_CACHE";
    if (identifyControllerCoversOffset268(identify.data(), identify.size()) &&
        bit32(identify, CACHE_IDENTIFY_EVEN_MORE_FLAGS, 27))
        state = "ATTR_VALUE_CACHE_STATE_DEGRADED_MODULE_RUNNING_AT_FAILSAFE_SPEED";
    publishText(controller, CacheIds::ATTR_NAME_CACHE_STATUS, status);
    publishText(controller, CacheIds::ATTR_NAME_CACHE_STATE, state);

    for (const char *name :
         {CacheIds::ATTR_NAME_CACHE_SIZE_READ, CacheIds::ATTR_NAME_CACHE_SIZE_WRITE,
          CacheIds::ATTR_NAME_CACHE_SIZE_TOTAL, CacheIds::ATTR_NAME_CACHE_SIZE_TOTAL_BBBWC,
          CacheIds::ATTR_NAME_CACHE_SIZE_TOTAL_NON_BBBWC, CacheIds::ATTR_NAME_CACHE_RATIO,
          CacheIds::ATTR_NAME_BATTERY_PACK_COUNT, CacheIds::ATTR_NAME_BATTERY_GOOD_COUNT,
          CacheIds::ATTR_NAME_BATTERY_STATUS, CacheIds::ATTR_NAME_BATTERY_FAILED_LIST})
        controller.removeAttribute(name);
    if (cacheWord(cacheStatus, CACHE_BATTERY_COUNT) != 0)
        publishBatteries(controller, cacheStatus, flags);

    const bool split = controller.hasAttributeValue(CacheIds::ATTR_NAME_HAS_SPLITCACHE,
                                                    "ATTR_VALUE_HAS_SPLITCACHE_TRUE");
    const uint32_t subsystemLength = cacheDword(subsystemParameters, CACHE_SUBSYSTEM_TOTAL_LENGTH);
    if (subsystemLength > CACHE_MODULE_DATA_WIDTH)
        publishNumber<unsigned short>(controller,
                                      CacheIds::ATTR_NAME_CACHE_MODULE_MEMORY_DATA_WIDTH,
                                      cacheWord(subsystemParameters, CACHE_MODULE_DATA_WIDTH));
    if (subsystemLength > CACHE_MODULE_TRANSFER_RATE)
        publishNumber<unsigned short>(controller,
                                      CacheIds::ATTR_NAME_CACHE_MODULE_MEMORY_TRANSFER_RATE,
                                      cacheWord(subsystemParameters, CACHE_MODULE_TRANSFER_RATE));

    if (usable) {
        publishCacheSizes(controller, cacheStatus, identify, featurePages, featurePagesAvailable,
                          split);
        publishText(controller, CacheDriveIds::ATTR_NAME_NO_BATTERY_WRITE_CACHE,
                    (configuration & 0x02u) != 0
                        ? CacheDriveIds::ATTR_VALUE_NO_BATTERY_WRITE_CACHE_ENABLED
                        : CACHE_NO_BATTERY_WRITE_CACHE_DISABLED);
        return;
    }
    controller.removeAttribute(CacheIds::ATTR_NAME_CACHE_STATUS);
    if (split)
        publishCacheSizes(controller, cacheStatus, identify, featurePages, featurePagesAvailable,
                          true);
    const uint32_t expansion = controller.getExpansionMemorySize();
    publishDecimal(controller, CacheIds::ATTR_NAME_TRANSFORMATION_CACHE_SIZE, 2 * expansion);
    publishDecimal(controller, CacheIds::ATTR_NAME_TRANSFORMATION_CACHE_SIZE_KB, expansion);
    publishFlag(controller, CacheIds::ATTR_NAME_POWERLESS_TRANSFORMATION_SUPPORT,
                controller.isPowerlessTransformationSupported());
}

} // namespace Operations
