// The CSMI walk over a host bus adapter's phys and expanders.
#include "csmidiscovery.h"

#include "boundedreader.h"
#include "debuglog.h"
#include "deviceaddress.h"
#include "timeseam.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

enum { CSMI_DISCOVERY_LOG = 8 };

} // namespace

namespace Core {
namespace SysMod {

// Packs the SAS address with its last byte on top: 50 01 43 80 00 00 00 01 becomes
// 0x0100000080430150. The number serves as an identity for the device map and does not read like
// the printed address.
unsigned long long CSMIPhysicalDeviceInfo::key() const {
    unsigned long long value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | sasAddress[i];
    return value;
}

} // namespace SysMod
} // namespace Core

namespace Interface {
namespace SysMod {
namespace Discovery {

using Core::SysMod::CSMIPhysicalDeviceInfo;

namespace {

// Frame bytes of the SMP responses that the walk reads.
enum {
    REPORT_GENERAL_NUMBER_OF_PHYS = 9,
    // Frame positions count the 4-byte SMP header, while bAdditionalRequestBytes begins after it.
    // Position 9 is therefore index 5 of that array, hence the subtraction in sendSmp.
    DISCOVER_REQUEST_PHY_IDENTIFIER = 9,
    DISCOVER_ATTACHED_DEVICE_TYPE = 12,
    DISCOVER_TARGET_PROTOCOLS = 15,
    DISCOVER_ATTACHED_SAS_ADDRESS = 24,
    DISCOVER_VIRTUAL_PHY = 43,
    REPORT_GENERAL_REQUEST_LENGTH = 4,
    DISCOVER_REQUEST_LENGTH = 12,
    SMP_FRAME_HEADER = 4,
    // Unlike the positions above, this one counts from the start of the INQUIRY data, not of an
    // SMP frame.
    INQUIRY_PRODUCT_ID = 16,
    INQUIRY_PRODUCT_ID_LENGTH = 16,
};

// The phy table is read by byte offset through a bounded reader instead of by array index, so a
// phy count beyond the table is noticed and not followed.
const size_t PHY_ENTITY_SIZE = sizeof(CSMI_SAS_PHY_ENTITY);
const size_t FIRST_PHY_ENTITY = offsetof(CSMI_SAS_PHY_INFO_BUFFER, Information.Phy);
const size_t NUMBER_OF_PHYS = offsetof(CSMI_SAS_PHY_INFO_BUFFER, Information.bNumberOfPhys);

// Joins two ends of a link: the phy identifier comes from the Identify side and the SAS address
// from the attached device. The type is a separate argument because an enclosure device is
// recorded under another type than the one its phy reports. The parent has nine bytes, phy
// identifier first.
CSMIPhysicalDeviceInfo recordOf(const CSMI_SAS_PHY_ENTITY &entity, uint8_t deviceType,
                                bool hasParent, const uint8_t *parent, uint8_t phyIndex) {
    CSMIPhysicalDeviceInfo record;
    record.deviceType = deviceType;
    record.phyIdentifier = entity.Identify.bPhyIdentifier;
    std::memcpy(record.sasAddress, entity.Attached.bSASAddress, sizeof(record.sasAddress));
    record.phyIndex = phyIndex;
    if (hasParent && parent != nullptr) {
        record.parentPhyIdentifier = parent[0];
        std::memcpy(record.parentSASAddress, parent + 1, sizeof(record.parentSASAddress));
    }
    return record;
}

// Enters the record unless its key is known; true when it was entered.
bool enter(CSMIDeviceMap &map, const CSMIPhysicalDeviceInfo &record) {
    // The first record for an address wins. A device reached over several paths keeps the phy and
    // parent of the path found first.
    unsigned long long key = record.key();
    if (map.find(key) != map.end())
        return false;
    map.insert(CSMIDeviceMap::value_type(key, record));
    return true;
}

// The response frame of an SMP answer, bounded by the response byte count
// that the adapter reported (counted after the 4-byte header) and by the
// frame's room.
Common::BoundedReader responseFrame(const CSMI_SAS_SMP_PASSTHRU &smp) {
    // If 28 response bytes are reported, the reader covers 32. The attached address at 24 to 31
    // can then be read, while the virtual-phy byte at 43 is refused.
    size_t room = sizeof(smp.Response);
    size_t reported = std::min<size_t>(smp.uResponseBytes, room - SMP_FRAME_HEADER);
    return Common::BoundedReader(&smp.Response, SMP_FRAME_HEADER + reported);
}

// Sends one SMP request to the expander of the entity; the buffer is zeroed
// first. False also when the driver's return code says the request failed:
// the buffer then holds no response.
bool sendSmp(CSMICommandHandler &handler, DeviceNode &node, const CSMI_SAS_PHY_ENTITY &expander,
             uint8_t function, uint32_t requestLength, int phyIdentifier,
             CSMI_SAS_SMP_PASSTHRU_BUFFER &buffer) {
    // The walk reuses one buffer for all phys of an expander, so without this a short answer could
    // be completed with bytes of the previous phy.
    std::memset(&buffer, 0, sizeof(buffer));
    CSMI_SAS_SMP_PASSTHRU &smp = buffer.Parameters;
    // The request leaves through the HBA phy and port kept in the entity; the destination address
    // then picks the expander, however deep it sits behind that phy.
    smp.bPhyIdentifier = expander.Identify.bPhyIdentifier;
    smp.bPortIdentifier = expander.bPortIdentifier;
    smp.bConnectionRate = 0;
    std::memcpy(smp.bDestinationSASAddress, expander.Attached.bSASAddress,
                sizeof(smp.bDestinationSASAddress));
    smp.uRequestLength = requestLength;
    smp.Request.bFrameType = SMP_FRAME_REQUEST;
    smp.Request.bFunction = function;
    // A negative phy identifier means that the function takes none, as with REPORT GENERAL.
    if (phyIdentifier >= 0)
        smp.Request.bAdditionalRequestBytes[DISCOVER_REQUEST_PHY_IDENTIFIER - SMP_FRAME_HEADER] =
            uint8_t(phyIdentifier);
    uint32_t returnCode = 0;
    return handler.sendIoctl(node, CSMI_CC_SMP_PASSTHRU, &buffer, CSMI_SMP_PASSTHRU_LENGTH,
                             returnCode) &&
           returnCode == 0;
}

// The product identification of an INQUIRY answer as a text (as far as it was received).
std::string productId(const Common::BoundedReader &data) {
    // One byte more than the field and zero-filled, so the text is terminated even when all 16
    // characters arrive or the answer ends early.
    char text[INQUIRY_PRODUCT_ID_LENGTH + 1] = {};
    for (size_t i = 0; i < INQUIRY_PRODUCT_ID_LENGTH; ++i) {
        uint8_t byte = 0;
        if (!data.u8(INQUIRY_PRODUCT_ID + i, byte))
            break;
        text[i] = char(byte);
    }
    return std::string(text);
}

} // namespace

// Turns a recorded type into the type code and the kind text of an address. On false neither
// output is written, and the caller leaves the device out.
bool classifyCSMIDeviceType(uint8_t deviceType, unsigned short &code, const char *&kind) {
    if ((deviceType & 0x10) == 0) {
        if (deviceType != CSMI_EDGE_EXPANDER)
            return false;
        code = DEVICE_TYPE_EXPANDER;
        kind = DeviceAddress::KIND_EXPANDER;
        return true;
    }
    // A fanout expander's code carries the end-device bit as well.
    if (deviceType == CSMI_FANOUT_EXPANDER) {
        code = DEVICE_TYPE_EXPANDER;
        kind = DeviceAddress::KIND_EXPANDER;
        return true;
    }
    // Has to come before the end-device comparison only in spirit of width: this is a mask test,
    // so 0x1D passes because 0x1D & 0x0D is 0x0D, while a plain end device, 0x10, gives 0 and goes
    // on to the exact comparison.
    if ((deviceType & 0x0D) == 0x0D) {
        code = DEVICE_TYPE_SEP;
        kind = DeviceAddress::KIND_SEP;
        return true;
    }
    if (deviceType == CSMI_END_DEVICE) {
        code = DEVICE_TYPE_PHYSICAL_DRIVE;
        kind = DeviceAddress::KIND_PHYSICAL_DRIVE;
        return true;
    }
    return false;
}

std::string makeCSMIDeviceAddress(const DeviceAddress::Fields &adapter,
                                  const CSMIPhysicalDeviceInfo &device, const char *kind) {
    // Only the adapter id and node name are taken over from the adapter. Fields that are not set
    // here stay empty, and join still gives them their place.
    DeviceAddress::Fields fields;
    fields[DeviceAddress::adapterId] = adapter[DeviceAddress::adapterId];
    fields[DeviceAddress::nodeName] = adapter[DeviceAddress::nodeName];
    fields[DeviceAddress::protocolNumber] = std::to_string(int(DeviceAddress::PROTOCOL_CSMI));
    // Phy 3 and address 50 01 43 80 00 00 00 01 give "CSMI:3:5001438000000001". DeviceAddress
    // takes the text apart again at the second colon, so the form must match on both sides.
    fields[DeviceAddress::protocolAddress] =
        std::string(DeviceAddress::PREFIX_CSMI) + std::to_string(int(device.phyIdentifier)) + ":" +
        DeviceAddress::bytesToHex(device.sasAddress, sizeof(device.sasAddress));
    fields[DeviceAddress::deviceKind] = kind;
    fields[DeviceAddress::parentAddress] =
        std::string(DeviceAddress::PREFIX_CSMI) + std::to_string(int(device.parentPhyIdentifier)) +
        ":" + DeviceAddress::bytesToHex(device.parentSASAddress, sizeof(device.parentSASAddress));
    return DeviceAddress::join(fields);
}

void DiscoverCSMIEndDevice(CSMICommandHandler &handler, DeviceNode &node,
                           const CSMI_SAS_PHY_ENTITY *entity, bool hasParent, const uint8_t *parent,
                           CSMIDeviceMap &map, uint8_t phyIndex) {
    // The type must be exactly that of an end device. walkExpander therefore masks the other bits
    // out of the type byte before it calls.
    if (entity == nullptr || entity->Attached.bDeviceType != CSMI_END_DEVICE)
        return;

    uint8_t address[CSMICommandHandler::CSMI_ADDRESS_SIZE];
    // sendSSP expects the phy identifier in byte 0 and the SAS address in bytes 1 to 8.
    address[0] = entity->Identify.bPhyIdentifier;
    std::memcpy(address + 1, entity->Attached.bSASAddress, 8);
    // A standard INQUIRY; byte 4 is the allocation length and matches the size of the data buffer.
    const uint8_t cdb[6] = {0x12, 0x00, 0x00, 0x00, CSMI_INQUIRY_LENGTH, 0x00};
    uint8_t data[CSMI_INQUIRY_LENGTH] = {};
    uint8_t sense[CSMI_INQUIRY_SENSE_LENGTH] = {};
    uint32_t dataLength = sizeof(data);
    uint8_t status = 0;
    // A device that cannot be asked is left out without ending the discovery; the caller goes on
    // with the next phy.
    if (!handler.sendSSP(node, Command::DIRECTION_READ, address, cdb, sizeof(cdb), data, dataLength,
                         sense, sizeof(sense), status))
        return;

    // Only the bytes the adapter says it received count.
    Common::BoundedReader answer(data, std::min<size_t>(dataLength, sizeof(data)));
    uint8_t peripheral = 0;
    // The data buffer starts zeroed, and a first byte of 0x00 means a direct access device.
    // Without this bound an empty answer would be entered as a drive.
    if (!answer.u8(0, peripheral))
        return;
    uint8_t deviceType;
    // The whole byte is compared, including the peripheral qualifier in its top three bits. A
    // device type with a qualifier set, such as 0x7F, ends in the default case and is not
    // recorded.
    switch (peripheral) {
    case 0x00:
        Common::DebugLog::printMasked(CSMI_DISCOVERY_LOG, "Direct Access Device. Product ID: %s",
                                      productId(answer).c_str());
        deviceType = entity->Attached.bDeviceType;
        break;
    case 0x01:
        Common::DebugLog::printMasked(CSMI_DISCOVERY_LOG,
                                      "Sequential Access Device. Product ID: %s",
                                      productId(answer).c_str());
        return;
    case 0x0D:
        Common::DebugLog::printMasked(CSMI_DISCOVERY_LOG, "SES Device. Product ID: %s",
                                      productId(answer).c_str());
        // The phy reports an ordinary end device here. Recording the SES type instead is what lets
        // classifyCSMIDeviceType tell the enclosure device from a drive later.
        deviceType = CSMI_SES_DEVICE;
        break;
    default:
        return;
    }
    enter(map, recordOf(*entity, deviceType, hasParent, parent, phyIndex));
}

namespace {

// One expander walk: what every level of it shares.
struct ExpanderWalk {
    CSMICommandHandler &handler;
    DeviceNode &node;
    CSMIDeviceMap &map;
    // Starts with the expanders already in the map and grows as the walk enters more.
    unsigned walked; // expanders in the map
    bool stopped;    // the bound was reached: nothing more is sent
};

// Expander records carry an attached type of 0x20 or more; end devices 0x10 and 0x1D.
unsigned expandersIn(const CSMIDeviceMap &map) {
    unsigned count = 0;
    for (CSMIDeviceMap::const_iterator it = map.begin(); it != map.end(); ++it)
        if (it->second.deviceType >= CSMI_EDGE_EXPANDER)
            ++count;
    return count;
}

// Works depth first and calls itself for expanders found behind this one. Each level enters one
// new expander before it goes deeper, so the bound on expanders also limits the depth of the
// recursion.
void walkExpander(ExpanderWalk &walk, const CSMI_SAS_PHY_ENTITY &entity, bool hasParent,
                  const uint8_t *parent, uint8_t phyIndex) {
    if (walk.stopped)
        return;
    const CSMIPhysicalDeviceInfo record =
        recordOf(entity, entity.Attached.bDeviceType, hasParent, parent, phyIndex);
    // Tested before the bound, so meeting a known expander again never stops the walk.
    if (walk.map.find(record.key()) != walk.map.end())
        return; // walked already (also the end of a cable loop)
    if (walk.walked >= CSMI_MAX_EXPANDERS) {
        // Expanders that keep reporting new ones end the walk with what it found.
        Common::DebugLog::printMasked(CSMI_DISCOVERY_LOG,
                                      "Expander walk stopped after %u expanders", walk.walked);
        walk.stopped = true;
        return;
    }
    // Entered before any request is sent. An expander behind this one that leads back here finds
    // the record and returns, and an expander that fails to answer is still listed.
    enter(walk.map, record);
    ++walk.walked;

    // Each level has a buffer of its own, on the heap, so nested walks neither disturb this
    // level's loop nor fill the stack with frames.
    std::unique_ptr<CSMI_SAS_SMP_PASSTHRU_BUFFER> buffer(new CSMI_SAS_SMP_PASSTHRU_BUFFER());
    const CSMI_SAS_SMP_PASSTHRU &smp = buffer->Parameters;
    // Without an answer the phys behind this expander cannot be counted. Only this branch ends;
    // the callers carry on.
    if (!sendSmp(walk.handler, walk.node, entity, SMP_REPORT_GENERAL, REPORT_GENERAL_REQUEST_LENGTH,
                 -1, *buffer) ||
        smp.uResponseBytes == 0)
        return;
    uint8_t phys = 0;
    if (!responseFrame(smp).u8(REPORT_GENERAL_NUMBER_OF_PHYS, phys))
        return;
    Common::DebugLog::printMasked(CSMI_DISCOVERY_LOG, "Expander reports %d phys", int(phys));

    // The path to everything behind this expander: the HBA phy, then the expander.
    uint8_t childParent[CSMI_PARENT_SIZE];
    // The HBA phy stays the same at every depth, while the address is that of the nearest
    // expander. A drive behind two expanders thus names the second one as its parent.
    childParent[0] = entity.Identify.bPhyIdentifier;
    std::memcpy(childParent + 1, entity.Attached.bSASAddress, 8);

    for (unsigned p = 0; p < phys && !walk.stopped; ++p) {
        Common::sleepMilliseconds(CSMI_DISCOVER_PAUSE_MS);
        // A phy that gives no answer is passed over, as others of the same expander may still lead
        // somewhere.
        if (!sendSmp(walk.handler, walk.node, entity, SMP_DISCOVER, DISCOVER_REQUEST_LENGTH, int(p),
                     *buffer))
            continue;
        Common::BoundedReader frame = responseFrame(smp);
        uint8_t attached[8];
        uint8_t typeByte = 0, targets = 0, virtualPhy = 0;
        if (!frame.copyOut(DISCOVER_ATTACHED_SAS_ADDRESS, sizeof(attached), attached,
                           sizeof(attached)) ||
            !frame.u8(DISCOVER_ATTACHED_DEVICE_TYPE, typeByte) ||
            !frame.u8(DISCOVER_TARGET_PROTOCOLS, targets))
            continue; // too short to tell what the phy leads to
        // Older, shorter answers end before the virtual-phy byte: not virtual.
        if (!frame.u8(DISCOVER_VIRTUAL_PHY, virtualPhy))
            virtualPhy = 0;
        if (std::memcmp(attached, entity.Attached.bSASAddress, sizeof(attached)) == 0)
            continue; // the expander's own address

        CSMI_SAS_PHY_ENTITY child;
        std::memset(&child, 0, sizeof(child));
        // The child keeps the HBA phy and port, because requests to it leave through the same
        // ones. Its position on the expander travels separately, as the phy index p.
        child.Identify.bPhyIdentifier = entity.Identify.bPhyIdentifier;
        child.bPortIdentifier = entity.bPortIdentifier;
        std::memcpy(child.Attached.bSASAddress, attached, sizeof(attached));
        // Keeps only the device type bits: a byte of 0x21 becomes 0x20, which the type comparisons
        // elsewhere can match.
        child.Attached.bDeviceType = uint8_t(typeByte & 0x70);
        child.Attached.bTargetPortProtocol =
            uint8_t(targets & (CSMI_PROTOCOL_SATA | CSMI_PROTOCOL_SMP | CSMI_PROTOCOL_STP |
                               CSMI_PROTOCOL_SSP));

        unsigned attachedType = (typeByte >> 4) & 7;
        // The three type bits tell where the phy leads: 0x10 gives 1, an end device, and 0x20
        // gives 2, an expander. With 0 nothing is attached and neither branch runs.
        if (attachedType == 1) {
            // An end device is asked if it is an SSP target (0x08) or a SATA device (0x01), the
            // two bits in 0x09, or if it sits on a virtual phy, as an enclosure device inside an
            // expander does.
            if ((virtualPhy & 0x80) != 0 || (targets & 0x09) != 0)
                DiscoverCSMIEndDevice(walk.handler, walk.node, &child, true, childParent, walk.map,
                                      uint8_t(p));
        } else if (attachedType >= 2) {
            walkExpander(walk, child, true, childParent, uint8_t(p));
        }
    }
}

} // namespace

void DiscoverCSMIExpander(CSMICommandHandler &handler, DeviceNode &node,
                          const CSMI_SAS_PHY_ENTITY *entity, bool hasParent, const uint8_t *parent,
                          CSMIDeviceMap &map, uint8_t phyIndex) {
    if (entity == nullptr)
        return;
    // The bound counts every expander of the map, those of earlier walks too.
    ExpanderWalk walk = {handler, node, map, expandersIn(map), false};
    walkExpander(walk, *entity, hasParent, parent, phyIndex);
}

} // namespace Discovery
} // namespace SysMod
} // namespace Interface

unsigned int DiscoverCSMIPhysicalDevices(const std::string &address,
                                         Interface::SysMod::Discovery::DeviceTypeMap &map) {
    using namespace Interface::SysMod;
    using namespace Interface::SysMod::Discovery;

    // Cleared before anything can fail, so a node that does not open yields an empty map and a
    // count of 0, never the results of an earlier call.
    map.clear();
    DeviceAddress::Fields fields;
    DeviceAddress::split(address, fields);
    Common::DebugLog::printMasked(CSMI_DISCOVERY_LOG, "Entered DiscoverCSMIPhysicalDevices.");

    RequestNode request(fields);
    DeviceNode &node = request.node();
    CSMICommandHandler handler;
    unsigned int count = 0;
    if (!node.isOpen()) {
        Common::DebugLog::printMasked(CSMI_DISCOVERY_LOG,
                                      "Node open failed in DiscoverCSMIPhysicalDevices. Code: "
                                      "0x%08X",
                                      node.lastError());
    } else {
        // One map serves all phys of the adapter. When several phys form a wide port to the same
        // expander, it is walked from the first and recognised on the others.
        CSMIDeviceMap devices;
        std::unique_ptr<CSMI_SAS_PHY_INFO_BUFFER> info(new CSMI_SAS_PHY_INFO_BUFFER());
        std::memset(info.get(), 0, sizeof(*info));
        uint32_t returnCode = 0;
        if (!handler.sendIoctl(node, CSMI_CC_GET_PHY_INFO, info.get(), CSMI_PHY_INFO_LENGTH,
                               returnCode) ||
            returnCode != 0) {
            Common::DebugLog::printMasked(CSMI_DISCOVERY_LOG,
                                          "CSMI GetPhyInfo failed in DiscoverCSMIPhysicalDevices. "
                                          "ReturnCode: 0x%08X, llError: 0x%08X",
                                          returnCode, handler.lowLevelError());
        } else {
            Common::BoundedReader reply(info.get(), CSMI_PHY_INFO_LENGTH);
            uint8_t phys = 0;
            // If the count cannot be read, phys stays 0 and the loop does not run.
            reply.u8(NUMBER_OF_PHYS, phys);
            Common::DebugLog::printMasked(CSMI_DISCOVERY_LOG, "CSMI GetPhysInfo returns %d phys",
                                          int(phys));
            for (unsigned i = 0; i < phys; ++i) {
                // The buffer holds 32 phy entities; a larger count ends there.
                CSMI_SAS_PHY_ENTITY entity;
                // The entity is copied out whole or not at all. The first one that does not fit
                // ends the loop, since those after it lie even further out.
                if (!reply.copyOut(FIRST_PHY_ENTITY + i * PHY_ENTITY_SIZE, PHY_ENTITY_SIZE, &entity,
                                   sizeof(entity)))
                    break;
                const uint8_t type = entity.Attached.bDeviceType;
                const uint8_t protocols = entity.Attached.bTargetPortProtocol;
                // The type alone is not enough: a drive must offer SSP or SATA, and an expander
                // must offer SMP, because the requests that follow depend on these protocols.
                if (type == CSMI_END_DEVICE &&
                    (protocols & (CSMI_PROTOCOL_SSP | CSMI_PROTOCOL_SATA)) != 0) {
                    Common::DebugLog::printMasked(CSMI_DISCOVERY_LOG, "Phy %d: End device.",
                                                  int(i));
                    DiscoverCSMIEndDevice(handler, node, &entity, false, nullptr, devices,
                                          uint8_t(i));
                } else if ((type == CSMI_EDGE_EXPANDER || type == CSMI_FANOUT_EXPANDER) &&
                           (protocols & CSMI_PROTOCOL_SMP) != 0) {
                    Common::DebugLog::printMasked(CSMI_DISCOVERY_LOG, "Phy %d: Expander.", int(i));
                    DiscoverCSMIExpander(handler, node, &entity, false, nullptr, devices,
                                         uint8_t(i));
                } else {
                    Common::DebugLog::printMasked(CSMI_DISCOVERY_LOG,
                                                  "Phy %d: Unknown or not connected.", int(i));
                }
            }
        }

        // The addresses are built after all phys are done, from the map without duplicates.
        // Entries whose type has no code are skipped and not counted, so count equals the number
        // of addresses handed back.
        for (CSMIDeviceMap::const_iterator it = devices.begin(); it != devices.end(); ++it) {
            unsigned short code = 0;
            const char *kind = nullptr;
            if (!classifyCSMIDeviceType(it->second.deviceType, code, kind))
                continue;
            map[code].push_back(makeCSMIDeviceAddress(fields, it->second, kind));
            ++count;
        }
    }

    Common::DebugLog::printMasked(CSMI_DISCOVERY_LOG,
                                  "DiscoverCSMIPhysicalDevices discovered %d devices", int(count));
    return count;
}
