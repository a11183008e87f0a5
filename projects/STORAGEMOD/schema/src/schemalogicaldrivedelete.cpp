#include "schemalogicaldrive.h"

#include "busscans.h"
#include "controllerinfocmds.h"
#include "deviceaddress.h"
#include "devicefinder.h"
#include "executecommand.h"
#include "interfacekoralmod.h"
#include "map.h"
#include "owningdevice.h"
#include "schemaarray.h"
#include "schemaarraycontroller.h"
#include "stringutils.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

namespace LogicalDriveIds = Interface::StorageMod::LogicalDrive;
namespace ArrayIds = Interface::StorageMod::Array;
namespace ControllerIds = Interface::StorageMod::ArrayController;
namespace Result = Interface::KORALMod::OperationReturn;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;
using Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID;

// The boot volume entries of the controller parameters.
enum : size_t {
    VOLUME_ID_LENGTH = 16,
    PRIMARY_BOOT_LUN = 156,   // sPrimaryBootLUN
    SECONDARY_BOOT_LUN = 172, // sSecondaryBootLUN
};

typedef Core::DeviceList DeviceList;

// The first failure among the steps whose outcome does not stop the
// deletion; success while there is none.
class FirstFailure {
public:
    void note(const Core::OperationReturn &step) {
        if (m_failure.isSuccess() && !step.isSuccess())
            m_failure = step;
    }
    void noteFailure() { note(Core::OperationReturn(Result::ATTR_VALUE_STATUS_FAILURE)); }
    bool any() const { return !m_failure.isSuccess(); }
    const Core::OperationReturn &result() const { return m_failure; }

private:
    Core::OperationReturn m_failure;
};

// Stores every attribute of step into result, replacing those of the same
// name and keeping the others.
void mergeInto(Core::OperationReturn &result, const Core::OperationReturn &step) {
    for (Core::AttributeSource::const_iterator it = step.attributesBegin();
         it != step.attributesEnd(); ++it)
        result.addAttribute(Core::AttributePair(it->first, it->second));
}

bool isCacheArray(const Core::Device &device) {
    return device.hasAttributeValue(ATTR_NAME_TYPE, ArrayIds::ATTR_VALUE_TYPE_ARRAY) &&
           device.hasAttributeValue(ArrayIds::ATTR_NAME_ARRAY_TYPE,
                                    ArrayIds::ATTR_VALUE_ARRAY_TYPE_CACHE);
}

// Every cache array at or below start.
DeviceList cacheArraysBelow(const Core::DevicePtr &start) {
    DeviceList found;
    if (start.isNull())
        return found;
    Core::DeviceFinder finder(start);
    finder.addCriterion(ATTR_NAME_TYPE, Core::AttributeValue(ArrayIds::ATTR_VALUE_TYPE_ARRAY));
    finder.addCriterion(ArrayIds::ATTR_NAME_ARRAY_TYPE,
                        Core::AttributeValue(ArrayIds::ATTR_VALUE_ARRAY_TYPE_CACHE));
    finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
    return found;
}

// The logical drives at or below start, largest data offset first.
DeviceList drivesByDataOffset(const Core::DevicePtr &start) {
    DeviceList drives = Schema::LogicalDrive::findLogicalDrives(start);
    sortDevicesByAttribute(drives.begin(), drives.end(), LogicalDriveIds::ATTR_NAME_DATA_OFFSET,
                           true);
    return drives;
}

template <class T> size_t countOf(const Common::list<T> &list) {
    size_t count = 0;
    for (typename Common::list<T>::const_iterator it = list.begin(); it != list.end(); ++it)
        ++count;
    return count;
}

bool contains(const Common::list<std::string> &texts, const std::string &text) {
    for (Common::list<std::string>::const_iterator it = texts.begin(); it != texts.end(); ++it)
        if (*it == text)
            return true;
    return false;
}

// Orders the primary volumes of a data array after the cache volumes they
// are cached on: the last cache volumes of the controller's cache array
// (as many as there are primary volumes) must each belong to one of the
// array's primary volumes. False when one does not; the list is then left
// alone. Primary volumes that no such cache volume names follow the ordered
// ones, so that every drive stays in the list.
bool planCacheVolumes(const Core::DevicePtr &target, DeviceList &drives) {
    Common::list<std::string> primaries;
    Common::map<std::string, Core::DevicePtr, Common::less<std::string>> byNumber;
    DeviceList others;
    for (DeviceList::iterator it = drives.begin(); it != drives.end(); ++it) {
        if ((*it)->hasAttributeValue(LogicalDriveIds::ATTR_NAME_CACHING_ASSOCIATION,
                                     LogicalDriveIds::ATTR_VALUE_CACHING_ASSOCIATION_PRIMARY_LUN)) {
            const std::string number =
                (*it)->getAttributeAsString(LogicalDriveIds::ATTR_NAME_DRIVE_NUMBER);
            primaries.push_back(number);
            byNumber.insert(Common::pair<std::string, Core::DevicePtr>(number, *it));
        } else {
            others.push_back(*it);
        }
    }
    if (primaries.begin() == primaries.end())
        return true;

    DeviceList cacheArrays = cacheArraysBelow(findOwningController(target));
    if (cacheArrays.begin() == cacheArrays.end())
        return true;

    const size_t wanted = countOf(primaries);
    Common::list<std::string> named;
    size_t namedCount = 0;
    DeviceList cacheVolumes = drivesByDataOffset(*cacheArrays.begin());
    for (DeviceList::iterator it = cacheVolumes.begin();
         it != cacheVolumes.end() && namedCount < wanted; ++it) {
        if (!(*it)->hasAttribute(LogicalDriveIds::ATTR_NAME_PRIMARY_LUN))
            return false;
        const std::string primary =
            (*it)->getAttributeAsString(LogicalDriveIds::ATTR_NAME_PRIMARY_LUN);
        if (!contains(primaries, primary))
            return false;
        named.push_back(primary);
        ++namedCount;
    }

    DeviceList ordered;
    Common::list<std::string> placed;
    for (Common::list<std::string>::iterator it = named.begin(); it != named.end(); ++it) {
        if (contains(placed, *it))
            continue;
        placed.push_back(*it);
        ordered.push_back(byNumber[*it]);
    }
    for (Common::list<std::string>::iterator it = primaries.begin(); it != primaries.end(); ++it) {
        if (contains(placed, *it))
            continue;
        placed.push_back(*it);
        ordered.push_back(byNumber[*it]);
    }
    for (DeviceList::iterator it = others.begin(); it != others.end(); ++it)
        ordered.push_back(*it);
    drives = ordered;
    return true;
}

// The 16 bytes of a volume's unique identifier text: exactly 32 hexadecimal
// digits, not all zero (an all-zero identifier would match unset boot
// entries).
bool volumeIdOf(const Core::Device &drive, unsigned char (&id)[VOLUME_ID_LENGTH]) {
    const std::string text =
        drive.getAttributeAsString(LogicalDriveIds::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER);
    if (text.size() != 2 * VOLUME_ID_LENGTH)
        return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    std::memset(id, 0, sizeof(id));
    Interface::SysMod::DeviceAddress::hexToBytes(text, id, sizeof(id));
    for (unsigned char byte : id)
        if (byte != 0)
            return true;
    return false;
}

// Clears the controller's boot volume entries that name the volume; a
// failed read or write leaves its status in result.
void clearBootEntries(BMICDevice &controller, const unsigned char (&id)[VOLUME_ID_LENGTH],
                      Core::OperationReturn &result) {
    SenseControllerCommand<SenseControllerParametersTrait> sense;
    if (!executeCommandAndPublishStatus(sense, controller, result) || !result.isSuccess())
        return;
    std::vector<unsigned char> parameters(sense.buffer(), sense.buffer() + sense.bufferSize());
    bool cleared = false;
    const size_t entries[] = {PRIMARY_BOOT_LUN, SECONDARY_BOOT_LUN};
    for (size_t entry : entries) {
        if (parameters.size() < entry + VOLUME_ID_LENGTH)
            continue;
        if (std::memcmp(parameters.data() + entry, id, VOLUME_ID_LENGTH) == 0) {
            std::memset(parameters.data() + entry, 0, VOLUME_ID_LENGTH);
            cleared = true;
        }
    }
    if (!cleared)
        return;
    SetControllerCommand<SetControllerParametersTrait> set(
        parameters.data(), uint32_t(parameters.size()), BMIC_DIRECTION_OUT);
    executeCommandAndPublishStatus(set, controller, result);
}

// The nearest array at or above start, when it holds exactly one logical
// drive.
Schema::Array *arrayWithSingleDrive(const Core::DevicePtr &start) {
    Core::DeviceFinder finder(start);
    finder.addCriterion(ATTR_NAME_TYPE, Core::AttributeValue(ArrayIds::ATTR_VALUE_TYPE_ARRAY));
    Core::DevicePtr found = finder.findFirst(Core::DeviceFinder::DIRECTION_UP);
    Schema::Array *array = dynamic_cast<Schema::Array *>(found.get());
    if (array == nullptr || countOf(Schema::LogicalDrive::findLogicalDrives(found)) != 1)
        return nullptr;
    return array;
}

// Deletes the drives of the list in order: cache removals first (unless
// skipped), then for each drive the cache ratio, partition table and boot
// entry steps and the deletion itself, until a deletion fails; then the bus
// rescan.
Core::OperationReturn deleteInOrder(const Core::DevicePtr &target, DeviceList &drives,
                                    bool cacheRemovalMode, bool skipCacheHandling) {
    Core::OperationReturn result;
    FirstFailure sideSteps;

    Core::DevicePtr controller = findOwningArrayController(target);
    BMICDevice *controllerTransport = nullptr;
    Schema::ArrayController *arrayController =
        dynamic_cast<Schema::ArrayController *>(controller.get());
    if (arrayController != nullptr)
        controllerTransport = static_cast<ConcreteBMICDevice *>(arrayController);

    if (!skipCacheHandling) {
        for (DeviceList::iterator it = drives.begin(); it != drives.end() && result.isSuccess();
             ++it) {
            if ((*it)->hasAttributeValue(LogicalDriveIds::ATTR_NAME_STATUS,
                                         LogicalDriveIds::ATTR_VALUE_STATUS_NOT_CONFIGURED))
                continue;
            Schema::LogicalDrive *drive = dynamic_cast<Schema::LogicalDrive *>(it->get());
            if (drive == nullptr)
                continue;
            Core::OperationReturn removal;
            const bool primary = drive->removeSsdCacheAssociation(cacheRemovalMode, removal);
            sideSteps.note(removal);
            if (!primary)
                continue;
            Schema::LogicalDrive *cacheVolume = Schema::LogicalDrive::findLogicalDrive(
                controller, drive->getAttributeAsString(LogicalDriveIds::ATTR_NAME_CACHE_LUN));
            if (cacheVolume != nullptr)
                sideSteps.note(cacheVolume->deleteConfiguration());
        }
    }

    const bool bootVolumes =
        !controller.isNull() &&
        controller->hasAttributeValue(ControllerIds::ATTR_NAME_BOOT_VOLUME_SUPPORTED,
                                      ControllerIds::ATTR_VALUE_BOOT_VOLUME_SUPPORTED_TRUE);
    for (DeviceList::iterator it = drives.begin(); it != drives.end() && result.isSuccess(); ++it) {
        Schema::LogicalDrive *drive = dynamic_cast<Schema::LogicalDrive *>(it->get());
        if (drive == nullptr) {
            // A device of the logical drive type that cannot be deleted.
            sideSteps.noteFailure();
            continue;
        }
        if (drive->hasAttributeValue(LogicalDriveIds::ATTR_NAME_CACHING_ASSOCIATION,
                                     LogicalDriveIds::ATTR_VALUE_CACHING_ASSOCIATION_CACHE_LUN)) {
            Schema::Array *array = arrayWithSingleDrive(target);
            if (array != nullptr) {
                Core::OperationReturn ratio;
                Schema::Array::restoreDefaultCacheRatio(*array, ratio);
                sideSteps.note(ratio);
            }
        } else if (drive->isHostAccessible()) {
            if (!drive->invalidateBootSignature())
                sideSteps.noteFailure();
            if (!drive->invalidateGptHeaders())
                sideSteps.noteFailure();
        }
        unsigned char id[VOLUME_ID_LENGTH];
        if (bootVolumes && controllerTransport != nullptr &&
            drive->hasAttribute(LogicalDriveIds::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER) &&
            volumeIdOf(*drive, id)) {
            Core::OperationReturn boot;
            clearBootEntries(*controllerTransport, id, boot);
            sideSteps.note(boot);
        }
        mergeInto(result, drive->deleteConfiguration());
    }

    if (getAllowBusScans() && !controller.isNull()) {
        ConcreteSCSIDevice *scsi = dynamic_cast<ConcreteSCSIDevice *>(controller.get());
        if (scsi != nullptr)
            scsi->rescan();
    }
    if (result.isSuccess() && sideSteps.any())
        result = sideSteps.result();
    return result;
}

} // namespace

void sortDevicesByAttribute(Core::DeviceList::iterator first, Core::DeviceList::iterator last,
                            const std::string &attributeName, bool descending) {
    size_t n = 0;
    for (Core::DeviceList::iterator it = first; it != last; ++it)
        ++n;
    for (; n > 1; --n) {
        Core::DeviceList::iterator a = first;
        Core::DeviceList::iterator b = first;
        ++b;
        for (size_t pair = 0; pair + 1 < n; ++pair, ++a, ++b) {
            unsigned long va = 0;
            unsigned long vb = 0;
            if (!(*a).isNull())
                Common::parseInteger<unsigned long>(va, (*a)->getAttributeAsString(attributeName));
            if (!(*b).isNull())
                Common::parseInteger<unsigned long>(vb, (*b)->getAttributeAsString(attributeName));
            const bool inOrder = descending ? vb < va : va < vb;
            if (!inOrder)
                (*a).swap(*b);
        }
    }
}

namespace Schema {

Core::OperationReturn LogicalDrive::deleteLogicalDrives(Core::Device &target, bool cacheRemovalMode,
                                                        bool skipCacheHandling) {
    Core::DevicePtr self = target.GetSharedThis();
    if (self.isNull())
        return Core::OperationReturn(Result::ATTR_VALUE_STATUS_FAILURE);

    DeviceList drives = drivesByDataOffset(self);
    DeviceList cacheArrays = cacheArraysBelow(self);
    const bool targetIsArray =
        target.hasAttributeValue(ATTR_NAME_TYPE, ArrayIds::ATTR_VALUE_TYPE_ARRAY);

    if (cacheArrays.begin() != cacheArrays.end()) {
        const Core::DevicePtr &firstCacheArray = *cacheArrays.begin();
        if (target.getAttributeAsString(ATTR_NAME_UNIQUE_ID) !=
            firstCacheArray->getAttributeAsString(ATTR_NAME_UNIQUE_ID)) {
            // A controller: its first cache array, then each data array below
            // it, each with a rescan of its own.
            FirstFailure arrays;
            arrays.note(deleteLogicalDrives(*firstCacheArray, cacheRemovalMode, false));
            for (DeviceList::iterator it = target.ChildrenBegin(); it != target.ChildrenEnd();
                 ++it) {
                if ((*it)->hasAttributeValue(ATTR_NAME_TYPE, ArrayIds::ATTR_VALUE_TYPE_ARRAY) &&
                    !isCacheArray(**it))
                    arrays.note(deleteLogicalDrives(**it, cacheRemovalMode, true));
            }
            // Only the first cache array is handled: drives on any other one
            // stay, and the deletion is not complete.
            DeviceList::iterator other = cacheArrays.begin();
            for (++other; other != cacheArrays.end(); ++other)
                if (countOf(findLogicalDrives(*other)) != 0)
                    arrays.noteFailure();
            return arrays.result();
        }
    } else if (targetIsArray && !skipCacheHandling) {
        if (!planCacheVolumes(self, drives))
            return Core::OperationReturn(Result::ATTR_VALUE_STATUS_FAILURE);
    }
    return deleteInOrder(self, drives, cacheRemovalMode, skipCacheHandling);
}

} // namespace Schema
