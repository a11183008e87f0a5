// The NVMe identification of a drive found as an operating-system volume
// below an adapter.

#include "driveidentification.h"

#include "adapterfields.h"
#include "attributesource.h"
#include "deviceaddress.h"
#include "fmitem.h"
#include "interfaceidentifier.h"
#include "marketingblocks.h"
#include "nvmecmds.h"
#include "schemahostbusadapter.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "schemaphysicaldrive.h"
#include "stringutils.h"
#include "transport.h"

#include <cstdlib>
#include <cstring>

namespace Interface {
namespace StorageMod {
namespace NonZentaArrayPhysicalDrive {
INTERFACE_IDENTIFIER(ATTR_NAME_NVME_FW_ACTIVATION_WITHOUT_RESET_SUPPORT);
INTERFACE_IDENTIFIER(ATTR_VALUE_NVME_FW_ACTIVATION_WITHOUT_RESET_SUPPORT_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_NVME_FW_ACTIVATION_WITHOUT_RESET_SUPPORT_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_NVME_FW_SLOT_COUNT);
INTERFACE_IDENTIFIER(ATTR_NAME_NVME_FW_SLOT_1_READ_ONLY);
INTERFACE_IDENTIFIER(ATTR_VALUE_NVME_FW_SLOT_1_READ_ONLY_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_NVME_FW_SLOT_1_READ_ONLY_FALSE);
} // namespace NonZentaArrayPhysicalDrive

namespace HostBusAdapter {
INTERFACE_IDENTIFIER(ATTR_NAME_NVME_DATA_EXTRACTION_METHOD);
INTERFACE_IDENTIFIER(ATTR_VALUE_NVME_DATA_EXTRACTION_METHOD_NONE);
INTERFACE_IDENTIFIER(ATTR_VALUE_NVME_DATA_EXTRACTION_METHOD_NATIVE);
} // namespace HostBusAdapter
} // namespace StorageMod
} // namespace Interface

namespace {

namespace PD = Interface::StorageMod::PhysicalDrive;
namespace NZ = Interface::StorageMod::NonZentaArrayPhysicalDrive;
namespace HBA = Interface::StorageMod::HostBusAdapter;
using AdapterFields::publish;
using Interface::SysMod::DeviceAddress;
using Operations::DriveIdentity::trimmedField;

// Controller identify fields.
const size_t SERIAL_NUMBER = 4, SERIAL_NUMBER_SIZE = 20;
const size_t MODEL_NUMBER = 24, MODEL_NUMBER_SIZE = 40;
const size_t FIRMWARE_REVISION = 64, FIRMWARE_REVISION_SIZE = 8;
const size_t FIRMWARE_UPDATES = 260;
// Namespace identify fields.
const size_t NAMESPACE_SIZE = 0;
const size_t FORMATTED_LBA_SIZE = 26;
const size_t EUI64 = 120, EUI64_SIZE = 8;
const size_t LBA_FORMATS = 128, LBA_FORMAT_SIZE = 4, LBA_DATA_SIZE = 2;
const uint16_t BLOCK_SIZE_4K = 4096;
const size_t NAMESPACE_DATA_SIZE = 4096;
const uint32_t FIRST_NAMESPACE = 1;

// A namespace id: decimal digits only, 1 to FFFFFFFEh; 0 for anything else.
uint32_t namespaceIdOf(const std::string &text) {
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    return value == 0 || value >= 0xFFFFFFFFull ? 0 : uint32_t(value);
}

// The namespace of a volume: its sysfs "nsid" attribute, else the number
// after the last "n" of its name (nvme0n2, nvme1c1n2); the first namespace
// when neither tells.
uint32_t volumeNamespaceId(const DeviceAddress::Fields &volume) {
    uint32_t id = namespaceIdOf(
        Common::trim(FMItem(volume[DeviceAddress::adapterId] + "/nsid").readFirstLine()));
    if (id != 0)
        return id;
    const std::string name = FMItem::baseName(volume[DeviceAddress::nodeName]);
    const std::string::size_type n = name.rfind('n');
    if (n != std::string::npos)
        id = namespaceIdOf(name.substr(n + 1));
    return id != 0 ? id : FIRST_NAMESPACE;
}

// A controller answers an id it does not have (an inactive namespace) with
// a zeroed structure.
bool allZero(const unsigned char *data, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

} // namespace

namespace Operations {

namespace DriveIdentity {

void publishNvmeController(Core::Device &drive, const unsigned char *controller) {
    publish(drive, PD::ATTR_NAME_INTERFACE, PD::ATTR_VALUE_INTERFACE_NVME_SSD);
    publish(drive, PD::ATTR_NAME_PROTOCOL, PD::ATTR_VALUE_PROTOCOL_NVME);
    publish(drive, PD::ATTR_NAME_MEDIA_TYPE, PD::ATTR_VALUE_MEDIA_TYPE_SSD);
    publish(drive, PD::ATTR_NAME_SERIAL_NUMBER,
            trimmedField(controller + SERIAL_NUMBER, SERIAL_NUMBER_SIZE));
    publish(drive, PD::ATTR_NAME_DRIVE_MODEL,
            trimmedField(controller + MODEL_NUMBER, MODEL_NUMBER_SIZE));
    publish(drive, PD::ATTR_NAME_FIRMWARE_REVISION,
            trimmedField(controller + FIRMWARE_REVISION, FIRMWARE_REVISION_SIZE));

    const uint8_t updates = controller[FIRMWARE_UPDATES];
    publish(drive, NZ::ATTR_NAME_NVME_FW_ACTIVATION_WITHOUT_RESET_SUPPORT,
            (updates & 0xF0) != 0 ? NZ::ATTR_VALUE_NVME_FW_ACTIVATION_WITHOUT_RESET_SUPPORT_TRUE
                                  : NZ::ATTR_VALUE_NVME_FW_ACTIVATION_WITHOUT_RESET_SUPPORT_FALSE);
    Core::AttributePublisher::publishAttribute(
        drive,
        Core::AttributePair(NZ::ATTR_NAME_NVME_FW_SLOT_COUNT,
                            Core::AttributeValue(uint8_t((updates >> 1) & 0x07))),
        false);
    publish(drive, NZ::ATTR_NAME_NVME_FW_SLOT_1_READ_ONLY,
            (updates & 0x01) != 0 ? NZ::ATTR_VALUE_NVME_FW_SLOT_1_READ_ONLY_TRUE
                                  : NZ::ATTR_VALUE_NVME_FW_SLOT_1_READ_ONLY_FALSE);
}

void publishNvmeNamespace(Core::Device &drive, const unsigned char *ns) {
    const size_t format = ns[FORMATTED_LBA_SIZE] & 0x0F;
    const unsigned dataSize = ns[LBA_FORMATS + LBA_FORMAT_SIZE * format + LBA_DATA_SIZE] & 0x1F;
    // Held in 16 bits: a data size of 2^16 or more gives 0.
    const uint16_t blockSize = uint16_t(1u << dataSize);
    uint64_t totalBlocks = 0;
    for (size_t i = 0; i < 8; ++i)
        totalBlocks |= uint64_t(ns[NAMESPACE_SIZE + i]) << (8 * i);
    publishSizes(drive, totalBlocks, blockSize);
    publish(drive, PD::ATTR_NAME_INTERFACE,
            blockSize == BLOCK_SIZE_4K ? std::string(PD::ATTR_VALUE_INTERFACE_NVME_SSD) + "_4K"
                                       : std::string(PD::ATTR_VALUE_INTERFACE_NVME_SSD));
    publish(drive, PD::ATTR_NAME_MARKETING_BLOCKS, getMarketingBlocks(drive));
    publish(drive, PD::ATTR_NAME_WWID, bytesToHexString(ns + EUI64, EUI64_SIZE, ""));
}

} // namespace DriveIdentity

bool identifyNvmeDrive(const Common::shared_ptr<Core::Device> &adapter,
                       const Common::shared_ptr<Core::Device> &drivePtr,
                       const std::string &volumeAddress) {
    if (adapter.get() != nullptr)
        publish(*adapter, HBA::ATTR_NAME_NVME_DATA_EXTRACTION_METHOD,
                HBA::ATTR_VALUE_NVME_DATA_EXTRACTION_METHOD_NONE);
    Schema::NonZentaArrayPhysicalDrive *drive =
        dynamic_cast<Schema::NonZentaArrayPhysicalDrive *>(drivePtr.get());
    if (drive == nullptr)
        return false;
    NVMEDevice &device = *drive;

    NVMEIdentifyController controller;
    const bool identified = controller.execute(device);
    publish(*drive, HBA::ATTR_NAME_DEVICE_NODE_NAME,
            DeviceAddress::split(volumeAddress)[DeviceAddress::nodeName]);
    if (!identified)
        return false;
    if (adapter.get() != nullptr)
        publish(*adapter, HBA::ATTR_NAME_NVME_DATA_EXTRACTION_METHOD,
                HBA::ATTR_VALUE_NVME_DATA_EXTRACTION_METHOD_NATIVE);
    DriveIdentity::publishNvmeController(*drive, controller.buffer().get());

    // Each namespace volume is its own drive, read with its own id. A
    // namespace that the controller does not answer leaves the sizes out.
    NVMEIdentifyNamespace ns(volumeNamespaceId(DeviceAddress::split(volumeAddress)));
    if (ns.execute(device) && !allZero(ns.buffer().get(), NAMESPACE_DATA_SIZE))
        DriveIdentity::publishNvmeNamespace(*drive, ns.buffer().get());
    return true;
}

} // namespace Operations
