#include "readdeviceledinfo.h"

#include "attributesource.h"
#include "boundedreader.h"
#include "controllerinfocmds.h"
#include "drivemap.h"
#include "executecommand.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "sharedfilters.h"
#include "storageoperationnames.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_IDENTIFY_ORIGINAL_DURATION);
INTERFACE_IDENTIFIER(ATTR_NAME_IDENTIFY_ELAPSED_DURATION);
INTERFACE_IDENTIFIER(ATTR_NAME_NUM_DEVICES_IDENTIFYING);
INTERFACE_IDENTIFIER(ATTR_NAME_IDENTIFYING_DEVICE_NUMBERS);
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

namespace Operations {

namespace {

namespace LedIds = Interface::StorageMod::ArrayController;

const size_t LED_DURATION = 0, LED_ELAPSED = 4;

void publishLedText(Core::OperationReturn &result, const char *name, const std::string &text) {
    Core::AttributePublisher::publishAttribute(
        result, Core::AttributePair(name, Core::AttributeValue(text)), false);
}

} // namespace

ReadDeviceLEDInfo::ReadDeviceLEDInfo()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

ReadDeviceLEDInfo::~ReadDeviceLEDInfo() {}

std::string ReadDeviceLEDInfo::name() { return LedIds::OPERATION_READ_DEVICE_LED_INFO; }

int ReadDeviceLEDInfo::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Filter> ReadDeviceLEDInfo::pFilterImpl() const {
    class ReadDeviceLEDInfoFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            return FilterOFAStatus(0).apply(device);
        }
    };
    return Common::shared_ptr<Core::Filter>(new ReadDeviceLEDInfoFilter);
}

Core::OperationReturn ReadDeviceLEDInfo::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    SenseControllerCommand<SenseMaintenanceTrait> sense;
    sense.setSkipCacheLookup(true);
    sense.setSkipCacheStore(true);
    if (!executeCommandAndPublishStatus(sense, controller, result) || !result.isSuccess())
        return result;

    // The reply as grown and resent; the flag bytes only where it holds them.
    const Common::BoundedReader reply(sense.buffer(), sense.bufferSize());
    BMICDevice &transport = controller;
    StructureMaps::MaintenanceFlags flags(transport);
    uint32_t duration = 0, elapsed = 0;
    if (!reply.littleEndian32(LED_DURATION, duration) ||
        !reply.littleEndian32(LED_ELAPSED, elapsed) ||
        !flags.readFrom(
            reinterpret_cast<const StructureMaps::MaintenanceFlags::Structure *>(sense.buffer()),
            sense.bufferSize())) {
        result =
            Core::OperationReturn(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_FAILURE);
        return result;
    }

    publishLedText(result, LedIds::ATTR_NAME_IDENTIFY_ORIGINAL_DURATION, std::to_string(duration));
    if (duration != 0)
        publishLedText(result, LedIds::ATTR_NAME_IDENTIFY_ELAPSED_DURATION,
                       std::to_string(elapsed));
    std::string numbers;
    unsigned count = 0;
    for (unsigned long long i = 0; i < flags.count(); ++i) {
        if (flags.elementAt(i) == 0)
            continue;
        if (count++ != 0)
            numbers += ",";
        numbers += std::to_string(i);
    }
    publishLedText(result, LedIds::ATTR_NAME_NUM_DEVICES_IDENTIFYING, std::to_string(count));
    publishLedText(result, LedIds::ATTR_NAME_IDENTIFYING_DEVICE_NUMBERS, numbers);
    return result;
}

} // namespace Operations
