#ifndef VARDEX_STORAGEMOD_SCHEMAHOSTBUSADAPTER_H
#define VARDEX_STORAGEMOD_SCHEMAHOSTBUSADAPTER_H

#include <string>

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "interfacestoragemod.h"
#include "sharedptr.h"
#include "transport.h"

namespace Interface {
namespace StorageMod {
namespace HostBusAdapter {
// Identity attributes published by adapter discovery; the unique id is made
// from the first of them that the adapter carries.
extern const char *ATTR_NAME_DEVICE_NODE_NAME;
extern const char *ATTR_NAME_DEVICE_IDE_CHANNEL;
extern const char *ATTR_NAME_WWN_PORT;
extern const char *ATTR_NAME_SAS_ADDRESS; // a list of values
extern const char *ATTR_NAME_PCI_DOMAIN;
extern const char *ATTR_NAME_PCI_BUS;
extern const char *ATTR_NAME_PCI_DEVICE;
extern const char *ATTR_NAME_PCI_FUNCTION;
extern const char *ATTR_NAME_DEVICE_ID;
extern const char *ATTR_NAME_SUBSYSTEM_ID;
extern const char *ATTR_NAME_MARKETING_NAME;
} // namespace HostBusAdapter
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// A storage adapter that is not an array controller (CSMI, generic or NVMe
// adapter). It sends SCSI requests over its own address; its identity lives
// in its attributes.
class HostBusAdapter
    : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                                      HostBusAdapter>,
      public ConcreteSCSIDevice,
      public DeviceOperationRegistry<HostBusAdapter> {
public:
    explicit HostBusAdapter(const std::string &deviceAddress);
    HostBusAdapter(const HostBusAdapter &other);
    ~HostBusAdapter() override;

    // "HBA:" + the identity text chosen from the attributes, first that
    // applies (an attribute with an empty text counts as absent):
    //   1. CRC-32 of the device node name in decimal, then ":" + IDE channel
    //      when one is published;
    //   2. the port WWN;
    //   3. the first SAS address of the list;
    //   4. PCI domain "_" bus "_" device "_" function, present parts only,
    //      then ":" + the host number for a SCSI host's own entry, which
    //      names no PCI function (bus type "OTHER", host name "host<N>");
    //   5. the device id; 6. the subsystem id; 7. the marketing name;
    //   8. ":Fallthru:" + CRC-32 of the adapter's device address in decimal.
    // Recomputed on every call, so it follows the attributes.
    std::string BuildUniqueId() override;
    // Another adapter whose id is made by the same rule from the same texts.
    // Unlike comparing the ids, this never takes two adapters whose texts
    // merely share a CRC-32 for one.
    bool IsSameDevice(const Core::Device *other) override;
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

private:
    // The id text after "HBA:" and, in record, the rule and the texts it was
    // made from, each text with its length in front.
    std::string identity(std::string &record) const;
};

} // namespace Schema

#endif
