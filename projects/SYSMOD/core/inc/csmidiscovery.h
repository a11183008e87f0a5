#ifndef VARDEX_SYSMOD_CSMIDISCOVERY_H
#define VARDEX_SYSMOD_CSMIDISCOVERY_H

#include "csmicommandhandler.h"
#include "csmistructures.h"
#include "devicenode.h"
#include "discoverphysicaldevices.h"
#include "map.h"

#include <cstdint>
#include <string>

// The SAS devices behind a CSMI host bus adapter. The walk asks the adapter
// for its phys, sends a standard INQUIRY (CSMI SSP pass-through) to each end
// device and walks each expander with SMP REPORT GENERAL and DISCOVER (CSMI
// SMP pass-through), descending into what the expander's phys lead to. The
// devices are collected by SAS address (each address inquired or walked
// once, which also ends cable loops), then turned into CSMI device addresses
// in the device-type map.
namespace Core {
namespace SysMod {

// One collected device.
struct CSMIPhysicalDeviceInfo {
    // 0x10 direct-access end device; 0x1D SES device; 0x20 edge and 0x30
    // fanout expander; 0x40 to 0x70 further expander-like codes.
    uint8_t deviceType = 0;
    uint8_t phyIdentifier = 0;        // HBA phy of the path
    uint8_t sasAddress[8] = {};       // as the CSMI and SMP structures hold it
    uint8_t parentPhyIdentifier = 0;  // HBA phy of the path behind an expander; else 0
    uint8_t parentSASAddress[8] = {}; // the expander's address behind an expander; else zeros
    uint8_t phyIndex = 0;             // HBA phy index or expander phy number it was found on

    // The SAS address bytes as one number, the first byte least significant.
    unsigned long long key() const;
};

} // namespace SysMod
} // namespace Core

namespace Interface {
namespace SysMod {
namespace Discovery {

// Collected devices by key, ascending.
typedef Common::map<unsigned long long, Core::SysMod::CSMIPhysicalDeviceInfo,
                    Common::less<unsigned long long>>
    CSMIDeviceMap;

// CSMI attached device types and target protocol bits.
enum : uint8_t {
    CSMI_END_DEVICE = 0x10,
    CSMI_SES_DEVICE = 0x1D,
    CSMI_EDGE_EXPANDER = 0x20,
    CSMI_FANOUT_EXPANDER = 0x30,
    CSMI_PROTOCOL_SATA = 0x01,
    CSMI_PROTOCOL_SMP = 0x02,
    CSMI_PROTOCOL_STP = 0x04,
    CSMI_PROTOCOL_SSP = 0x08
};

enum : uint8_t { SMP_FRAME_REQUEST = 0x40, SMP_REPORT_GENERAL = 0x00, SMP_DISCOVER = 0x10 };

enum {
    CSMI_INQUIRY_LENGTH = 116,
    CSMI_INQUIRY_SENSE_LENGTH = 40,
    CSMI_PARENT_SIZE = 9,        // HBA phy of the path, then the expander's SAS address
    CSMI_DISCOVER_PAUSE_MS = 50, // before every DISCOVER
    // Expanders walked behind one adapter at most, far above any real
    // topology: devices that keep reporting new expanders end the walk here.
    CSMI_MAX_EXPANDERS = 1024,
};

// Code and kind text of a collected device type: 0x20 and 0x30 (edge and
// fanout expanders) "EXPANDER" 5, 0x1D "SEP" 6, 0x10 "PHYSICAL_DRIVE" 0.
// False for every other type, which is not reported.
bool classifyCSMIDeviceType(uint8_t deviceType, unsigned short &code, const char *&kind);

// The device address of a collected device under the adapter's address.
std::string makeCSMIDeviceAddress(const DeviceAddress::Fields &adapter,
                                  const Core::SysMod::CSMIPhysicalDeviceInfo &device,
                                  const char *kind);

// Inquires the end device of the phy entity (Attached.bDeviceType 0x10) and
// enters it as a direct-access device or SES device; sequential-access and
// other devices and failed INQUIRYs are not entered. parent
// (CSMI_PARENT_SIZE bytes) is read only with hasParent.
void DiscoverCSMIEndDevice(CSMICommandHandler &handler, DeviceNode &node,
                           const CSMI_SAS_PHY_ENTITY *entity, bool hasParent, const uint8_t *parent,
                           CSMIDeviceMap &map, uint8_t phyIndex);

// Enters the expander of the phy entity unless its address is already in the
// map, then walks its phys (REPORT GENERAL, then one DISCOVER per phy after a
// pause), descending into end devices and expanders. When the map holds
// CSMI_MAX_EXPANDERS expanders, a further one is neither entered nor walked:
// a log line is written and the whole walk ends with what it found.
void DiscoverCSMIExpander(CSMICommandHandler &handler, DeviceNode &node,
                          const CSMI_SAS_PHY_ENTITY *entity, bool hasParent, const uint8_t *parent,
                          CSMIDeviceMap &map, uint8_t phyIndex);

} // namespace Discovery
} // namespace SysMod
} // namespace Interface

// The devices behind a CSMI host bus adapter into the device-type map
// (cleared first). Returns the number of addresses put into it.
unsigned int DiscoverCSMIPhysicalDevices(const std::string &address,
                                         Interface::SysMod::Discovery::DeviceTypeMap &map);

#endif
