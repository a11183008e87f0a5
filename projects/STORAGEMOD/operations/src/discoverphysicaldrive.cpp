#include "discoverphysicaldrive.h"

#include "controllerstructures.h"
#include "schemalogicaldriverecord.h"

#include "adapterfields.h"
#include "boundedreader.h"
#include "controllerinfocmds.h"
#include "deviceaddress.h"
#include "devicefinder.h"
#include "discoveryservices.h"
#include "drivecmds.h"
#include "executecommand.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemaarray.h"
#include "schemaphysicaldrive.h"
#include "sharedfilters.h"

#include <algorithm>

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_PENDING_CONTROLLER_MODE);
INTERFACE_IDENTIFIER(ATTR_VALUE_PENDING_CONTROLLER_MODE_HBA);
INTERFACE_IDENTIFIER(ATTR_VALUE_HBA_MODE_ENABLED_TRUE);
} // namespace ArrayController

namespace PhysicalDrive {
INTERFACE_IDENTIFIER(ATTR_NAME_TRANSIENT_DATA_DRIVE);
INTERFACE_IDENTIFIER(ATTR_VALUE_TRANSIENT_DATA_DRIVE_TRUE);
INTERFACE_IDENTIFIER(ATTR_NAME_IS_ACTIVE_SPARE);
INTERFACE_IDENTIFIER(ATTR_VALUE_IS_ACTIVE_SPARE_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_IS_ACTIVE_SPARE_FALSE);
} // namespace PhysicalDrive
} // namespace StorageMod
} // namespace Interface

namespace {

namespace AC = Interface::StorageMod::ArrayController;
namespace PD = Interface::StorageMod::PhysicalDrive;
using AdapterFields::publish;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;
using Operations::DiscoverPhysicalDrive;

// Members of the controller records read here (byte offsets).
namespace Identify {
// u8; 0xFF: use the extended count
const uint32_t CONFIGURED_LOGICAL_DRIVES =
    ControllerStructures::IdentifyController::CONFIGURED_LOGICAL_DRIVES;
const uint32_t EXTENDED_LOGICAL_UNIT_COUNT =
    ControllerStructures::IdentifyController::EXTENDED_LOGICAL_UNIT_COUNT;
const uint32_t ENCLOSURE_COUNT = 160; // u8
const uint8_t EXTENDED_COUNT_FOLLOWS = 0xFF;
} // namespace Identify

namespace BusParameters {
const uint32_t INQUIRY_VALID = 36;   // u8
const uint32_t BAY_COUNT = 266;      // u8
const uint32_t EXPANDER_COUNT = 267; // u8
const uint32_t MAX_BOXES = 16;
} // namespace BusParameters

namespace Configuration {
const uint32_t ASSIGNED_DRIVES =
    Schema::LogicalDriveRecord::ASSIGNED_DRIVES; // u16; 0: no logical drive at this
                                                 // number
const uint32_t CONFIGURATION_FLAGS = Schema::LogicalDriveRecord::CONFIGURATION_FLAGS; // u8
const uint8_t ORIGINAL_CONFIGURATION = 0x02;
} // namespace Configuration

namespace SpecialInquiry {
const uint32_t DEVICE_INFORMATION = 280; // first byte: the peripheral byte
const uint8_t DIRECT_ACCESS = 0x00;
const uint8_t HOST_MANAGED_ZONED = 0x14;
} // namespace SpecialInquiry

const uint32_t IDENTIFY_DRIVE_BLOCK_SIZE = 2; // u16 of the identify-physical-drive reply
const uint8_t DEVICE_TYPE_TAPE_DRIVE = 1;
const uint8_t DEVICE_TYPE_PHYSICAL_DRIVE = 0;

// map = map AND NOT other, over the shorter of the two.
void clearAll(PhysicalDriveMap &map, const PhysicalDriveMap &other) {
    const unsigned long long count = std::min(map.count(), other.count());
    for (unsigned long long n = 0; n < count; ++n)
        if (other.isSet(n))
            map.unset(n);
}

bool anyBitSet(const DriveMap &map) { return map.setBitCount() != 0; }

// Where a parent takes its drives from.
enum Placement { PLACE_OUTSIDE_BOXES, PLACE_IN_BOX, PLACE_NOTHING };

Placement placementOf(const Core::Device &parent) {
    if (parent.hasAttributeValue(
            ATTR_NAME_TYPE,
            Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER))
        return PLACE_OUTSIDE_BOXES;
    if (parent.hasAttributeValue(ATTR_NAME_TYPE,
                                 Interface::StorageMod::DriveCage::ATTR_VALUE_TYPE_DRIVE_CAGE))
        return PLACE_IN_BOX;
    return PLACE_NOTHING;
}

bool takes(Placement placement, const PhysicalDriveMap &boxDriveMap, unsigned long long n) {
    if (placement == PLACE_OUTSIDE_BOXES)
        return !boxDriveMap.isSet(n);
    if (placement == PLACE_IN_BOX)
        return boxDriveMap.isSet(n);
    return false;
}

// The structure map Map out of a command's reply.
template <class Map, class Command>
PhysicalDriveMap mapOf(const Command &command, BMICDevice &transport) {
    return readPhysicalDriveMap<Map>(transport, command.buffer(), command.bufferSize());
}

template <class Command> Common::BoundedReader readerOf(const Command &command) {
    return Common::BoundedReader(command.buffer(), command.bufferSize());
}

// An attribute of the controller: present with the value, or when absent the
// HBA-mode-enabled flag.
bool modeIs(const Core::Device &controller, const char *name, const char *value) {
    if (controller.hasAttribute(name))
        return controller.hasAttributeValue(name, value);
    return controller.hasAttributeValue(AC::ATTR_NAME_HBA_MODE_ENABLED,
                                        AC::ATTR_VALUE_HBA_MODE_ENABLED_TRUE);
}

void addDrive(Core::Device &parent, Schema::PhysicalDrive *drive) {
    parent.AddDevice(Core::DevicePtr(drive));
}

// The maps of one visit.
struct WorkingMaps {
    explicit WorkingMaps(unsigned long long length)
        : boxDrives(length), configuredData(length), transientData(length), configuredSpare(length),
          activeSpare(length), presentDisks(length), emptyArrayData(length),
          emptyArraySpare(length) {}
    PhysicalDriveMap boxDrives;
    PhysicalDriveMap configuredData;
    PhysicalDriveMap transientData;
    PhysicalDriveMap configuredSpare;
    PhysicalDriveMap activeSpare;
    PhysicalDriveMap presentDisks;
    PhysicalDriveMap emptyArrayData;
    PhysicalDriveMap emptyArraySpare;
};

// The data and spare drives of the arrays that have no logical drive.
void collectEmptyArrayMaps(const Core::DevicePtr &controller, WorkingMaps &maps) {
    Core::DeviceList arrays;
    Core::DeviceFinder finder(controller);
    finder.addCriterion(ATTR_NAME_TYPE,
                        Core::AttributeValue(Interface::StorageMod::Array::ATTR_VALUE_TYPE_ARRAY));
    finder.find(arrays, Core::DeviceFinder::DIRECTION_DOWN);
    for (Core::DeviceList::iterator it = arrays.begin(); it != arrays.end(); ++it) {
        const Schema::Array *array = dynamic_cast<const Schema::Array *>(it->get());
        if (array == nullptr || anyBitSet(array->getLogicalDriveMap()) ||
            array->getIgnoreDriveMaps() != 0)
            continue;
        maps.emptyArrayData |= array->getDataDriveMap();
        maps.emptyArraySpare |= array->getSpareDriveMap();
    }
}

// The data, spare, active-spare and original-configuration maps of the
// configured logical drives. A failed command leaves its status in result
// and ends the walk.
void collectLogicalDriveMaps(BMICDevice &transport, const Common::BoundedReader &identify,
                             WorkingMaps &maps, Core::OperationReturn &result) {
    uint8_t shortCount = 0;
    uint16_t configured = 0;
    identify.u8(Identify::CONFIGURED_LOGICAL_DRIVES, shortCount);
    if (shortCount == Identify::EXTENDED_COUNT_FOLLOWS)
        identify.littleEndian16(Identify::EXTENDED_LOGICAL_UNIT_COUNT, configured);
    else
        configured = shortCount;

    const uint16_t maxLogical = transport.getMaxLogicalDrives();
    unsigned found = 0;
    for (uint32_t number = 0; result.isSuccess() && number < maxLogical && found < configured;
         ++number) {
        const uint16_t drive = uint16_t(number);
        SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> config(drive);
        if (!executeCommandAndPublishStatus(config, transport, result))
            continue;
        SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait> status(drive);
        if (!executeCommandAndPublishStatus(status, transport, result))
            continue;
        const Common::BoundedReader configReply = readerOf(config);
        uint16_t assigned = 0;
        configReply.littleEndian16(Configuration::ASSIGNED_DRIVES, assigned);
        if (assigned == 0)
            continue;
        maps.configuredData |= mapOf<StructureMaps::DriveAssignment>(config, transport);
        maps.configuredSpare |= mapOf<StructureMaps::SpareAssignment>(config, transport);
        maps.activeSpare |= mapOf<StructureMaps::ActiveSpares>(status, transport);

        uint8_t flags = 0;
        configReply.u8(Configuration::CONFIGURATION_FLAGS, flags);
        if ((flags & Configuration::ORIGINAL_CONFIGURATION) != 0) {
            SenseLogicalDriveCommand<SenseOriginalLogicalDriveConfigurationTrait> original(drive);
            if (executeCommandAndPublishStatus(original, transport, result) && result.isSuccess()) {
                uint16_t originalAssigned = 0;
                readerOf(original).littleEndian16(Configuration::ASSIGNED_DRIVES, originalAssigned);
                if (originalAssigned != 0)
                    maps.transientData |=
                        mapOf<StructureMaps::DriveAssignment>(original, transport);
            }
        }
        ++found;
    }
}

// The disk-type devices that the controller lists among its tape drives:
// each one that answers the special inquiry as a block device and reports a
// block size becomes a drive unsupported for RAID.
void discoverUnsupportedDrives(Core::Device &parent, Schema::ArrayController &controller,
                               const PhysicalDriveMap &boxDrives, BMICDevice &transport) {
    Interface::SysMod::PhysicalDeviceMap devices(controller);
    if (devices.count(DEVICE_TYPE_TAPE_DRIVE) == 0)
        return;
    const Placement placement = placementOf(parent);
    for (Interface::SysMod::PhysicalDeviceMap::iterator it = devices.begin(DEVICE_TYPE_TAPE_DRIVE);
         it != devices.end(DEVICE_TYPE_TAPE_DRIVE); ++it) {
        const std::string address = *it;
        const uint16_t number = Interface::SysMod::DeviceAddress::getDeviceNumber(address);
        if (!takes(placement, boxDrives, number))
            continue;
        SensePhysicalDriveCommand<PassThroughSpecialInquiryTrait, false> inquiry(number);
        if (!inquiry.execute(transport))
            continue;
        uint8_t peripheral = 0;
        if (!readerOf(inquiry).u8(SpecialInquiry::DEVICE_INFORMATION, peripheral))
            continue;
        peripheral &= 0x7F;
        if (peripheral != SpecialInquiry::DIRECT_ACCESS &&
            peripheral != SpecialInquiry::HOST_MANAGED_ZONED)
            continue;
        Common::copy_ptr<unsigned char> reply;
        Schema::PhysicalDrive::identifyPhysicalDrive(transport, number, reply);
        uint16_t blockSize = 0;
        Common::BoundedReader(reply.get(), size_t(reply.size()))
            .littleEndian16(IDENTIFY_DRIVE_BLOCK_SIZE, blockSize);
        if (blockSize == 0)
            continue;
        addDrive(parent, new Schema::PhysicalDrive(
                             address, number, DiscoverPhysicalDrive::CODE_UNSUPPORTED_FOR_RAID));
    }
}

} // namespace

namespace Operations {

DiscoverPhysicalDrive::DiscoverPhysicalDrive()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

DiscoverPhysicalDrive::~DiscoverPhysicalDrive() {}

std::string DiscoverPhysicalDrive::name() {
    return Interface::StorageMod::ArrayController::OPERATION_DISCOVER_PHYSICAL_DRIVES;
}

int DiscoverPhysicalDrive::type() { return TYPE_DISCOVER; }

Common::shared_ptr<Core::Filter> DiscoverPhysicalDrive::pFilterImpl() const {
    class DiscoverPhysicalDriveFilter : public Core::Filter {
    public:
        // The verdict of the activation filter that lets a pending
        // activation pass, with its reason and comment.
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            FilterOFAStatus ofa(0);
            return ofa.apply(device);
        }
    };
    return Common::shared_ptr<Core::Filter>(new DiscoverPhysicalDriveFilter);
}

Core::OperationReturn DiscoverPhysicalDrive::visit(Schema::ArrayController &controller) {
    return discoverPhysicalDrives(controller, controller);
}

Core::OperationReturn DiscoverPhysicalDrive::visit(Schema::DriveCage &cage) {
    return discoverPhysicalDrives(cage, cage);
}

PhysicalDriveMap DiscoverPhysicalDrive::readRecordMap(const unsigned char *record, size_t size,
                                                      uint16_t maxPhysicalDrives,
                                                      uint32_t fixedOffset, uint32_t offsetField) {
    return Schema::LogicalDriveRecord::readDriveMap(
        Common::BoundedReader(record, record == nullptr ? 0 : size), maxPhysicalDrives, fixedOffset,
        offsetField);
}

PhysicalDriveMap DiscoverPhysicalDrive::enclosureBusDrives(BMICDevice &transport,
                                                           uint8_t enclosureCount) {
    const uint16_t maxPhysical = transport.getMaxPhysicalDrives();
    PhysicalDriveMap drives(PhysicalDriveMap::lengthFor(maxPhysical));
    unsigned found = 0;
    for (uint32_t box = 0; box < BusParameters::MAX_BOXES && found < enclosureCount; ++box) {
        SenseControllerCommand<SenseBusParametersTrait> bus(box);
        if (!bus.execute(transport))
            continue;
        const Common::BoundedReader reply = readerOf(bus);
        uint8_t inquiryValid = 0, bays = 0, expanders = 0;
        reply.u8(BusParameters::INQUIRY_VALID, inquiryValid);
        reply.u8(BusParameters::BAY_COUNT, bays);
        reply.u8(BusParameters::EXPANDER_COUNT, expanders);
        if (inquiryValid == 0 && bays == 0 && expanders == 0)
            continue;
        drives |= mapOf<StructureMaps::BusDrives>(bus, transport);
        ++found;
    }
    return drives;
}

Core::OperationReturn DiscoverPhysicalDrive::discoverPhysicalDrives(Core::Device &parent,
                                                                    BMICDevice &transport) {
    Core::OperationReturn result(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);

    // Without an array controller above there is nowhere to send commands
    // to and no drive numbers to address: nothing is sent.
    const Core::DevicePtr owner = findOwningArrayController(parent.GetSharedThis());
    Schema::ArrayController *controller = dynamic_cast<Schema::ArrayController *>(owner.get());
    if (controller == nullptr)
        return Core::OperationReturn(
            Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_FAILURE);

    SenseControllerCommand<IdentifyControllerTrait> identifyCommand;
    if (!executeCommandAndPublishStatus(identifyCommand, transport, result) || !result.isSuccess())
        return result;
    const Common::BoundedReader identify = readerOf(identifyCommand);

    const uint16_t maxPhysical = transport.getMaxPhysicalDrives();
    WorkingMaps maps(PhysicalDriveMap::lengthFor(maxPhysical));
    const Placement placement = placementOf(parent);
    if (placement == PLACE_IN_BOX) {
        Schema::DriveCage *cage = dynamic_cast<Schema::DriveCage *>(&parent);
        if (cage != nullptr)
            maps.boxDrives = cage->getDriveMap();
    } else {
        uint8_t enclosures = 0;
        identify.u8(Identify::ENCLOSURE_COUNT, enclosures);
        maps.boxDrives = enclosureBusDrives(transport, enclosures);
    }

    collectEmptyArrayMaps(owner, maps);
    collectLogicalDriveMaps(transport, identify, maps, result);
    if (!result.isSuccess())
        return result;

    maps.presentDisks = mapOf<StructureMaps::DrivePresent>(identifyCommand, transport);
    clearAll(maps.presentDisks, mapOf<StructureMaps::NonDisk>(identifyCommand, transport));
    const PhysicalDriveMap *roles[] = {&maps.configuredData, &maps.emptyArrayData,
                                       &maps.configuredSpare, &maps.emptyArraySpare};
    for (const PhysicalDriveMap *role : roles) {
        clearAll(maps.presentDisks, *role);
        clearAll(maps.transientData, *role);
    }
    clearAll(maps.transientData, maps.activeSpare);

    const bool hbaMode =
        modeIs(*controller, AC::ATTR_NAME_CONTROLLER_MODE, AC::ATTR_VALUE_CONTROLLER_MODE_HBA);
    const bool hbaModePending = modeIs(*controller, AC::ATTR_NAME_PENDING_CONTROLLER_MODE,
                                       AC::ATTR_VALUE_PENDING_CONTROLLER_MODE_HBA);

    Interface::SysMod::PhysicalDeviceMap devices(*controller);
    const unsigned long long numbers = maps.configuredData.count();
    for (unsigned long long n = 0; n < numbers && n <= 0xFFFF; ++n) {
        const bool data = maps.configuredData.isSet(n) || maps.emptyArrayData.isSet(n) ||
                          maps.transientData.isSet(n);
        const bool spare = maps.configuredSpare.isSet(n) || maps.emptyArraySpare.isSet(n);
        if (!data && !spare && !maps.presentDisks.isSet(n))
            continue;
        if (!takes(placement, maps.boxDrives, n))
            continue;
        const uint16_t number = uint16_t(n);
        std::string address = devices.findByDeviceNumber(number);
        if (address.empty())
            address = devices.findOrAdd(*controller, number, DEVICE_TYPE_PHYSICAL_DRIVE);

        Schema::PhysicalDrive *drive = nullptr;
        if (data) {
            drive = new Schema::PhysicalDrive(
                address, number, maps.emptyArrayData.isSet(n) ? CODE_EMPTY_ARRAY_DATA : CODE_DATA);
            if (maps.transientData.isSet(n))
                publish(*drive, PD::ATTR_NAME_TRANSIENT_DATA_DRIVE,
                        PD::ATTR_VALUE_TRANSIENT_DATA_DRIVE_TRUE);
        } else if (spare) {
            drive = new Schema::PhysicalDrive(address, number,
                                              maps.emptyArraySpare.isSet(n) ? CODE_EMPTY_ARRAY_SPARE
                                                                            : CODE_SPARE);
            publish(*drive, PD::ATTR_NAME_IS_ACTIVE_SPARE,
                    maps.activeSpare.isSet(n) ? PD::ATTR_VALUE_IS_ACTIVE_SPARE_TRUE
                                              : PD::ATTR_VALUE_IS_ACTIVE_SPARE_FALSE);
        } else {
            drive = new Schema::PhysicalDrive(address, number,
                                              hbaMode          ? CODE_HBA_MODE
                                              : hbaModePending ? CODE_HBA_MODE_PENDING
                                                               : CODE_UNASSIGNED);
        }
        addDrive(parent, drive);
    }

    discoverUnsupportedDrives(parent, *controller, maps.boxDrives, transport);
    return result;
}

} // namespace Operations
