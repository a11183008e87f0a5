#ifndef VARDEX_STORAGEMOD_SCHEMANONZENTAARRAYPHYSICALDRIVE_H
#define VARDEX_STORAGEMOD_SCHEMANONZENTAARRAYPHYSICALDRIVE_H

#include <string>

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "interfacestoragemod.h"
#include "sharedptr.h"
#include "transport.h"

namespace Schema {

// A drive reached directly through the operating system (behind a host bus
// adapter or in an enclosure), owned by no array controller. It is known by
// its device addresses, condensed into a CRC-32 key at construction.
class NonZentaArrayPhysicalDrive
    : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                                      NonZentaArrayPhysicalDrive>,
      public ConcreteSCSIDevice,
      public ConcreteATADevice,
      public ConcreteCSMIDevice,
      public ConcreteNVMEDevice,
      public DeviceOperationRegistry<NonZentaArrayPhysicalDrive> {
public:
    // The SCSI, ATA and CSMI transports take the drive address, the NVMe
    // transport the NVMe address (discovery may pass the same text twice).
    NonZentaArrayPhysicalDrive(const std::string &driveAddress, const std::string &nvmeAddress);
    NonZentaArrayPhysicalDrive(const NonZentaArrayPhysicalDrive &other);
    ~NonZentaArrayPhysicalDrive() override;

    // The identity text: each address split into its fields and joined
    // again, drive address first, no separator between the two.
    static std::string identityText(const std::string &driveAddress,
                                    const std::string &nvmeAddress);
    // "NONZAPD:" + decimal CRC-32 (zlib, initial 0) of the identity text
    // followed by zero bytes up to 1024 bytes, or by one zero byte when the
    // text has 1024 bytes or more: every byte of the text takes part.
    static std::string keyFor(const std::string &identity);

    // The key, wherever the drive sits.
    std::string BuildUniqueId() override;
    // Another such drive with the same key made from the same identity text.
    bool IsSameDevice(const Core::Device *other) override;
    // The identity, from which the key IsSameDevice also compares is made.
    std::string TwinKey() const override;
    // The kept drive keeps only what the new discovery publishes.
    void UpdateFrom(Core::DevicePtr fresh) override;
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

    std::string getKey() const { return m_key; }

private:
    std::string m_identity;
    std::string m_key;
};

} // namespace Schema

#endif
