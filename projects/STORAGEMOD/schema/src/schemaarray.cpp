#include "schemaarray.h"

#include "schemaarraycontroller.h"

#include "boundedreader.h"
#include "byteorder.h"
#include "cachelogcmds.h"
#include "executecommand.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "stringutils.h"

namespace Interface {
namespace StorageMod {
namespace Array {
INTERFACE_IDENTIFIER(ATTR_NAME_ARRAY_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_SPARE_REBUILD_MODE);
INTERFACE_IDENTIFIER(ATTR_VALUE_SPARE_REBUILD_MODE_DEDICATED);
INTERFACE_IDENTIFIER(ATTR_VALUE_SPARE_REBUILD_MODE_ROAMING);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVE_TYPE_MIXING_NOT_ALLOWED);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVE_TYPE_MIXING_NO_RESTRICTION);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVE_TYPE_MIXING_SAS_HDD_ONLY);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVE_TYPE_MIXING_SATA_HDD_ONLY);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVE_TYPE_MIXING_SSD_ONLY);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVE_TYPE_MIXING_SAS_SSD_ONLY);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVE_TYPE_MIXING_SATA_SSD_ONLY);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVE_TYPE_MIXING_SAS_ONLY);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVE_TYPE_MIXING_SATA_ONLY);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVE_TYPE_MIXING_NVME_ONLY);
INTERFACE_IDENTIFIER(ATTR_NAME_ARRAY_TYPE);
INTERFACE_IDENTIFIER(ATTR_VALUE_ARRAY_TYPE_CACHE);
} // namespace Array
} // namespace StorageMod
} // namespace Interface

namespace ArrayIds = Interface::StorageMod::Array;
using Common::BoundedReader;

namespace {

// The members of the cache configuration status that the restore uses.
enum : size_t {
    CACHE_CONFIG_STATUS_LENGTH = 512,
    READ_CACHE_SIZE_OFFSET = 4,            // wReadCacheSize
    WRITE_CACHE_SIZE_OFFSET = 6,           // wWriteCacheSize
    TOTAL_MEMORY_SIZE_OFFSET = 38,         // wTotalMemorySize
    MEMORY_SIZE_SHIFT_FACTOR_OFFSET = 217, // bMemorySizeShiftFactor
    DEFAULT_PERCENT_READ_CACHE_OFFSET = 226,
    DEFAULT_PERCENT_WRITE_CACHE_OFFSET = 227,
};
static_assert(DEFAULT_PERCENT_WRITE_CACHE_OFFSET < CACHE_CONFIG_STATUS_LENGTH,
              "the members lie inside the structure");

const char *const DRIVE_TYPE_MIXING_VALUES[] = {
    ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_NOT_ALLOWED,
    ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_NO_RESTRICTION,
    ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_SAS_HDD_ONLY,
    ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_SATA_HDD_ONLY,
    ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_SSD_ONLY,
    ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_SAS_SSD_ONLY,
    ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_SATA_SSD_ONLY,
    ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_SAS_ONLY,
    ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_SATA_ONLY,
    ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_NVME_ONLY,
};

} // namespace

namespace Schema {

Array::Array(uint16_t arrayNumber, const LogicalDriveMap &logicalDriveMap,
             const PhysicalDriveMap &dataDriveMap, const PhysicalDriveMap &transientDataDriveMap,
             const PhysicalDriveMap &spareDriveMap, const PhysicalDriveMap &activeSpareDriveMap,
             const PhysicalDriveMap &failedDriveMap,
             const Common::list<LogicalDriveEntry> &logicalDriveEntries, uint32_t spareRebuildMode,
             bool ioBypassEnabled)
    : m_logicalDriveEntries(logicalDriveEntries), m_arrayNumber(arrayNumber),
      m_logicalDriveMap(logicalDriveMap), m_dataDriveMap(dataDriveMap),
      m_transientDataDriveMap(transientDataDriveMap), m_spareDriveMap(spareDriveMap),
      m_activeSpareDriveMap(activeSpareDriveMap), m_failedDriveMap(failedDriveMap),
      m_spareRebuildMode(spareRebuildMode), m_ioBypassEnabled(ioBypassEnabled ? 1 : 0),
      m_ignoreDriveMaps(0) {
    addAttribute(Core::AttributePair(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                                     Core::AttributeValue(ArrayIds::ATTR_VALUE_TYPE_ARRAY)));
    addAttribute(Core::AttributePair(ArrayIds::ATTR_NAME_ARRAY_NUMBER,
                                     Core::AttributeValue(std::to_string(m_arrayNumber))));
    if (m_spareRebuildMode == SPARE_REBUILD_MODE_DEDICATED)
        addAttribute(Core::AttributePair(
            ArrayIds::ATTR_NAME_SPARE_REBUILD_MODE,
            Core::AttributeValue(ArrayIds::ATTR_VALUE_SPARE_REBUILD_MODE_DEDICATED)));
    else if (m_spareRebuildMode == SPARE_REBUILD_MODE_ROAMING)
        addAttribute(Core::AttributePair(
            ArrayIds::ATTR_NAME_SPARE_REBUILD_MODE,
            Core::AttributeValue(ArrayIds::ATTR_VALUE_SPARE_REBUILD_MODE_ROAMING)));
}

Array::Array(const Array &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, Array>(
          other),
      BMICForwardDevice(), DeviceOperationRegistry<Array>(),
      m_logicalDriveEntries(other.m_logicalDriveEntries), m_arrayNumber(other.m_arrayNumber),
      m_logicalDriveMap(other.m_logicalDriveMap), m_dataDriveMap(other.m_dataDriveMap),
      m_transientDataDriveMap(other.m_transientDataDriveMap),
      m_spareDriveMap(other.m_spareDriveMap), m_activeSpareDriveMap(other.m_activeSpareDriveMap),
      m_failedDriveMap(other.m_failedDriveMap), m_spareRebuildMode(other.m_spareRebuildMode),
      m_ioBypassEnabled(other.m_ioBypassEnabled), m_ignoreDriveMaps(other.m_ignoreDriveMaps) {}

Array::~Array() {}

std::string Array::BuildUniqueId() {
    // Without a controller above (never so for arrays that discovery builds)
    // the id is the tag and number alone.
    return owningControllerId(GetParent()) + ",A:" + std::to_string(m_arrayNumber);
}

bool Array::IsSameDevice(const Core::Device *other) {
    const Array *array = dynamic_cast<const Array *>(other);
    if (array == nullptr)
        return false;
    if (m_dataDriveMap == array->m_dataDriveMap)
        return true;
    if (m_logicalDriveMap != array->m_logicalDriveMap)
        return false;
    // The same logical drives on a changed drive set: the same array while
    // at least one data drive is shared.
    PhysicalDriveMap shared(m_dataDriveMap);
    shared &= array->m_dataDriveMap;
    return shared.setBitCount() != 0;
}

void Array::UpdateFrom(Core::DevicePtr fresh) {
    const Array *array = dynamic_cast<const Array *>(fresh.get());
    if (array == nullptr || array == this)
        return;
    m_arrayNumber = array->m_arrayNumber;
    m_logicalDriveMap = array->m_logicalDriveMap;
    m_dataDriveMap = array->m_dataDriveMap;
    m_transientDataDriveMap = array->m_transientDataDriveMap;
    m_spareDriveMap = array->m_spareDriveMap;
    m_activeSpareDriveMap = array->m_activeSpareDriveMap;
    m_failedDriveMap = array->m_failedDriveMap;
    m_spareRebuildMode = array->m_spareRebuildMode;
    m_logicalDriveEntries.clear();
    m_logicalDriveEntries = array->m_logicalDriveEntries;
    m_ioBypassEnabled = array->m_ioBypassEnabled;
    m_ignoreDriveMaps = 0;
}

Core::OperationReturn Array::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorArray>(visitor, *this);
}

std::string Array::toDriveTypeMixingValue(const unsigned char &code) {
    const size_t count = sizeof(DRIVE_TYPE_MIXING_VALUES) / sizeof(DRIVE_TYPE_MIXING_VALUES[0]);
    return code < count ? DRIVE_TYPE_MIXING_VALUES[code]
                        : ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_NOT_ALLOWED;
}

void Array::restoreDefaultCacheRatio(Array &array, Core::OperationReturn &result) {
    SenseControllerCommand<SenseControllerCacheConfigStatusTrait> sense;
    if (!executeCommandAndPublishStatus(sense, array, result))
        return;

    // A copy of the reply, as long as the structure (zeros where the reply
    // buffer is shorter).
    unsigned char image[CACHE_CONFIG_STATUS_LENGTH] = {};
    const BoundedReader reply =
        BoundedReader(sense.buffer(), sense.bufferSize()).prefix(CACHE_CONFIG_STATUS_LENGTH);
    reply.copyOut(0, reply.size(), image, sizeof(image));
    const BoundedReader status(image, sizeof(image));

    uint8_t defaultRead = 0;
    uint8_t defaultWrite = 0;
    uint8_t shiftFactor = 0;
    uint16_t totalMemory = 0;
    status.u8(DEFAULT_PERCENT_READ_CACHE_OFFSET, defaultRead);
    status.u8(DEFAULT_PERCENT_WRITE_CACHE_OFFSET, defaultWrite);
    status.u8(MEMORY_SIZE_SHIFT_FACTOR_OFFSET, shiftFactor);
    // The sense reply arrives in host order, and the write converts back to
    // the controller's.
    uint64_t totalMemoryMember = 0;
    readHostOrder(image, sizeof(image), TOTAL_MEMORY_SIZE_OFFSET, 2, totalMemoryMember);
    totalMemory = uint16_t(totalMemoryMember);

    double readPercent = defaultRead;
    double writePercent = defaultWrite;
    if (defaultRead == 0 && defaultWrite == 0) {
        readPercent = 10;
        writePercent = 90;
    }

    // No more write cache than the battery backs.
    Core::DevicePtr controller = findOwningArrayController(array.GetSharedThis());
    if (!controller.isNull()) {
        const double backed = ArrayController::backedCachePercent(controller, 2);
        if (writePercent > backed) {
            readPercent = 100 - backed;
            writePercent = backed;
        }
    }

    const unsigned int shift = shiftFactor % 32u;
    const uint32_t total = uint32_t(totalMemory) << shift;
    const double scaled = double(total) * writePercent;
    const uint64_t writeUnits = static_cast<uint64_t>(scaled / 100.0);
    const uint16_t writeSize = static_cast<uint16_t>(static_cast<uint32_t>(writeUnits) >> shift);
    uint16_t readSize = 0;
    if (readPercent > 0)
        readSize = static_cast<uint16_t>(totalMemory - writeSize);
    writeHostOrder(image, sizeof(image), WRITE_CACHE_SIZE_OFFSET, 2, writeSize);
    writeHostOrder(image, sizeof(image), READ_CACHE_SIZE_OFFSET, 2, readSize);

    SetControllerCommand<SetControllerCacheConfigStatusTrait> set(image, sizeof(image));
    executeCommandAndPublishStatus(set, array, result);
}

} // namespace Schema
