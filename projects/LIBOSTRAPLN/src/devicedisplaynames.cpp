#include "ostracommonservices.h"
#include "ostrapersonality.h"
#include "reportpresentation.h"

#include "devicefinder.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "stringutils.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The report's name of every device: controllers, drives, enclosures,
// logical drives, arrays and enclosure processors through the display-name
// builders, host bus adapters, drive cages, expanders and drives behind
// non-RAID adapters here; and the name of the device an association points
// to.
namespace OSTRACOMMON {

const char *const strCommonNVMeContainerName = "Standard NVM Express Controller";

} // namespace OSTRACOMMON

namespace OSTRAPLN_PRIVATE {

namespace {

namespace NameDeviceIds = Interface::KORALMod::Device;
namespace NameStorage = Interface::StorageMod;

const char *const NAME_ADAPTER_TYPE = "ATTR_NAME_ADAPTER_TYPE";
const char *const NAME_ADAPTER_TYPE_NVME = "ATTR_VALUE_ADAPTER_TYPE_NVME";
const char *const NAME_MARKETING_NAME = "ATTR_NAME_MARKETING_NAME";
const char *const NAME_PORT = "ATTR_NAME_PORT";
const char *const NAME_INTERFACE = "ATTR_NAME_INTERFACE";
const char *const NAME_SERIAL_NUMBER = "ATTR_NAME_SERIAL_NUMBER";
const char *const NAME_TOTAL_BLOCKS = "ATTR_NAME_TOTAL_BLOCKS";
const char *const NAME_BLOCK_SIZE = "ATTR_NAME_BLOCK_SIZE";

// The interface text of a drive behind a non-RAID adapter.
const char *const NAME_DRIVE_INTERFACES[][2] = {
    {"ATTR_VALUE_INTERFACE_SAS", "SAS HDD"},
    {"ATTR_VALUE_INTERFACE_SATA", "SATA HDD"},
    {"ATTR_VALUE_INTERFACE_SAS_SSD", "SAS SSD"},
    {"ATTR_VALUE_INTERFACE_SATA_SSD", "SATA SSD"},
    {"ATTR_VALUE_INTERFACE_NVME_SSD", "NVMe SSD"},
    {"ATTR_VALUE_INTERFACE_NVME_HDD", "NVMe HDD"},
    {"ATTR_VALUE_INTERFACE_SAS_4K", "SAS 4Kn HDD"},
    {"ATTR_VALUE_INTERFACE_SATA_4K", "SATA 4Kn HDD"},
    {"ATTR_VALUE_INTERFACE_SAS_SSD_4K", "SAS 4Kn SSD"},
    {"ATTR_VALUE_INTERFACE_SATA_SSD_4K", "SATA 4Kn SSD"},
    {"ATTR_VALUE_INTERFACE_NVME_SSD_4K", "NVMe 4Kn SSD"},
    {"ATTR_VALUE_INTERFACE_NVME_HDD_4K", "NVMe 4Kn HDD"},
};

std::string nameTypeOf(Core::Device &device) {
    return device.getAttributeAsString(NameDeviceIds::ATTR_NAME_TYPE);
}

std::string nameHostBusAdapter(Core::Device &adapter) {
    if (adapter.getAttributeAsString(NAME_ADAPTER_TYPE) == NAME_ADAPTER_TYPE_NVME)
        return OSTRACOMMON::strCommonNVMeContainerName;
    const std::string marketing = adapter.getAttributeAsString(NAME_MARKETING_NAME);
    return marketing.empty() ? "Host Bus Adapter" : marketing;
}

std::string nameDriveCage(Core::Device &cage) {
    if (!cage.hasAttribute(NAME_PORT))
        return "Drive Cage";
    return "Drive Cage on Port " + cage.getAttributeAsString(NAME_PORT);
}

std::string nameExpander(Core::Device &expander) {
    Common::shared_ptr<Core::Device> parent;
    if (expander.HasParent())
        parent = expander.GetParent();
    const std::string parentType = parent.isNull() ? std::string() : nameTypeOf(*parent);
    if (parentType == NameStorage::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE)
        return "Enclosure Expander";
    if (parentType == NameStorage::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER)
        return "Controller Expander";
    return "Expander";
}

// Capacity, interface and serial number: "300 GB SAS HDD (SN: ...)".
std::string nameNonRaidDrive(Core::Device &drive) {
    std::string interfaceText;
    if (drive.hasAttribute(NAME_INTERFACE)) {
        const std::string value = drive.getAttributeAsString(NAME_INTERFACE);
        for (const auto &row : NAME_DRIVE_INTERFACES)
            if (value == row[0])
                interfaceText = row[1];
    }
    std::string serialText;
    if (drive.hasAttribute(NAME_SERIAL_NUMBER))
        serialText = " (SN: " + Common::trim(drive.getAttributeAsString(NAME_SERIAL_NUMBER)) + ")";
    std::string capacity;
    if (drive.hasAttribute(NAME_TOTAL_BLOCKS)) {
        const uint64_t blockSize =
            drive.hasAttribute(NAME_BLOCK_SIZE)
                ? Common::toInteger<unsigned long>(drive.getAttributeAsString(NAME_BLOCK_SIZE))
                : 512;
        capacity = formatCapacity(blockSize * Common::toInteger<unsigned long>(
                                                  drive.getAttributeAsString(NAME_TOTAL_BLOCKS)));
    }
    return capacity + " " + interfaceText + serialText;
}

// The text a criterion asks for, as the finder makes it.
const std::string &namesWantedText(const Core::AttributeValue &value, std::string &scratch) {
    if (const std::string *held = value.get<std::string>())
        return *held;
    scratch = value.text();
    return scratch;
}

// The downward finder's walk of one tree, kept: every device it visits (the
// valid ones whose ancestors on the way are valid, in visiting order) with
// the texts of the attribute names searched so far, and per name and text
// the positions of the devices that hold it. A search below a device is the
// first position within that device's stretch of the walk at which every
// criterion holds, so it finds what the walk from that device finds.
//
// It is kept while the tree's change stamps say that nothing it holds
// changed; a device whose state changed gets its texts read again, found
// from the change order, and a changed children list or validity has the
// walk made again.
class NamesDeviceIndex {
public:
    NamesDeviceIndex() : m_top(nullptr), m_seen(0), m_usable(false) {}

    // The first device below start (start included) matching every criterion
    // (at least one); answered false when the index cannot tell.
    Common::shared_ptr<Core::Device> find(const Common::shared_ptr<Core::Device> &start,
                                          const Core::AttributeMap &criteria, bool &answered) {
        answered = false;
        if (!Core::Device::ChangeStampsExact())
            return Common::shared_ptr<Core::Device>();
        Common::shared_ptr<Core::Device> top = start;
        while (top->HasParent()) {
            Common::shared_ptr<Core::Device> parent = top->GetParent();
            if (parent.isNull())
                break;
            top = parent;
        }
        const unsigned long long now = Core::deviceTreeChanges();
        const bool current =
            top.get() == m_top && (m_usable ? refresh(*top) : top->SubtreeChangedAt() <= m_seen);
        if (!current)
            rebuild(*top);
        m_seen = now;
        if (!m_usable)
            return Common::shared_ptr<Core::Device>();
        const std::unordered_map<const Core::Device *, uint32_t>::const_iterator at =
            m_positions.find(start.get());
        if (at == m_positions.end())
            return Common::shared_ptr<Core::Device>();
        answered = true;
        const uint32_t first = at->second;
        const uint32_t end = m_places[first].end;

        // The criteria's columns first (a new one is made now), then their
        // texts' positions, the shortest list walked.
        m_asked.clear();
        for (Core::AttributeMap::const_iterator it = criteria.begin(); it != criteria.end(); ++it)
            m_asked.push_back(Asked{&column(it->first), nullptr});
        const std::vector<uint32_t> *shortest = nullptr;
        std::string scratch;
        Core::AttributeMap::const_iterator criterion = criteria.begin();
        for (Asked &asked : m_asked) {
            const std::string &wanted = namesWantedText(criterion->second, scratch);
            ++criterion;
            const std::unordered_map<std::string, std::vector<uint32_t>>::const_iterator held =
                asked.column->holders.find(wanted);
            if (held == asked.column->holders.end())
                return Common::shared_ptr<Core::Device>();
            asked.text = &held->first;
            if (shortest == nullptr || held->second.size() < shortest->size())
                shortest = &held->second;
        }
        if (shortest == nullptr)
            return Common::shared_ptr<Core::Device>();
        for (std::vector<uint32_t>::const_iterator candidate =
                 std::lower_bound(shortest->begin(), shortest->end(), first);
             candidate != shortest->end() && *candidate < end; ++candidate) {
            bool all = true;
            for (const Asked &asked : m_asked)
                all = all && asked.column->held[*candidate] &&
                      asked.column->texts[*candidate] == *asked.text;
            if (all)
                return *candidate == first ? start : *m_places[*candidate].pointer;
        }
        return Common::shared_ptr<Core::Device>();
    }

private:
    struct Place {
        Core::Device *device;
        // The children-list entry that holds it; null for the top.
        const Common::shared_ptr<Core::Device> *pointer;
        // One past the last position of its subtree.
        uint32_t end;
    };
    // One searched name: per position whether the device holds it and its
    // text, and per text the positions in ascending order.
    struct Column {
        std::string name;
        std::vector<char> held;
        std::vector<std::string> texts;
        std::unordered_map<std::string, std::vector<uint32_t>> holders;
    };
    struct Asked {
        Column *column;
        const std::string *text;
    };

    void rebuild(Core::Device &top) {
        m_top = &top;
        m_places.clear();
        m_positions.clear();
        for (std::unique_ptr<Column> &column : m_columns) {
            column->held.clear();
            column->texts.clear();
            column->holders.clear();
        }
        m_usable = true;
        if (top.IsValid())
            visit(top, nullptr);
    }

    // The walk: the device, then its children in list order; devices that
    // are not valid are left out with everything below them.
    void visit(Core::Device &device, const Common::shared_ptr<Core::Device> *pointer) {
        const uint32_t position = uint32_t(m_places.size());
        // An object met twice, or a list the change order does not hold,
        // leaves the searches to the finder.
        if (!m_positions.emplace(&device, position).second || !device.ChangeOrderHoldsAllChildren())
            m_usable = false;
        m_places.push_back(Place{&device, pointer, 0});
        for (std::unique_ptr<Column> &column : m_columns) {
            column->held.push_back(0);
            column->texts.emplace_back();
            readText(*column, position, true);
        }
        const Core::DeviceList::iterator end = device.ChildrenEnd();
        for (Core::DeviceList::iterator child = device.ChildrenBegin(); child != end; ++child)
            if (!child->isNull() && (*child)->IsValid())
                visit(**child, &*child);
        m_places[position].end = uint32_t(m_places.size());
    }

    // Reads the device's text of the column's name; when it changed (or is
    // read the first time), the position moves to the new text's list.
    void readText(Column &column, uint32_t position, bool fresh) {
        Core::Device &device = *m_places[position].device;
        const bool held = device.hasAttribute(column.name);
        std::string scratch;
        const std::string &text = held ? device.getAttributeText(column.name, scratch) : scratch;
        const bool wasHeld = column.held[position] != 0;
        if (!fresh && wasHeld == held && column.texts[position] == text)
            return;
        if (!fresh && wasHeld) {
            std::vector<uint32_t> &old = column.holders[column.texts[position]];
            old.erase(std::lower_bound(old.begin(), old.end(), position));
        }
        column.held[position] = held ? 1 : 0;
        column.texts[position] = text;
        if (held) {
            std::vector<uint32_t> &positions = column.holders[text];
            positions.insert(std::lower_bound(positions.begin(), positions.end(), position),
                             position);
        }
    }

    // The column of a name, made by reading every visited device's text the
    // first time the name is searched.
    Column &column(const std::string &name) {
        for (std::unique_ptr<Column> &column : m_columns)
            if (column->name == name)
                return *column;
        m_columns.emplace_back(new Column);
        Column &made = *m_columns.back();
        made.name = name;
        made.held.assign(m_places.size(), 0);
        made.texts.resize(m_places.size());
        for (uint32_t position = 0; position < m_places.size(); ++position)
            readText(made, position, true);
        return made;
    }

    // Brings the index up to the tree's state by the change stamps, from the
    // device down; false when the walk must be made again.
    bool refresh(Core::Device &device) {
        if (device.SubtreeChangedAt() <= m_seen)
            return true;
        const std::unordered_map<const Core::Device *, uint32_t>::const_iterator at =
            m_positions.find(&device);
        if (at == m_positions.end())
            // Left out of the walk: it stays out while it is not valid.
            return !device.IsValid();
        if (device.ChildrenChangedAt() > m_seen || !device.ChangeOrderHoldsAllChildren() ||
            !device.IsValid())
            return false;
        if (device.StateChangedAt() > m_seen)
            for (std::unique_ptr<Column> &column : m_columns)
                readText(*column, at->second, false);
        for (Core::Device *child = device.LatestChangedChild();
             child != nullptr && child->SubtreeChangedAt() > m_seen;
             child = child->EarlierChangedSibling())
            if (!refresh(*child))
                return false;
        return true;
    }

    Core::Device *m_top;
    // The reading taken before the index was last brought up to date.
    unsigned long long m_seen;
    bool m_usable;
    std::vector<Place> m_places;
    std::unordered_map<const Core::Device *, uint32_t> m_positions;
    std::vector<std::unique_ptr<Column>> m_columns;
    std::vector<Asked> m_asked;
};

} // namespace

Common::shared_ptr<Core::Device> findFirstBelow(const Common::shared_ptr<Core::Device> &start,
                                                const Core::AttributeMap &criteria) {
    if (start.isNull())
        return Common::shared_ptr<Core::Device>();
    // Each thread searches with an index of its own.
    thread_local NamesDeviceIndex index;
    bool answered = false;
    if (!criteria.empty()) {
        Common::shared_ptr<Core::Device> found = index.find(start, criteria, answered);
        if (answered)
            return found;
    }
    Core::DeviceFinder finder(start);
    for (Core::AttributeMap::const_iterator it = criteria.begin(); it != criteria.end(); ++it)
        finder.addCriterion(*it);
    return finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN);
}

bool isControllerOrHBA(Common::shared_ptr<Core::Device> device) {
    if (device.isNull())
        return false;
    const std::string type = nameTypeOf(*device);
    return type == NameStorage::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER ||
           type == NameStorage::HostBusAdapter::ATTR_VALUE_TYPE_HBA;
}

Common::shared_ptr<Core::Device> findEnclosingController(Common::shared_ptr<Core::Device> device) {
    Common::shared_ptr<Core::Device> current = device;
    while (!current.isNull() && !isControllerOrHBA(current) && current->HasParent())
        current = current->GetParent();
    return isControllerOrHBA(current) ? current : device;
}

std::string getDeviceDisplayName(Common::shared_ptr<Core::Device> device) {
    if (device.isNull())
        return std::string();
    const std::string type = nameTypeOf(*device);
    if (type == NameStorage::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER ||
        type == NameStorage::FailedArrayController::ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER)
        return OSTRAPERSONALITY::getControllerDisplayName(device);
    if (type == NameStorage::HostBusAdapter::ATTR_VALUE_TYPE_HBA)
        return nameHostBusAdapter(*device);
    if (type == NameStorage::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE ||
        type == NameStorage::TapeDrive::ATTR_VALUE_TYPE_TAPE_DRIVE)
        return OSTRAPERSONALITY::getPhysicalDriveDisplayName(device);
    if (type == NameStorage::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE)
        return OSTRAPERSONALITY::getStorageEnclosureDisplayName(device);
    if (type == NameStorage::DriveCage::ATTR_VALUE_TYPE_DRIVE_CAGE)
        return nameDriveCage(*device);
    if (type == NameStorage::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE)
        return OSTRAPERSONALITY::getLogicalDriveDisplayName(device);
    if (type == NameStorage::Array::ATTR_VALUE_TYPE_ARRAY)
        return OSTRAPERSONALITY::getArrayDisplayName(device);
    if (type == NameStorage::SEP::ATTR_VALUE_TYPE_SEP)
        return OSTRAPERSONALITY::getSEPDisplayName(device);
    if (type == NameStorage::Expander::ATTR_VALUE_TYPE_EXPANDER)
        return nameExpander(*device);
    if (type ==
        NameStorage::NonZentaArrayPhysicalDrive::ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE)
        return nameNonRaidDrive(*device);
    return std::string();
}

std::string findAssociatedDeviceName(const Core::AttributeMap &criteria,
                                     Common::shared_ptr<Core::Device> device) {
    const Common::shared_ptr<Core::Device> start = findEnclosingController(device);
    if (start.isNull())
        return std::string();
    const Common::shared_ptr<Core::Device> found = findFirstBelow(start, criteria);
    if (found.isNull() ||
        nameTypeOf(*found) == Interface::KORALMod::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT)
        return std::string();
    return getDeviceDisplayName(found);
}

} // namespace OSTRAPLN_PRIVATE
