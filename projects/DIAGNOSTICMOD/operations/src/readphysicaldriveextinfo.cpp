/*
 * Reads workload, power-on and wear figures from a physical drive's log pages and publishes them
 * as attributes on the drive itself. Both visit methods end in readWorkload, which picks the SAS
 * or the SATA path by the drive's protocol attribute. Each path first asks which logs the drive
 * supports, then reads only those, except that firmware with the maker's prefix is also tried when
 * the list doesn't name a page. A LoadCommands object goes through the whole read and decides the
 * final status: one successful command is enough for success.
 */
#include "readphysicaldriveextinfo.h"

#include "atacmds.h"
#include "attributesource.h"
#include "attributevalue.h"
#include "commandstatus.h"
#include "driveidentification.h"
#include "driveworkloadidentifiers.h"
#include "executecommand.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "logpagecmds.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "schemaphysicaldrive.h"
#include "scsicmds.h"
#include "storageidentifiers.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

namespace LoadIds = Interface::DiagnosticMod::PhysicalDrive;
namespace LoadDrive = Interface::StorageMod::PhysicalDrive;
namespace LoadResult = Interface::KORALMod::OperationReturn;

const uint8_t LOAD_LOG_DIRECTORY = 0x00;
const uint8_t LOAD_DEVICE_STATISTICS = 0x04;
const uint8_t LOAD_WORKLOAD_LOG = 0xB6;
const uint8_t LOAD_GENERAL_STATISTICS = 0x01;
const uint8_t LOAD_SSD_STATISTICS = 0x07;
const uint32_t LOAD_ATA_PAGE = 512;
const uint32_t LOAD_SCSI_TIMEOUT = 15;
const uint64_t LOAD_48_BITS = 0xFFFFFFFFFFFFull;

// The maker's own drive firmware revisions begin "ZD".
const char *const LOAD_BUILT_IN_MAKER_PREFIX = "ZD";

// Holds the one prefix that setMakerFirmwarePrefix changes and isMakerFirmware compares with.
// Being a function-local static, it is built on first use, so callers don't depend on
// initialisation order between source files.
std::string &loadMakerPrefix() {
    static std::string prefix = LOAD_BUILT_IN_MAKER_PREFIX;
    return prefix;
}

uint64_t loadBigEndian(const uint8_t *page, size_t offset, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value = (value << 8) | page[offset + i];
    return value;
}

// Goes from the last byte to the first, so the byte at offset ends up lowest: 34 12 gives 0x1234.
// The width must be at most 8, or the first bytes shifted in are lost.
uint64_t loadLittleEndian(const uint8_t *page, size_t offset, size_t width) {
    uint64_t value = 0;
    for (size_t i = width; i > 0; --i)
        value = (value << 8) | page[offset + i - 1];
    return value;
}

// A field the command has already turned into host order.
template <typename T> T loadHostOrder(const uint8_t *page, size_t offset) {
    T value;
    // Copied rather than cast, because the fields sit at odd offsets such as 21 and a direct load
    // could be misaligned.
    std::memcpy(&value, page + offset, sizeof(value));
    return value;
}

std::string loadFixed(double value) {
    // The "%f" format gives six decimals, so 12.34 is published as 12.340000.
    char text[64];
    std::snprintf(text, sizeof(text), "%f", value);
    return text;
}

// The commands of one read: whether any was sent and any succeeded, and the
// status of the first that failed.
struct LoadCommands {
    bool sent = false;
    bool succeeded = false;
    bool failed = false;
    // Meaningful only once failed is set; until then it holds success.
    Core::OperationReturn firstFailure{LoadResult::ATTR_VALUE_STATUS_SUCCESS};

    template <class Command, class Transport> bool run(Command &command, Transport &transport) {
        sent = true;
        if (command.execute(transport)) {
            succeeded = true;
            return true;
        }
        // Later failures are dropped, so the status reported is that of the earliest failed
        // command.
        if (!failed) {
            failed = true;
            CommandExecution::publishFailure(command, firstFailure);
            // A failed command must not leave a success status behind, so a plain failure replaces
            // it when publishFailure set nothing worse.
            if (firstFailure.isSuccess())
                firstFailure = Core::OperationReturn(LoadResult::ATTR_VALUE_STATUS_FAILURE);
        }
        return false;
    }
};

void loadPublish(Core::Device &drive, const char *name, const std::string &text) {
    Core::AttributePublisher::publishAttribute(
        drive, Core::AttributePair(name, Core::AttributeValue(text)), false);
}

// The five workload fields of a page read whole; on the SAS path the command
// has turned the rating and the two counts into host order.
void loadPublishWorkloadPage(Core::Device &drive, const uint8_t *page, bool countsInHostOrder) {
    // Hours and utilization are read as big-endian on both paths; only the rating and the two LBA
    // counts depend on countsInHostOrder. Swapping those again on the SAS path would scramble
    // them.
    const unsigned hours = unsigned(loadBigEndian(page, 18, 2));
    const unsigned utilization = unsigned(loadBigEndian(page, 26, 2));
    unsigned rating = countsInHostOrder ? loadHostOrder<uint16_t>(page, 21)
                                        : unsigned(loadBigEndian(page, 21, 2));
    const uint64_t read =
        countsInHostOrder ? loadHostOrder<uint64_t>(page, 36) : loadBigEndian(page, 36, 8);
    const uint64_t written =
        countsInHostOrder ? loadHostOrder<uint64_t>(page, 44) : loadBigEndian(page, 44, 8);
    // A zero rating means the page has none, so the model table is asked. An unlisted model keeps
    // 0, which is still published.
    if (rating == 0)
        rating = Operations::ReadPhysicalDriveExtInfo::ratedWorkloadForModel(drive);
    loadPublish(drive, LoadIds::ATTR_NAME_WLL_POWER_ON_HOURS, std::to_string(hours));
    // The raw value is in hundredths: 1234 is published as 12.340000.
    loadPublish(drive, LoadIds::ATTR_NAME_WLL_SSD_UTILIZATION, loadFixed(utilization / 100.0));
    loadPublish(drive, LoadIds::ATTR_NAME_WLL_MAX_RATED_TB_PER_YEAR, std::to_string(rating));
    loadPublish(drive, LoadIds::ATTR_NAME_WLL_TOTAL_LBA_READ, std::to_string(read));
    loadPublish(drive, LoadIds::ATTR_NAME_WLL_TOTAL_LBA_WRITTEN, std::to_string(written));
}

void loadReadSata(Core::Device &drive, ATADevice &ata, LoadCommands &commands) {
    const bool maker = Operations::ReadPhysicalDriveExtInfo::isMakerFirmware(drive);
    uint8_t directory[LOAD_ATA_PAGE] = {};
    ATAReadLogExt readDirectory(LOAD_LOG_DIRECTORY, 0, 1, directory, sizeof(directory));
    const bool listed = commands.run(readDirectory, ata);
    // The log directory holds one little-endian 16-bit page count per log address, at twice that
    // address: log 0x04 is at byte 8 and log 0xB6 (182) at byte 364. A count of 0 means the log
    // isn't there.
    const unsigned statisticsPages = unsigned(loadLittleEndian(directory, 8, 2));
    const unsigned workloadPages = unsigned(loadLittleEndian(directory, 364, 2));

    // Maker firmware is tried even when the directory could not be read. The workload log is
    // preferred; the general statistics page stands in for it and has no utilization to offer.
    if (listed || maker) {
        if (workloadPages != 0) {
            uint8_t page[LOAD_ATA_PAGE] = {};
            ATAReadLogExt read(LOAD_WORKLOAD_LOG, 0, 1, page, sizeof(page));
            if (commands.run(read, ata))
                loadPublishWorkloadPage(drive, page, false);
        } else if (statisticsPages != 0 || maker) {
            uint8_t page[LOAD_ATA_PAGE] = {};
            ATAReadLogExt read(LOAD_DEVICE_STATISTICS, LOAD_GENERAL_STATISTICS, 1, page,
                               sizeof(page));
            if (commands.run(read, ata)) {
                loadPublish(drive, LoadIds::ATTR_NAME_WLL_POWER_ON_HOURS,
                            std::to_string(loadLittleEndian(page, 16, 4)));
                // The upper 16 bits of a statistics entry are not part of the count, since the
                // flags sit in the top byte. 0xC000000000012345 therefore counts as 0x12345.
                loadPublish(drive, LoadIds::ATTR_NAME_WLL_TOTAL_LBA_WRITTEN,
                            std::to_string(loadLittleEndian(page, 24, 8) & LOAD_48_BITS));
                loadPublish(drive, LoadIds::ATTR_NAME_WLL_TOTAL_LBA_READ,
                            std::to_string(loadLittleEndian(page, 40, 8) & LOAD_48_BITS));
                loadPublish(
                    drive, LoadIds::ATTR_NAME_WLL_MAX_RATED_TB_PER_YEAR,
                    std::to_string(
                        Operations::ReadPhysicalDriveExtInfo::ratedWorkloadForModel(drive)));
            }
        }
    }

    // The industry-standard figures below need the device statistics log to be listed; unlike the
    // block above, maker firmware alone isn't enough here.
    if (statisticsPages == 0)
        return;
    uint8_t general[LOAD_ATA_PAGE] = {};
    ATAReadLogExt readHours(LOAD_DEVICE_STATISTICS, LOAD_GENERAL_STATISTICS, 1, general,
                            sizeof(general));
    if (commands.run(readHours, ata))
        loadPublish(drive, LoadIds::ATTR_NAME_INDUSTRY_STANDARD_POWER_ON_HOURS,
                    std::to_string(loadLittleEndian(general, 16, 4)));
    uint8_t solidState[LOAD_ATA_PAGE] = {};
    ATAReadLogExt readUsed(LOAD_DEVICE_STATISTICS, LOAD_SSD_STATISTICS, 1, solidState,
                           sizeof(solidState));
    // The percentage used may pass 100 once a drive outlives its rating, so it is capped: 130 is
    // published as 100.
    if (commands.run(readUsed, ata))
        loadPublish(drive, LoadIds::ATTR_NAME_INDUSTRY_STANDARD_SSD_UTILIZATION,
                    std::to_string(solidState[8] > 100 ? 100u : unsigned(solidState[8])));
}

void loadReadSas(Core::Device &drive, SCSIDevice &scsi, LoadCommands &commands) {
    const bool maker = Operations::ReadPhysicalDriveExtInfo::isMakerFirmware(drive);
    uint8_t pages[LOG_PAGE_BITMAP_SIZE] = {};
    ReadSupportedLogPages supported(pages);
    supported.setSkipCacheLookup(true);
    supported.setTimeout(LOAD_SCSI_TIMEOUT);
    // Without the list of supported pages nothing else is tried, not even for maker firmware.
    if (!commands.run(supported, scsi))
        return;

    // The bitmap holds one bit per log page, lowest bit first: byte 6 with mask 0x40 is page 6 * 8
    // + 6 = 0x36.
    if ((pages[6] & 0x40) != 0 || maker) {
        uint8_t page[ReadWLLPage::BUFFER_SIZE] = {};
        ReadWLLPage read(page);
        read.setSkipCacheLookup(true);
        read.setTimeout(LOAD_SCSI_TIMEOUT);
        if (commands.run(read, scsi))
            loadPublishWorkloadPage(drive, page, true);
    }
    // Pages 0x11 (byte 2, bit 1) and 0x15 (byte 2, bit 5) must both be supported; a drive with
    // only one of them gets neither figure.
    if ((pages[2] & 0x02) == 0 || (pages[2] & 0x20) == 0)
        return;
    uint8_t media[ReadSSMLogPage::BUFFER_SIZE] = {};
    ReadSSMLogPage readMedia(media);
    if (commands.run(readMedia, scsi))
        loadPublish(drive, LoadIds::ATTR_NAME_INDUSTRY_STANDARD_SSD_UTILIZATION,
                    std::to_string(unsigned(media[11])));
    uint8_t scan[ReadPDLogPage::BUFFER_SIZE] = {};
    ReadPDLogPage readScan(scan);
    // The drive reports minutes, so 90 is published as 1.500000 hours. The SATA path publishes
    // whole hours under the same name.
    if (commands.run(readScan, scsi))
        loadPublish(drive, LoadIds::ATTR_NAME_INDUSTRY_STANDARD_POWER_ON_HOURS,
                    loadFixed(loadHostOrder<uint32_t>(scan, 8) / 60.0));
}

class ReadPhysicalDriveExtInfoFilter : public Core::Filter {
public:
    // Returns a default verdict without looking at the drive; sorting by protocol is left to
    // readWorkload.
    Core::FilterReturn apply(Common::shared_ptr<Core::Device>) override {
        return Core::FilterReturn();
    }
};

} // namespace

namespace Operations {

ReadPhysicalDriveExtInfo::ReadPhysicalDriveExtInfo()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

ReadPhysicalDriveExtInfo::~ReadPhysicalDriveExtInfo() {}

std::string ReadPhysicalDriveExtInfo::name() {
    return LoadIds::OPERATION_READ_PHYSICAL_DRIVE_EXTRA_INFO;
}

int ReadPhysicalDriveExtInfo::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Filter> ReadPhysicalDriveExtInfo::pFilterImpl() const {
    return Common::shared_ptr<Core::Filter>(new ReadPhysicalDriveExtInfoFilter);
}

void ReadPhysicalDriveExtInfo::setMakerFirmwarePrefix(const std::string &prefix) {
    // Accepts exactly two capital letters. Anything else, such as "zd" or "ZDX", clears the
    // prefix, and isMakerFirmware then answers false for every drive.
    const bool letters = prefix.size() == 2 && prefix[0] >= 'A' && prefix[0] <= 'Z' &&
                         prefix[1] >= 'A' && prefix[1] <= 'Z';
    loadMakerPrefix() = letters ? prefix : std::string();
}

const std::string &ReadPhysicalDriveExtInfo::makerFirmwarePrefix() { return loadMakerPrefix(); }

const char *ReadPhysicalDriveExtInfo::builtInMakerFirmwarePrefix() {
    return LOAD_BUILT_IN_MAKER_PREFIX;
}

bool ReadPhysicalDriveExtInfo::isMakerFirmware(const Core::Device &drive) {
    const std::string &prefix = loadMakerPrefix();
    if (prefix.empty() || !drive.hasAttribute(LoadDrive::ATTR_NAME_FIRMWARE_REVISION))
        return false;
    // Compares the first two characters only, so with the built-in prefix a revision "ZD12"
    // matches and "AZD1" does not.
    return drive.getAttributeAsString(LoadDrive::ATTR_NAME_FIRMWARE_REVISION)
               .compare(0, 2, prefix) == 0;
}

unsigned ReadPhysicalDriveExtInfo::ratedWorkloadForModel(const Core::Device &drive) {
    if (!drive.hasAttribute(LoadDrive::ATTR_NAME_DRIVE_MODEL))
        return 0;
    // The model number may stand anywhere in the attribute, so text before or after it does no
    // harm. A result of 0 means that no rating is known.
    const std::string model = drive.getAttributeAsString(LoadDrive::ATTR_NAME_DRIVE_MODEL);
    if (model.find("ST3000NC002") != std::string::npos)
        return 180;
    if (model.find("ST3000DM001") != std::string::npos)
        return 55;
    return 0;
}

// The three references are one and the same drive, seen as attribute holder, SCSI transport and
// ATA transport.
Core::OperationReturn ReadPhysicalDriveExtInfo::readWorkload(Core::Device &drive, SCSIDevice &scsi,
                                                             ATADevice &ata) {
    LoadCommands commands;
    if (drive.hasAttributeValue(LoadDrive::ATTR_NAME_PROTOCOL, LoadDrive::ATTR_VALUE_PROTOCOL_SAS))
        loadReadSas(drive, scsi, commands);
    else if (drive.hasAttributeValue(LoadDrive::ATTR_NAME_PROTOCOL,
                                     LoadDrive::ATTR_VALUE_PROTOCOL_SATA))
        loadReadSata(drive, ata, commands);
    // Partial failure counts as success, since some figures may have been published. A drive of
    // neither protocol sends nothing and also ends in success.
    if (commands.sent && !commands.succeeded)
        return commands.firstFailure;
    return Core::OperationReturn(LoadResult::ATTR_VALUE_STATUS_SUCCESS);
}

Core::OperationReturn ReadPhysicalDriveExtInfo::visit(Schema::PhysicalDrive &device) {
    return readWorkload(device, device, device);
}

Core::OperationReturn ReadPhysicalDriveExtInfo::visit(Schema::NonZentaArrayPhysicalDrive &device) {
    return readWorkload(device, device, device);
}

} // namespace Operations
