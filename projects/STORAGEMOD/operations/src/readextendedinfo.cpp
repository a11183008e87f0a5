#include "readextendedinfo.h"

#include "atacmds.h"
#include "discoverhostbusadapter.h"
#include "driveidentification.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "logpagecmds.h"
#include "nvmecmds.h"
#include "owningdevice.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "schemaphysicaldrive.h"
#include "sharedfilters.h"
#include "storageoperationnames.h"
#include "transport.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace Interface {
namespace StorageMod {
namespace PhysicalDrive {
INTERFACE_IDENTIFIER(ATTR_NAME_EXINFO_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_VALUE_EXINFO_SUPPORTED_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_EXINFO_SUPPORTED_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_EXINFO_SUPPORTED_LOG_PAGE_LIST);
INTERFACE_IDENTIFIER(ATTR_NAME_EXINFO_POWER_ON_HOURS);
INTERFACE_IDENTIFIER(ATTR_NAME_EXINFO_SSD_UTILIZATION);
INTERFACE_IDENTIFIER(ATTR_NAME_EXINFO_LOG_FULL);
INTERFACE_IDENTIFIER(ATTR_VALUE_EXINFO_LOG_FULL_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_EXINFO_LOG_FULL_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT);
INTERFACE_IDENTIFIER(ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_FALSE);
} // namespace PhysicalDrive
namespace NonZentaArrayPhysicalDrive {
INTERFACE_IDENTIFIER(ATTR_NAME_STATUS);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_OK);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_PREDICTIVE_FAILURE);
INTERFACE_IDENTIFIER(ATTR_NAME_WARNING_AVAILABLE_SPARE_SPACE_BELOW_THRESHOLD);
INTERFACE_IDENTIFIER(ATTR_VALUE_WARNING_AVAILABLE_SPARE_SPACE_BELOW_THRESHOLD_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_WARNING_AVAILABLE_SPARE_SPACE_BELOW_THRESHOLD_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_WARNING_TEMPERATURE_EXCEEDED_CRITICAL_THRESHOLD);
INTERFACE_IDENTIFIER(ATTR_VALUE_WARNING_TEMPERATURE_EXCEEDED_CRITICAL_THRESHOLD_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_WARNING_TEMPERATURE_EXCEEDED_CRITICAL_THRESHOLD_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_WARNING_DEVICE_RELIABILITY_DEGRADED);
INTERFACE_IDENTIFIER(ATTR_VALUE_WARNING_DEVICE_RELIABILITY_DEGRADED_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_WARNING_DEVICE_RELIABILITY_DEGRADED_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_WARNING_MEDIA_IN_READ_ONLY_MODE);
INTERFACE_IDENTIFIER(ATTR_VALUE_WARNING_MEDIA_IN_READ_ONLY_MODE_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_WARNING_MEDIA_IN_READ_ONLY_MODE_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_WARNING_VOLATILE_MEMORY_BACKUP_DEVICE_FAILED);
INTERFACE_IDENTIFIER(ATTR_VALUE_WARNING_VOLATILE_MEMORY_BACKUP_DEVICE_FAILED_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_WARNING_VOLATILE_MEMORY_BACKUP_DEVICE_FAILED_FALSE);
} // namespace NonZentaArrayPhysicalDrive
namespace HostBusAdapter {
INTERFACE_IDENTIFIER(ATTR_VALUE_NVME_DATA_EXTRACTION_METHOD_SCSI_FALLBACK);
} // namespace HostBusAdapter
} // namespace StorageMod
} // namespace Interface

namespace {

namespace KM = Interface::KORALMod;
namespace SM = Interface::StorageMod;
namespace PD = Interface::StorageMod::PhysicalDrive;
namespace NZ = Interface::StorageMod::NonZentaArrayPhysicalDrive;
namespace HBA = Interface::StorageMod::HostBusAdapter;

const uint16_t EXINFO_WEAR_PAGE_SIZE = 512;
const uint8_t EXINFO_ATA_LOG_DIRECTORY = 0x00;
const uint8_t EXINFO_ATA_LOG_DEVICE_STATISTICS = 0x04;
const uint8_t EXINFO_ATA_LOG_WLL = 0xB6;
const uint8_t EXINFO_STATISTICS_GENERAL = 0x01;
const uint8_t EXINFO_STATISTICS_SOLID_STATE = 0x07;
const uint8_t EXINFO_SCSI_PAGE_SSM = 0x11;
const uint8_t EXINFO_SCSI_PAGE_BACKGROUND_SCAN = 0x15;
const uint8_t EXINFO_SCSI_PAGE_INFORMATIONAL_EXCEPTIONS = 0x2F;
const uint8_t EXINFO_SCSI_PAGE_WLL = 0x36;
const uint32_t EXINFO_FRESH_TIMEOUT_SECONDS = 15;

void publishWearText(Core::AttributeSubscriber &drive, const char *name, const std::string &text) {
    Core::AttributePublisher::publishAttribute(drive, Core::AttributePair(name, text), false);
}

std::string wearUnsigned(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof(text), "%" PRIu64, value);
    return text;
}

std::string wearPercent(double value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%f", value);
    return text;
}

uint16_t wearBig16(const uint8_t *bytes, size_t offset) {
    return uint16_t((bytes[offset] << 8) | bytes[offset + 1]);
}

// "%02x " for each code whose bit is set in the map, ascending.
std::string supportedCodeList(const uint8_t *bitmap, size_t bytes) {
    std::string list;
    char entry[8];
    for (size_t code = 0; code < bytes * 8; ++code)
        if (bitmap[code / 8] & (1u << (code % 8))) {
            std::snprintf(entry, sizeof(entry), "%02x ", unsigned(code));
            list += entry;
        }
    return list;
}

void storeLogList(Core::Device &drive, const std::string &list) {
    drive.addAttribute(Core::AttributePair(PD::ATTR_NAME_EXINFO_SUPPORTED_LOG_PAGE_LIST, list));
}

// The WLL figures shared by the ATA log and the SCSI page: power-on hours,
// wear used in hundredths of a percent and the log-full mark.
struct WllFigures {
    uint16_t hours;
    double used;
    bool full;
};

WllFigures wllFiguresOf(const uint8_t *page) {
    WllFigures figures;
    figures.hours = wearBig16(page, 18);
    figures.used = wearBig16(page, 26) / 100.0;
    figures.full = wearBig16(page, 28) == 0xFFFF;
    return figures;
}

void publishWllFigures(Core::Device &drive, const WllFigures &figures) {
    publishWearText(drive, PD::ATTR_NAME_EXINFO_POWER_ON_HOURS, wearUnsigned(figures.hours));
    publishWearText(drive, PD::ATTR_NAME_EXINFO_SSD_UTILIZATION, wearPercent(figures.used));
}

void publishLogFull(Core::Device &drive, bool full) {
    publishWearText(drive, PD::ATTR_NAME_EXINFO_LOG_FULL,
                    full ? PD::ATTR_VALUE_EXINFO_LOG_FULL_TRUE
                         : PD::ATTR_VALUE_EXINFO_LOG_FULL_FALSE);
}

void publishSupported(Core::Device &drive, bool supported) {
    publishWearText(drive, PD::ATTR_NAME_EXINFO_SUPPORTED,
                    supported ? PD::ATTR_VALUE_EXINFO_SUPPORTED_TRUE
                              : PD::ATTR_VALUE_EXINFO_SUPPORTED_FALSE);
}

bool readAtaLogPage(ATADevice &transport, uint8_t log, uint8_t page, uint8_t *buffer) {
    std::memset(buffer, 0, EXINFO_WEAR_PAGE_SIZE);
    ATAReadLogExt command(log, page, 1, buffer, EXINFO_WEAR_PAGE_SIZE);
    return command.execute(transport);
}

// Bypasses the command cache and waits at most 15 s.
template <class Command> bool sendFresh(Command &command, SCSIDevice &transport) {
    command.setSkipCacheLookup(true);
    command.setTimeout(EXINFO_FRESH_TIMEOUT_SECONDS);
    return command.execute(transport);
}

bool pageListed(const uint8_t *bitmap, uint8_t page) {
    return (bitmap[page / 8] & (1u << (page % 8))) != 0;
}

bool interfaceIs(const Core::Device &drive, const char *base, bool with4K) {
    const std::string text = drive.getAttributeAsString(PD::ATTR_NAME_INTERFACE);
    return text == base || (with4K && text == std::string(base) + "_4K");
}

bool nvmeInterface(const Core::Device &drive) {
    return interfaceIs(drive, PD::ATTR_VALUE_INTERFACE_NVME_HDD, true) ||
           interfaceIs(drive, PD::ATTR_VALUE_INTERFACE_NVME_SSD, true);
}

struct NvmeWarningRow {
    const char *const *name;
    const char *const *trueValue;
    const char *const *falseValue;
};

const NvmeWarningRow EXINFO_NVME_WARNING_ROWS[] = {
    {&NZ::ATTR_NAME_WARNING_AVAILABLE_SPARE_SPACE_BELOW_THRESHOLD,
     &NZ::ATTR_VALUE_WARNING_AVAILABLE_SPARE_SPACE_BELOW_THRESHOLD_TRUE,
     &NZ::ATTR_VALUE_WARNING_AVAILABLE_SPARE_SPACE_BELOW_THRESHOLD_FALSE},
    {&NZ::ATTR_NAME_WARNING_TEMPERATURE_EXCEEDED_CRITICAL_THRESHOLD,
     &NZ::ATTR_VALUE_WARNING_TEMPERATURE_EXCEEDED_CRITICAL_THRESHOLD_TRUE,
     &NZ::ATTR_VALUE_WARNING_TEMPERATURE_EXCEEDED_CRITICAL_THRESHOLD_FALSE},
    {&NZ::ATTR_NAME_WARNING_DEVICE_RELIABILITY_DEGRADED,
     &NZ::ATTR_VALUE_WARNING_DEVICE_RELIABILITY_DEGRADED_TRUE,
     &NZ::ATTR_VALUE_WARNING_DEVICE_RELIABILITY_DEGRADED_FALSE},
    {&NZ::ATTR_NAME_WARNING_MEDIA_IN_READ_ONLY_MODE,
     &NZ::ATTR_VALUE_WARNING_MEDIA_IN_READ_ONLY_MODE_TRUE,
     &NZ::ATTR_VALUE_WARNING_MEDIA_IN_READ_ONLY_MODE_FALSE},
    {&NZ::ATTR_NAME_WARNING_VOLATILE_MEMORY_BACKUP_DEVICE_FAILED,
     &NZ::ATTR_VALUE_WARNING_VOLATILE_MEMORY_BACKUP_DEVICE_FAILED_TRUE,
     &NZ::ATTR_VALUE_WARNING_VOLATILE_MEMORY_BACKUP_DEVICE_FAILED_FALSE},
};

const uint32_t EXINFO_KELVIN_AT_ZERO_CELSIUS = 273;

} // namespace

namespace Operations {

uint32_t readAtaPowerOnHours(ATADevice &transport) {
    uint8_t page[EXINFO_WEAR_PAGE_SIZE];
    if (!readAtaLogPage(transport, EXINFO_ATA_LOG_DEVICE_STATISTICS, EXINFO_STATISTICS_GENERAL,
                        page))
        return 0;
    return uint32_t(page[16]) | uint32_t(page[17]) << 8 | uint32_t(page[18]) << 16 |
           uint32_t(page[19]) << 24;
}

uint8_t readAtaPercentageUsed(ATADevice &transport) {
    uint8_t page[EXINFO_WEAR_PAGE_SIZE];
    if (!readAtaLogPage(transport, EXINFO_ATA_LOG_DEVICE_STATISTICS, EXINFO_STATISTICS_SOLID_STATE,
                        page))
        return 0;
    return page[8] > 100 ? 100 : page[8];
}

ReadExtendedInfo::ReadExtendedInfo()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

ReadExtendedInfo::~ReadExtendedInfo() {}

std::string ReadExtendedInfo::name() { return PD::OPERATION_READ_EXTENDED_INFO; }

int ReadExtendedInfo::type() { return TYPE_READ; }

Common::shared_ptr<Core::Filter> ReadExtendedInfo::pFilterImpl() const {
    class ReadExtendedInfoFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn verdict;
            if (device.isNull() ||
                !(interfaceIs(*device, PD::ATTR_VALUE_INTERFACE_SAS_SSD, true) ||
                  interfaceIs(*device, PD::ATTR_VALUE_INTERFACE_SATA_SSD, true) ||
                  nvmeInterface(*device)))
                publishUnavailableReason(
                    verdict,
                    KM::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new ReadExtendedInfoFilter);
}

Core::OperationReturn ReadExtendedInfo::visit(Schema::PhysicalDrive &drive) {
    if (interfaceIs(drive, PD::ATTR_VALUE_INTERFACE_SAS_SSD, false))
        readScsiWearInfo(drive, drive);
    else if (interfaceIs(drive, PD::ATTR_VALUE_INTERFACE_SATA_SSD, false))
        readAtaWearInfo(drive, drive);
    return Core::OperationReturn(KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
}

Core::OperationReturn ReadExtendedInfo::visit(Schema::NonZentaArrayPhysicalDrive &drive) {
    const Common::shared_ptr<Core::Device> owner = findOwningController(drive.GetSharedThis());
    const bool nvmeAdapter =
        !owner.isNull() &&
        owner->hasAttributeValue(SM::HostBusAdapter::ATTR_NAME_ADAPTER_TYPE,
                                 SM::HostBusAdapter::ATTR_VALUE_ADAPTER_TYPE_NVME);
    if (nvmeInterface(drive) || nvmeAdapter)
        readNvmeWearInfo(drive, drive, drive, owner);
    else if (interfaceIs(drive, PD::ATTR_VALUE_INTERFACE_SAS, false) ||
             interfaceIs(drive, PD::ATTR_VALUE_INTERFACE_SAS_SSD, false))
        readScsiWearInfo(drive, drive);
    else if (interfaceIs(drive, PD::ATTR_VALUE_INTERFACE_SATA, false) ||
             interfaceIs(drive, PD::ATTR_VALUE_INTERFACE_SATA_SSD, false))
        readAtaWearInfo(drive, drive);
    return Core::OperationReturn(KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
}

void ReadExtendedInfo::readAtaWearInfo(Core::Device &drive, ATADevice &transport) {
    uint8_t directory[EXINFO_WEAR_PAGE_SIZE];
    if (!readAtaLogPage(transport, EXINFO_ATA_LOG_DIRECTORY, 0, directory))
        return;
    // Word n of the directory counts the pages of log n.
    uint8_t present[32] = {0};
    for (size_t log = 0; log < 256; ++log)
        if (directory[2 * log] != 0 || directory[2 * log + 1] != 0)
            present[log / 8] |= uint8_t(1u << (log % 8));
    storeLogList(drive, supportedCodeList(present, sizeof(present)));

    bool supported = false;
    if (pageListed(present, EXINFO_ATA_LOG_WLL)) {
        uint8_t page[EXINFO_WEAR_PAGE_SIZE];
        if (readAtaLogPage(transport, EXINFO_ATA_LOG_WLL, 0, page)) {
            const WllFigures figures = wllFiguresOf(page);
            publishWllFigures(drive, figures);
            publishSsdWearoutEstimate(figures.hours, drive, figures.used);
            publishLogFull(drive, figures.full);
            supported = true;
        }
    } else if (pageListed(present, EXINFO_ATA_LOG_DEVICE_STATISTICS)) {
        const uint32_t hours = readAtaPowerOnHours(transport);
        const uint8_t used = readAtaPercentageUsed(transport);
        publishWearText(drive, PD::ATTR_NAME_EXINFO_POWER_ON_HOURS, wearUnsigned(hours));
        publishWearText(drive, PD::ATTR_NAME_EXINFO_SSD_UTILIZATION, wearUnsigned(used));
        publishSsdWearoutEstimate(hours, drive, used);
        supported = true;
    }
    publishSupported(drive, supported);
}

void ReadExtendedInfo::readScsiWearInfo(Core::Device &drive, SCSIDevice &transport) {
    uint8_t bitmap[LOG_PAGE_BITMAP_SIZE] = {0};
    ReadSupportedLogPages pages(bitmap);
    if (!sendFresh(pages, transport))
        return;
    storeLogList(drive, supportedCodeList(bitmap, sizeof(bitmap)));

    bool supported = false;
    double used = 0;
    double hours = 0;
    if (pageListed(bitmap, EXINFO_SCSI_PAGE_WLL)) {
        uint8_t page[ReadWLLPage::BUFFER_SIZE] = {0};
        ReadWLLPage wll(page);
        if (sendFresh(wll, transport)) {
            const WllFigures figures = wllFiguresOf(page);
            publishWllFigures(drive, figures);
            publishLogFull(drive, figures.full);
            used = figures.used;
            hours = figures.hours;
            supported = true;
        }
    } else if (pageListed(bitmap, EXINFO_SCSI_PAGE_SSM) &&
               pageListed(bitmap, EXINFO_SCSI_PAGE_BACKGROUND_SCAN)) {
        uint8_t ssm[ReadSSMLogPage::BUFFER_SIZE] = {0};
        ReadSSMLogPage media(ssm);
        if (media.execute(transport)) {
            used = ssm[11] > 100 ? 100 : ssm[11];
            publishWearText(drive, PD::ATTR_NAME_EXINFO_SSD_UTILIZATION, wearPercent(used));
            supported = true;
        }
        uint8_t scan[ReadPDLogPage::BUFFER_SIZE] = {0};
        ReadPDLogPage background(scan);
        if (background.execute(transport)) {
            uint32_t minutes = 0;
            std::memcpy(&minutes, scan + 8, sizeof(minutes));
            // Whole hours, kept at 32 bits.
            const uint32_t wholeHours = minutes / 60;
            hours = wholeHours;
            publishWearText(drive, PD::ATTR_NAME_EXINFO_POWER_ON_HOURS, wearUnsigned(wholeHours));
        }
    }
    publishSupported(drive, supported);

    bool trip = false;
    if (pageListed(bitmap, EXINFO_SCSI_PAGE_INFORMATIONAL_EXCEPTIONS)) {
        uint8_t exceptions[ReadWLLSmartPageParam0::BUFFER_SIZE] = {0};
        ReadWLLSmartPageParam0 parameter0(exceptions);
        if (sendFresh(parameter0, transport)) {
            trip = exceptions[8] == 0x5D && exceptions[9] == 0x73;
            publishWearText(drive, PD::ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT,
                            trip ? PD::ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_TRUE
                                 : PD::ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_FALSE);
        }
        uint8_t cycles[ReadWLLSmartPageParam4::BUFFER_SIZE] = {0};
        ReadWLLSmartPageParam4 parameter4(cycles);
        if (sendFresh(parameter4, transport)) {
            const uint32_t count = uint32_t(cycles[8]) << 24 | uint32_t(cycles[9]) << 16 |
                                   uint32_t(cycles[10]) << 8 | uint32_t(cycles[11]);
            publishWearText(drive, "ATTR_NAME_EXINFO_POWER_CYCLES", wearUnsigned(count));
        }
    }
    if (supported && !trip)
        publishWearoutEstimate(drive, used, hours);
}

void ReadExtendedInfo::readNvmeWearInfo(Core::Device &drive, NVMEDevice &nvme, SCSIDevice &scsi,
                                        const Common::shared_ptr<Core::Device> &owner) {
    NVMEHealthInformationLogPage health;
    const bool read = health.execute(nvme);
    publishSupported(drive, read);
    if (read) {
        const uint8_t *log = reinterpret_cast<const uint8_t *>(health.entry().get());
        // The block size that discovery read stays in the interface: a
        // namespace of 4096-byte blocks keeps its "_4K".
        const std::string ssd = PD::ATTR_VALUE_INTERFACE_NVME_SSD;
        const std::string current = drive.getAttributeAsString(PD::ATTR_NAME_INTERFACE);
        const bool fourK = current == ssd + "_4K" ||
                           current == std::string(PD::ATTR_VALUE_INTERFACE_NVME_HDD) + "_4K";
        publishWearText(drive, PD::ATTR_NAME_INTERFACE, fourK ? ssd + "_4K" : ssd);
        publishWearText(drive, PD::ATTR_NAME_PROTOCOL, PD::ATTR_VALUE_PROTOCOL_NVME);
        publishWearText(drive, PD::ATTR_NAME_MEDIA_TYPE, PD::ATTR_VALUE_MEDIA_TYPE_SSD);
        const uint8_t warning = log[0];
        publishWearText(drive, SM::NonZentaArrayPhysicalDrive::ATTR_NAME_STATUS,
                        (warning & 0x0F) != 0
                            ? NZ::ATTR_VALUE_STATUS_PREDICTIVE_FAILURE
                            : SM::NonZentaArrayPhysicalDrive::ATTR_VALUE_STATUS_OK);
        for (size_t bit = 0;
             bit < sizeof(EXINFO_NVME_WARNING_ROWS) / sizeof(EXINFO_NVME_WARNING_ROWS[0]); ++bit)
            publishWearText(drive, *EXINFO_NVME_WARNING_ROWS[bit].name,
                            (warning & (1u << bit)) != 0
                                ? *EXINFO_NVME_WARNING_ROWS[bit].trueValue
                                : *EXINFO_NVME_WARNING_ROWS[bit].falseValue);
        // Below 0 degrees Celsius the reading is taken as absent.
        const uint32_t kelvin = uint32_t(log[1]) | uint32_t(log[2]) << 8;
        if (kelvin > EXINFO_KELVIN_AT_ZERO_CELSIUS)
            Core::AttributePublisher::publishAttribute(
                drive,
                Core::AttributePair(
                    PD::ATTR_NAME_CURRENT_TEMPERATURE,
                    Core::AttributeValue(uint16_t(kelvin - EXINFO_KELVIN_AT_ZERO_CELSIUS))),
                false);
        const uint8_t used = log[5];
        publishWearText(drive, PD::ATTR_NAME_EXINFO_SSD_UTILIZATION, wearUnsigned(used));
        uint64_t hours = 0;
        for (size_t i = 0; i < 8; ++i)
            hours |= uint64_t(log[128 + i]) << (8 * i);
        publishWearText(drive, PD::ATTR_NAME_EXINFO_POWER_ON_HOURS, wearUnsigned(hours));
        if ((warning & 0x04) != 0 && used >= 100) {
            publishWearText(drive, PD::ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT,
                            PD::ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_TRUE);
        } else {
            publishWearoutEstimate(drive, used, double(hours));
            publishWearText(drive, PD::ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT,
                            PD::ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_FALSE);
        }
        return;
    }

    uint8_t bitmap[2 * LOG_PAGE_BITMAP_SIZE] = {0};
    ReadNVMESupportedLogPages pages(bitmap);
    if (!sendFresh(pages, scsi))
        return;
    storeLogList(drive, supportedCodeList(bitmap, sizeof(bitmap)));
    if (!pageListed(bitmap, EXINFO_SCSI_PAGE_INFORMATIONAL_EXCEPTIONS))
        return;
    uint8_t exceptions[ReadWLLSmartPageParam0::BUFFER_SIZE] = {0};
    ReadWLLSmartPageParam0 parameter0(exceptions);
    if (!sendFresh(parameter0, scsi))
        return;
    if (!owner.isNull())
        publishWearText(*owner, HBA::ATTR_NAME_NVME_DATA_EXTRACTION_METHOD,
                        HBA::ATTR_VALUE_NVME_DATA_EXTRACTION_METHOD_SCSI_FALLBACK);
    const uint8_t celsius = exceptions[10];
    if (celsius != 0x00 && celsius != 0xFF)
        Core::AttributePublisher::publishAttribute(
            drive,
            Core::AttributePair(PD::ATTR_NAME_CURRENT_TEMPERATURE, Core::AttributeValue(celsius)),
            false);
}

} // namespace Operations
