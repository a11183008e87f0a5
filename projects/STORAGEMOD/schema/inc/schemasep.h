#ifndef VARDEX_STORAGEMOD_SCHEMASEP_H
#define VARDEX_STORAGEMOD_SCHEMASEP_H

#include <cstdint>
#include <string>

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "interfacestoragemod.h"
#include "transport.h"

namespace Interface {
namespace StorageMod {
namespace SEP {
extern const char *ATTR_NAME_DEVICE_NUMBER;
// Read by the firmware-level tests; published by the read operations.
extern const char *ATTR_NAME_PRODUCT_ID;
extern const char *ATTR_NAME_FIRMWARE_REVISION;
// Kinds of enclosure processor (toSEPTypeValue).
extern const char *ATTR_VALUE_SEP_TYPE_SIMPLE;
extern const char *ATTR_VALUE_SEP_TYPE_DIRECT_SGPIO;
extern const char *ATTR_VALUE_SEP_TYPE_SGPIO_OVER_SMP;
extern const char *ATTR_VALUE_SEP_TYPE_SSP;
extern const char *ATTR_VALUE_SEP_TYPE_DIRECT_I2C;
} // namespace SEP
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// A storage enclosure processor: the enclosure-services device of an
// enclosure or backplane, reachable as its own SCSI target. BMIC commands
// climb to the owning controller; SCSI and CSMI requests go to its own
// address. Recognised again by the adapter identity and protocol address of
// its address.
class SEP
    : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, SEP>,
      public BMICForwardDevice,
      public ConcreteSCSIDevice,
      public ConcreteCSMIDevice,
      public DeviceOperationRegistry<SEP> {
public:
    // The product identifications of the two firmware groups: INQUIRY
    // product ids, 16 characters each, blank-padded, compared whole. Empty
    // entries match nothing. None is configured at start.
    struct FirmwareGroups {
        std::string groupA[2];
        std::string groupB[3];
    };

    // address: the device address text; locationKey: when not 0 the unique
    // id ends in the location text (the target address of a processor found
    // through a host bus adapter) instead of the device number.
    SEP(const std::string &address, unsigned char locationKey, const std::string &location);
    SEP(const SEP &other);
    ~SEP() override;

    // Field 19 of the address, read anew on every call.
    uint16_t getDeviceNumber() const;
    // The type value of an enclosure-processor type code; unknown codes are simple.
    static std::string toSEPTypeValue(const unsigned char &code);

    // Product id of group A and firmware revision at least 2.0.
    bool hasMinimumFirmwareGroupA();
    // Product id of group B and firmware revision at least 3.1.
    bool hasMinimumFirmwareGroupB();
    static void setFirmwareGroups(const FirmwareGroups &groups);
    static FirmwareGroups firmwareGroups();

    bool IsSameDevice(const Core::Device *other) override;
    std::string BuildUniqueId() override;
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

private:
    SEP &operator=(const SEP &) = delete;

    // True when the processor's product id is one of the texts and its
    // firmware revision reads at least minimum.
    bool hasMinimumFirmware(const std::string *productIds, size_t count, float minimum);

    uint16_t m_deviceNumber;
    unsigned char m_locationKey;
    std::string m_location;
};

} // namespace Schema

#endif
