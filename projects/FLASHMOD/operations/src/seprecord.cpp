#include "seprecord.h"

#include "deviceaddress.h"
#include "devicefinder.h"
#include "discoveryservices.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "operationreturn.h"
#include "owningdevice.h"
#include "schemaphysicaldrive.h"
#include "storageidentifiers.h"
#include "stringutils.h"

#include <cstring>

namespace SEPRecord {

namespace {

namespace IdentityAC = Interface::StorageMod::ArrayController;

const size_t IDENTITY_PORT_AT = 112, IDENTITY_BOX_AT = 114;
const size_t IDENTITY_WWID_AT = 142, IDENTITY_WWID_LENGTH = 8;
const size_t IDENTITY_PATH_MAP_AT = 1736, IDENTITY_ACTIVE_PATH_AT = 1738;
const size_t IDENTITY_PATH_PORTS_AT = 1739, IDENTITY_PATH_BOXES_AT = 1755;
const unsigned IDENTITY_PATH_COUNT = 8;

std::string connectorAt(const unsigned char *reply, size_t offset) {
    const char *text = reinterpret_cast<const char *>(reply + offset);
    size_t length = 0;
    while (length < 2 && text[length] != '\0')
        ++length;
    return std::string(text, length);
}

bool isKnownConnector(const std::string &name) {
    return !name.empty() && name != "  " && name != "??";
}

bool isKnownBox(uint8_t box) { return box != 0 && box != 0xFF; }

// The active path's number, when its bit is set in the path map.
bool activePath(const unsigned char *reply, unsigned &path) {
    path = reply[IDENTITY_ACTIVE_PATH_AT];
    return path < IDENTITY_PATH_COUNT && (reply[IDENTITY_PATH_MAP_AT] >> path & 1) != 0;
}

} // namespace

Common::shared_ptr<Core::Device> controllerAbove(const Common::shared_ptr<Core::Device> &sep) {
    if (sep.isNull() || !sep->HasParent())
        return Common::shared_ptr<Core::Device>();
    return findOwningController(sep->GetParent());
}

bool identify(const Common::shared_ptr<Core::Device> &controller, BMICDevice &transport,
              uint16_t number, std::vector<unsigned char> &reply) {
    Common::copy_ptr<unsigned char> bytes;
    const Core::OperationReturn result =
        Schema::PhysicalDrive::identifyPhysicalDrive(controller, transport, number, bytes);
    reply.assign(REPLY_SIZE, 0);
    if (!result.isSuccess())
        return false;
    if (bytes.get() != nullptr)
        std::memcpy(reply.data(), bytes.get(),
                    size_t(bytes.size() < REPLY_SIZE ? bytes.size() : REPLY_SIZE));
    return true;
}

bool findReportedSEP(const Common::shared_ptr<Core::Device> &controller,
                     const std::function<bool(const unsigned char *reply)> &isTheSEP) {
    BMICDevice *bmic = dynamic_cast<ConcreteBMICDevice *>(controller.get());
    ConcreteSCSIDevice *scsi = dynamic_cast<ConcreteSCSIDevice *>(controller.get());
    if (bmic == nullptr || scsi == nullptr)
        return false;
    Interface::SysMod::PhysicalDeviceMap devices(*scsi);
    const uint8_t code = Interface::SysMod::Discovery::DEVICE_TYPE_SEP;
    std::vector<unsigned char> reply;
    for (Interface::SysMod::PhysicalDeviceMap::iterator it = devices.begin(code);
         it != devices.end(code); ++it) {
        const uint16_t number = Interface::SysMod::DeviceAddress::getDeviceNumber(*it);
        if (!identify(controller, *bmic, number, reply))
            return false;
        if (isTheSEP(reply.data()))
            return true;
    }
    return false;
}

std::string wwidOf(const unsigned char *reply) {
    return bytesToHexString(reply + IDENTITY_WWID_AT, IDENTITY_WWID_LENGTH, "");
}

bool isZeroWwid(const std::string &wwid) {
    return wwid.find_first_not_of('0') == std::string::npos;
}

Place placeOf(const unsigned char *reply, const Common::shared_ptr<Core::Device> &controller) {
    Place place;
    const std::string port = connectorAt(reply, IDENTITY_PORT_AT);
    if (isKnownConnector(port))
        place.port = port;
    if (isKnownBox(reply[IDENTITY_BOX_AT]))
        place.box = reply[IDENTITY_BOX_AT];
    if (place.port.empty() || place.box == 0 || controller.isNull())
        return place;
    Core::DeviceFinder finder(controller);
    finder.addCriterion(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                        Core::AttributeValue(IdentityAC::ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    const Common::shared_ptr<Core::Device> array =
        finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN);
    unsigned path = 0;
    if (array.isNull() ||
        !array->hasAttributeValue(IdentityAC::ATTR_NAME_MULTI_PATH_SUPPORTED,
                                  IdentityAC::ATTR_VALUE_MULTI_PATH_SUPPORTED_TRUE) ||
        !activePath(reply, path))
        return place;
    const std::string alternate = connectorAt(reply, IDENTITY_PATH_PORTS_AT + 2 * path);
    if (isKnownConnector(alternate))
        place.alternatePort = alternate;
    if (isKnownBox(reply[IDENTITY_PATH_BOXES_AT + path]))
        place.alternateBox = reply[IDENTITY_PATH_BOXES_AT + path];
    return place;
}

bool isAt(const Place &recorded, const unsigned char *reply) {
    const std::string port = connectorAt(reply, IDENTITY_PORT_AT);
    const uint8_t box = reply[IDENTITY_BOX_AT];
    if (recorded.port.empty() || recorded.box == 0 || !isKnownBox(box) || !isKnownConnector(port))
        return false;
    if (!recorded.alternatePort.empty() && recorded.alternateBox != 0) {
        unsigned path = 0;
        return activePath(reply, path) &&
               connectorAt(reply, IDENTITY_PATH_PORTS_AT + 2 * path) == recorded.alternatePort &&
               reply[IDENTITY_PATH_BOXES_AT + path] == recorded.alternateBox;
    }
    return port == recorded.port && box == recorded.box;
}

} // namespace SEPRecord
