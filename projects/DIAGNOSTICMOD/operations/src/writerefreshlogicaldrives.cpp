#include "writerefreshlogicaldrives.h"

#include "deviceassociation.h"
#include "devicefinder.h"
#include "diagnosticoperationsupport.h"
#include "drivecmds.h"
#include "executecommand.h"
#include "interfacediagnosticmod.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemaarray.h"
#include "sharedfilters.h"
#include "stringutils.h"

#include <vector>

namespace Interface {
namespace DiagnosticMod {
namespace Array {
INTERFACE_IDENTIFIER(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_OK);
INTERFACE_IDENTIFIER(ATTR_VALUE_UNAVAILABLE_REASON_HAS_FAILED_DATA_DRIVE);
INTERFACE_IDENTIFIER(ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO);
} // namespace Array
} // namespace DiagnosticMod
} // namespace Interface

namespace {

namespace RefreshIds = Interface::DiagnosticMod::Array;
namespace RefreshReason = Interface::KORALMod::UnavailableOperationReason;

const char REFRESH_STATUS[] = "ATTR_NAME_STATUS";
const char REFRESH_ARRAY_HAS_FAILED_DRIVE[] = "ATTR_VALUE_STATUS_HAS_FAILED_PHYSICAL_DRIVE";
const char REFRESH_DRIVE_FAILED[] = "ATTR_VALUE_STATUS_FAILED";
const char REFRESH_DATA_DRIVES[] = "ASSOCIATION_DATA_DRIVE";
const char REFRESH_TYPE[] = "ATTR_NAME_TYPE";
const char REFRESH_TYPE_CONTROLLER[] = "ATTR_VALUE_TYPE_ARRAY_CONTROLLER";
const char REFRESH_TYPE_LOGICAL_DRIVE[] = "ATTR_VALUE_TYPE_LOGICAL_DRIVE";
const char REFRESH_DRIVE_NUMBER[] = "ATTR_NAME_DRIVE_NUMBER";
const char REFRESH_CACHE_SIZE[] = "ATTR_NAME_TRANSFORMATION_CACHE_SIZE";
const char REFRESH_NO_CACHE_COMMENT[] =
    "There is no cache memory - ATTR_NAME_TRANSFORMATION_CACHE_SIZE = 0 or doesn't exist";
const char REFRESH_NO_CACHE_ADVICE[] = "Repair or add a cache board";
// The logical drive status code of a failed logical drive.
const unsigned char REFRESH_UNIT_FAILED = 1;

Core::DeviceList refreshDevicesBelow(const Core::DevicePtr &start, const char *type) {
    Core::DeviceList found;
    Core::DeviceFinder finder(start);
    finder.addCriterion(REFRESH_TYPE, Core::AttributeValue(type));
    finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
    return found;
}

bool refreshHasLogicalDrives(const Schema::Array &array) {
    const LogicalDriveMap &map = array.getLogicalDriveMap();
    for (unsigned long long n = 0; n < map.count(); ++n)
        if (map.isSet(n))
            return true;
    return false;
}

bool refreshDataDriveFailed(Core::Device &array) {
    Core::DeviceAssociationPtr drives = array.GetAssociation(REFRESH_DATA_DRIVES);
    if (drives.isNull())
        return false;
    for (Core::DeviceList::iterator it = drives->devicesBegin(); it != drives->devicesEnd(); ++it)
        if (!it->isNull() && (*it)->getAttributeAsString(REFRESH_STATUS) == REFRESH_DRIVE_FAILED)
            return true;
    return false;
}

class WriteRefreshLogicalDrivesFilter : public Core::Filter {
public:
    Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
        Core::FilterReturn verdict;
        Schema::Array *array =
            device.isNull() ? nullptr : dynamic_cast<Schema::Array *>(device.get());
        if (array == nullptr || !refreshHasLogicalDrives(*array)) {
            publishUnavailableReason(verdict,
                                     RefreshReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
            return verdict;
        }
        if (!device->hasAttributeValue(REFRESH_STATUS, REFRESH_ARRAY_HAS_FAILED_DRIVE)) {
            publishUnavailableReason(verdict,
                                     RefreshIds::ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_OK);
            return verdict;
        }
        if (refreshDataDriveFailed(*device)) {
            publishUnavailableReason(
                verdict, RefreshIds::ATTR_VALUE_UNAVAILABLE_REASON_HAS_FAILED_DATA_DRIVE);
            return verdict;
        }
        // An array always lies below its controller; without one there is
        // no cache to test and the rule is skipped.
        const Core::DevicePtr controller = findOwningController(device);
        if (controller.isNull())
            return verdict;
        const Core::DeviceList controllers =
            refreshDevicesBelow(controller, REFRESH_TYPE_CONTROLLER);
        for (const Core::DevicePtr &each : controllers) {
            if (each->hasAttribute(REFRESH_CACHE_SIZE) &&
                each->getAttributeAsString(REFRESH_CACHE_SIZE) != "0")
                continue;
            refuseWithComment(verdict,
                              RefreshIds::ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO,
                              REFRESH_NO_CACHE_COMMENT);
            verdict.addAttribute(Core::AttributePair(
                Interface::DiagnosticMod::UnavailableOperationReason::ATTR_NAME_FIX_ADVICE,
                Core::AttributeValue(std::string(REFRESH_NO_CACHE_ADVICE))));
            break;
        }
        return verdict;
    }
};

// Senses one logical drive's configuration and status and writes the
// configuration back as it came; the result keeps the first failure.
void refreshLogicalDrive(Schema::Array &array, uint16_t number, Core::OperationReturn &result) {
    SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> configuration(number);
    executeCommandAndPublishStatus(configuration, array, result);
    if (!result.isSuccess())
        return;
    const std::vector<unsigned char> sensed(configuration.buffer(),
                                            configuration.buffer() + configuration.bufferSize());
    SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait> status(number);
    executeCommandAndPublishStatus(status, array, result);
    if (!result.isSuccess())
        return;
    if (status.bufferSize() != 0 && status.buffer()[0] == REFRESH_UNIT_FAILED) {
        SetLogicalDriveCommand<SetLogicalDriveConfigurationTrait> set(number, sensed.data(),
                                                                      uint32_t(sensed.size()));
        executeCommandAndPublishStatus(set, array, result);
        return;
    }
    SetLogicalDriveCommand<ChangeLogicalDriveConfigurationTrait> change(number, sensed.data(),
                                                                        uint32_t(sensed.size()));
    executeCommandAndPublishStatus(change, array, result);
    NoTransferLogicalDriveCommand<BypassVolumeStateTrait> bypass(number);
    executeCommandAndPublishStatus(bypass, array, result);
}

} // namespace

namespace Operations {

WriteRefreshLogicalDrives::WriteRefreshLogicalDrives()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

WriteRefreshLogicalDrives::~WriteRefreshLogicalDrives() {}

std::string WriteRefreshLogicalDrives::name() {
    return RefreshIds::OPERATION_WRITE_REFRESH_LOGICAL_DRIVES;
}

int WriteRefreshLogicalDrives::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Filter> WriteRefreshLogicalDrives::pFilterImpl() const {
    return Common::shared_ptr<Core::Filter>(new WriteRefreshLogicalDrivesFilter());
}

Core::OperationReturn WriteRefreshLogicalDrives::visit(Schema::Array &array) {
    Core::OperationReturn result(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    const Core::DeviceList drives =
        refreshDevicesBelow(array.GetSharedThis(), REFRESH_TYPE_LOGICAL_DRIVE);
    for (Core::DeviceList::const_iterator it = drives.begin();
         it != drives.end() && result.isSuccess(); ++it) {
        unsigned int number = 0;
        Common::parseInteger<unsigned int>(number,
                                           (*it)->getAttributeAsString(REFRESH_DRIVE_NUMBER));
        refreshLogicalDrive(array, uint16_t(number), result);
    }
    return result;
}

} // namespace Operations
