/*
 * Finds the drive cages of a storage enclosure by sending one Sense Bus Parameters command for
 * each location pair the enclosure holds. The same reply supplies the port name, the drive map,
 * the inquiry texts and the bay count of the new DriveCage, which is then added to the enclosure.
 * The command object owns the reply buffer and must stay alive until all of these have been read.
 */
#include "discoverdrivecage.h"
#include "drivemap.h"

#include "controllerinfocmds.h"
#include "controllerstructures.h"
#include "discoverphysicaldrive.h"
#include "discoverports.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "replyfieldtext.h"
#include "schemadrivecage.h"
#include "sharedfilters.h"
#include "stringutils.h"

namespace Interface {
namespace StorageMod {
namespace DriveCage {
INTERFACE_IDENTIFIER(ATTR_NAME_PRODUCT_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_VENDOR_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_FIRMWARE_REVISION);
INTERFACE_IDENTIFIER(ATTR_NAME_DRIVE_BAYS);
INTERFACE_IDENTIFIER(ATTR_NAME_STATUS);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_OK);
} // namespace DriveCage
} // namespace StorageMod
} // namespace Interface

namespace {

namespace DC = Interface::StorageMod::DriveCage;
using Operations::publishUnlessEmpty;
using Operations::replyFieldText;

// The box's inquiry data and bay count in the Sense Bus Parameters reply.
namespace Box {
const uint32_t VENDOR_ID = 8;         // 8 characters
const uint32_t PRODUCT_ID = 16;       // 16 characters
const uint32_t PRODUCT_REVISION = 32; // 4 characters
const uint32_t BAY_COUNT = 266;       // u8
} // namespace Box

} // namespace

// Prefers the long connector name of the active path and falls back to the short name. The long
// name needs an owning controller that supports such names and a readable path number below PATHS;
// that bound keeps the index inside the table, where path 2 starts two name widths after
// LONG_NAMES.
std::string driveCagePortName(Core::Device &enclosure, const Common::BoundedReader &reply) {
    std::string name;
    const Core::DevicePtr controller = findOwningController(enclosure.GetParent());
    uint8_t path = 0;
    if (!controller.isNull() &&
        controller->isAttributeTrue(
            Interface::StorageMod::ArrayController::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED) &&
        reply.u8(BusConnector::ACTIVE_PATH, path) && path < BusConnector::PATHS)
        name = Common::trim(
            replyFieldText(reply, BusConnector::LONG_NAMES + path * BusConnector::LONG_NAME_WIDTH,
                           BusConnector::LONG_NAME_WIDTH));
    // Also taken when the long name was read but is blank after trimming.
    if (name.empty())
        name = replyFieldText(reply, BusConnector::SHORT_NAME, BusConnector::SHORT_NAME_WIDTH);
    return name;
}

namespace Operations {

DiscoverDriveCage::DiscoverDriveCage()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

DiscoverDriveCage::~DiscoverDriveCage() {}

std::string DiscoverDriveCage::name() {
    return Interface::StorageMod::StorageEnclosure::OPERATION_DISCOVER_DRIVE_CAGES;
}

int DiscoverDriveCage::type() { return TYPE_DISCOVER; }

Common::shared_ptr<Core::Filter> DiscoverDriveCage::pFilterImpl() const {
    class DiscoverDriveCageFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            FilterOFAStatus ofa(0);
            return ofa.apply(device);
        }
    };
    return Common::shared_ptr<Core::Filter>(new DiscoverDriveCageFilter);
}

Core::OperationReturn DiscoverDriveCage::visit(Schema::StorageEnclosure &enclosure) {
    // The enclosure itself serves as the transport for the commands.
    BMICDevice &transport = enclosure;
    Schema::StorageEnclosure::LocationPairList &pairs = enclosure.getLocationPairs();
    for (Schema::StorageEnclosure::LocationPairList::iterator it = pairs.begin(); it != pairs.end();
         ++it) {
        const uint8_t box = it->first;
        const uint8_t selector = it->second;
        // The selector goes into the second byte and the box into the lowest: box 1 with selector
        // 2 gives 0x0201. The cast widens the selector before the shift.
        SenseControllerCommand<SenseBusParametersTrait> command((uint32_t(selector) << 8) | box);
        // A box that does not answer is skipped without a node, and the remaining pairs are still
        // tried. The visit reports success even then.
        if (!command.execute(transport))
            continue;
        const Common::BoundedReader reply(command.buffer(), command.bufferSize());
        // Takes the transport as well as the reply already held.
        const PhysicalDriveMap map = readPhysicalDriveMap<StructureMaps::BusDrives>(
            transport, command.buffer(), command.bufferSize());
        Core::DevicePtr cage(
            new Schema::DriveCage(box, selector, driveCagePortName(enclosure, reply), map));
        publishUnlessEmpty(*cage, DC::ATTR_NAME_PRODUCT_ID,
                           Core::AttributeValue(replyFieldText(reply, Box::PRODUCT_ID, 16)));
        publishUnlessEmpty(*cage, DC::ATTR_NAME_VENDOR_ID,
                           Core::AttributeValue(replyFieldText(reply, Box::VENDOR_ID, 8)));
        publishUnlessEmpty(*cage, DC::ATTR_NAME_FIRMWARE_REVISION,
                           Core::AttributeValue(replyFieldText(reply, Box::PRODUCT_REVISION, 4)));
        // Starts at 0 so that the text below is well defined even if the reply is too short to
        // hold the count.
        uint8_t bays = 0;
        reply.u8(Box::BAY_COUNT, bays);
        publishUnlessEmpty(*cage, DC::ATTR_NAME_DRIVE_BAYS,
                           Core::AttributeValue(std::to_string(bays)));
        publishUnlessEmpty(*cage, DC::ATTR_NAME_STATUS,
                           Core::AttributeValue(DC::ATTR_VALUE_STATUS_OK));
        enclosure.AddDevice(cage);
    }
    return Core::OperationReturn(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
}

} // namespace Operations
