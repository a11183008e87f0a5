#include "schemaarraycontroller.h"

#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "schemalogicaldrive.h"
#include "schemavisitors.h"
#include "sharedfilters.h"
#include "stringutils.h"

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_CACHE_SIZE_TOTAL);
INTERFACE_IDENTIFIER(ATTR_NAME_CACHE_SIZE_TOTAL_NON_BBBWC);
INTERFACE_IDENTIFIER(ATTR_NAME_CONTROLLER_NAME);
INTERFACE_IDENTIFIER(ATTR_NAME_ALL_RAID_RPI_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_VALUE_ALL_RAID_RPI_SUPPORTED_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_ALL_RAID_RPI_SUPPORTED_FALSE);

INTERFACE_IDENTIFIER(ATTR_NAME_MARKETING_NAME);
INTERFACE_IDENTIFIER(ATTR_NAME_SLOT);
INTERFACE_IDENTIFIER(ATTR_NAME_CONTROLLER_SERIAL_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_DEBUG_TOKEN_SUPPORTED);

INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_NAME_GENERIC_JOSKAR);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_UNKNOWN);

INTERFACE_IDENTIFIER(ATTR_NAME_SSD_CACHING_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_SSD_CACHING_MEMORY_AVAILABLE);
INTERFACE_IDENTIFIER(ATTR_NAME_SSD_CACHING_MEMORY_USED);
INTERFACE_IDENTIFIER(ATTR_NAME_SSD_CACHING_256KB_CACHE_LINE_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_SSD_CACHING_128KB_CACHE_LINE_SUPPORTED);

INTERFACE_IDENTIFIER(ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_TRUE);
INTERFACE_IDENTIFIER(ATTR_NAME_DRIVE_WRITE_CACHE_POLICY_SUPPORT);
INTERFACE_IDENTIFIER(ATTR_NAME_SSD_CACHING_CONFIG_CACHE_LINE_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_CONTROLLER_SUPPORTS_NVME_CONFIGURATION);
INTERFACE_IDENTIFIER(ATTR_NAME_4K_RAID_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_ENCRYPTION_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_DRIVE_AND_CARRIER_AUTHENTICATION_SUPPORT);
INTERFACE_IDENTIFIER(ATTR_NAME_ENCRYPTION_ENABLED);
INTERFACE_IDENTIFIER(ATTR_VALUE_ENCRYPTION_ENABLED_TRUE);
INTERFACE_IDENTIFIER(ATTR_NAME_NWAY_MIRRORING_ENABLED);
INTERFACE_IDENTIFIER(ATTR_VALUE_NWAY_MIRRORING_ENABLED_TRUE);
INTERFACE_IDENTIFIER(ATTR_NAME_BOOT_VOLUME_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_VALUE_BOOT_VOLUME_SUPPORTED_TRUE);
INTERFACE_IDENTIFIER(ATTR_NAME_RAID_45_STRIPE_SIZE);
INTERFACE_IDENTIFIER(ATTR_NAME_RAID_6_STRIPE_SIZE);
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

namespace {

namespace ArrayControllerIds = Interface::StorageMod::ArrayController;
namespace DeviceIds = Interface::KORALMod::Device;
namespace DriveIds = Interface::StorageMod::LogicalDrive;

// Controller models with the special out-of-band interface.
struct OOBModelRow {
    const char *name;
    bool wholeName; // false: the text may appear anywhere in the controller name
};
const OOBModelRow SPECIAL_OOB_MODELS[] = {
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_M", false}, // the M family, every model
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1", true},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E2", true},
};

} // namespace

bool isLogical(const Common::shared_ptr<Core::Device> &device) {
    if (device.isNull())
        return false;
    // Asked of the arrays each time a drive is added: the texts are read in
    // place and the ones compared made once.
    static const std::string typeName = DeviceIds::ATTR_NAME_TYPE;
    static const std::string arrayType = Interface::StorageMod::Array::ATTR_VALUE_TYPE_ARRAY;
    std::string scratch;
    return device->getAttributeText(typeName, scratch) == arrayType;
}

namespace Schema {

ArrayController::ArrayController(const std::string &address, uint16_t maxLogicalDrives,
                                 uint16_t maxPhysicalDrives, const std::string &controllerKey)
    : ConcreteBMICDevice(address, maxLogicalDrives, maxPhysicalDrives), ConcreteSCSIDevice(address),
      m_controllerKey(controllerKey), m_parityRaidSupported(true),
      m_advancedDataMirroringSupported(false), m_raid5Supported(false),
      m_extendedDriveMapSupported(false), m_largeLogicalDriveSupported(false),
      m_splitMirrorSupported(false), m_expansionMemorySize(0),
      m_powerlessTransformationSupported(false), m_raidMode(true) {
    addAttribute(Core::AttributePair(
        DeviceIds::ATTR_NAME_TYPE,
        Core::AttributeValue(ArrayControllerIds::ATTR_VALUE_TYPE_ARRAY_CONTROLLER)));
}

ArrayController::~ArrayController() {}

bool ArrayController::IsSameDevice(const Core::Device *other) {
    const ArrayController *controller = dynamic_cast<const ArrayController *>(other);
    return controller != nullptr && controller->m_controllerKey == m_controllerKey;
}

void ArrayController::UpdateFrom(Common::shared_ptr<Core::Device> fresh) {
    const ArrayController *twin = dynamic_cast<const ArrayController *>(fresh.get());
    if (twin == nullptr || twin == this)
        return;
    clearAttributes();
    m_parityRaidSupported = twin->m_parityRaidSupported;
    m_advancedDataMirroringSupported = twin->m_advancedDataMirroringSupported;
    m_raid5Supported = twin->m_raid5Supported;
    m_extendedDriveMapSupported = twin->m_extendedDriveMapSupported;
    m_largeLogicalDriveSupported = twin->m_largeLogicalDriveSupported;
    m_splitMirrorSupported = twin->m_splitMirrorSupported;
    m_expansionMemorySize = twin->m_expansionMemorySize;
    m_powerlessTransformationSupported = twin->m_powerlessTransformationSupported;
    m_raidMode = twin->m_raidMode;
}

std::string ArrayController::BuildUniqueId() { return "AC:" + m_controllerKey; }

bool ArrayController::AppendChild(Common::shared_ptr<Core::Device> child) {
    if (isLogical(child)) {
        insertChild(m_children.end(), child);
        return true;
    }
    // Before the first array. Arrays only ever go at the end and everything
    // else before them, so they are the list's tail: found from the back
    // without walking the drives.
    Core::DeviceList::iterator it = m_children.end();
    while (it != m_children.begin()) {
        Core::DeviceList::iterator previous = it;
        --previous;
        if (!isLogical(*previous))
            break;
        it = previous;
    }
    insertChild(it, child);
    return true;
}

Core::OperationReturn ArrayController::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorArrayController>(visitor, *this);
}

bool ArrayController::isAllRaidRpiSupported() const {
    return isAttributeTrue(ArrayControllerIds::ATTR_NAME_ALL_RAID_RPI_SUPPORTED);
}

double ArrayController::backedCachePercent(Common::shared_ptr<Core::Device> controller,
                                           uint32_t policy) {
    if (policy == 0)
        return 100.0;
    if (controller.isNull())
        return 0.0;
    // The no-battery write cache is a logical drive setting that the
    // controller carries.
    if (policy == 2 &&
        controller->hasAttributeValue(DriveIds::ATTR_NAME_NO_BATTERY_WRITE_CACHE,
                                      DriveIds::ATTR_VALUE_NO_BATTERY_WRITE_CACHE_ENABLED))
        return 100.0;
    const unsigned int total = Common::toInteger<unsigned int>(
        controller->getAttributeAsString(ArrayControllerIds::ATTR_NAME_CACHE_SIZE_TOTAL));
    const unsigned int nonBacked = Common::toInteger<unsigned int>(
        controller->getAttributeAsString(ArrayControllerIds::ATTR_NAME_CACHE_SIZE_TOTAL_NON_BBBWC));
    // No total cache size (or a non-backed size above it): nothing is known
    // to be backed, so no share, never a division by zero.
    if (total == 0 || nonBacked > total)
        return 0.0;
    const double share = double(total - nonBacked) / double(total) * 100.0 / 5.0;
    return double(static_cast<long>(share) * 5);
}

bool ArrayController::isSpecialOOBModel(Common::shared_ptr<Core::Device> controller) {
    if (controller.isNull())
        return false;
    const std::string name =
        controller->getAttributeAsString(ArrayControllerIds::ATTR_NAME_CONTROLLER_NAME);
    for (const OOBModelRow &row : SPECIAL_OOB_MODELS) {
        const bool matches =
            row.wholeName ? name == row.name : name.find(row.name) != std::string::npos;
        if (matches)
            return true;
    }
    return false;
}

bool ArrayController::isOFAActive(const Common::shared_ptr<Core::Device> &controller) {
    return ::isOFAActive(controller);
}

} // namespace Schema
