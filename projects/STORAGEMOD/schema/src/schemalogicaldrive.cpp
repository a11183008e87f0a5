/*
 * Represents a logical drive whose number, block size and status live in attributes as text. The
 * drive number is written at construction and serves both the comparison and the unique id. The
 * getters parse the text on each call, and the two state queries answer whether the associated
 * storage volume is in use and whether the status lets the host reach the drive.
 */
#include "schemalogicaldrive.h"

#include "deviceassociation.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemastoragevolume.h"
#include "schemavisitors.h"
#include "stringutils.h"

#include <cctype>

namespace Interface {
namespace StorageMod {
namespace LogicalDrive {

INTERFACE_IDENTIFIER(ATTR_NAME_DRIVE_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_BLOCK_SIZE);

INTERFACE_IDENTIFIER(ATTR_NAME_STATUS);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_FAILED);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_NOT_CONFIGURED);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_WRONG_DRIVE_REPLACED);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_NOT_YET_AVAILABLE);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_DRIVE_IMPROPERLY_CONNECTED);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_EJECTED);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_ERASE_IN_PROGRESS);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_RPI_IN_PROGRESS);

INTERFACE_IDENTIFIER(ATTR_NAME_NO_BATTERY_WRITE_CACHE);
INTERFACE_IDENTIFIER(ATTR_VALUE_NO_BATTERY_WRITE_CACHE_ENABLED);

} // namespace LogicalDrive
} // namespace StorageMod
} // namespace Interface

namespace {

namespace LogicalDriveIds = Interface::StorageMod::LogicalDrive;
namespace VolumeIds = Interface::StorageMod::StorageVolume;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;

const char *const LOGICAL_DRIVE_TAG = ",LD:";
// Used by getBlockSize when the attribute holds no number.
const unsigned short DEFAULT_BLOCK_SIZE = 512;

// Statuses under which the host cannot read or write the drive (addresses
// of the identifiers, so the table does not depend on their initialisation
// order).
const char *const *const HOST_BLOCKING_STATUSES[] = {
    &LogicalDriveIds::ATTR_VALUE_STATUS_FAILED,
    &LogicalDriveIds::ATTR_VALUE_STATUS_NOT_CONFIGURED,
    &LogicalDriveIds::ATTR_VALUE_STATUS_WRONG_DRIVE_REPLACED,
    &LogicalDriveIds::ATTR_VALUE_STATUS_NOT_YET_AVAILABLE,
    &LogicalDriveIds::ATTR_VALUE_STATUS_DRIVE_IMPROPERLY_CONNECTED,
    &LogicalDriveIds::ATTR_VALUE_STATUS_EJECTED,
    &LogicalDriveIds::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS,
    &LogicalDriveIds::ATTR_VALUE_STATUS_RPI_IN_PROGRESS,
};

// True when the decimal parser finds at least one digit in text: after
// leading white space and an optional sign.
bool holdsNumber(const std::string &text) {
    // Accepts " 42", "-3" and "12abc"; rejects empty text, a lone "-" and "abc". The cast to
    // unsigned char is needed because std::isspace is undefined for negative char values.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // Skips at most one sign, so "+-5" is rejected.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

} // namespace

namespace Schema {

const uint64_t LogicalDrive::MAX_BOOT_BOUNDARY_32 = 0x1FDFE020ull;
const uint64_t LogicalDrive::MAX_BOOT_BOUNDARY_63 = 0x3EC0C13Full;
const uint16_t LogicalDrive::MAX_CYLINDERS = 0xFFFF;
// The largest 32-bit value, held in 64 bits so that larger block numbers can be compared with it.
const uint64_t LogicalDrive::MAX_LOGICAL_DRIVE_BOUNDARY = 0xFFFFFFFFull;

// The number goes only into the attribute, not into a member; getDriveNumber parses it back.
LogicalDrive::LogicalDrive(const unsigned short &driveNumber, const std::string &deviceAddress)
    : ConcreteSCSIDevice(deviceAddress), ConcreteLogicalIODevice(deviceAddress) {
    addAttribute(Core::AttributePair(
        ATTR_NAME_TYPE,
        Core::AttributeValue(Interface::StorageMod::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE)));
    addAttribute(Core::AttributePair(LogicalDriveIds::ATTR_NAME_DRIVE_NUMBER,
                                     Core::AttributeValue(std::to_string(driveNumber))));
}

// Both address-carrying bases are copied, while the forwarding base and the operation registry
// start fresh.
LogicalDrive::LogicalDrive(const LogicalDrive &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                               LogicalDrive>(other),
      BMICForwardDevice(), ConcreteSCSIDevice(other), ConcreteLogicalIODevice(other),
      DeviceOperationRegistry<LogicalDrive>() {}

LogicalDrive::~LogicalDrive() {}

// Drive 2 below a controller with id "C" gives "C,LD:2".
std::string LogicalDrive::BuildUniqueId() {
    return owningControllerId(GetParent()) + LOGICAL_DRIVE_TAG +
           getAttributeAsString(LogicalDriveIds::ATTR_NAME_DRIVE_NUMBER);
}

// Compares type and drive number as text and does not look at the controller. Drives with the same
// number on two controllers match here; the unique id is what tells them apart.
bool LogicalDrive::IsSameDevice(const Core::Device *other) {
    if (other == nullptr)
        return false;
    return other->getAttributeAsString(ATTR_NAME_TYPE) ==
               Interface::StorageMod::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE &&
           other->getAttributeAsString(LogicalDriveIds::ATTR_NAME_DRIVE_NUMBER) ==
               getAttributeAsString(LogicalDriveIds::ATTR_NAME_DRIVE_NUMBER);
}

Core::OperationReturn LogicalDrive::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorLogicalDrive>(visitor, *this);
}

unsigned short LogicalDrive::getDriveNumber() const {
    // Preset so that the result is defined even if the parser stores nothing. A returned 0 can
    // therefore be a real drive number or unreadable text.
    unsigned short number = 0;
    Common::parseInteger<unsigned short>(
        number, getAttributeAsString(LogicalDriveIds::ATTR_NAME_DRIVE_NUMBER));
    return number;
}

unsigned short LogicalDrive::getBlockSize() const {
    std::string text = getAttributeAsString(LogicalDriveIds::ATTR_NAME_BLOCK_SIZE);
    // Separates a missing or unreadable size from a published one: empty text gives 512, "4096"
    // gives 4096, and "0" is passed on as 0.
    if (!holdsNumber(text))
        return DEFAULT_BLOCK_SIZE;
    unsigned short size = 0;
    Common::parseInteger<unsigned short>(size, text);
    return size;
}

// Follows the association to the storage volume and looks at its first device only. Without an
// association, a device or the attribute, the volume counts as not in use.
bool LogicalDrive::isVolumeInUse() {
    if (!HasAssociation(VolumeIds::ASSOCIATION_STORAGE_VOLUME_DEVICE))
        return false;
    Core::DeviceAssociationPtr association =
        GetAssociation(VolumeIds::ASSOCIATION_STORAGE_VOLUME_DEVICE);
    // An association can exist without devices, and dereferencing its begin iterator would then be
    // undefined.
    if (association.get() == nullptr || association->devicesBegin() == association->devicesEnd())
        return false;
    Common::shared_ptr<Core::Device> volume = *association->devicesBegin();
    return volume.get() != nullptr &&
           volume->hasAttributeValue(VolumeIds::ATTR_NAME_VOLUME_IN_USE,
                                     VolumeIds::ATTR_VALUE_VOLUME_IN_USE_TRUE);
}

// Works by exclusion: only the listed statuses block access, so a missing or unknown status counts
// as accessible. A new blocking status has to be added to the table.
bool LogicalDrive::isHostAccessible() const {
    std::string status = getAttributeAsString(LogicalDriveIds::ATTR_NAME_STATUS);
    // Each entry points to an identifier, which is read here, at call time; comparing it with a
    // std::string compares the text, not the pointers.
    for (const char *const *value : HOST_BLOCKING_STATUSES)
        if (status == *value)
            return false;
    return true;
}

} // namespace Schema
