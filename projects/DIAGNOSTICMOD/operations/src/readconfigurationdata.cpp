/*
 * Builds a diagnostic tree from the configuration areas stored on the physical drives of an array
 * controller. visit identifies the controller, checks its logical drives for rapid parity
 * initialisation, and if none is found walks the present-drive map, identifying drives and reading
 * their areas. The results gather in two tables: one groups drive numbers by identical area
 * content, the other holds a creation ID per drive number. Only when both are filled is the tree
 * written, so drives with equal content share one structure. A drive whose area read fails, or
 * whose area has an unknown start, is left out of the tree.
 */
#include "readconfigurationdata.h"

#include "attributevalue.h"
#include "boundedreader.h"
#include "controllerinfocmds.h"
#include "copyptr.h"
#include "devicefinder.h"
#include "drivecmds.h"
#include "executecommand.h"
#include "interfacediagnosticmod.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "list.h"
#include "map.h"
#include "productidnormalizer.h"
#include "readdevicediagnosticinfo.h"
#include "risdriverecord.h"
#include "schemaarraycontroller.h"
#include "schemalogicaldrive.h"
#include "schemaphysicaldrive.h"
#include "scsicmds.h"
#include "sharedfilters.h"
#include "storageidentifiers.h"
#include "stringutils.h"
#include "transport.h"
#include "typeproxy.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace Interface {
namespace DiagnosticMod {
namespace UnavailableOperationReason {
INTERFACE_IDENTIFIER(ATTR_VALUE_UNAVAILABLE_REASON_PHYSICAL_DRIVE_COUNT_ZERO);
} // namespace UnavailableOperationReason
} // namespace DiagnosticMod
} // namespace Interface

namespace {

namespace ConfigTree = Interface::DiagnosticMod::AttributeComposite;
namespace ConfigController = Interface::StorageMod::ArrayController;
namespace ConfigDrive = Interface::StorageMod::PhysicalDrive;
namespace ConfigResult = Interface::KORALMod::OperationReturn;

// Places in the identify-controller reply.
const size_t CONFIG_IDENTIFY_SIZE = 1024;
const size_t CONFIG_PRESENT_MAP = 54;
// 16 bytes give 128 bits, one per drive, which is why configPresentMap uses this map only up to
// 128 drives.
const size_t CONFIG_PRESENT_MAP_SIZE = 16;
const size_t CONFIG_EXTENDED_COUNT = 154;
// Holds the 16-bit offset at which the extended map starts, not the map itself.
const size_t CONFIG_EXTENDED_MAP_OFFSET = 162;
// Places in the identify-physical-drive reply.
const size_t CONFIG_BLOCK_SIZE = 2;
const size_t CONFIG_AREA_START = 130;
// A 32-bit count of blocks, not bytes. It directly follows the 64-bit start block at 130.
const size_t CONFIG_AREA_BLOCKS = 138;
const size_t CONFIG_VTX_SUPPORT = 1221;
// Places in the area.
const size_t CONFIG_CREATION_ID = 4192;
const size_t CONFIG_CREATION_ID_SIZE = 16;
// Content has to be longer than this before it is searched. The furthest signature ends at byte
// 16, so every comparison then stays inside the content.
const size_t CONFIG_SIGNATURE_SPAN = 20;

struct ConfigSignature {
    size_t offset;
    const char *text;
};
// None of these texts covers byte 0, which visit clears before the content is matched.
// configStartLooksKnown tests their first characters at the same offsets, so a new row may need a
// change there too, or its drives are dropped after the first transfer.
const ConfigSignature CONFIG_SIGNATURES[] = {
    {8, "NVZA_RIS"},
    {1, "TRUBEN"},
    {1, "KALDERO"},
};

// The whole area content is the key, so drives with identical bytes collect in one list. The empty
// key gathers the drives that have no area to show.
typedef Common::map<std::string, Common::list<unsigned short>> ConfigAreaTable;
typedef Common::map<unsigned short, std::string> ConfigCreationTable;

// The signature of an area's content; empty when none is recognised.
std::string configSignature(const std::string &content) {
    if (content.size() <= CONFIG_SIGNATURE_SPAN)
        return std::string();
    for (const ConfigSignature &signature : CONFIG_SIGNATURES)
        if (content.compare(signature.offset, std::strlen(signature.text), signature.text) == 0)
            return signature.text;
    return std::string();
}

// Whether the area's start shows one signature's first character.
bool configStartLooksKnown(const std::vector<unsigned char> &area) {
    // Only one character is tested, so this accepts more than configSignature does: a 'T' at
    // offset 1 passes even when the rest is not "TRUBEN". Such an area is kept and shown without a
    // signature.
    const bool first = area.size() > 8 && area[8] == 'N';
    const bool second = area.size() > 1 && (area[1] == 'T' || area[1] == 'K');
    return first || second;
}

// The present-drive map, inside the identify reply only; empty when the
// extended map would lie outside it.
Common::BoundedReader configPresentMap(const Common::BoundedReader &identify,
                                       uint16_t maxPhysical) {
    Common::BoundedReader map;
    if (maxPhysical <= 128) {
        identify.sub(CONFIG_PRESENT_MAP, CONFIG_PRESENT_MAP_SIZE, map);
        return map;
    }
    uint16_t offset = 0;
    identify.littleEndian16(CONFIG_EXTENDED_MAP_OFFSET, offset);
    // Rounds up to whole bytes, so 129 drives need 17 bytes and 256 need 32.
    identify.sub(offset, (size_t(maxPhysical) + 7) / 8, map);
    return map;
}

// The physical drives at or below the controller by their device number
// text, the first in tree order for each number.
std::map<std::string, Schema::PhysicalDrive *> configDrivesByNumber(Core::Device &controller) {
    // The map holds plain pointers and owns nothing, so it can be used only while the drives
    // themselves stay alive. visit uses it within a single run.
    std::map<std::string, Schema::PhysicalDrive *> drives;
    Core::DevicePtr start = controller.GetSharedThis();
    if (start.isNull())
        return drives;
    Core::DeviceFinder finder(start);
    finder.addCriterion(
        Interface::KORALMod::Device::ATTR_NAME_TYPE,
        Core::AttributeValue(std::string(ConfigDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE)));
    Core::DeviceList found;
    finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
    for (Core::DeviceList::iterator it = found.begin(); it != found.end(); ++it) {
        // Objects that are not a Schema::PhysicalDrive, or that have no device number, are passed
        // over, so no null pointer enters the map.
        Schema::PhysicalDrive *drive = dynamic_cast<Schema::PhysicalDrive *>(it->get());
        if (drive != nullptr && drive->hasAttribute(ConfigDrive::ATTR_NAME_DEVICE_NUMBER))
            drives.insert(std::make_pair(
                drive->getAttributeAsString(ConfigDrive::ATTR_NAME_DEVICE_NUMBER), drive));
    }
    return drives;
}

// Whether a logical drive of the controller is in rapid parity
// initialisation; a failed sense ends the scan with its status in result.
bool configRapidParityInProgress(BMICDevice &transport, uint16_t logicalDrives,
                                 Core::OperationReturn &result) {
    const uint16_t limit = transport.getMaxLogicalDrives();
    // logicalDrives only decides whether to scan at all. The loop runs over every number below the
    // transport's limit, not just the first logicalDrives numbers.
    for (uint16_t j = 0; result.isSuccess() && logicalDrives != 0 && j < limit; ++j) {
        SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> config(j);
        // The status is asked for only when the configuration sense of the same drive has
        // succeeded. A failure here makes the function return false with the error left in result,
        // so the caller still goes on to the drives.
        executeCommandAndPublishStatus(config, transport, result);
        if (!result.isSuccess())
            break;
        SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait> status(j);
        if (status.execute(transport)) {
            Common::copy_ptr<unsigned char> reply(status.buffer(), status.bufferSize(),
                                                  Common::CopyByteBlock());
            if (Schema::LogicalDrive::toStatusValue(reply) ==
                Interface::StorageMod::LogicalDrive::ATTR_VALUE_STATUS_RPI_IN_PROGRESS)
                return true;
        } else {
            CommandExecution::publishFailure(status, result);
        }
    }
    return false;
}

// What one drive's area read gave.
enum ConfigAreaOutcome { AREA_READ, AREA_EMPTY, AREA_DROPPED };

// Reads the drive's area into area: empty for an area of no bytes or one
// beyond the bound, dropped when a read failed or the start is unknown.
ConfigAreaOutcome configReadArea(Schema::PhysicalDrive &drive,
                                 const Common::BoundedReader &identify,
                                 std::vector<unsigned char> &area) {
    // All three start at zero, so a field that is not filled in leads to a length of 0 and the
    // drive is treated as having no area.
    uint16_t blockSize = 0;
    uint64_t start = 0;
    uint32_t blocks = 0;
    identify.littleEndian16(CONFIG_BLOCK_SIZE, blockSize);
    identify.littleEndian32(CONFIG_AREA_BLOCKS, blocks);
    if (blocks != 0)
        identify.littleEndian64(CONFIG_AREA_START, start);
    // Widened before multiplying, since 0x800000 blocks of 512 bytes make 2^32 and would wrap to 0
    // in 32 bits. The bound is tested before the buffer is allocated, so a size reported by a
    // drive cannot ask for more than MAX_RECORD_SIZE.
    const uint64_t length = uint64_t(blocks) * blockSize;
    if (length == 0 || length > RisDriveRecord::MAX_RECORD_SIZE)
        return AREA_EMPTY;
    area.assign(size_t(length), 0);

    // Eight blocks per command when the count divides evenly, otherwise one, so the commands
    // always cover the area exactly. 2048 blocks take 256 commands, while 2049 blocks take 2049.
    // With 512-byte blocks the larger transfer is 4096 bytes.
    const uint32_t perCommand = blocks % 8 == 0 ? 8 : 1;
    const uint32_t commands = blocks / perCommand;
    const uint32_t transfer = perCommand * blockSize;
    // READ(16) whenever a block of the area lies beyond what READ(10) carries.
    const bool wide = start + blocks - 1 > 0xFFFFFFFFull;
    SCSIDevice &transport = drive;
    for (uint32_t i = 0; i < commands; ++i) {
        const uint64_t block = start + uint64_t(i) * perCommand;
        unsigned char *into = area.data() + size_t(i) * transfer;
        bool read = false;
        // Chosen once for the whole area from its last block. An area of 32 blocks starting at
        // 0xFFFFFFF0 ends at 0x10000000F, so all its commands are READ(16), even those for blocks
        // that READ(10) could address.
        if (wide) {
            SCSIRead16 command(block, into, transfer, blockSize);
            command.setSkipCacheStore(true);
            command.setSkipCacheLookup(true);
            read = command.execute(transport);
        } else {
            SCSIRead10 command(uint32_t(block), into, transfer, blockSize);
            command.setSkipCacheStore(true);
            command.setSkipCacheLookup(true);
            read = command.execute(transport);
        }
        // The start is checked right after the first transfer, so a drive with unknown content
        // costs one command and not the whole area. Later failures also drop the drive, so a
        // partly read area is never returned as read.
        if (!read || (i == 0 && !configStartLooksKnown(area)))
            return AREA_DROPPED;
    }
    return AREA_READ;
}

Core::AttributeCompositePtr configNode(const char *kind, const Core::AttributeMap &map) {
    return Core::AttributeCompositePtr(
        new Core::AttributeComposite(kind, Core::AttributeValue(map)));
}

// The size is passed apart from the value because it counts raw bytes, while the value may be hex
// text of another length.
Core::AttributeCompositePtr configMember(const char *type, uint64_t size, const std::string &name,
                                         const std::string &value) {
    Core::AttributeMap map;
    map[ConfigTree::ATTR_NAME_TYPE] = Core::AttributeValue(std::string(type));
    map[ConfigTree::ATTR_NAME_SIZE] = Core::AttributeValue((unsigned long long)size);
    map[ConfigTree::ATTR_NAME_NAME] = Core::AttributeValue(name);
    map[ConfigTree::ATTR_NAME_VALUE] = Core::AttributeValue(value);
    return configNode(ConfigTree::ATTR_NAME_MEMBER, map);
}

void configAddArea(const Core::AttributeCompositePtr &root, const std::string &content,
                   const Common::list<unsigned short> &numbers) {
    Core::AttributeCompositePtr structure =
        Operations::ReadDeviceDiagnosticInfo::appendStructureNode(root, "CONFIGURATION_DATA",
                                                                  nullptr);
    // Copied into a vector because the hex conversion needs the numbers next to each other in
    // memory. Three drives give a size of 6 bytes.
    std::vector<unsigned short> values;
    for (Common::list<unsigned short>::const_iterator it = numbers.begin(); it != numbers.end();
         ++it)
        values.push_back(*it);
    uint64_t numberBytes = values.size() * sizeof(unsigned short);
    const std::string numberText = numberToHexString<unsigned short>(
        reinterpret_cast<const unsigned char *>(values.data()), numberBytes);
    structure->addComposite(configMember("WORD []", numberBytes, "wDeviceNumber", numberText));
    // Each number also gets an index node under wDeviceNumber. That member is found by name, so it
    // must already have been added to the structure.
    for (unsigned short number : values) {
        Core::AttributeMap index;
        index[ConfigTree::ATTR_NAME_VALUE] = Core::AttributeValue(uint16_t(number));
        index[ConfigTree::ATTR_NAME_ASSOCIATION] = Core::AttributeValue(
            Operations::ReadDeviceDiagnosticInfo::makeDeviceNumberAssociation(number));
        Operations::ReadDeviceDiagnosticInfo::findMember(structure, "wDeviceNumber")
            ->addComposite(configNode(ConfigTree::ATTR_NAME_INDEX, index));
    }
    const std::string signature = configSignature(content);
    // Content that is empty or not recognised gets no signature member, while the buffer member
    // below is added in either case.
    if (!signature.empty())
        structure->addComposite(
            configMember("char []", signature.size(), "sRISSignature", signature));
    uint64_t contentBytes = content.size();
    structure->addComposite(
        configMember("BYTE []", contentBytes, "bBuffer",
                     numberToHexString<unsigned char>(
                         reinterpret_cast<const unsigned char *>(content.data()), contentBytes)));
}

// The tests run from general to specific and stop at the first that fails, so the reason given is
// that of the earliest one. A missing drive count and a count of zero are reported with different
// reasons.
class ReadConfigurationDataFilter : public Core::Filter {
public:
    Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
        Core::FilterReturn verdict;
        if (device.isNull()) {
            publishUnavailableReason(verdict, Interface::KORALMod::UnavailableOperationReason::
                                                  ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
            return verdict;
        }
        verdict = FilterOFAStatus(0).apply(device);
        if (!verdict.available)
            return verdict;
        if (device->hasAttributeValue(
                ConfigController::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                ConfigController::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL)) {
            publishUnavailableReason(verdict, Interface::KORALMod::UnavailableOperationReason::
                                                  ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
            return verdict;
        }
        if (!device->hasAttribute(ConfigController::ATTR_NAME_PHYSICAL_DRIVE_COUNT))
            publishUnavailableReason(verdict, Interface::KORALMod::UnavailableOperationReason::
                                                  ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        else if (Common::toInteger<unsigned short>(device->getAttributeAsString(
                     ConfigController::ATTR_NAME_PHYSICAL_DRIVE_COUNT)) == 0)
            publishUnavailableReason(verdict,
                                     Interface::DiagnosticMod::UnavailableOperationReason::
                                         ATTR_VALUE_UNAVAILABLE_REASON_PHYSICAL_DRIVE_COUNT_ZERO);
        return verdict;
    }
};

} // namespace

namespace Operations {

ReadConfigurationData::ReadConfigurationData() : Core::DeviceOperation(0) {}

ReadConfigurationData::~ReadConfigurationData() {}

std::string ReadConfigurationData::name() {
    return Interface::DiagnosticMod::ArrayController::OPERATION_READ_CONFIGURATION_DATA;
}

int ReadConfigurationData::type() { return TYPE_READ; }

Common::shared_ptr<Core::Filter> ReadConfigurationData::pFilterImpl() const {
    return Common::shared_ptr<Core::Filter>(new ReadConfigurationDataFilter);
}

Core::OperationReturn ReadConfigurationData::visit(Schema::ArrayController &device) {
    Core::OperationReturn result(ConfigResult::ATTR_VALUE_STATUS_SUCCESS);
    BMICDevice &transport = device;
    SenseControllerCommand<IdentifyControllerTrait> identify;
    executeCommandAndPublishStatus(identify, transport, result);
    if (!result.isSuccess())
        return result;
    // Capped at the size of the identify layout, and at the real size when the reply is shorter,
    // so the reads below work on received bytes only.
    const Common::BoundedReader identifyReply(
        identify.buffer(), std::min<size_t>(identify.bufferSize(), CONFIG_IDENTIFY_SIZE));

    uint8_t configured = 0;
    identifyReply.u8(0, configured);
    uint16_t logicalDrives = configured;
    // 0xFF in the one-byte count means the count is in the 16-bit field instead. A value of 5 is
    // used as it is.
    if (configured == 0xFF)
        identifyReply.littleEndian16(CONFIG_EXTENDED_COUNT, logicalDrives);

    ConfigAreaTable areas;
    ConfigCreationTable creators;
    if (!configRapidParityInProgress(transport, logicalDrives, result)) {
        const Common::BoundedReader map =
            configPresentMap(identifyReply, transport.getMaxPhysicalDrives());
        const std::map<std::string, Schema::PhysicalDrive *> drives = configDrivesByNumber(device);
        // Bits are taken from the lowest up within each byte: drive 10 is byte 1, mask 0x04. An
        // empty map has size 0, so the loop does not run.
        for (size_t k = 0; k < map.size() * 8; ++k) {
            if ((map.data()[k / 8] & (1u << (k % 8))) == 0)
                continue;
            const unsigned short number = static_cast<unsigned short>(k);
            std::map<std::string, Schema::PhysicalDrive *>::const_iterator drive =
                drives.find(std::to_string(k));
            Common::copy_ptr<unsigned char> reply;
            // The lookup comes first, so a drive missing from the device tree is never sent an
            // identify command. It also guards drive->second below, which is used only when
            // identified is true.
            const bool identified =
                drive != drives.end() &&
                Schema::PhysicalDrive::identifyPhysicalDrive(transport, number, reply).isSuccess();
            const Common::BoundedReader driveReply(reply.get(), reply.get() ? reply.size() : 0);
            // Starts as unsupported, so a missing reply, or one too short to reach this byte,
            // keeps the drive's area from being read.
            uint8_t unsupported = 1;
            driveReply.u8(CONFIG_VTX_SUPPORT, unsupported);
            std::vector<unsigned char> area;
            const ConfigAreaOutcome outcome = identified && unsupported == 0
                                                  ? configReadArea(*drive->second, driveReply, area)
                                                  : AREA_EMPTY;
            // A dropped drive enters neither table, whereas an empty one is still listed under the
            // empty content.
            if (outcome == AREA_DROPPED)
                continue;
            if (outcome == AREA_EMPTY) {
                areas[std::string()].push_back(number);
                continue;
            }
            // Clearing byte 0 and the last two bytes has to come before the content becomes a key:
            // drives that differ only in those bytes then share one structure. The area holds at
            // least one byte here, and the size test covers an area of exactly one.
            area[0] = 0;
            if (area.size() >= 2)
                area[area.size() - 1] = area[area.size() - 2] = 0;
            // An area must have at least 4208 bytes (4192 + 16) to hold the whole ID. Drives with
            // a shorter area get no creation entry but are still grouped by content.
            if (area.size() >= CONFIG_CREATION_ID + CONFIG_CREATION_ID_SIZE)
                creators[number] =
                    std::string(reinterpret_cast<const char *>(area.data()) + CONFIG_CREATION_ID,
                                CONFIG_CREATION_ID_SIZE);
            areas[std::string(area.begin(), area.end())].push_back(number);
        }
    }

    Core::AttributeMap empty;
    Core::AttributeCompositePtr root(new Core::AttributeComposite(
        ConfigTree::ATTR_NAME_DIAGNOSTIC_DATA, Core::AttributeValue(empty)));
    result.addAttribute(
        Core::AttributePair(ConfigTree::ATTR_NAME_DIAGNOSTIC_DATA, Core::AttributeValue(root)));
    // Added even when no creation ID was found, for instance when rapid parity initialisation kept
    // the drives from being read. The structure then has no members.
    Core::AttributeCompositePtr created =
        ReadDeviceDiagnosticInfo::appendStructureNode(root, "CREATED_BY_DATA", nullptr);
    for (ConfigCreationTable::iterator it = creators.begin(); it != creators.end(); ++it)
        created->addComposite(configMember("char []", it->second.size(),
                                           "DeviceNumber " + std::to_string(int(it->first)) +
                                               " controller creation ID",
                                           it->second));
    // One structure per distinct content. If drives 0 and 1 match and drive 2 has no area, there
    // are two: one listing 0 and 1, and one listing 2 with an empty buffer.
    for (ConfigAreaTable::iterator it = areas.begin(); it != areas.end(); ++it)
        configAddArea(root, it->first, it->second);
    return result;
}

} // namespace Operations
