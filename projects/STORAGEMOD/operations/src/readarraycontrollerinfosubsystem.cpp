// The controller information read's steps over the subsystem description,
// the surface analysis settings, the board power and the default power mode,
// the LU cache memory, the encryption state and the bus rescan request.
#include "readarraycontrollerinfo.h"

#include "busscans.h"
#include "cachelogcmds.h"
#include "controllerinfocmds.h"
#include "controllerinforeads.h"
#include "discoversensors.h"
#include "interfaceidentifier.h"
#include "readlogicaldriveinfo.h"
#include "schemaarraycontroller.h"
#include "transport.h"

#include <cstdio>

namespace Interface {
namespace StorageMod {
namespace ArrayController {
VARDEX_SUBSYSTEM_IDENTIFIERS(INTERFACE_IDENTIFIER)
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

using namespace ControllerInfoReads;

namespace {

namespace Ids = Interface::StorageMod::ArrayController;

// SUBSYSTEM_PARAMETERS.
const size_t SUB_CHASSIS_SERIAL = 4;
const size_t SUB_PORT_NAME = 36;
const size_t SUB_PORT_NAME_WIDTH = 8;
const size_t SUB_CONTROLLER_SERIAL = 44;
const size_t SUB_CACHE_SERIAL = 76;
const size_t SUB_SERIAL_WIDTH = 32;
const size_t SUB_CONTROLLER_TEMPERATURE = 1220;
const size_t SUB_CACHE_MODULE_TEMPERATURE = 1221;
const size_t SUB_SUPERCAP_TEMPERATURE = 1222;
const size_t SUB_HBA_FIRMWARE_REV = 1224;
const size_t SUB_HBA_MODE_OPTION_ROM_REV = 1240;
const size_t SUB_REVISION_WIDTH = 16;

// SURFACE_STATUS: the delay, and the parallel scan limits when the fixed
// part the controller knows reaches them.
const size_t SURFACE_DELAY = 100;
const size_t SURFACE_FIXED_LENGTH = 1430;
const size_t SURFACE_MAX_PARALLEL = 1446;
const size_t SURFACE_CURRENT_PARALLEL = 1447;

// LU_CACHE_RAM_INFO: the head, then up to four 7-byte algorithm records.
const size_t RAM_VALID_LENGTH = 0;
const size_t RAM_MEMORY_USED = 3;
const size_t RAM_MEMORY_AVAILABLE = 7;
const size_t RAM_FIRST_RECORD = 11;
const size_t RAM_RECORD_SIZE = 7;
const size_t RAM_HEAD_AFTER_LENGTH = 9;
const size_t RAM_MAX_RECORDS = 4;

// IDENTIFY_CONTROLLER dwEncryptionStatus (valid when the reply covers 286).
const size_t IDENTIFY_ENCRYPTION_STATUS = 282;
const unsigned ENCRYPTION_STATUS_ENABLED = 0;
const unsigned ENCRYPTION_STATUS_FAILED_ASIC = 3;
const unsigned ENCRYPTION_STATUS_FAILED_CSP_NVRAM = 4;
const unsigned ENCRYPTION_STATUS_FAILED_RTC_SRAM = 5;
const unsigned ENCRYPTION_STATUS_CRYPTO_PASSWORD_SET = 11;
const unsigned ENCRYPTION_STATUS_FW_LOCKED = 14;

// Sense feature page 7/1: controller encryption (bit 0) and encryption
// together with the SSD fast path (bit 2).
const uint8_t ENCRYPTION_PAGE = 0x7;
const uint8_t ENCRYPTION_SUB_PAGE = 0x1;
const size_t ENCRYPTION_PAGE_FLAGS = 4;

std::string hexText(const Reply &reply, size_t offset, size_t width) {
    std::string text;
    bool any = false;
    const Common::BoundedReader data = readerOf(reply);
    for (size_t i = 0; i < width; ++i) {
        uint8_t byte = 0;
        if (!data.u8(offset + i, byte))
            return std::string();
        any = any || byte != 0;
        char digits[3];
        std::snprintf(digits, sizeof(digits), "%02X", unsigned(byte));
        text += digits;
    }
    return any ? text : std::string();
}

// A temperature of 0 (or beyond the reply) is none: an earlier one goes.
void publishTemperature(Schema::ArrayController &controller, const char *name, const Reply &reply,
                        size_t offset) {
    uint8_t value = 0;
    if (readerOf(reply).u8(offset, value) && value != 0)
        publishNumber<unsigned int>(controller, name, value);
    else
        controller.removeAttribute(name);
}

std::string decimal(uint32_t value) { return std::to_string(value); }

// A status attribute whose two values end in FAILED and PASSED.
void publishPassFail(Schema::ArrayController &controller, const char *name, const char *failed,
                     const char *passed, bool fails) {
    controller.addAttribute(
        Core::AttributePair(name, Core::AttributeValue(std::string(fails ? failed : passed))));
}

} // namespace

namespace Operations {

void ReadArrayControllerInfo::publishSubsystemParameters(Schema::ArrayController &controller,
                                                         const Reply &subsystemParameters) {
    const Reply &reply = subsystemParameters;
    replaceText(controller, Ids::ATTR_NAME_WWN_PORT,
                hexText(reply, SUB_PORT_NAME, SUB_PORT_NAME_WIDTH));
    replaceText(controller, Ids::ATTR_NAME_HOST_SERIAL_NUMBER,
                Common::trim(fieldText(reply, SUB_CHASSIS_SERIAL, SUB_SERIAL_WIDTH)));
    replaceText(controller, Ids::ATTR_NAME_CONTROLLER_SERIAL_NUMBER,
                fieldText(reply, SUB_CONTROLLER_SERIAL, SUB_SERIAL_WIDTH));
    replaceText(controller, Ids::ATTR_NAME_CACHE_SERIAL_NUMBER,
                fieldText(reply, SUB_CACHE_SERIAL, SUB_SERIAL_WIDTH));
    replaceText(controller, Ids::ATTR_NAME_QUORIN_HBA_FIRMWARE_REV,
                fieldText(reply, SUB_HBA_FIRMWARE_REV, SUB_REVISION_WIDTH));
    replaceText(controller, Ids::ATTR_NAME_QUORIN_HBA_MODE_OPTION_ROM_REV,
                fieldText(reply, SUB_HBA_MODE_OPTION_ROM_REV, SUB_REVISION_WIDTH));
    publishTemperature(controller, Ids::ATTR_NAME_CONTROLLER_TEMPERATURE, reply,
                       SUB_CONTROLLER_TEMPERATURE);
    publishTemperature(controller, Ids::ATTR_NAME_CACHE_MODULE_TEMPERATURE, reply,
                       SUB_CACHE_MODULE_TEMPERATURE);
    publishTemperature(controller, Ids::ATTR_NAME_SUPERCAP_TEMPERATURE, reply,
                       SUB_SUPERCAP_TEMPERATURE);
}

void ReadArrayControllerInfo::publishSurfaceAnalysis(Schema::ArrayController &controller,
                                                     const Reply &surfaceStatus) {
    static const char *const SURFACE_NAMES[] = {Ids::ATTR_NAME_SURFACE_ANALYSIS_DELAY_EXTENDED,
                                                Ids::ATTR_NAME_SURFACE_ANALYSIS_DELAY,
                                                Ids::ATTR_NAME_SURFACE_ANALYSIS_MODE_AGGRESSIVE,
                                                Ids::ATTR_NAME_PARALLEL_SURFACE_SCAN_SUPPORTED,
                                                Ids::ATTR_NAME_CURRENT_PARALLEL_SURFACE_SCAN_COUNT,
                                                Ids::ATTR_NAME_MAX_PARALLEL_SURFACE_SCAN_COUNT};
    for (const char *name : SURFACE_NAMES)
        controller.removeAttribute(name);
    const Common::BoundedReader data = readerOf(surfaceStatus);
    uint16_t delay = 0;
    if (!data.littleEndian16(SURFACE_DELAY, delay))
        return;
    publishNumber<unsigned short>(controller, Ids::ATTR_NAME_SURFACE_ANALYSIS_DELAY_EXTENDED,
                                  delay);
    publishNumber<unsigned short>(controller, Ids::ATTR_NAME_SURFACE_ANALYSIS_DELAY,
                                  uint16_t(delay / 10));
    controller.addAttribute(
        Core::AttributePair(Ids::ATTR_NAME_SURFACE_ANALYSIS_MODE_AGGRESSIVE,
                            Core::AttributeValue(flagValue(
                                Ids::ATTR_NAME_SURFACE_ANALYSIS_MODE_AGGRESSIVE, delay == 1))));

    uint32_t fixedLength = 0;
    uint8_t maximum = 0, current = 0;
    data.littleEndian32(SURFACE_FIXED_LENGTH, fixedLength);
    const bool parallel = fixedLength > SURFACE_CURRENT_PARALLEL &&
                          data.u8(SURFACE_MAX_PARALLEL, maximum) &&
                          data.u8(SURFACE_CURRENT_PARALLEL, current) && maximum > 1;
    publishFlag(controller, Ids::ATTR_NAME_PARALLEL_SURFACE_SCAN_SUPPORTED, parallel);
    if (!parallel)
        return;
    publishNumber<unsigned char>(controller, Ids::ATTR_NAME_CURRENT_PARALLEL_SURFACE_SCAN_COUNT,
                                 current);
    publishNumber<unsigned char>(controller, Ids::ATTR_NAME_MAX_PARALLEL_SURFACE_SCAN_COUNT,
                                 maximum);
}

void ReadArrayControllerInfo::publishPowerConsumption(Schema::ArrayController &controller,
                                                      const Reply &boardPower) {
    controller.removeAttribute(Ids::ATTR_NAME_POWER_CONSUMPTION);
    uint32_t power = 0;
    if (!readerOf(boardPower).littleEndian32(0, power))
        return;
    if (power == 0xFFFFFFFFu)
        power = 0;
    publishNumber<unsigned int>(controller, Ids::ATTR_NAME_POWER_CONSUMPTION, power);
}

void ReadArrayControllerInfo::publishLUCacheRamInfo(Schema::ArrayController &controller,
                                                    const Reply &ramInfo) {
    // What an earlier read published goes first: a reply too short for the
    // head, like a failed sense, leaves none of it.
    static const char *const FIELDS[] = {"TYPE",
                                         "BYTES_PER_CACHE_LINE",
                                         "FIXED_HEADER_SIZE",
                                         "DATAVOLS_PER_CACHEVOL",
                                         "MAXCACHEVOL_BITS",
                                         "MAXDATAVOL_BITS"};
    const auto recordPrefix = [](size_t n) {
        return "ATTR_NAME_SSD_CACHING_ALGO" + std::to_string(n) + "_";
    };
    controller.removeAttribute(Ids::ATTR_NAME_SSD_CACHING_MEMORY_USED);
    controller.removeAttribute(Ids::ATTR_NAME_SSD_CACHING_MEMORY_AVAILABLE);
    for (size_t n = 0; n < RAM_MAX_RECORDS; ++n)
        for (const char *field : FIELDS)
            controller.removeAttribute(recordPrefix(n) + field);

    const Common::BoundedReader data = readerOf(ramInfo);
    uint16_t validLength = 0;
    uint32_t used = 0, available = 0;
    if (!data.littleEndian16(RAM_VALID_LENGTH, validLength) ||
        !data.littleEndian32(RAM_MEMORY_USED, used) ||
        !data.littleEndian32(RAM_MEMORY_AVAILABLE, available))
        return;
    publishText(controller, Ids::ATTR_NAME_SSD_CACHING_MEMORY_USED, decimal(used));
    publishText(controller, Ids::ATTR_NAME_SSD_CACHING_MEMORY_AVAILABLE, decimal(available));

    // wValidDataLength counts the bytes after itself; a count below the head
    // holds no record, and only four records fit the structure.
    size_t records = validLength > RAM_HEAD_AFTER_LENGTH
                         ? (validLength - RAM_HEAD_AFTER_LENGTH) / RAM_RECORD_SIZE
                         : 0;
    if (records > RAM_MAX_RECORDS)
        records = RAM_MAX_RECORDS;
    for (size_t n = 0; n < records; ++n) {
        const std::string prefix = recordPrefix(n);
        const size_t at = RAM_FIRST_RECORD + n * RAM_RECORD_SIZE;
        uint8_t type = 0, bytesPerLine = 0, perCacheVolume = 0, cacheBits = 0, dataBits = 0;
        uint16_t header = 0;
        data.u8(at, type);
        data.u8(at + 1, bytesPerLine);
        data.littleEndian16(at + 2, header);
        data.u8(at + 4, perCacheVolume);
        data.u8(at + 5, cacheBits);
        data.u8(at + 6, dataBits);
        const uint32_t values[] = {type, bytesPerLine, header, perCacheVolume, cacheBits, dataBits};
        for (size_t f = 0; f < sizeof(FIELDS) / sizeof(FIELDS[0]); ++f)
            controller.addAttribute(
                Core::AttributePair(prefix + FIELDS[f], Core::AttributeValue(decimal(values[f]))));
    }
}

void ReadArrayControllerInfo::publishEncryptionStatus(Schema::ArrayController &controller,
                                                      const Reply &identify,
                                                      const Reply &featurePages,
                                                      bool featurePagesAvailable) {
    Common::BoundedReader page;
    pageEntry(featurePages, featurePagesAvailable, ENCRYPTION_PAGE, ENCRYPTION_SUB_PAGE, page);
    const bool supported = bit8(page, ENCRYPTION_PAGE_FLAGS, 0);
    publishFlag(controller, Ids::ATTR_NAME_ENCRYPTION_SUPPORTED, supported);
    publishFlag(controller, Ids::ATTR_NAME_ENCRYPTION_VOSKANE_MIXING_SUPPORTED,
                bit8(page, ENCRYPTION_PAGE_FLAGS, 2));

    static const char *const STATUS_NAMES[] = {
        Ids::ATTR_NAME_ENCRYPTION_ENABLED,
        Ids::ATTR_NAME_ENCRYPTION_CRYPTO_OFFICER_PASSWORD_SET,
        Ids::ATTR_NAME_ENCRYPTION_SELFTEST_STATUS,
        Ids::ATTR_NAME_ENCRYPTION_CSP_NVRAM_STATUS,
        Ids::ATTR_NAME_ENCRYPTION_RTC_SRAM_STATUS,
        Ids::ATTR_NAME_ENCRYPTION_FW_LOCKED};
    for (const char *name : STATUS_NAMES)
        controller.removeAttribute(name);
    if (!supported || !identifyControllerCoversOffset286(identify.data(), identify.size()))
        return;
    const Common::BoundedReader data = readerOf(identify);
    const auto status = [&data](unsigned bit) {
        return bit32(data, IDENTIFY_ENCRYPTION_STATUS, bit);
    };
    publishFlag(controller, Ids::ATTR_NAME_ENCRYPTION_ENABLED, status(ENCRYPTION_STATUS_ENABLED));
    publishFlag(controller, Ids::ATTR_NAME_ENCRYPTION_CRYPTO_OFFICER_PASSWORD_SET,
                status(ENCRYPTION_STATUS_CRYPTO_PASSWORD_SET));
    publishFlag(controller, Ids::ATTR_NAME_ENCRYPTION_FW_LOCKED,
                status(ENCRYPTION_STATUS_FW_LOCKED));
    publishPassFail(controller, Ids::ATTR_NAME_ENCRYPTION_SELFTEST_STATUS,
                    Ids::ATTR_VALUE_ENCRYPTION_SELFTEST_STATUS_FAILED,
                    Ids::ATTR_VALUE_ENCRYPTION_SELFTEST_STATUS_PASSED,
                    status(ENCRYPTION_STATUS_FAILED_ASIC));
    publishPassFail(controller, Ids::ATTR_NAME_ENCRYPTION_CSP_NVRAM_STATUS,
                    Ids::ATTR_VALUE_ENCRYPTION_CSP_NVRAM_STATUS_FAILED,
                    Ids::ATTR_VALUE_ENCRYPTION_CSP_NVRAM_STATUS_PASSED,
                    status(ENCRYPTION_STATUS_FAILED_CSP_NVRAM));
    publishPassFail(controller, Ids::ATTR_NAME_ENCRYPTION_RTC_SRAM_STATUS,
                    Ids::ATTR_VALUE_ENCRYPTION_RTC_SRAM_STATUS_FAILED,
                    Ids::ATTR_VALUE_ENCRYPTION_RTC_SRAM_STATUS_PASSED,
                    status(ENCRYPTION_STATUS_FAILED_RTC_SRAM));
}

void ReadArrayControllerInfo::publishSubsystemSenses(Schema::ArrayController &controller,
                                                     Reply &subsystemParameters) {
    // A failed sense reads as an empty reply: what an earlier read published
    // from it goes, and the controller shows none of it.
    SenseControllerCommand<SenseSubsystemInformationTrait> subsystem;
    subsystemParameters.assign(SUBSYSTEM_PARAMETERS_SIZE, 0);
    if (subsystem.execute(controller))
        subsystemParameters = replyOf(subsystem, SUBSYSTEM_PARAMETERS_SIZE);
    publishSubsystemParameters(controller, subsystemParameters);
    SenseControllerCommand<SenseSurfaceStatusTrait> surface;
    publishSurfaceAnalysis(
        controller, surface.execute(controller) ? replyOf(surface, surface.bufferSize()) : Reply());
    GetTotalBoardPower power;
    publishPowerConsumption(
        controller, power.execute(controller) ? replyOf(power, power.bufferSize()) : Reply());
    // The default power mode follows the board power and the current power
    // mode; nothing of its reply is published, and its failure is not the
    // read's, as with the other power commands.
    GetDefaultPowerMode defaultPowerMode;
    defaultPowerMode.execute(controller);
    // A controller without SSD caching is not asked and, like a failed
    // sense, shows no LU cache memory.
    SenseControllerCacheRamInfo ramInfo;
    const bool sensed = controller.isAttributeTrue(Ids::ATTR_NAME_SSD_CACHING_SUPPORTED) &&
                        ramInfo.execute(controller);
    publishLUCacheRamInfo(controller, sensed ? replyOf(ramInfo, ramInfo.bufferSize()) : Reply());
}

bool ReadArrayControllerInfo::requestBusRescan(Schema::ArrayController &controller) {
    if (!getAllowBusScans() || !getAllowDiscoveryBusScans())
        return false;
    ConcreteSCSIDevice &scsi = controller;
    return scsi.rescan();
}

} // namespace Operations
