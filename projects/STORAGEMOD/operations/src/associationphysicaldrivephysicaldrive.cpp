#include "associationphysicaldrivephysicaldrive.h"

#include "controllerstructures.h"

#include "boundedreader.h"
#include "devicefinder.h"
#include "drivecmds.h"
#include "driveroleassociation.h"
#include "executecommand.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemalogicaldrive.h"
#include "schemaphysicaldrive.h"
#include "sharedfilters.h"
#include "stringutils.h"

#include <vector>

namespace Interface {
namespace StorageMod {
namespace PhysicalDrive {
INTERFACE_IDENTIFIER(ASSOCIATION_ACTIVE_SPARE);
} // namespace PhysicalDrive

namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_LOGICAL_DRIVE_COUNT);
} // namespace ArrayController

namespace UnavailableOperationReason {
INTERFACE_IDENTIFIER(ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED);
} // namespace UnavailableOperationReason
} // namespace StorageMod
} // namespace Interface

namespace {

namespace PD = Interface::StorageMod::PhysicalDrive;
namespace Unavailable = Interface::KORALMod::UnavailableOperationReason;
using Operations::AssociationPhysicalDrivePhysicalDrive;

// Sense Logical Drive Status members read here.
const size_t BIG_ACTIVE_SPARE_MAP = ControllerStructures::LogicalDriveStatus::BIG_ACTIVE_SPARE_MAP;
const size_t BIG_ACTIVE_SPARE_MAP_BYTES = 16;
const size_t BIG_SPARE_TO_REPLACE_MAP =
    ControllerStructures::LogicalDriveStatus::BIG_SPARE_TO_REPLACE_MAP;
const size_t BIG_SPARE_TO_REPLACE_ENTRIES = 128;
const size_t OFFSET_TO_EXTENDED_ACTIVE_SPARE_MAP =
    ControllerStructures::LogicalDriveStatus::EXTENDED_ACTIVE_SPARE_MAP_OFFSET;
const size_t OFFSET_TO_EXTENDED_SPARE_TO_REPLACE_MAP =
    ControllerStructures::LogicalDriveStatus::EXTENDED_SPARE_TO_REPLACE_MAP_OFFSET;
const uint16_t SMALL_CONTROLLER_DRIVES = 128;

const char *const NOT_A_PHYSICAL_DRIVE =
    "Device is not a physical drive - ATTR_NAME_TYPE == ATTR_VALUE_TYPE_PHYSICAL_DRIVE";
const char *const NOT_A_SPARE =
    "Device is not a spare drive - ATTR_NAME_DRIVE_TYPE != ATTR_VALUE_DRIVE_TYPE_SPARE";

// The view of the u16 offset at offsetField, count bytes long; false when the
// offset is 0 or the bytes leave the reply.
bool extendedView(const Common::BoundedReader &reply, size_t offsetField, size_t count,
                  Common::BoundedReader &out) {
    uint16_t offset = 0;
    return reply.littleEndian16(offsetField, offset) && offset != 0 &&
           reply.sub(offset, count, out);
}

// The device number attribute as a 16-bit number; false when absent.
bool deviceNumberOf(const Core::Device &device, unsigned short &number) {
    if (!device.hasAttribute(PD::ATTR_NAME_DEVICE_NUMBER))
        return false;
    Common::parseInteger(number, device.getAttributeAsString(PD::ATTR_NAME_DEVICE_NUMBER));
    return true;
}

// A data drive that the spare (the source) stands in for in a logical drive
// of their controller. The first failed status command is kept for the visit.
class ActiveSparePredicate : public Core::DeviceAssociationOperation::AssociationPredicate {
public:
    ActiveSparePredicate() : AssociationPredicate(PD::ASSOCIATION_ACTIVE_SPARE, LINK_BOTH) {}

    bool matches(Common::shared_ptr<Core::Device> source,
                 Common::shared_ptr<Core::Device> candidate) override {
        if (source.isNull() || candidate.isNull() || candidate.get() == source.get())
            return false;
        if (!source->hasAttributeValue(PD::ATTR_NAME_DRIVE_TYPE, PD::ATTR_VALUE_DRIVE_TYPE_SPARE) ||
            !candidate->hasAttributeValue(PD::ATTR_NAME_DRIVE_TYPE, PD::ATTR_VALUE_DRIVE_TYPE_DATA))
            return false;
        Common::shared_ptr<Core::Device> controller = findOwningController(source);
        if (controller.isNull())
            return false;
        Core::DeviceList logicalDrives;
        Core::DeviceFinder finder(controller);
        finder.addCriterion(
            Interface::KORALMod::Device::ATTR_NAME_TYPE,
            Core::AttributeValue(
                Interface::StorageMod::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE));
        finder.find(logicalDrives, Core::DeviceFinder::DIRECTION_DOWN);
        unsigned short spare = 0;
        unsigned short replaced = 0;
        if (!deviceNumberOf(*source, spare) || !deviceNumberOf(*candidate, replaced))
            return false;
        for (Core::DeviceList::iterator it = logicalDrives.begin(); it != logicalDrives.end();
             ++it) {
            AssociationPhysicalDrivePhysicalDrive::SpareMap spares =
                AssociationPhysicalDrivePhysicalDrive::buildActiveSpareMap(*it, m_result);
            AssociationPhysicalDrivePhysicalDrive::SpareMap::iterator found = spares.find(spare);
            if (found != spares.end() && found->second == replaced)
                return true;
        }
        return false;
    }

    const Core::OperationReturn &result() const { return m_result; }

private:
    Core::OperationReturn m_result;
};

} // namespace

namespace Operations {

AssociationPhysicalDrivePhysicalDrive::AssociationPhysicalDrivePhysicalDrive()
    : Core::DeviceAssociationOperation(PD::ATTR_VALUE_TYPE_PHYSICAL_DRIVE) {}

AssociationPhysicalDrivePhysicalDrive::~AssociationPhysicalDrivePhysicalDrive() {}

std::string AssociationPhysicalDrivePhysicalDrive::name() {
    return PD::OPERATION_ASSOCIATION_PHYSICAL_DRIVE_PHYSICAL_DRIVE;
}

Common::shared_ptr<Core::Filter> AssociationPhysicalDrivePhysicalDrive::pFilterImpl() const {
    // Spare drives of a controller that has logical drives.
    class AssociationPhysicalDrivePhysicalDriveFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn verdict;
            Common::shared_ptr<Core::Device> controller = findOwningController(device);
            unsigned int logicalDrives = 0;
            const char *count =
                Interface::StorageMod::ArrayController::ATTR_NAME_LOGICAL_DRIVE_COUNT;
            if (!controller.isNull() && controller->hasAttribute(count))
                Common::parseInteger(logicalDrives, controller->getAttributeAsString(count));
            if (logicalDrives == 0) {
                publishUnavailableReason(
                    verdict, Interface::StorageMod::UnavailableOperationReason::
                                 ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED);
                return verdict;
            }
            const char *comment = nullptr;
            if (device.isNull() ||
                device->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_TYPE) !=
                    PD::ATTR_VALUE_TYPE_PHYSICAL_DRIVE)
                comment = NOT_A_PHYSICAL_DRIVE;
            else if (!device->hasAttributeValue(PD::ATTR_NAME_DRIVE_TYPE,
                                                PD::ATTR_VALUE_DRIVE_TYPE_SPARE))
                comment = NOT_A_SPARE;
            if (comment != nullptr) {
                publishUnavailableReason(verdict,
                                         Unavailable::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
                verdict.addAttribute(
                    Core::AttributePair(Unavailable::ATTR_NAME_UNAVAILABLE_REASON_COMMENT,
                                        Core::AttributeValue(comment)));
            }
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new AssociationPhysicalDrivePhysicalDriveFilter);
}

AssociationPhysicalDrivePhysicalDrive::SpareMap
AssociationPhysicalDrivePhysicalDrive::buildActiveSpareMap(
    Common::shared_ptr<Core::Device> logicalDrive, Core::OperationReturn &result) {
    SpareMap spares;
    Schema::LogicalDrive *drive = dynamic_cast<Schema::LogicalDrive *>(logicalDrive.get());
    if (drive == nullptr)
        return spares;
    SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait> status(drive->getDriveNumber());
    Core::OperationReturn own;
    executeCommandAndPublishStatus(status, *drive, own);
    if (!own.isSuccess()) {
        if (result.isSuccess())
            result = own;
        return spares;
    }
    const Common::BoundedReader reply(status.buffer(), status.bufferSize());
    const uint16_t drives = drive->getMaxPhysicalDrives();
    Common::BoundedReader bits;
    Common::BoundedReader table;
    size_t entryWidth = 1;
    if (drives <= SMALL_CONTROLLER_DRIVES) {
        if (!reply.sub(BIG_ACTIVE_SPARE_MAP, BIG_ACTIVE_SPARE_MAP_BYTES, bits) ||
            !reply.sub(BIG_SPARE_TO_REPLACE_MAP, BIG_SPARE_TO_REPLACE_ENTRIES, table))
            return spares;
    } else {
        entryWidth = 2;
        if (!extendedView(reply, OFFSET_TO_EXTENDED_ACTIVE_SPARE_MAP, (size_t(drives) + 7) / 8,
                          bits) ||
            !extendedView(reply, OFFSET_TO_EXTENDED_SPARE_TO_REPLACE_MAP, size_t(drives) * 2,
                          table))
            return spares;
    }
    const size_t entries = table.size() / entryWidth;
    for (size_t p = 0; p < bits.size() * 8 && p < entries; ++p) {
        if ((bits.data()[p / 8] & (1u << (p % 8))) == 0)
            continue;
        uint16_t replaced = 0;
        if (entryWidth == 1) {
            uint8_t entry = 0;
            table.u8(p, entry);
            replaced = entry;
        } else {
            table.littleEndian16(p * 2, replaced);
        }
        spares[static_cast<unsigned short>(p)] = replaced;
    }
    return spares;
}

Core::OperationReturn AssociationPhysicalDrivePhysicalDrive::visit(Core::Device &device) {
    ActiveSparePredicate activeSpare;
    Core::DeviceAssociationOperation::PredicateList predicates;
    predicates.push_back(&activeSpare);
    Core::OperationReturn result = DriveRole::associateDrives(*this, device, predicates);
    if (!activeSpare.result().isSuccess())
        return activeSpare.result();
    return result;
}

} // namespace Operations
