/*
 * Finds the external array controllers behind a visited array controller and attaches one device
 * for each address listed for them. Each device is filled from two sources in turn: the Identify
 * Physical Drive reply, which must succeed, and device identification page 83, which may be
 * absent. A box index taken from the address completes it before it is handed to the parent. A
 * failed identify ends the walk with that error, while controllers attached in earlier rounds stay
 * attached.
 */
#include "discoverexternalarraycontroller.h"

#include "adapterfields.h"
#include "boundedreader.h"
#include "deviceaddress.h"
#include "discoveryservices.h"
#include "interfacekoralmod.h"
#include "replyfieldtext.h"
#include "schemaexternalarraycontroller.h"
#include "schemaphysicaldrive.h"
#include "sharedfilters.h"
#include "stringutils.h"

#include <memory>

namespace {

namespace EAC = Interface::StorageMod::ExternalArrayController;
using AdapterFields::publish;

// Members of the Identify Physical Drive reply read here (byte offsets).
namespace Identify {
const size_t VENDOR = 12; // first 8 characters of the drive model
const size_t VENDOR_WIDTH = 8;
const size_t PRODUCT = 20; // the next 16
const size_t PRODUCT_WIDTH = 16;
const size_t FIRMWARE = 92;
const size_t FIRMWARE_WIDTH = 8;
const size_t PHYSICAL_PORT = 112;
const size_t PORT_WIDTH = 2;
const size_t WWID = 142;
const size_t WWID_BYTES = 8;
// Bit n stands for path n, and ACTIVE_PATH_NUMBER selects the bit to test.
const size_t REDUNDANT_PATH_PRESENT_MAP = 1736;
const size_t ACTIVE_PATH_NUMBER = 1738;
const size_t MULTI_PATH_PORT = 1739; // 8 entries of 2 characters
const uint8_t PATHS = 8;
} // namespace Identify

const uint8_t DESIGNATOR_VENDOR_SPECIFIC = 0;
const uint8_t DESIGNATOR_NAA = 3;
const size_t TBM_ADDRESS = 16; // identifier bytes 16 to 19
const size_t NAA_LENGTH = 8;

void publishExternalIdentity(Core::Device &device, const Common::BoundedReader &reply) {
    publish(device, EAC::ATTR_NAME_VENDOR_ID,
            Operations::replyFieldText(reply, Identify::VENDOR, Identify::VENDOR_WIDTH));
    publish(device, EAC::ATTR_NAME_PRODUCT_ID,
            Operations::replyFieldText(reply, Identify::PRODUCT, Identify::PRODUCT_WIDTH));
    publish(device, EAC::ATTR_NAME_FIRMWARE_REVISION,
            Operations::replyFieldText(reply, Identify::FIRMWARE, Identify::FIRMWARE_WIDTH));

    // Two question marks become the unknown value, two blanks leave the attribute out, and other
    // text, such as "1E", is published as read.
    const std::string port =
        Operations::replyFieldText(reply, Identify::PHYSICAL_PORT, Identify::PORT_WIDTH);
    if (port == "??")
        publish(device, EAC::ATTR_NAME_CONTROLLER_PORT, EAC::ATTR_VALUE_CONTROLLER_PORT_UNKNOWN);
    else if (port != "  ")
        publish(device, EAC::ATTR_NAME_CONTROLLER_PORT, port);

    // The WWID is published only if the reply yields the whole 8-byte slice; it becomes hex digits
    // with no separator.
    Common::BoundedReader wwid;
    if (reply.sub(Identify::WWID, Identify::WWID_BYTES, wwid))
        publish(device, EAC::ATTR_NAME_WWID, bytesToHexString(wwid.data(), wwid.size(), ""));

    uint8_t present = 0, active = 0;
    reply.u8(Identify::REDUNDANT_PATH_PRESENT_MAP, present);
    reply.u8(Identify::ACTIVE_PATH_NUMBER, active);
    // The range test has to come first: it bounds both the shift and the index into the 8 port
    // entries. With active path 2 and map 0x04, bit 2 is set and the port text is read at 1739 + 2
    // * 2 = 1743; with map 0x03 nothing is published.
    if (active < Identify::PATHS && (present & (1u << active)) != 0)
        publish(device, EAC::ATTR_NAME_ACTIVE_PORT,
                Operations::replyFieldText(
                    reply, Identify::MULTI_PATH_PORT + size_t(active) * Identify::PORT_WIDTH,
                    Identify::PORT_WIDTH));
}

} // namespace

namespace Operations {

DiscoverExternalArrayController::DiscoverExternalArrayController()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

DiscoverExternalArrayController::~DiscoverExternalArrayController() {}

std::string DiscoverExternalArrayController::name() {
    return Interface::StorageMod::ArrayController::OPERATION_DISCOVER_EXTERNAL_ARRAY_CONTROLLERS;
}

int DiscoverExternalArrayController::type() { return TYPE_DISCOVER; }

Common::shared_ptr<Core::Filter> DiscoverExternalArrayController::pFilterImpl() const {
    return Common::shared_ptr<Core::Filter>(new FilterOFAStatus(0));
}

// Walks the designators once and picks two kinds by type and length; others are ignored. The order
// of the NAA designators matters, because the first one is passed over.
void DiscoverExternalArrayController::publishPageAddresses(Core::Device &device, VPDPage83 &page) {
    // Cleared only by an NAA designator of exactly 8 bytes, so one of another length neither is
    // published nor uses up the skip.
    bool firstNaaToSkip = true;
    for (VPDPage83::DesignatorList::iterator it = page.designatorsBegin();
         it != page.designatorsEnd(); ++it) {
        const std::string &id = it->identifier;
        if (it->designatorType == DESIGNATOR_VENDOR_SPECIFIC && it->designatorLength > 19 &&
            id.size() >= TBM_ADDRESS + 4) {
            std::string tbm;
            for (size_t i = TBM_ADDRESS; i < TBM_ADDRESS + 4; ++i)
                tbm += (tbm.empty() ? "" : ".") + std::to_string(uint8_t(id[i]));
            publish(device, EAC::ATTR_NAME_TBM_ADDRESS, tbm);
        } else if (it->designatorType == DESIGNATOR_NAA && it->designatorLength == NAA_LENGTH &&
                   id.size() == NAA_LENGTH) {
            if (firstNaaToSkip)
                firstNaaToSkip = false;
            else
                publish(device, EAC::ATTR_NAME_ENCLOSURE_ADDRESS, it->identifierText);
        }
    }
}

Core::OperationReturn DiscoverExternalArrayController::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    Interface::SysMod::PhysicalDeviceMap devices(controller);
    const uint8_t code = Interface::SysMod::Discovery::DEVICE_TYPE_EXTERNAL_ARRAY_CONTROLLER;
    // Having no such device is a normal outcome: success is returned without sending a command.
    if (devices.count(code) == 0)
        return result;
    for (Interface::SysMod::PhysicalDeviceMap::iterator it = devices.begin(code);
         it != devices.end(code); ++it) {
        const std::string address = *it;
        // Owned here until the hand-over at the end of the round, so the early return below frees
        // a half-built device.
        std::unique_ptr<Schema::ExternalArrayController> external(
            new Schema::ExternalArrayController(address));
        Common::copy_ptr<unsigned char> reply;
        Core::OperationReturn identify = Schema::PhysicalDrive::identifyPhysicalDrive(
            controller, external->getDeviceNumber(), reply);
        if (!identify.isSuccess())
            return identify;
        publishExternalIdentity(*external,
                                Common::BoundedReader(reply.get(), size_t(reply.size())));

        VPDPage83 page;
        // A failure here costs only the page's addresses; the controller is still attached.
        if (page.execute(*external))
            publishPageAddresses(*external, page);

        // The index is the logical drive number field of the device's address, not something read
        // from the device.
        publish(*external, EAC::ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX,
                std::to_string(Interface::SysMod::DeviceAddress::getLogicalDriveNumber(address)));
        // Gives up ownership, so this must stay the last use of the pointer in the round.
        controller.AddDevice(Core::DevicePtr(external.release()));
    }
    return result;
}

} // namespace Operations
