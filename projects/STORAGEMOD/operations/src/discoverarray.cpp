#include "discoverarray.h"
#include "drivemap.h"

#include "controllerstructures.h"

#include "boundedreader.h"
#include "cacheddiscoveries.h"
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

#include <algorithm>
#include <vector>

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

// Calls visit with each drive of map, ascending; a byte without a drive
// costs one test.
template <class Visit> void forEachDrive(const DriveMap &map, Visit visit) {
    const unsigned char *bytes = map.bytes();
    if (bytes == nullptr)
        return;
    for (unsigned long long i = 0; i < map.length(); ++i)
        for (unsigned bits = bytes[i]; bits != 0; bits &= bits - 1)
            visit(i * 8 + unsigned(__builtin_ctz(bits)));
}

// The map of every drive removed does not hold, at removed's length: under
// &= it clears removed's drives, byte by byte over the shorter length.
DriveMap allBut(const DriveMap &removed) {
    std::vector<unsigned char> kept(removed.length(), 0xFF);
    if (removed.bytes() != nullptr)
        for (size_t i = 0; i < kept.size(); ++i)
            kept[i] = static_cast<unsigned char>(~removed.bytes()[i]);
    return DriveMap(kept.data(), kept.size());
}

// map with every drive of removed cleared.
void clearDrives(DriveMap &map, const DriveMap &removed) { map &= allBut(removed); }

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
void carryOverArrays(Schema::ArrayController &controller, DiscoverArray::ArrayInfoList &arrays) {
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
        arrays.merge(info, true);
    }
}

// Gives each owner its logical drive's entry, with the device address that
// LogicalDeviceMap::find gives: the report's entry of the number, else its
// "BMIC:" address. The owners come ascending, as the report's entries are
// kept, so one walk of those serves them all.
void addLogicalDriveEntries(
    Schema::ArrayController &controller,
    const std::vector<std::pair<unsigned short, DiscoverArray::ArrayInfo *>> &owners) {
    typedef Interface::SysMod::Discovery::LogicalDeviceNumberMap Numbers;
    Interface::SysMod::LogicalDeviceMap devices(controller);
    Numbers::iterator reported = devices.localDevices.begin();
    for (size_t i = 0; i < owners.size(); ++i) {
        Schema::LogicalDriveEntry entry;
        entry.number = owners[i].first;
        while (reported != devices.localDevices.end() && reported->first < entry.number)
            ++reported;
        if (reported != devices.localDevices.end() && reported->first == entry.number) {
            entry.deviceAddress = reported->second;
        } else {
            Numbers added;
            forwardAddLogicalDriveAddress(devices.controllerAddress, entry.number, added);
            if (added.begin() != added.end())
                entry.deviceAddress = added.begin()->second;
        }
        owners[i].second->logicalDrives.push_back(entry);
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
        arrays.setOwner(number, arrays.merge(info, false));
    }
    if (!result.isSuccess())
        return result;

    carryOverArrays(controller, arrays);

    addLogicalDriveEntries(controller, arrays.owners());

    const DriveMap notData = allBut(allData);
    const DriveMap notSpare = allBut(allSpare);
    const std::vector<ArrayInfo *> entries = arrays.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        ArrayInfo *it = entries[i];
        const uint16_t arrayNumber = uint16_t(i);
        it->transientDataDriveMap &= notData;
        it->transientDataDriveMap &= notSpare;
        Schema::Array *array = new Schema::Array(
            arrayNumber, it->logicalDriveMap, it->dataDriveMap, it->transientDataDriveMap,
            it->spareDriveMap, it->activeSpareDriveMap, it->failedDriveMap, it->logicalDrives,
            it->spareRebuildMode, it->ioBypass != 0);
        controller.AddDevice(Core::DevicePtr(array));
    }
    return result;
}

size_t DiscoverArray::ArrayInfoList::merge(const ArrayInfo &info, bool alwaysAppend) {
    // The entries holding a data drive of info, in list order.
    std::vector<size_t> joined;
    if (!alwaysAppend) {
        forEachDrive(info.dataDriveMap, [&](unsigned long long drive) {
            if (drive < m_holders.size())
                joined.insert(joined.end(), m_holders[drive].begin(), m_holders[drive].end());
        });
        std::sort(joined.begin(), joined.end());
        joined.erase(std::unique(joined.begin(), joined.end()), joined.end());
    }
    if (joined.empty()) {
        const size_t place = m_entries.size();
        m_entries.push_back(info);
        m_absorbedBy.push_back(place);
        addHolder(place, info.dataDriveMap);
        return place;
    }

    const size_t target = joined.front();
    ArrayInfo &into = m_entries[target];
    const PhysicalDriveMap before(into.dataDriveMap);
    for (size_t i = 1; i < joined.size(); ++i) {
        // A logical drive bridging two arrays joins them into one.
        ArrayInfo &from = m_entries[joined[i]];
        absorb(into, from);
        removeHolder(joined[i], from.dataDriveMap);
        m_absorbedBy[joined[i]] = target;
        from = ArrayInfo();
    }
    absorb(into, info);
    // The entry now holds the data drives it took over as well.
    PhysicalDriveMap gained(into.dataDriveMap);
    clearDrives(gained, before);
    addHolder(target, gained);
    return target;
}

void DiscoverArray::ArrayInfoList::setOwner(unsigned short number, size_t place) {
    m_owners[number] = place;
}

std::vector<DiscoverArray::ArrayInfo *> DiscoverArray::ArrayInfoList::entries() {
    std::vector<ArrayInfo *> out;
    for (size_t place = 0; place < m_entries.size(); ++place)
        if (m_absorbedBy[place] == place)
            out.push_back(&m_entries[place]);
    return out;
}

std::vector<std::pair<unsigned short, DiscoverArray::ArrayInfo *>>
DiscoverArray::ArrayInfoList::owners() {
    std::vector<std::pair<unsigned short, ArrayInfo *>> out;
    out.reserve(m_owners.size());
    for (std::map<unsigned short, size_t>::const_iterator it = m_owners.begin();
         it != m_owners.end(); ++it)
        out.push_back(std::make_pair(it->first, &m_entries[holderOf(it->second)]));
    return out;
}

size_t DiscoverArray::ArrayInfoList::holderOf(size_t place) {
    size_t holder = place;
    while (m_absorbedBy[holder] != holder)
        holder = m_absorbedBy[holder];
    // Every place on the way points at the holder from now on.
    while (m_absorbedBy[place] != holder) {
        const size_t next = m_absorbedBy[place];
        m_absorbedBy[place] = holder;
        place = next;
    }
    return holder;
}

void DiscoverArray::ArrayInfoList::addHolder(size_t place, const DriveMap &map) {
    forEachDrive(map, [&](unsigned long long drive) {
        if (drive >= m_holders.size())
            m_holders.resize(drive + 1);
        m_holders[drive].push_back(place);
    });
}

void DiscoverArray::ArrayInfoList::removeHolder(size_t place, const DriveMap &map) {
    forEachDrive(map, [&](unsigned long long drive) {
        std::vector<size_t> &holders = m_holders[drive];
        std::vector<size_t>::iterator found = std::find(holders.begin(), holders.end(), place);
        if (found != holders.end()) {
            *found = holders.back();
            holders.pop_back();
        }
    });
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
