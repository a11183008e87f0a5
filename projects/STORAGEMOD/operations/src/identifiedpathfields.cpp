#include "identifiedpathfields.h"

#include "adapterfields.h"
#include "controllerinfocmds.h"
#include "devicefinder.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "sharedfilters.h"
#include "storageidentifiers.h"
#include "stringutils.h"

#include <algorithm>

namespace IdentifiedPathFields {

namespace {

const uint32_t SHORT_NAME_WIDTH = 2;
const uint32_t LONG_NAME_WIDTH = 8;
const uint32_t PRODUCT_ID_WIDTH = 16;
const uint32_t VENDOR_ID_WIDTH = 8;
const uint32_t FIRMWARE_REVISION_WIDTH = 8;
const uint32_t WWID_WIDTH = 8;

// The bytes of the field that lie inside the reply.
Common::BoundedReader fieldOf(const Common::BoundedReader &reply, size_t offset, size_t width) {
    if (offset >= reply.size())
        return Common::BoundedReader();
    Common::BoundedReader field;
    reply.sub(offset, std::min(width, reply.size() - offset), field);
    return field;
}

std::string longPathName(const Common::BoundedReader &reply, uint8_t path) {
    return textUpToNul(reply, Offsets::LONG_PATH_PORTS + LONG_NAME_WIDTH * size_t(path),
                       LONG_NAME_WIDTH);
}

} // namespace

std::string textUpToNul(const Common::BoundedReader &reply, size_t offset, size_t width) {
    const Common::BoundedReader field = fieldOf(reply, offset, width);
    const char *first = reinterpret_cast<const char *>(field.data());
    size_t length = 0;
    while (length < field.size() && first[length] != '\0')
        ++length;
    return std::string(first == nullptr ? "" : first, length);
}

std::string wholeText(const Common::BoundedReader &reply, size_t offset, size_t width) {
    const Common::BoundedReader field = fieldOf(reply, offset, width);
    if (field.size() == 0)
        return std::string();
    return std::string(reinterpret_cast<const char *>(field.data()), field.size());
}

bool activePath(const Common::BoundedReader &reply, uint8_t &path) {
    uint8_t value = 0;
    if (!reply.u8(Offsets::ACTIVE_PATH, value) || value >= Offsets::PATH_COUNT)
        return false;
    path = value;
    return true;
}

uint8_t boxIndex(const Common::BoundedReader &reply) {
    uint8_t box = NO_BOX;
    reply.u8(Offsets::BOX_INDEX, box);
    return box;
}

std::string portText(const Common::BoundedReader &reply, bool longConnectorNames) {
    std::string port;
    uint8_t path = 0;
    if (longConnectorNames && activePath(reply, path))
        port = Common::trim(longPathName(reply, path));
    if (port.empty() || port == "  ")
        port = textUpToNul(reply, Offsets::PORT, SHORT_NAME_WIDTH);
    return port;
}

void publish(Core::Device &device, const Common::BoundedReader &reply, const Names &names,
             const Layout &layout, const ControllerFacts &facts) {
    using AdapterFields::publish;
    const std::string port = portText(reply, facts.longConnectorNames);
    publish(device, names.port, port == "??" ? std::string(names.portUnknown) : port);

    uint8_t boxOnPort = 0;
    if (reply.u8(Offsets::BOX_ON_PORT, boxOnPort) && boxOnPort != 0 && boxOnPort != NO_BOX)
        publish(device, names.box, std::to_string(boxOnPort));

    std::string (*text)(const Common::BoundedReader &, size_t, size_t) =
        layout.textsStopAtNul ? textUpToNul : wholeText;
    publish(device, names.vendorId, text(reply, Offsets::VENDOR_ID, VENDOR_ID_WIDTH));
    publish(device, names.productId, text(reply, layout.productIdOffset, PRODUCT_ID_WIDTH));
    publish(device, names.firmwareRevision,
            text(reply, Offsets::FIRMWARE_REVISION, FIRMWARE_REVISION_WIDTH));

    if (reply.contains(Offsets::WWID, WWID_WIDTH))
        publish(device, names.wwid, bytesToHexString(reply.data() + Offsets::WWID, WWID_WIDTH, ""));

    uint8_t path = 0, present = 0, pathBox = 0;
    if (!facts.multiPath || !activePath(reply, path) ||
        !reply.u8(Offsets::PATHS_PRESENT, present) || (present & (1u << path)) == 0 ||
        !reply.u8(Offsets::PATH_BOXES + path, pathBox))
        return;
    std::string pathPort;
    if (facts.pathLongConnectorNames) {
        pathPort = longPathName(reply, path);
        if (layout.trimLongPathPort)
            pathPort = Common::trim(pathPort);
    } else {
        pathPort = wholeText(reply, Offsets::PATH_PORTS + SHORT_NAME_WIDTH * size_t(path),
                             SHORT_NAME_WIDTH);
    }
    publish(device, names.activePathPort, pathPort);
    publish(device, names.activePathBox, std::to_string(pathBox));
}

bool isType(const Core::Device &device, const char *type) {
    return device.hasAttributeValue(Interface::KORALMod::Device::ATTR_NAME_TYPE, type);
}

Core::FilterReturn activationVerdict(const Common::shared_ptr<Core::Device> &device) {
    Core::FilterReturn result;
    Core::DeviceFinder finder(device);
    finder.addCriterion(
        Interface::KORALMod::Device::ATTR_NAME_TYPE,
        Core::AttributeValue(
            Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    const Core::DevicePtr controller = finder.findFirst(Core::DeviceFinder::DIRECTION_UP);
    if (controller.isNull())
        return result;
    FilterOFAStatus ofa(1);
    const Core::FilterReturn verdict = ofa.apply(controller);
    static_cast<Core::AttributeSource &>(result) = verdict;
    result.available = verdict.available;
    return result;
}

bool listedHas(const uint16_t *listed, uint8_t count, uint16_t number) {
    for (uint8_t i = 0; i < count; ++i)
        if (listed[i] == number)
            return true;
    return false;
}

Core::OperationReturn visitEnclosureBox(Schema::StorageEnclosure &enclosure,
                                        const Common::shared_ptr<Core::Device> &owner,
                                        uint32_t countOffset, uint32_t numbersOffset,
                                        Enumeration enumerate) {
    Core::OperationReturn result(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    ConcreteBMICDevice *bmic = dynamic_cast<ConcreteBMICDevice *>(owner.get());
    ConcreteSCSIDevice *scsi = dynamic_cast<ConcreteSCSIDevice *>(owner.get());
    if (bmic == nullptr || scsi == nullptr) {
        result =
            Core::OperationReturn(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_FAILURE);
        return result;
    }
    uint8_t box = Common::toInteger<unsigned char>(enclosure.getAttributeAsString(
        Interface::StorageMod::StorageEnclosure::ATTR_NAME_BOX_INDEX));
    SenseControllerCommand<SenseBusParametersTrait> bus(box);
    if (!bus.execute(*bmic)) {
        result = enumerate(enclosure, *bmic, *scsi, box, 0, nullptr);
        return result;
    }
    const Common::BoundedReader reply(bus.buffer(), bus.bufferSize());
    uint16_t listed[16] = {};
    const uint8_t capacity = uint8_t(sizeof(listed) / sizeof(listed[0]));
    uint8_t count = 0;
    reply.u8(countOffset, count);
    if (count > capacity)
        count = capacity;
    for (uint8_t i = 0; i < count; ++i)
        reply.littleEndian16(numbersOffset + 2u * i, listed[i]);
    result = enumerate(enclosure, *bmic, *scsi, box, count, listed);
    return result;
}

} // namespace IdentifiedPathFields
