#include "schemaphysicaldrive.h"

#include "drivecmds.h"
#include "executecommand.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemavisitors.h"

namespace Interface {
namespace StorageMod {
namespace PhysicalDrive {

INTERFACE_IDENTIFIER(ATTR_NAME_DEVICE_NUMBER);

INTERFACE_IDENTIFIER(ATTR_NAME_DRIVE_TYPE);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVE_TYPE_DATA);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVE_TYPE_SPARE);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVE_TYPE_UNASSIGNED);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVE_TYPE_HBA_MODE);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVE_TYPE_HBA_MODE_PENDING);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVE_TYPE_UNSUPPORTED_FOR_RAID);

} // namespace PhysicalDrive
} // namespace StorageMod
} // namespace Interface

namespace {

namespace PhysicalDriveIds = Interface::StorageMod::PhysicalDrive;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;

const char *const PHYSICAL_DRIVE_TAG = ",PD:";

// Drive type codes as discovery passes them, and the drive type they stand
// for; 5 and 6 are the data and spare roles once more.
struct DriveTypeRow {
    int32_t code;
    const char *const *value;
};
const DriveTypeRow DRIVE_TYPES[] = {
    {0, &PhysicalDriveIds::ATTR_VALUE_DRIVE_TYPE_DATA},
    {1, &PhysicalDriveIds::ATTR_VALUE_DRIVE_TYPE_SPARE},
    {2, &PhysicalDriveIds::ATTR_VALUE_DRIVE_TYPE_UNASSIGNED},
    {3, &PhysicalDriveIds::ATTR_VALUE_DRIVE_TYPE_HBA_MODE},
    {4, &PhysicalDriveIds::ATTR_VALUE_DRIVE_TYPE_HBA_MODE_PENDING},
    {5, &PhysicalDriveIds::ATTR_VALUE_DRIVE_TYPE_DATA},
    {6, &PhysicalDriveIds::ATTR_VALUE_DRIVE_TYPE_SPARE},
    {7, &PhysicalDriveIds::ATTR_VALUE_DRIVE_TYPE_UNSUPPORTED_FOR_RAID},
};

// The drive type of a code; null for a code outside the table.
const char *driveTypeOf(int32_t code) {
    for (const DriveTypeRow &row : DRIVE_TYPES)
        if (row.code == code)
            return *row.value;
    return nullptr;
}

} // namespace

namespace Schema {

PhysicalDrive::PhysicalDrive(const std::string &deviceAddress, uint16_t deviceNumber,
                             int32_t driveTypeCode)
    : ConcreteSCSIDevice(deviceAddress), ConcreteATADevice(deviceAddress),
      m_deviceNumber(deviceNumber), m_driveTypeCode(driveTypeCode) {
    addAttribute(Core::AttributePair(
        ATTR_NAME_TYPE, Core::AttributeValue(
                            Interface::StorageMod::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE)));
    addAttribute(Core::AttributePair(PhysicalDriveIds::ATTR_NAME_DEVICE_NUMBER,
                                     Core::AttributeValue(std::to_string(deviceNumber))));
    const char *driveType = driveTypeOf(driveTypeCode);
    if (driveType != nullptr)
        addAttribute(Core::AttributePair(PhysicalDriveIds::ATTR_NAME_DRIVE_TYPE,
                                         Core::AttributeValue(driveType)));
}

PhysicalDrive::PhysicalDrive(const PhysicalDrive &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                               PhysicalDrive>(other),
      BMICForwardDevice(), ConcreteSCSIDevice(other), ConcreteATADevice(other),
      DeviceOperationRegistry<PhysicalDrive>(), m_deviceNumber(other.m_deviceNumber),
      m_driveTypeCode(other.m_driveTypeCode) {}

PhysicalDrive::~PhysicalDrive() {}

std::string PhysicalDrive::BuildUniqueId() {
    return owningControllerId(GetParent()) + PHYSICAL_DRIVE_TAG +
           getAttributeAsString(PhysicalDriveIds::ATTR_NAME_DEVICE_NUMBER);
}

bool PhysicalDrive::IsSameDevice(const Core::Device *other) {
    const PhysicalDrive *drive = dynamic_cast<const PhysicalDrive *>(other);
    return drive != nullptr && drive->m_deviceNumber == m_deviceNumber;
}

std::string PhysicalDrive::TwinKey() const {
    return "PhysicalDrive:" + std::to_string(m_deviceNumber);
}

void PhysicalDrive::UpdateFrom(Common::shared_ptr<Core::Device> fresh) {
    clearAttributes();
    const PhysicalDrive *drive = dynamic_cast<const PhysicalDrive *>(fresh.get());
    if (drive != nullptr)
        m_driveTypeCode = drive->m_driveTypeCode;
}

Core::OperationReturn PhysicalDrive::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorPhysicalDrive>(visitor, *this);
}

Core::OperationReturn PhysicalDrive::identifyPhysicalDrive(BMICDevice &transport,
                                                           uint16_t driveNumber,
                                                           Common::copy_ptr<unsigned char> &reply) {
    // The number's low byte goes into the parameter's most significant byte,
    // its high byte into the second index byte; the reply buffer starts as
    // 3072 zero bytes and grows to a longer length on record for the opcode
    // (never beyond what the command block can carry).
    SensePhysicalDriveCommand<IdentifyPhysicalDriveTrait, true> command(driveNumber);
    Core::OperationReturn result;
    executeCommandAndPublishStatus(command, transport, result);
    // Handed back whatever the outcome: the callers decide from the result.
    reply = Common::copy_ptr<unsigned char>(command.buffer(), command.bufferSize(),
                                            Common::CopyByteBlock());
    return result;
}

Core::OperationReturn PhysicalDrive::identifyPhysicalDrive(const Common::shared_ptr<Core::Device> &,
                                                           BMICDevice &transport,
                                                           uint16_t driveNumber,
                                                           Common::copy_ptr<unsigned char> &reply) {
    return identifyPhysicalDrive(transport, driveNumber, reply);
}

} // namespace Schema
