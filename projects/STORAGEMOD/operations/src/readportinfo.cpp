#include "readportinfo.h"

#include "boundedreader.h"
#include "controllerinfocmds.h"
#include "discoverports.h"
#include "executecommand.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "portattributes.h"
#include "readarraycontrollerinfo.h"
#include "replyfieldtext.h"
#include "schemasensefeature.h"
#include "storageidentifiers.h"
#include "storageoperationnames.h"
#include "stringutils.h"
#include "subcodedcmds.h"

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_CONTROLLER_SUPPORTS_BP_DISCOVERY_PROTOCOL_CMD_GET_CURRENT);
INTERFACE_IDENTIFIER(ATTR_NAME_BP_CURRENT_DISCOVERY_PROTOCOL);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_CURRENT_DISCOVERY_PROTOCOL_AUTODETECT);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_CURRENT_DISCOVERY_PROTOCOL_UBM_SAS_SATA);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_CURRENT_DISCOVERY_PROTOCOL_SGPIO);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_CURRENT_DISCOVERY_PROTOCOL_UNKNOWN);
INTERFACE_IDENTIFIER(ATTR_NAME_BP_NEXT_REBOOT_DISCOVERY_PROTOCOL);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_NEXT_REBOOT_DISCOVERY_PROTOCOL_AUTODETECT);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_NEXT_REBOOT_DISCOVERY_PROTOCOL_UBM_SAS_SATA);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_NEXT_REBOOT_DISCOVERY_PROTOCOL_SGPIO);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_NEXT_REBOOT_DISCOVERY_PROTOCOL_UNKNOWN);
INTERFACE_IDENTIFIER(ATTR_NAME_BP_DEFAULT_DISCOVERY_PROTOCOL);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_DEFAULT_DISCOVERY_PROTOCOL_AUTODETECT);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_DEFAULT_DISCOVERY_PROTOCOL_UBM_SAS_SATA);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_DEFAULT_DISCOVERY_PROTOCOL_SGPIO);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_DEFAULT_DISCOVERY_PROTOCOL_UNKNOWN);
INTERFACE_IDENTIFIER(ATTR_NAME_BP_FOUND_CONNECTOR_PROTOCOL);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_NO_MANAGEMENT);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_DIRECT_SGPIO);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_SGPIO_OVER_SMP);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_SES_OVER_STP_ATAPI);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_I2C_VARNIS_ZENTA_CARRIER);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_I2C_VARNIS_PRUNDEL_BACKPLANE);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_I2C_VARNIS_UBM_BACKPLANE);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_I2C_VARNIS_UBM_TYPE1_BACKPLANE);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_NOT_CONNECTED);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_MIXED);
INTERFACE_IDENTIFIER(ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_UNKNOWN);
} // namespace ArrayController
namespace Port {
INTERFACE_IDENTIFIER(ATTR_NAME_BP_DISCOVERY_PROTOCOL_AUTODETECT_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_BP_DISCOVERY_PROTOCOL_UBM_SAS_SATA_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_BP_DISCOVERY_PROTOCOL_SGPIO_SUPPORTED);
} // namespace Port
} // namespace StorageMod
} // namespace Interface

namespace Operations {

namespace {

namespace PortAC = Interface::StorageMod::ArrayController;
namespace PortIdsRead = Interface::StorageMod::Port;

const unsigned PORT_INFO_CONNECTORS = 16;
const size_t BP_CONNECTOR_FIRST = 2, BP_CONNECTOR_SIZE = 6;
const size_t BP_FOUND_PROTOCOL = 1;
const uint8_t BP_PROTOCOL_PAGE = 0x0E, BP_PROTOCOL_SUBPAGE = 0x07;
const size_t BP_ALLOWED_PROTOCOLS = 4; // after the page header

// The value of a protocol code, in the order autodetect, UBM, SGPIO, unknown.
const char *portProtocolValue(uint8_t code, const char *const (&values)[4]) {
    return values[code < 3 ? code : 3];
}

const char *foundProtocolValue(uint8_t code) {
    const char *const values[] = {
        PortAC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_NO_MANAGEMENT,
        PortAC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_DIRECT_SGPIO,
        PortAC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_SGPIO_OVER_SMP,
        PortAC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_SES_OVER_STP_ATAPI,
        PortAC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_I2C_VARNIS_ZENTA_CARRIER,
        PortAC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_I2C_VARNIS_PRUNDEL_BACKPLANE,
        PortAC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_I2C_VARNIS_UBM_BACKPLANE,
        PortAC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_I2C_VARNIS_UBM_TYPE1_BACKPLANE,
        PortAC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_NOT_CONNECTED,
        PortAC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_MIXED,
    };
    return code < sizeof(values) / sizeof(values[0])
               ? values[code]
               : PortAC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_UNKNOWN;
}

void publishPortText(Core::Device &device, const char *name, const std::string &value) {
    publishUnlessEmpty(device, name, Core::AttributeValue(value));
}

// One protocol sense for the connector. True only when it was sent and
// succeeded: a sense skipped because the result had already failed reads
// nothing, so its zero buffer never passes for a protocol code.
template <unsigned N>
bool sensePortProtocol(Schema::ArrayController &controller, Core::OperationReturn &result,
                       uint8_t connector, uint8_t &protocol, uint8_t &found) {
    SenseBPDiscoveryProtocolClass<SenseControllerCommand<SenseBPDiscoveryProtocolGetCurrentTrait>,
                                  SenseBPDiscoveryProtocolGetCurrentTrait, N>
        sense;
    if (!result.isSuccess() || !executeCommandAndPublishStatus(sense, controller, result) ||
        !result.isSuccess())
        return false;
    const Common::BoundedReader reply(sense.buffer(), sense.bufferSize());
    const size_t entry = BP_CONNECTOR_FIRST + BP_CONNECTOR_SIZE * connector;
    return reply.u8(entry, protocol) && reply.u8(entry + BP_FOUND_PROTOCOL, found);
}

} // namespace

ReadPortInfo::ReadPortInfo()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

ReadPortInfo::~ReadPortInfo() {}

std::string ReadPortInfo::name() { return PortIdsRead::OPERATION_READ_PORT_INFO; }

int ReadPortInfo::type() { return TYPE_READ; }

Common::shared_ptr<Core::Filter> ReadPortInfo::pFilterImpl() const {
    // Always available: a port of anything but a working array controller
    // is left alone by the visit.
    class ReadReadPortInfoFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device>) override {
            return Core::FilterReturn();
        }
    };
    return Common::shared_ptr<Core::Filter>(new ReadReadPortInfoFilter);
}

Core::OperationReturn ReadPortInfo::visit(Schema::Port &port) {
    Core::OperationReturn result(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    const Common::shared_ptr<Core::Device> owner = findOwningArrayController(port.GetSharedThis());
    Schema::ArrayController *controller = dynamic_cast<Schema::ArrayController *>(owner.get());
    if (controller != nullptr)
        result = publishPortIdentity(port, *controller, *controller);
    return result;
}

Core::OperationReturn ReadPortInfo::publishPortIdentity(Schema::Port &port,
                                                        Schema::ArrayController &controller,
                                                        BMICDevice &transport) {
    namespace SP = SubsystemParameters;
    Core::OperationReturn result(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    SenseControllerCommand<IdentifyControllerTrait> identify;
    if (!executeCommandAndPublishStatus(identify, controller, result) || !result.isSuccess())
        return result;

    const bool rateLimit =
        controller.isAttributeTrue(PortAC::ATTR_NAME_CONTROLLER_PORT_RATE_LIMIT_SUPPORTED);
    const bool internal = port.hasAttributeValue(PortIdsRead::ATTR_NAME_PORT_LOCATION,
                                                 PortIdsRead::ATTR_VALUE_PORT_LOCATION_INTERNAL);
    const uint8_t portId = Common::toInteger<unsigned char>(
        port.hasAttribute(PortIdsRead::ATTR_NAME_PORT_ID)
            ? port.getAttributeAsString(PortIdsRead::ATTR_NAME_PORT_ID)
            : std::string());

    SenseControllerCommand<SenseSubsystemInformationTrait> subsystemCommand;
    SenseControllerCommand<SenseControllerParametersTrait> parametersCommand;
    if (subsystemCommand.execute(transport) && parametersCommand.execute(transport)) {
        const Common::BoundedReader subsystem(subsystemCommand.buffer(),
                                              subsystemCommand.bufferSize());
        const Common::BoundedReader parameters(parametersCommand.buffer(),
                                               parametersCommand.bufferSize());
        uint8_t internalCount = 0;
        subsystem.u8(SP::INTERNAL_PORT_COUNT, internalCount);
        // The external table is indexed from the first external port; an
        // index outside the table's eight entries has no record to read.
        const int index = internal ? int(portId) : int(portId) - int(internalCount);
        if (index >= 0 && index < int(SP::PORTS_PER_LOCATION))
            publishPortConnectorInfo(controller, port, subsystem, parameters, internal,
                                     unsigned(index), portId, rateLimit);
    }

    if (port.hasAttribute(PortIdsRead::ATTR_NAME_PORT_CONNECTION_NUMBER)) {
        const uint8_t connector = Common::toInteger<unsigned char>(
            port.getAttributeAsString(PortIdsRead::ATTR_NAME_PORT_CONNECTION_NUMBER));
        publishBPDiscoveryProtocol(controller, transport, port, connector, result);
    }
    return result;
}

void ReadPortInfo::publishBPDiscoveryProtocol(Schema::ArrayController &controller,
                                              BMICDevice & /*transport*/, Schema::Port &port,
                                              uint8_t connector, Core::OperationReturn &result) {
    if (!controller.isAttributeTrue(
            PortAC::ATTR_NAME_CONTROLLER_SUPPORTS_BP_DISCOVERY_PROTOCOL_CMD_GET_CURRENT))
        return;
    // Sixteen connector entries and sixteen allowed-protocol entries.
    if (connector >= PORT_INFO_CONNECTORS)
        return;
    const char *const currentValues[4] = {
        PortAC::ATTR_VALUE_BP_CURRENT_DISCOVERY_PROTOCOL_AUTODETECT,
        PortAC::ATTR_VALUE_BP_CURRENT_DISCOVERY_PROTOCOL_UBM_SAS_SATA,
        PortAC::ATTR_VALUE_BP_CURRENT_DISCOVERY_PROTOCOL_SGPIO,
        PortAC::ATTR_VALUE_BP_CURRENT_DISCOVERY_PROTOCOL_UNKNOWN};
    const char *const nextValues[4] = {
        PortAC::ATTR_VALUE_BP_NEXT_REBOOT_DISCOVERY_PROTOCOL_AUTODETECT,
        PortAC::ATTR_VALUE_BP_NEXT_REBOOT_DISCOVERY_PROTOCOL_UBM_SAS_SATA,
        PortAC::ATTR_VALUE_BP_NEXT_REBOOT_DISCOVERY_PROTOCOL_SGPIO,
        PortAC::ATTR_VALUE_BP_NEXT_REBOOT_DISCOVERY_PROTOCOL_UNKNOWN};
    const char *const defaultValues[4] = {
        PortAC::ATTR_VALUE_BP_DEFAULT_DISCOVERY_PROTOCOL_AUTODETECT,
        PortAC::ATTR_VALUE_BP_DEFAULT_DISCOVERY_PROTOCOL_UBM_SAS_SATA,
        PortAC::ATTR_VALUE_BP_DEFAULT_DISCOVERY_PROTOCOL_SGPIO,
        PortAC::ATTR_VALUE_BP_DEFAULT_DISCOVERY_PROTOCOL_UNKNOWN};
    std::string current = currentValues[3], next = nextValues[3], fallback = defaultValues[3];
    std::string found = PortAC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_UNKNOWN;
    uint8_t currentCode = 0, nextCode = 0, code = 0, foundCode = 0;

    if (sensePortProtocol<BP_DISCOVERY_PROTOCOL_CURRENT>(controller, result, connector, code,
                                                         foundCode)) {
        currentCode = code;
        current = portProtocolValue(code, currentValues);
        found = foundProtocolValue(foundCode);
    }
    if (sensePortProtocol<BP_DISCOVERY_PROTOCOL_PENDING_NEXT_REBOOT>(controller, result, connector,
                                                                     code, foundCode)) {
        nextCode = code;
        next = portProtocolValue(code, nextValues);
    }
    if (sensePortProtocol<BP_DISCOVERY_PROTOCOL_DEFAULT>(controller, result, connector, code,
                                                         foundCode))
        fallback = portProtocolValue(code, defaultValues);

    // Set only, never cleared here: the controller keeps it until it reboots.
    if (currentCode != nextCode)
        publishPortText(
            controller, PortAC::ATTR_NAME_REBOOT_REQUIRED_FOR_BACKPLANE_DISCOVERY_PROTOCOL,
            flagValue(PortAC::ATTR_NAME_REBOOT_REQUIRED_FOR_BACKPLANE_DISCOVERY_PROTOCOL, true));
    publishPortText(port, PortAC::ATTR_NAME_BP_CURRENT_DISCOVERY_PROTOCOL, current);
    publishPortText(port, PortAC::ATTR_NAME_BP_NEXT_REBOOT_DISCOVERY_PROTOCOL, next);
    publishPortText(port, PortAC::ATTR_NAME_BP_DEFAULT_DISCOVERY_PROTOCOL, fallback);
    publishPortText(port, PortAC::ATTR_NAME_BP_FOUND_CONNECTOR_PROTOCOL, found);

    // A failure here is the pages' own and never reaches the result.
    Core::OperationReturn pagesResult(
        Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    GetSenseFeaturePages pages;
    if (!executeCommandAndPublishStatus(pages, controller, pagesResult) || !pagesResult.isSuccess())
        return;
    Common::BoundedReader page;
    uint8_t allowed = 0;
    if (!findFeaturePageEntry(pages.buffer(), pages.bufferSize(), BP_PROTOCOL_PAGE,
                              BP_PROTOCOL_SUBPAGE, page) ||
        !page.u8(BP_ALLOWED_PROTOCOLS + connector, allowed))
        return;
    const char *const names[] = {
        PortIdsRead::ATTR_NAME_BP_DISCOVERY_PROTOCOL_AUTODETECT_SUPPORTED,
        PortIdsRead::ATTR_NAME_BP_DISCOVERY_PROTOCOL_UBM_SAS_SATA_SUPPORTED,
        PortIdsRead::ATTR_NAME_BP_DISCOVERY_PROTOCOL_SGPIO_SUPPORTED};
    for (unsigned bit = 0; bit < 3; ++bit)
        publishPortText(port, names[bit], flagValue(names[bit], (allowed & (1u << bit)) != 0));
}

} // namespace Operations
