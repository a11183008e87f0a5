#include "writeflashbackplaneNVRAM.h"

#include "checked.h"
#include "controllercommand.h"
#include "debuglog.h"
#include "executecommand.h"
#include "flashoperationframe.h"
#include "interfaceflashmod.h"
#include "interfacekoralmod.h"
#include "nvramaccess.h"
#include "schemaarraycontroller.h"
#include "stringutils.h"

#include <cstring>
#include <vector>

namespace Operations {

namespace {

namespace NvramNames = Interface::FlashMod::NVRAM;
namespace Cap = Interface::KORALMod::Capability;
namespace Result = Interface::KORALMod::OperationReturn;
namespace Nvram = FlashFrame::Nvram;

const int NVRAM_LOG = 0x2;
const uint32_t WRITE_FLAG = 0x10000;

} // namespace

WriteFlashNVRAM::WriteFlashNVRAM() : Core::DeviceOperation(FlashFrame::PASS_FLAGS) {}

WriteFlashNVRAM::~WriteFlashNVRAM() {}

std::string WriteFlashNVRAM::name() { return NvramNames::OPERATION_WRITE_FLASH_NVRAM; }

int WriteFlashNVRAM::type() { return TYPE_WRITE; }

Core::OperationReturn WriteFlashNVRAM::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result;
    FlashFrame::requireArgument(*this, NvramNames::ATTR_NAME_BUFFER_ADDRESS, result);
    FlashFrame::requireArgument(*this, NvramNames::ATTR_NAME_BUFFER_SIZE, result);
    FlashFrame::requireArgument(*this, NvramNames::ATTR_NAME_BMIC_I2C_ID, result);
    uint8_t id = 0;
    if (!Nvram::checkId(*this, controller, result, id))
        return result;

    const uint32_t length =
        Common::toInteger<unsigned int>(getArgumentAsString(NvramNames::ATTR_NAME_BUFFER_SIZE));
    const unsigned long address =
        Common::toInteger<unsigned long>(getArgumentAsString(NvramNames::ATTR_NAME_BUFFER_ADDRESS));
    if (length == 0 || address == 0 || (id == 8 && !Nvram::hasIdEight(controller))) {
        FlashFrame::publishStatus(result, Result::ATTR_VALUE_STATUS_ARGUMENT_INVALID);
        return result;
    }
    if (length > Nvram::MAX_IMAGE) {
        FlashFrame::refuseArgument(NvramNames::ATTR_NAME_BUFFER_SIZE, result);
        return result;
    }

    std::vector<unsigned char> image(length);
    Common::checkedMemcpy(image.data(), image.size(), reinterpret_cast<const void *>(address),
                          length);
    Common::DebugLog::printMasked(NVRAM_LOG, "Flashing NVRAM with I2C ID of %u", unsigned(id));
    SetControllerCommand<NVRAMPassThroughTrait> write(image.data(), length, BMIC_DIRECTION_OUT,
                                                      uint32_t(id) << 24 | WRITE_FLAG, length);
    executeCommandAndPublishStatus(write, controller, result);
    if (!result.isSuccess()) {
        Common::DebugLog::printMasked(NVRAM_LOG, "Failed to flash NVRAM");
        return result;
    }
    SenseControllerCommand<NVRAMPassThroughTrait> readBack(
        nullptr, Nvram::WINDOW, BMIC_DIRECTION_IN, uint32_t(id) << 24, length);
    executeCommandAndPublishStatus(readBack, controller, result);
    if (!result.isSuccess()) {
        Common::DebugLog::printMasked(NVRAM_LOG, "Failed to verify (read back) NVRAM flash");
        return result;
    }
    // The first 256 bytes, or all of a shorter image.
    const uint32_t window = length < Nvram::WINDOW ? length : uint32_t(Nvram::WINDOW);
    const bool same = readBack.bufferSize() >= window &&
                      std::memcmp(readBack.buffer(), image.data(), window) == 0;
    if (same) {
        Common::DebugLog::printMasked(NVRAM_LOG, "NVRAM Flash verified");
    } else {
        Common::DebugLog::printMasked(NVRAM_LOG, "NVRAM Flash verification failed (data mismatch)");
        FlashFrame::publishStatus(result, Result::ATTR_VALUE_STATUS_FAILURE);
    }
    return result;
}

Common::shared_ptr<Core::Capability>
WriteFlashNVRAM::pCapabilityImpl(Common::shared_ptr<Core::Device> device) {
    typedef Common::shared_ptr<Core::Capability> Node;
    Node classes[3];
    const char *const buffer[] = {NvramNames::ATTR_NAME_BUFFER_ADDRESS,
                                  NvramNames::ATTR_NAME_BUFFER_SIZE};
    for (size_t i = 0; i < 2; ++i) {
        classes[i] = FlashFrame::argumentClass(buffer[i], Cap::ATTR_VALUE_INSTANCE_TYPE_NUMERIC,
                                               Cap::ATTR_VALUE_INSTANCE_RANGE_OPEN);
        classes[i]->addCapability(FlashFrame::argumentValue(Core::AttributeValue(int(0))));
    }
    size_t offered = 0;
    classes[2] = Nvram::idArgument(device, true, offered);
    return Nvram::describe(classes, 3, offered);
}

Common::shared_ptr<Core::Filter> WriteFlashNVRAM::pFilterImpl() const {
    class WriteFlashNVRAMFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            return Nvram::availability(device, 1, false, true);
        }
    };
    return Common::shared_ptr<Core::Filter>(new WriteFlashNVRAMFilter);
}

} // namespace Operations
