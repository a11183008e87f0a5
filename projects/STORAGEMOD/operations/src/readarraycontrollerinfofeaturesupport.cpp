// Feature-page routines of the controller information read that turn page
// bits into yes/no attributes: software RAID, RAID levels and features,
// ports, drives, device re-query, NVMe, the backplane discovery protocol and
// the manufacturing record's layout. Each reads its page only within the
// page's own length and says FALSE without the page.
#include "readarraycontrollerinfo.h"

#include "controllerinforeads.h"
#include "controllerstructures.h"
#include "discoverports.h"
#include "discoverstorageenclosure.h"
#include "interfaceidentifier.h"
#include "physicaldriveattributes.h"
#include "readphysicaldriveinfo.h"
#include "requeryphysicaldevice.h"
#include "schemaarraycontroller.h"
#include "storageidentifiers.h"
#include "writedeviceblink.h"

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_CONTROLLER_SUPPORTS_BP_DISCOVERY_PROTOCOL_CONFIG);
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

using namespace ControllerInfoReads;

namespace {

namespace FeatureIds = Interface::StorageMod::ArrayController;

// Page A/1: bFlags1 at 4.
const PageBit SOFTWARE_RAID_BITS[] = {
    {&FeatureIds::ATTR_NAME_IS_SOFTWARE_RAID, 4, 0},
};

// Page 2/1: bFlags2 at 5, dwRAIDLevelSupportBitmap at 8 (bit b in byte
// 8 + b / 8).
const PageBit RAID_FEATURE_BITS[] = {
    {&FeatureIds::ATTR_NAME_MIN_STRIP_SIZE_SUPPORTED, 5, 6},
    {&FeatureIds::ATTR_NAME_4K_RAID_SUPPORTED, 5, 5},
    {&FeatureIds::ATTR_NAME_IS_QZV_SUPPORTED, 8, 4},       // RAID 6
    {&FeatureIds::ATTR_NAME_RAID_50_ENABLED, 8, 7},        // RAID 50
    {&FeatureIds::ATTR_NAME_RAID_60_ENABLED, 9, 0},        // RAID 60
    {&FeatureIds::ATTR_NAME_NWAY_MIRRORING_ENABLED, 9, 2}, // n-way mirroring
};

// Page 5/1: bFlags at 4, bFlags2 at 5.
const PageBit PORT_FEATURE_BITS[] = {
    {&FeatureIds::ATTR_NAME_DUAL_DOMAIN_ENABLED, 4, 0},
    {&FeatureIds::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED, 4, 3},
    {&FeatureIds::ATTR_NAME_LONG_BOX_CONNECTOR_NAME_SUPPORTED, 5, 0},
    {&FeatureIds::ATTR_NAME_CONTROLLER_PORT_RATE_LIMIT_SUPPORTED, 5, 1}, // PHY rate change
};

// Page 6/1: bFlags1 at 4, bFlags2 at 5, bVendorFlags1 at 6.
const PageBit DRIVE_FEATURE_BITS[] = {
    {&FeatureIds::ATTR_NAME_GASGAUGE_SUPPORTED, 4, 1},
    {&FeatureIds::ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED, 4, 3},
    {&FeatureIds::ATTR_NAME_HBA_MODE_LED_SUPPORT, 5, 0},
    {&FeatureIds::ATTR_NAME_BIT14_MISCFLAGS_ID_PHYS_DRIVE_SUPPORT, 5, 2},
    {&FeatureIds::ATTR_NAME_DRIVE_WRITE_CACHE_POLICY_SUPPORT, 5, 3},
    {&FeatureIds::ATTR_NAME_SED_INFO_SUPPORTED, 5, 4},
    {&FeatureIds::ATTR_NAME_DRIVE_LONG_PRODUCT_ID_SUPPORT, 5, 6},
    {&FeatureIds::ATTR_NAME_EXTENDED_DRIVE_DATA_SUPPORTED, 5, 7},
    {&FeatureIds::ATTR_NAME_DRIVE_AND_CARRIER_AUTHENTICATION_SUPPORT, 6, 0},
};

// Page E/2: dwDetailBitsSupported at 5, bit 0 the re-query.
const PageBit REQUERY_BITS[] = {
    {&FeatureIds::ATTR_NAME_REQUERY_COMMAND_SUPPORTED, 5, 0},
};

// Page D/1: bNVMeFlags at 4.
const PageBit NVME_BITS[] = {
    {&FeatureIds::ATTR_NAME_CONTROLLER_SUPPORTS_NVME_CONFIGURATION, 4, 1},
};

// Page E/7: one bAllowedProtocols byte per connector from 4 (bits 0 to 2:
// autodetect, UBM, SGPIO).
const size_t BACKPLANE_ALLOWED_PROTOCOLS = 4;
const size_t BACKPLANE_CONNECTORS = 16;
const uint8_t BACKPLANE_PROTOCOLS = 0x07;
// dwRebootReasons bit 3: the backplane discovery protocol changed.
const unsigned BACKPLANE_REBOOT_REASON = 3;

// Page E/8: bOEMID at 4.
const size_t MANUFACTURING_OEM_ID = 4;

} // namespace

namespace Operations {

void ReadArrayControllerInfo::publishSoftwareRaidFlag(Schema::ArrayController &controller,
                                                      const Reply &, const Reply &featurePages,
                                                      bool featurePagesAvailable) {
    if (featurePagesAvailable)
        publishPageBits(controller, featurePages, true, 0xA, 0x1, SOFTWARE_RAID_BITS);
}

void ReadArrayControllerInfo::publishRaidFeatureSupport(Schema::ArrayController &controller,
                                                        const Reply &, const Reply &featurePages,
                                                        bool featurePagesAvailable) {
    publishPageBits(controller, featurePages, featurePagesAvailable, 0x2, 0x1, RAID_FEATURE_BITS);
}

void ReadArrayControllerInfo::publishPortFeatureSupport(Schema::ArrayController &controller,
                                                        const Reply &, const Reply &featurePages,
                                                        bool featurePagesAvailable) {
    publishPageBits(controller, featurePages, featurePagesAvailable, 0x5, 0x1, PORT_FEATURE_BITS);
}

void ReadArrayControllerInfo::publishDriveFeatureSupport(Schema::ArrayController &controller,
                                                         const Reply &, const Reply &featurePages,
                                                         bool featurePagesAvailable) {
    publishPageBits(controller, featurePages, featurePagesAvailable, 0x6, 0x1, DRIVE_FEATURE_BITS);
}

void ReadArrayControllerInfo::publishRequerySupport(Schema::ArrayController &controller,
                                                    const Reply &, const Reply &featurePages,
                                                    bool featurePagesAvailable) {
    publishPageBits(controller, featurePages, featurePagesAvailable, 0xE, 0x2, REQUERY_BITS);
}

void ReadArrayControllerInfo::publishNVMeSupport(Schema::ArrayController &controller, const Reply &,
                                                 const Reply &featurePages,
                                                 bool featurePagesAvailable) {
    publishPageBits(controller, featurePages, featurePagesAvailable, 0xD, 0x1, NVME_BITS);
}

void ReadArrayControllerInfo::publishBPDiscoveryProtocolSupport(Schema::ArrayController &controller,
                                                                const Reply &identify,
                                                                const Reply &featurePages,
                                                                bool featurePagesAvailable) {
    bool configurable = false;
    Common::BoundedReader page;
    if (pageEntry(featurePages, featurePagesAvailable, 0xE, 0x7, page))
        for (size_t connector = 0; connector < BACKPLANE_CONNECTORS; ++connector) {
            uint8_t allowed = 0;
            page.u8(BACKPLANE_ALLOWED_PROTOCOLS + connector, allowed);
            configurable = configurable || (allowed & BACKPLANE_PROTOCOLS) != 0;
        }
    publishFlag(controller, FeatureIds::ATTR_NAME_CONTROLLER_SUPPORTS_BP_DISCOVERY_PROTOCOL_CONFIG,
                configurable);

    // The reboot reasons count only when the controller fills them (published
    // earlier by the reboot reasons routine).
    const bool rebootRequired =
        controller.isAttributeTrue(FeatureIds::ATTR_NAME_CONTROLLER_SUPPORTS_REBOOT_REASONS) &&
        bit32(identify, ControllerStructures::IdentifyController::REBOOT_REASONS,
              BACKPLANE_REBOOT_REASON);
    publishFlag(controller, FeatureIds::ATTR_NAME_REBOOT_REQUIRED_FOR_BACKPLANE_DISCOVERY_PROTOCOL,
                rebootRequired);
}

void ReadArrayControllerInfo::publishManufacturingDataFormat(Schema::ArrayController &controller,
                                                             const Reply &,
                                                             const Reply &featurePages,
                                                             bool featurePagesAvailable) {
    uint8_t oemId = 0;
    Common::BoundedReader page;
    pageEntry(featurePages, featurePagesAvailable, 0xE, 0x8, page);
    page.u8(MANUFACTURING_OEM_ID, oemId);
    publishText(controller, FeatureIds::ATTR_NAME_CONTROLLER_MANUFACTURING_DATA_FORMAT,
                oemId == 1 ? FeatureIds::ATTR_VALUE_CONTROLLER_MANUFACTURING_DATA_FORMAT_OEM1
                           : FeatureIds::ATTR_VALUE_CONTROLLER_MANUFACTURING_DATA_FORMAT_DEFAULT);
}

} // namespace Operations
