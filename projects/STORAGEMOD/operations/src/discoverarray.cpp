#include "discoverarray.h"
#include "drivemap.h"

#include "controllerstructures.h"

#include "boundedreader.h"
#include "controllerinfocmds.h"
#include "copyptr.h"
#include "devicefinder.h"
#include "discoveryservices.h"
#include "drivecmds.h"
#include "executecommand.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemalogicaldrive.h"
#include "schemalogicaldriverecord.h"
#include "sharedfilters.h"

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_RAPID_PARITY_INITIALIZATION_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_VALUE_RAPID_PARITY_INITIALIZATION_SUPPORTED_TRUE);
INTERFACE_IDENTIFIER(ATTR_NAME_IO_BYPASS_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_VALUE_IO_BYPASS_SUPPORTED_TRUE);
INTERFACE_IDENTIFIER(ATTR_NAME_HBA_MODE_ENABLED);
INTERFACE_IDENTIFIER(ATTR_NAME_HBA_MIXED_MODE_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_CONTROLLER_MODE);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_MODE_HBA);
} // namespace ArrayController

namespace PhysicalDrive {
INTERFACE_IDENTIFIER(ATTR_NAME_STATUS);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_FAILED);
INTERFACE_IDENTIFIER(ATTR_NAME_DRIVE_PORTS_MATCH);
} // namespace PhysicalDrive

namespace UnavailableOperationReason {
INTERFACE_IDENTIFIER(ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_IN_HBA_MODE);
INTERFACE_IDENTIFIER(ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_HAS_MISMATCHED_PORTS);
} // namespace UnavailableOperationReason
} // namespace StorageMod
} // namespace Interface

namespace {

namespace AC = Interface::StorageMod::ArrayController;
namespace PD = Interface::StorageMod::PhysicalDrive;
namespace LD = Interface::StorageMod::LogicalDrive;
namespace Reason = Interface::StorageMod::UnavailableOperationReason;
namespace Record = Schema::LogicalDriveRecord;
using Common::BoundedReader;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;
using Operations::DiscoverArray;

const char *const HBA_MODE_COMMENT =
    "Controller is in HBA mode, or scheduled to be in HBA mode after the next reboot";
const char *const MISMATCHED_PORTS_COMMENT =
    "The controller has connected physical drives with mismatched port modes.";

// Identify controller members.
const size_t CONFIGURED_LOGICAL_DRIVES =
    ControllerStructures::IdentifyController::CONFIGURED_LOGICAL_DRIVES;
const size_t EXTENDED_LOGICAL_UNIT_COUNT =
    ControllerStructures::IdentifyController::EXTENDED_LOGICAL_UNIT_COUNT;
const uint8_t COUNT_IN_EXTENDED_FIELD = 0xFF;

// Logical drive configuration members besides those of Schema::LogicalDriveRecord.
const size_t CONFIGURATION_FLAGS = Record::CONFIGURATION_FLAGS;
const uint8_t ROAMING_SPARES = 0x01;   // bMoreUnitFlags
const uint8_t IO_BYPASS_IN_USE = 0x08; // bMoreUnitFlags
const uint8_t HAS_ORIGINAL_CONFIG = 0x02;

template <class Command> BoundedReader arrayReplyOf(const Command &command) {
    return BoundedReader(command.buffer(), command.bufferSize());
}

// Byte by byte over the shorter length: whether the maps share a drive.
bool overlaps(const DriveMap &a, const DriveMap &b) {
    PhysicalDriveMap both(a);
    both &= b;
    const unsigned long long shorter = a.length() < b.length() ? a.length() : b.length();
    for (unsigned long long i = 0; i < shorter; ++i)
        if (both.bytes()[i] != 0)
            return true;
    return false;
}

// map with every drive of removed cleared.
void clearDrives(DriveMap &map, const DriveMap &removed) {
    for (unsigned long long n = 0; n < removed.count(); ++n)
        if (removed.isSet(n))
            map.unset(n);
}

// Every map of from merged into into, with the mode and flag rules.
void absorb(DiscoverArray::ArrayInfo &into, const DiscoverArray::ArrayInfo &from) {
    into.logicalDriveMap |= from.logicalDriveMap;
    into.dataDriveMap |= from.dataDriveMap;
    into.transientDataDriveMap |= from.transientDataDriveMap;
    into.spareDriveMap |= from.spareDriveMap;
    into.activeSpareDriveMap |= from.activeSpareDriveMap;
    into.failedDriveMap |= from.failedDriveMap;
    if (from.spareRebuildMode == Schema::Array::SPARE_REBUILD_MODE_ROAMING)
        into.spareRebuildMode = Schema::Array::SPARE_REBUILD_MODE_ROAMING;
    into.ioBypass = (into.ioBypass != 0 && from.ioBypass != 0) ? 1 : 0;
}

// The info of one configured logical drive; false when a command failed.
bool readLogicalDrive(Schema::ArrayController &controller, uint16_t number,
                      const BoundedReader &config, const BoundedReader &status,
                      DiscoverArray::ArrayInfo &info, Core::OperationReturn &result) {
    info.logicalDriveMap = LogicalDriveMap(controller);
    info.logicalDriveMap.set(number);
    info.dataDriveMap = readPhysicalDriveMap<StructureMaps::DriveAssignment>(
        controller, config.data(), config.size());
    info.spareDriveMap = readPhysicalDriveMap<StructureMaps::SpareAssignment>(
        controller, config.data(), config.size());
    info.failedDriveMap =
        readPhysicalDriveMap<StructureMaps::DriveFailure>(controller, status.data(), status.size());
    info.activeSpareDriveMap =
        readPhysicalDriveMap<StructureMaps::ActiveSpares>(controller, status.data(), status.size());
    info.transientDataDriveMap = PhysicalDriveMap(controller);

    uint8_t configurationFlags = 0, unitFlags = 0;
    config.u8(CONFIGURATION_FLAGS, configurationFlags);
    config.u8(Record::MORE_UNIT_FLAGS, unitFlags);
    if (configurationFlags & HAS_ORIGINAL_CONFIG) {
        SenseLogicalDriveCommand<SenseOriginalLogicalDriveConfigurationTrait> original(number);
        if (!executeCommandAndPublishStatus(original, controller, result))
            return false;
        const BoundedReader originalConfig = arrayReplyOf(original);
        info.transientDataDriveMap = readPhysicalDriveMap<StructureMaps::DriveAssignment>(
            controller, originalConfig.data(), originalConfig.size());
        clearDrives(info.transientDataDriveMap, info.dataDriveMap);
    }
    info.spareRebuildMode = (info.spareDriveMap.setBitCount() != 0 && (unitFlags & ROAMING_SPARES))
                                ? Schema::Array::SPARE_REBUILD_MODE_ROAMING
                                : Schema::Array::SPARE_REBUILD_MODE_DEDICATED;
    info.ioBypass = (controller.hasAttributeValue(AC::ATTR_NAME_IO_BYPASS_SUPPORTED,
                                                  AC::ATTR_VALUE_IO_BYPASS_SUPPORTED_TRUE) &&
                     (unitFlags & IO_BYPASS_IN_USE))
                        ? 1
                        : 0;
    return true;
}

// Whether a logical drive of this status is left out of the arrays: rapid
// parity initialisation running or queued on a controller that does not
// say it supports it.
bool isLeftOut(Schema::ArrayController &controller, const BoundedReader &status) {
    const Common::copy_ptr<unsigned char> bytes(status.data(), status.size(),
                                                Common::CopyByteBlock());
    const std::string value = Schema::LogicalDrive::toStatusValue(bytes);
    if (value != LD::ATTR_VALUE_STATUS_RPI_IN_PROGRESS && value != LD::ATTR_VALUE_STATUS_RPI_QUEUED)
        return false;
    return !controller.hasAttributeValue(AC::ATTR_NAME_RAPID_PARITY_INITIALIZATION_SUPPORTED,
                                         AC::ATTR_VALUE_RAPID_PARITY_INITIALIZATION_SUPPORTED_TRUE);
}

// The arrays of an earlier pass that have no logical drive, as entries of
// their own after the derived ones.
void carryOverArrays(Schema::ArrayController &controller, DiscoverArray::ArrayInfoList &arrays,
                     DiscoverArray::OwnerMap &owners) {
    Core::DeviceList found;
    Core::DeviceFinder finder(controller.GetSharedThis());
    finder.addCriterion(ATTR_NAME_TYPE,
                        Core::AttributeValue(Interface::StorageMod::Array::ATTR_VALUE_TYPE_ARRAY));
    finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
    for (Core::DeviceList::iterator it = found.begin(); it != found.end(); ++it) {
        const Schema::Array *array = dynamic_cast<const Schema::Array *>(it->get());
        if (array == nullptr || array->getLogicalDriveMap().setBitCount() != 0 ||
            array->getIgnoreDriveMaps() != 0)
            continue;
        DiscoverArray::ArrayInfo info;
        info.logicalDriveMap = LogicalDriveMap(controller);
        info.dataDriveMap = array->getDataDriveMap();
        info.spareDriveMap = array->getSpareDriveMap();
        info.transientDataDriveMap = PhysicalDriveMap(controller);
        info.activeSpareDriveMap = PhysicalDriveMap(controller);
        info.failedDriveMap = PhysicalDriveMap(controller);
        info.spareRebuildMode = info.spareDriveMap.setBitCount() != 0
                                    ? array->getSpareRebuildModeCode()
                                    : Schema::Array::SPARE_REBUILD_MODE_DEDICATED;
        info.ioBypass = array->isIOBypassEnabled() ? 1 : 0;
        DiscoverArray::mergeArrayInfo(arrays, info, true, owners);
    }
}

} // namespace

Core::FilterReturn FilterControllerStatusHBAMode::apply(Common::shared_ptr<Core::Device> device) {
    Core::FilterReturn verdict;
    const Core::DevicePtr controller = findOwningArrayController(device);
    if (controller.isNull())
        return verdict;
    if (controller->hasAttributeValue(AC::ATTR_NAME_CONTROLLER_MODE,
                                      AC::ATTR_VALUE_CONTROLLER_MODE_HBA) ||
        controller->isAttributeTrue(AC::ATTR_NAME_HBA_MODE_ENABLED)) {
        refuseWithComment(verdict, Reason::ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_IN_HBA_MODE,
                          HBA_MODE_COMMENT);
        return verdict;
    }
    if (!controller->isAttributeTrue(AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED))
        return verdict;
    const Core::DeviceList drives =
        Operations::DiscoverArray::findControllerPhysicalDrives(controller);
    for (Core::DeviceList::const_iterator it = drives.begin(); it != drives.end(); ++it) {
        const Core::DevicePtr &drive = *it;
        if (drive->hasAttributeValue(PD::ATTR_NAME_STATUS, PD::ATTR_VALUE_STATUS_FAILED) ||
            !drive->isAttributeFalse(PD::ATTR_NAME_DRIVE_PORTS_MATCH))
            continue;
        refuseWithComment(verdict,
                          Reason::ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_HAS_MISMATCHED_PORTS,
                          MISMATCHED_PORTS_COMMENT);
        break;
    }
    return verdict;
}

namespace Operations {

DiscoverArray::DiscoverArray()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

DiscoverArray::~DiscoverArray() {}

std::string DiscoverArray::name() {
    return Interface::StorageMod::ArrayController::OPERATION_DISCOVER_ARRAYS;
}

int DiscoverArray::type() { return TYPE_DISCOVER; }

Common::shared_ptr<Core::Filter> DiscoverArray::pFilterImpl() const {
    // The controller status, then online firmware activation, then HBA mode:
    // the first verdict of unavailable is the filter's.
    class DiscoverArrayFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn verdict =
                FilterControllerStatusNoEncryptionLockoutCheck().apply(device);
            if (verdict.available)
                verdict = FilterOFAStatus(0).apply(device);
            if (verdict.available)
                verdict = FilterControllerStatusHBAMode().apply(device);
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new DiscoverArrayFilter);
}

Core::OperationReturn DiscoverArray::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result;
    ArrayInfoList arrays;
    OwnerMap owners;
    PhysicalDriveMap allData(controller);
    PhysicalDriveMap allSpare(controller);

    SenseControllerCommand<IdentifyControllerTrait> identify;
    if (!executeCommandAndPublishStatus(identify, controller, result))
        return result;
    const BoundedReader identity = arrayReplyOf(identify);
    uint8_t configuredByte = 0;
    uint16_t configured = 0;
    identity.u8(CONFIGURED_LOGICAL_DRIVES, configuredByte);
    if (configuredByte == COUNT_IN_EXTENDED_FIELD)
        identity.littleEndian16(EXTENDED_LOGICAL_UNIT_COUNT, configured);
    else
        configured = configuredByte;

    uint16_t found = 0;
    const uint16_t maxLogical = controller.getMaxLogicalDrives();
    for (uint16_t number = 0; result.isSuccess() && number < maxLogical && found < configured;
         ++number) {
        SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> configCommand(number);
        if (!executeCommandAndPublishStatus(configCommand, controller, result))
            continue;
        SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait> statusCommand(number);
        if (!executeCommandAndPublishStatus(statusCommand, controller, result))
            continue;
        const BoundedReader config = arrayReplyOf(configCommand);
        const BoundedReader status = arrayReplyOf(statusCommand);
        // A drive left out stays on the controller: discovery never changes
        // the configuration.
        if (isLeftOut(controller, status))
            continue;
        uint16_t assigned = 0;
        config.littleEndian16(Record::ASSIGNED_DRIVES, assigned);
        if (assigned == 0)
            continue;
        ++found;

        ArrayInfo info;
        if (!readLogicalDrive(controller, number, config, status, info, result))
            continue;
        allData |= info.dataDriveMap;
        allSpare |= info.spareDriveMap;
        allSpare |= info.activeSpareDriveMap;
        const ArrayInfoList::iterator position = mergeArrayInfo(arrays, info, false, owners);
        owners.insert(OwnerMap::value_type(number, position));
    }
    if (!result.isSuccess())
        return result;

    carryOverArrays(controller, arrays, owners);

    Interface::SysMod::LogicalDeviceMap devices(controller);
    for (OwnerMap::iterator it = owners.begin(); it != owners.end(); ++it) {
        Interface::SysMod::Discovery::LogicalDeviceNumberMap::iterator address =
            devices.find(it->first);
        Schema::LogicalDriveEntry entry;
        entry.deviceAddress =
            address != devices.localDevices.end() ? address->second : std::string();
        entry.number = it->first;
        it->second->logicalDrives.push_back(entry);
    }

    uint16_t arrayNumber = 0;
    for (ArrayInfoList::iterator it = arrays.begin(); it != arrays.end(); ++it, ++arrayNumber) {
        clearDrives(it->transientDataDriveMap, allData);
        clearDrives(it->transientDataDriveMap, allSpare);
        Schema::Array *array = new Schema::Array(
            arrayNumber, it->logicalDriveMap, it->dataDriveMap, it->transientDataDriveMap,
            it->spareDriveMap, it->activeSpareDriveMap, it->failedDriveMap, it->logicalDrives,
            it->spareRebuildMode, it->ioBypass != 0);
        controller.AddDevice(Core::DevicePtr(array));
    }
    return result;
}

DiscoverArray::ArrayInfoList::iterator DiscoverArray::mergeArrayInfo(ArrayInfoList &arrays,
                                                                     const ArrayInfo &info,
                                                                     bool alwaysAppend,
                                                                     OwnerMap &owners) {
    ArrayInfoList::iterator target = arrays.end();
    if (!alwaysAppend)
        for (ArrayInfoList::iterator it = arrays.begin(); it != arrays.end(); ++it)
            if (overlaps(it->dataDriveMap, info.dataDriveMap)) {
                target = it;
                break;
            }
    if (target == arrays.end())
        return arrays.insert(arrays.end(), info);

    ArrayInfoList::iterator next = target;
    ++next;
    while (next != arrays.end()) {
        if (!overlaps(next->dataDriveMap, info.dataDriveMap)) {
            ++next;
            continue;
        }
        // A logical drive bridging two arrays joins them into one.
        absorb(*target, *next);
        for (OwnerMap::iterator owner = owners.begin(); owner != owners.end(); ++owner)
            if (owner->second == next)
                owner->second = target;
        next = arrays.erase(next);
    }
    absorb(*target, info);
    return target;
}

Core::DeviceList
DiscoverArray::findControllerPhysicalDrives(const Common::shared_ptr<Core::Device> &controller) {
    Core::DeviceList found;
    if (controller.isNull())
        return found;
    Core::DeviceFinder finder(controller);
    finder.addCriterion(
        ATTR_NAME_TYPE,
        Core::AttributeValue(Interface::StorageMod::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE));
    finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
    return found;
}

} // namespace Operations
