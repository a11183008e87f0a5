// The backplane discovery protocol decoder: the connector protocols in
// force, pending for the next reboot and by default.
#include "executecommand.h"
#include "interfacediagnosticmod.h"
#include "readdevicediagnosticinfo.h"
#include "subcodedcmds.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

namespace ConnectorTree = Interface::DiagnosticMod::AttributeComposite;

const char *const BP_ERROR_STRUCTURE = "BACKPLANE_DISCOVERY_PROTOCOL_DATA";
const char *const BP_READ_STRUCTURES[] = {"BACKPLANE_DISCOVERY_PROTOCOL_CURRENT",
                                          "BACKPLANE_DISCOVERY_PROTOCOL_PENDING_NEXT_REBOOT",
                                          "BACKPLANE_DISCOVERY_PROTOCOL_DEFAULT"};
// BP_DISCOVERY_PROTOCOL_DATA: the count, then 16 records of 6 bytes from
// byte 2, whatever the record size byte says.
const size_t BP_STRUCTURE_SIZE = 98;
const size_t BP_RECORDS_OFFSET = 2;
const size_t BP_RECORD_SIZE = 6;

const char *const BP_DISCOVERY_TEXTS[] = {"AutoDetect with SAS/SATA fallback   ",
                                          "UBM(I2C) with SAS/SATA fallback   ", "SGPIO"};
const char *const BP_FOUND_TEXTS[] = {"No management or LED control",
                                      "Direct SGPIO",
                                      "SGPIO over SMP",
                                      "SES over STP-ATAPI",
                                      "I2C Varnis ZentaCarrier Interface",
                                      "I2C Varnis Prundel Backplane Interface",
                                      "I2C UBM Backplane",
                                      "I2C Varnis UBM Type 1 Backplane",
                                      "Not Connected",
                                      "Mixed"};

template <size_t N> std::string bpProtocolText(const char *const (&texts)[N], uint8_t code) {
    return code < N ? texts[code] : "Unknown";
}

Core::AttributeCompositePtr appendConnectorNode(const Core::AttributeCompositePtr &parent,
                                                const char *kind, const Core::AttributeMap &map) {
    Core::AttributeCompositePtr node(new Core::AttributeComposite(kind, Core::AttributeValue(map)));
    parent->addComposite(node);
    return node;
}

void appendConnectorMember(const Core::AttributeCompositePtr &instance, const char *name,
                           const char *type, const Core::AttributeValue &value) {
    Core::AttributeMap map;
    map[ConnectorTree::ATTR_NAME_TYPE] = Core::AttributeValue(std::string(type));
    map[ConnectorTree::ATTR_NAME_SIZE] = Core::AttributeValue(uint8_t(1));
    map[ConnectorTree::ATTR_NAME_NAME] = Core::AttributeValue(std::string(name));
    map[ConnectorTree::ATTR_NAME_VALUE] = value;
    appendConnectorNode(instance, ConnectorTree::ATTR_NAME_MEMBER, map);
}

template <unsigned int Block>
using BPDiscoveryProtocolRead =
    SenseBPDiscoveryProtocolClass<SenseControllerCommand<SenseBPDiscoveryProtocolGetCurrentTrait>,
                                  SenseBPDiscoveryProtocolGetCurrentTrait, Block>;

// One read under the result the three share: once a read has failed the
// later ones are not sent and each leaves an error record as well, carrying
// the status of the read that failed (their own commands never went out).
template <class Command>
void readBPDiscoveryProtocol(Operations::ReadDeviceDiagnosticInfo &operation, BMICDevice &transport,
                             Core::Device &controller, const Core::AttributeCompositePtr &parent,
                             unsigned int read, Command &command, Core::OperationReturn &shared,
                             const SCSIStatus *&failed) {
    executeCommandAndPublishStatus(command, transport, shared);
    if (shared.isSuccess()) {
        operation.decodeBPDiscoveryProtocolConnectors(parent, command.buffer(),
                                                      command.bufferSize(), controller, read);
        return;
    }
    if (failed == nullptr)
        failed = &static_cast<const SCSIStatus &>(command);
    Operations::ReadDeviceDiagnosticInfo::appendCommandErrorRecord(*failed, BP_ERROR_STRUCTURE,
                                                                   parent, nullptr);
}

} // namespace

namespace Operations {

void ReadDeviceDiagnosticInfo::decodeBackplaneDiscoveryProtocolData(
    Core::Device *controller, Core::AttributeCompositePtr parent) {
    BMICDevice *transport = dynamic_cast<BMICDevice *>(controller);
    if (transport == nullptr || parent.isNull())
        return;
    BPDiscoveryProtocolRead<BP_DISCOVERY_PROTOCOL_CURRENT> current;
    BPDiscoveryProtocolRead<BP_DISCOVERY_PROTOCOL_PENDING_NEXT_REBOOT> pending;
    BPDiscoveryProtocolRead<BP_DISCOVERY_PROTOCOL_DEFAULT> defaults;
    Core::OperationReturn shared;
    const SCSIStatus *failed = nullptr;
    readBPDiscoveryProtocol(*this, *transport, *controller, parent, 0, current, shared, failed);
    readBPDiscoveryProtocol(*this, *transport, *controller, parent, 1, pending, shared, failed);
    readBPDiscoveryProtocol(*this, *transport, *controller, parent, 2, defaults, shared, failed);
}

void ReadDeviceDiagnosticInfo::decodeBPDiscoveryProtocolConnectors(
    Core::AttributeCompositePtr parent, const unsigned char *reply, size_t size,
    Core::Device &controller, unsigned int read) {
    const size_t reads = sizeof(BP_READ_STRUCTURES) / sizeof(BP_READ_STRUCTURES[0]);
    if (parent.isNull() || read >= reads)
        return;
    if (reply == nullptr)
        size = 0;
    Core::AttributeCompositePtr structure =
        appendStructureNode(parent, BP_READ_STRUCTURES[read], nullptr);
    decodeStructure("BP_DISCOVERY_PROTOCOL_DATA", reply, size, structure,
                    controller.GetSharedThis());

    Core::AttributeMap viewMap;
    viewMap[ConnectorTree::ATTR_NAME_TYPE] =
        Core::AttributeValue(std::string("CONNECTOR_STRUCTURE []"));
    viewMap[ConnectorTree::ATTR_NAME_SIZE] = Core::AttributeValue(int32_t(1));
    viewMap[ConnectorTree::ATTR_NAME_OFFSET] = Core::AttributeValue(int32_t(0));
    viewMap[ConnectorTree::ATTR_NAME_NAME] =
        Core::AttributeValue(std::string("Connector Structure decoded per Port"));
    Core::AttributeCompositePtr view =
        appendConnectorNode(structure, ConnectorTree::ATTR_NAME_MEMBER_STRUCTURE, viewMap);

    // Only the records inside the structure (and the reply) are read: a
    // count above 16 names records the reply does not hold.
    const size_t held = std::min(size, BP_STRUCTURE_SIZE);
    const size_t records =
        held > BP_RECORDS_OFFSET ? (held - BP_RECORDS_OFFSET) / BP_RECORD_SIZE : 0;
    const size_t count = std::min(size > 0 ? size_t(reply[0]) : size_t(0), records);
    for (size_t k = 0; k < count; ++k) {
        const unsigned char *record = reply + BP_RECORDS_OFFSET + k * BP_RECORD_SIZE;
        Core::AttributeMap instanceMap;
        instanceMap[ConnectorTree::ATTR_NAME_OFFSET] =
            Core::AttributeValue(uint64_t(k * BP_RECORD_SIZE));
        Core::AttributeCompositePtr instance = appendConnectorNode(
            view, ConnectorTree::ATTR_NAME_MEMBER_STRUCTURE_INSTANCE, instanceMap);
        appendConnectorMember(instance, "Port", "char []",
                              Core::AttributeValue(std::to_string(k + 1)));
        appendConnectorMember(instance, "bDiscoveryProtocol", "char []",
                              Core::AttributeValue(bpProtocolText(BP_DISCOVERY_TEXTS, record[0])));
        if (read != 0)
            continue;
        appendConnectorMember(instance, "bFoundProtocol", "char []",
                              Core::AttributeValue(bpProtocolText(BP_FOUND_TEXTS, record[1])));
        appendConnectorMember(instance, "bLinkWidth", "BYTE",
                              Core::AttributeValue(uint8_t(record[2])));
        appendConnectorMember(instance, "bSupportsClockRouting", "BYTE",
                              Core::AttributeValue(uint8_t(record[3])));
    }
}

} // namespace Operations
