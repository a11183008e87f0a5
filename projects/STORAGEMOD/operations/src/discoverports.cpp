#include "discoverports.h"

#include "controllercommand.h"
#include "controllerinfocmds.h"
#include "executecommand.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "portattributes.h"
#include "replyfieldtext.h"
#include "schemaport.h"
#include "sharedfilters.h"
#include "storageidentifiers.h"
#include "stringutils.h"

#include <algorithm>
#include <vector>

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_VALUE_LONG_CONNECTOR_NAMES_SUPPORTED_TRUE);
INTERFACE_IDENTIFIER(ATTR_NAME_CONTROLLER_PORT_RATE_LIMIT_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_PORT_RATE_LIMIT_SUPPORTED_TRUE);
} // namespace ArrayController

namespace Port {
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_LOCATION);
INTERFACE_IDENTIFIER(ATTR_VALUE_PORT_LOCATION_INTERNAL);
INTERFACE_IDENTIFIER(ATTR_VALUE_PORT_LOCATION_EXTERNAL);
} // namespace Port
} // namespace StorageMod
} // namespace Interface

namespace {

namespace AC = Interface::StorageMod::ArrayController;
namespace PortIds = Interface::StorageMod::Port;
namespace SP = SubsystemParameters;
using Operations::publishUnlessEmpty;
using Operations::replyFieldText;

// The name of connector index of a location: its trimmed long name when the
// controller has long names, else its trimmed short name, else the number
// after it with I or E.
std::string portName(const Common::BoundedReader &subsystem, bool internal, unsigned index,
                     bool longNames) {
    std::string name;
    if (longNames)
        name = Common::trim(replyFieldText(
            subsystem,
            (internal ? SP::LONG_CONNECTOR_NAME_INTERNAL : SP::LONG_CONNECTOR_NAME_EXTERNAL) +
                index * SP::LONG_NAME_WIDTH,
            SP::LONG_NAME_WIDTH));
    if (name.empty())
        name = Common::trim(
            replyFieldText(subsystem,
                           (internal ? SP::INTERNAL_PORT_INFO : SP::EXTERNAL_PORT_INFO) +
                               index * SP::PORT_INFO_SIZE + SP::PORT_INFO_SHORT_NAME,
                           SP::SHORT_NAME_WIDTH));
    if (name.empty())
        name = std::to_string(index + 1) + (internal ? "I" : "E");
    return name;
}

} // namespace

bool portSortPredicate(Common::shared_ptr<Core::Device> a, Common::shared_ptr<Core::Device> b) {
    const std::string left = a->getAttributeAsString(PortIds::ATTR_NAME_PORT_NAME);
    const std::string right = b->getAttributeAsString(PortIds::ATTR_NAME_PORT_NAME);
    // std::string compares its characters as unsigned bytes.
    return left.compare(right) < 0;
}

namespace Operations {

DiscoverPorts::DiscoverPorts()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

DiscoverPorts::~DiscoverPorts() {}

std::string DiscoverPorts::name() { return AC::OPERATION_DISCOVER_PORTS; }

int DiscoverPorts::type() { return TYPE_DISCOVER; }

Common::shared_ptr<Core::Filter> DiscoverPorts::pFilterImpl() const {
    class DiscoverPortsFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            FilterOFAStatus ofa(0);
            return ofa.apply(device);
        }
    };
    return Common::shared_ptr<Core::Filter>(new DiscoverPortsFilter);
}

Core::OperationReturn DiscoverPorts::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    SenseControllerCommand<IdentifyControllerTrait> identify;
    if (!executeCommandAndPublishStatus(identify, controller, result) || !result.isSuccess())
        return result;

    const bool longNames = controller.isAttributeTrue(AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED);
    const bool rateLimit =
        controller.isAttributeTrue(AC::ATTR_NAME_CONTROLLER_PORT_RATE_LIMIT_SUPPORTED);

    SenseControllerCommand<SenseSubsystemInformationTrait> subsystemCommand;
    SenseControllerCommand<SenseControllerParametersTrait> parametersCommand;
    BMICDevice &transport = controller;
    if (!subsystemCommand.execute(transport) || !parametersCommand.execute(transport))
        return result;
    const Common::BoundedReader subsystem(subsystemCommand.buffer(), subsystemCommand.bufferSize());
    const Common::BoundedReader parameters(parametersCommand.buffer(),
                                           parametersCommand.bufferSize());

    uint8_t reportedInternal = 0, reportedExternal = 0;
    subsystem.u8(SP::INTERNAL_PORT_COUNT, reportedInternal);
    subsystem.u8(SP::EXTERNAL_PORT_COUNT, reportedExternal);
    const unsigned counts[] = {std::min<unsigned>(reportedInternal, SP::PORTS_PER_LOCATION),
                               std::min<unsigned>(reportedExternal, SP::PORTS_PER_LOCATION)};

    const std::string address = controller.ConcreteSCSIDevice::getAddress();
    for (int location = 0; location < 2; ++location) {
        const bool internal = location == 0;
        std::vector<Core::DevicePtr> ports;
        for (unsigned index = 0; index < counts[location]; ++index) {
            const uint8_t number = uint8_t(internal ? index : counts[0] + index);
            Core::DevicePtr port(new Schema::Port(address, number));
            publishUnlessEmpty(*port, PortIds::ATTR_NAME_PORT_ID,
                               Core::AttributeValue((unsigned char)number));
            publishUnlessEmpty(
                *port, PortIds::ATTR_NAME_PORT_NAME,
                Core::AttributeValue(portName(subsystem, internal, index, longNames)));
            publishUnlessEmpty(
                *port, PortIds::ATTR_NAME_PORT_LOCATION,
                Core::AttributeValue(internal ? PortIds::ATTR_VALUE_PORT_LOCATION_INTERNAL
                                              : PortIds::ATTR_VALUE_PORT_LOCATION_EXTERNAL));
            publishPortConnectorInfo(controller, *port, subsystem, parameters, internal, index,
                                     number, rateLimit);
            ports.push_back(port);
        }
        // Ports of equal names keep the order of the reply.
        std::stable_sort(ports.begin(), ports.end(), portSortPredicate);
        for (const Core::DevicePtr &port : ports)
            controller.AddDevice(port);
    }
    return result;
}

} // namespace Operations
