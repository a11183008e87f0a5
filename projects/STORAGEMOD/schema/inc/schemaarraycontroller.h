#ifndef VARDEX_STORAGEMOD_SCHEMAARRAYCONTROLLER_H
#define VARDEX_STORAGEMOD_SCHEMAARRAYCONTROLLER_H

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "interfacestoragemod.h"
#include "sharedptr.h"
#include "transport.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Identifiers of the array controller beside those of the command layer.
namespace Interface {
namespace StorageMod {
namespace ArrayController {
// Cache sizes as decimal texts.
extern const char *ATTR_NAME_CACHE_SIZE_TOTAL;
extern const char *ATTR_NAME_CACHE_SIZE_TOTAL_NON_BBBWC;
// The controller-name identifier of the controller's model.
extern const char *ATTR_NAME_CONTROLLER_NAME;
extern const char *ATTR_NAME_ALL_RAID_RPI_SUPPORTED;
extern const char *ATTR_VALUE_ALL_RAID_RPI_SUPPORTED_TRUE;
extern const char *ATTR_VALUE_ALL_RAID_RPI_SUPPORTED_FALSE;
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

namespace Schema {
class ArrayController;
}

// Sets the controller's cached capability flags from its identify reply and
// its feature-page reply (schemasensefeature.h).
void setFeatureFlags(Schema::ArrayController &controller, const unsigned char *identify,
                     size_t identifySize, const unsigned char *featurePages,
                     size_t featurePagesSize, bool pagesSupported);

// True when the device's type is the array type; false for a null device and
// for one without a type.
bool isLogical(Common::shared_ptr<Core::Device> device);

namespace Schema {

// One RAID array controller: the top of a controller's subtree and the
// device that sends controller (BMIC) and SCSI commands for everything below
// it. Both transports are built from the same device address.
//
// Besides the attributes, it caches capability facts that operations read
// many times: written by the flag parser (setFeatureFlags) and the
// controller information read, taken over from a rediscovered twin by
// UpdateFrom. Its arrays always follow all its other children.
class ArrayController
    : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                                      ArrayController>,
      public ConcreteBMICDevice,
      public ConcreteSCSIDevice,
      public DeviceOperationRegistry<ArrayController> {
public:
    // Publishes ATTR_NAME_TYPE only. controllerKey is discovery's identity
    // key of the adapter.
    ArrayController(const std::string &address, uint16_t maxLogicalDrives,
                    uint16_t maxPhysicalDrives, const std::string &controllerKey);
    ArrayController(const ArrayController &other) = default;
    ~ArrayController() override;

    // The same class and an equal key, whatever the addresses.
    bool IsSameDevice(const Core::Device *other) override;
    // From a rediscovered twin: empties the attribute map (the core then
    // copies the twin's attributes in) and takes over the cached fields. A
    // null or foreign device, or this device itself, changes nothing.
    void UpdateFrom(Common::shared_ptr<Core::Device> fresh) override;
    // "AC:" + key; independent of the parent.
    std::string BuildUniqueId() override;
    // Arrays at the end; any other child before the first array. Each group
    // keeps insertion order. True.
    bool AppendChild(Common::shared_ptr<Core::Device> child) override;
    // Dispatches to Schema::VisitorArrayController.
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

    bool isParityRaidSupported() const { return m_parityRaidSupported; }
    bool isAdvancedDataMirroringSupported() const { return m_advancedDataMirroringSupported; }
    bool isRaid5Supported() const { return m_raid5Supported; }
    bool isExtendedDriveMapSupported() const { return m_extendedDriveMapSupported; }
    bool isLargeLogicalDriveSupported() const { return m_largeLogicalDriveSupported; }
    bool isSplitMirrorSupported() const { return m_splitMirrorSupported; }
    bool isPowerlessTransformationSupported() const { return m_powerlessTransformationSupported; }
    void setPowerlessTransformationSupported(bool supported) {
        m_powerlessTransformationSupported = supported;
    }
    bool hasExpansionMemory() const { return m_expansionMemorySize != 0; }
    void setExpansionMemorySize(uint32_t size) { m_expansionMemorySize = size; }
    uint32_t getExpansionMemorySize() const { return m_expansionMemorySize; }
    bool isRaidMode() const { return m_raidMode; }

    // ATTR_NAME_ALL_RAID_RPI_SUPPORTED is present and true.
    bool isAllRaidRpiSupported() const;

    // The share of the cache that is backed, in percent rounded down to a
    // multiple of 5; 100 for policy 0, and for policy 2 when the controller's
    // no-battery write cache is enabled. A total cache size of 0 (or absent),
    // or a non-backed size above the total, has no share: -1.
    static double backedCachePercent(Common::shared_ptr<Core::Device> controller, uint32_t policy);
    // The controller's model is one of the models with the special
    // out-of-band interface (a model family matched as part of the name, two
    // models matched whole).
    static bool isSpecialOOBModel(Common::shared_ptr<Core::Device> controller);
    // While the controller performs online firmware activation (see
    // sharedfilters.h).
    static bool isOFAActive(const Common::shared_ptr<Core::Device> &controller);

private:
    friend void ::setFeatureFlags(ArrayController &controller, const unsigned char *identify,
                                  size_t identifySize, const unsigned char *featurePages,
                                  size_t featurePagesSize, bool pagesSupported);

    std::string m_controllerKey;
    bool m_parityRaidSupported;
    bool m_advancedDataMirroringSupported;
    bool m_raid5Supported;
    bool m_extendedDriveMapSupported;
    bool m_largeLogicalDriveSupported;
    bool m_splitMirrorSupported;
    uint32_t m_expansionMemorySize;
    bool m_powerlessTransformationSupported;
    bool m_raidMode;
};

} // namespace Schema

#endif
