#include "placeholderoperations.h"

#include "STORAGEMOD/operations/registrationtestsupport.h"

#include "filter.h"
#include "interfacekoralmod.h"
#include "schemaremotevolume.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

namespace KM = Interface::KORALMod;

// Every operation class that is registered before its work is written. A
// class whose operation is built leaves this list together with its row of
// the placeholder list.
const char *const PLACEHOLDER_CLASSES[] = {
    "ReadArrayControllerInfo",
    "WriteAllowedControllerDiscovery",
    "ReadOFAStatus",
    "ReadPhysicalDriveInfo",
    "ReadPortInfo",
    "ReadStorageEnclosureInfo",
    "ReadArrayInfo",
    "ReadLogicalDriveInfo",
    "ReadExpandRebuildInfo",
    "ReadExtendedInfo",
    "ReadArrayControllerBootableStatus",
    "ReadDeviceLEDInfo",
    "WriteBusRescanType",
    "WriteSetCapabilityMask",
    "WriteCacheSettings",
    "WriteDeviceBlink",
    "WriteStorageReenumerate",
    "RequeryPhysicalDevice",
    "WriteSCSICommand",
    "WriteBMICCommand",
    "ReadSCSICommand",
    "ReadBMICCommand",
    "SendSMPCommand",
    "ReadDeviceDiagnosticInfo",
    "WriteRefreshLogicalDrives",
    "ReadConfigurationData",
    "ReadArrayControllerManufacturingData",
    "ReadPMSData",
    "WriteRescanPhysicalDrives",
    "ReadDebugLog",
    "ReadLinkErrors",
    "WriteRecoverCacheModule",
    "WriteSetPMSState",
    "ReadSSDCacheStats",
    "WriteFailPhysicalDrive",
    "ReadPhysicalDriveExtInfo",
    "ReadSEPInfo",
    "WriteFlashArrayControllerFirmware",
    "WriteFlashNVRAM",
    "ReadNVRAM",
    "WriteFlashFBWC",
    "WriteFlashSEPFirmware",
    "WriteToggleActiveRomImage",
    "WriteSoftResetArrayController",
    "WriteBackgroundActivity",
    "WriteFlashSESFirmware",
    "WriteResetSEP",
    "WriteFlashDriveZentaCarrier",
    "WriteFlashPhysicalDrive",
    "WriteFlashTapeDrive",
    "SenseDeferredUpdate",
    "PhysicalDriveWriteDeferredUpdate",
    "WriteFlashBackplanePIC",
};

const Operations::PlaceholderRow *rowOf(const std::string &className) {
    for (size_t i = 0; i < Operations::placeholderRowCount(); ++i)
        if (className == Operations::placeholderRows()[i].className)
            return &Operations::placeholderRows()[i];
    return nullptr;
}

} // namespace

// Each placeholder carries the class name, operation name, kind and pass
// flags its registrations rely on, is unavailable on every device and never
// reports success when performed anyway.
TEST(PlaceholderOperations, EveryPlaceholderKeepsItsFactsAndNeverRuns) {
    const size_t named = sizeof(PLACEHOLDER_CLASSES) / sizeof(PLACEHOLDER_CLASSES[0]);
    EXPECT_EQ(named, Operations::placeholderRowCount());
    std::set<std::string> operationNames;
    Common::shared_ptr<Core::Device> device(new Schema::RemoteVolume());
    for (const char *className : PLACEHOLDER_CLASSES) {
        SCOPED_TRACE(className);
        const Operations::PlaceholderRow *row = rowOf(className);
        const RegistrationTest::OperationFact *fact = RegistrationTest::factOfClass(className);
        ASSERT_NE(nullptr, row);
        ASSERT_NE(nullptr, fact);
        EXPECT_STREQ(fact->operationName, row->operationName);
        EXPECT_EQ(fact->kind, row->kind);
        EXPECT_EQ(fact->flags, row->flags);
        EXPECT_TRUE(operationNames.insert(row->operationName).second);

        Common::shared_ptr<Core::DeviceOperation> operation = row->create();
        EXPECT_EQ(fact->operationName, operation->name());
        EXPECT_EQ(fact->kind, operation->type());
        EXPECT_EQ(fact->flags, operation->flags());

        Core::FilterReturn verdict = operation->pFilterImpl()->apply(device);
        EXPECT_FALSE(verdict.available);
        EXPECT_EQ(KM::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_IMPLEMENTED,
                  verdict.getAttributeAsString(
                      KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON));
        Core::OperationReturn result = operation->visit(*device);
        EXPECT_FALSE(result.isSuccess());
        EXPECT_EQ(KM::OperationReturn::ATTR_VALUE_STATUS_NOT_SUPPORTED,
                  result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_STATUS));
    }
}
