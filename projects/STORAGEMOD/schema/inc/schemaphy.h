#ifndef VARDEX_STORAGEMOD_SCHEMAPHY_H
#define VARDEX_STORAGEMOD_SCHEMAPHY_H

#include <cstdint>
#include <string>

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "interfacestoragemod.h"
#include "sharedptr.h"
#include "transport.h"

namespace Interface {
namespace StorageMod {
namespace Phy {
// Held as an unsigned 16-bit number, not as text.
extern const char *ATTR_NAME_PHY_NUMBER;

// Link rates of a phy, in three families (maximum, negotiated, negotiated
// physical) over the same suffixes. The physical drive's code tables return
// them; phy discovery publishes them on each phy.
extern const char *ATTR_VALUE_MAXIMUM_LINK_RATE_UNKNOWN;
extern const char *ATTR_VALUE_MAXIMUM_LINK_RATE_PHY_DISABLED;
extern const char *ATTR_VALUE_MAXIMUM_LINK_RATE_NEGOTIATION_FAILED;
extern const char *ATTR_VALUE_MAXIMUM_LINK_RATE_SATA_SPIN_UP_HOLD;
extern const char *ATTR_VALUE_MAXIMUM_LINK_RATE_1_5_GBPS;
extern const char *ATTR_VALUE_MAXIMUM_LINK_RATE_3_0_GBPS;
extern const char *ATTR_VALUE_MAXIMUM_LINK_RATE_6_0_GBPS;
extern const char *ATTR_VALUE_MAXIMUM_LINK_RATE_12_0_GBPS;
extern const char *ATTR_VALUE_MAXIMUM_LINK_RATE_22_5_GBPS;
extern const char *ATTR_VALUE_MAXIMUM_LINK_RATE_PCIE_GEN1;
extern const char *ATTR_VALUE_MAXIMUM_LINK_RATE_PCIE_GEN2;
extern const char *ATTR_VALUE_MAXIMUM_LINK_RATE_PCIE_GEN3;
extern const char *ATTR_VALUE_MAXIMUM_LINK_RATE_PCIE_GEN4;
extern const char *ATTR_VALUE_MAXIMUM_LINK_RATE_PCIE_GEN5;

extern const char *ATTR_VALUE_NEGOTIATED_LINK_RATE_UNKNOWN;
extern const char *ATTR_VALUE_NEGOTIATED_LINK_RATE_PHY_DISABLED;
extern const char *ATTR_VALUE_NEGOTIATED_LINK_RATE_NEGOTIATION_FAILED;
extern const char *ATTR_VALUE_NEGOTIATED_LINK_RATE_SATA_SPIN_UP_HOLD;
extern const char *ATTR_VALUE_NEGOTIATED_LINK_RATE_1_5_GBPS;
extern const char *ATTR_VALUE_NEGOTIATED_LINK_RATE_3_0_GBPS;
extern const char *ATTR_VALUE_NEGOTIATED_LINK_RATE_6_0_GBPS;
extern const char *ATTR_VALUE_NEGOTIATED_LINK_RATE_12_0_GBPS;
extern const char *ATTR_VALUE_NEGOTIATED_LINK_RATE_22_5_GBPS;
extern const char *ATTR_VALUE_NEGOTIATED_LINK_RATE_PCIE_GEN1;
extern const char *ATTR_VALUE_NEGOTIATED_LINK_RATE_PCIE_GEN2;
extern const char *ATTR_VALUE_NEGOTIATED_LINK_RATE_PCIE_GEN3;
extern const char *ATTR_VALUE_NEGOTIATED_LINK_RATE_PCIE_GEN4;
extern const char *ATTR_VALUE_NEGOTIATED_LINK_RATE_PCIE_GEN5;

extern const char *ATTR_VALUE_NEGOTIATED_PHYSICAL_LINK_RATE_UNKNOWN;
extern const char *ATTR_VALUE_NEGOTIATED_PHYSICAL_LINK_RATE_PHY_DISABLED;
extern const char *ATTR_VALUE_NEGOTIATED_PHYSICAL_LINK_RATE_NEGOTIATION_FAILED;
extern const char *ATTR_VALUE_NEGOTIATED_PHYSICAL_LINK_RATE_SATA_SPIN_UP_HOLD;
extern const char *ATTR_VALUE_NEGOTIATED_PHYSICAL_LINK_RATE_1_5_GBPS;
extern const char *ATTR_VALUE_NEGOTIATED_PHYSICAL_LINK_RATE_3_0_GBPS;
extern const char *ATTR_VALUE_NEGOTIATED_PHYSICAL_LINK_RATE_6_0_GBPS;
extern const char *ATTR_VALUE_NEGOTIATED_PHYSICAL_LINK_RATE_12_0_GBPS;
extern const char *ATTR_VALUE_NEGOTIATED_PHYSICAL_LINK_RATE_22_5_GBPS;
extern const char *ATTR_VALUE_NEGOTIATED_PHYSICAL_LINK_RATE_PCIE_GEN1;
extern const char *ATTR_VALUE_NEGOTIATED_PHYSICAL_LINK_RATE_PCIE_GEN2;
extern const char *ATTR_VALUE_NEGOTIATED_PHYSICAL_LINK_RATE_PCIE_GEN3;
extern const char *ATTR_VALUE_NEGOTIATED_PHYSICAL_LINK_RATE_PCIE_GEN4;
extern const char *ATTR_VALUE_NEGOTIATED_PHYSICAL_LINK_RATE_PCIE_GEN5;
} // namespace Phy
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// One phy (link of a SAS or SATA port) of an expander, a drive, an enclosure
// processor or a tape drive. No address of its own: controller commands
// climb to the controller.
class Phy
    : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, Phy>,
      public BMICForwardDevice,
      public DeviceOperationRegistry<Phy> {
public:
    explicit Phy(const uint16_t &phyNumber);
    Phy(const Phy &other);
    ~Phy() override;

    // The parent's id, ",PY:" and the phy number; "xxx" without a parent.
    std::string BuildUniqueId() override;
    // Another phy with the same number.
    bool IsSameDevice(const Core::Device *other) override;
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

    uint16_t getPhyNumber() const { return m_phyNumber; }

private:
    uint16_t m_phyNumber;
};

} // namespace Schema

#endif
