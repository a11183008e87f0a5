#include "readNVRAM.h"

#include "controllercommand.h"
#include "executecommand.h"
#include "flashoperationframe.h"
#include "interfaceflashmod.h"
#include "interfacekoralmod.h"
#include "nvramaccess.h"
#include "schemaarraycontroller.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Operations {

namespace {

namespace NvramNames = Interface::FlashMod::NVRAM;
namespace Cap = Interface::KORALMod::Capability;
namespace Result = Interface::KORALMod::OperationReturn;
namespace Nvram = FlashFrame::Nvram;

bool writeAll(int descriptor, const unsigned char *bytes, size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(descriptor, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        count -= size_t(written);
    }
    return true;
}

// The bytes under the path, whole or not at all: written to a new file
// beside it, which is renamed over the path once closed.
bool writeWholeFile(const std::string &path, const unsigned char *bytes, size_t count) {
    std::string staged = path + ".XXXXXX";
    const int descriptor = mkstemp(&staged[0]);
    if (descriptor < 0)
        return false;
    // The permissions a plain new file would get.
    const mode_t mask = umask(0);
    umask(mask);
    bool written = fchmod(descriptor, 0666 & ~mask) == 0 && writeAll(descriptor, bytes, count);
    written = ::close(descriptor) == 0 && written;
    if (written && std::rename(staged.c_str(), path.c_str()) == 0)
        return true;
    unlink(staged.c_str());
    return false;
}

} // namespace

ReadNVRAM::ReadNVRAM() : Core::DeviceOperation(FlashFrame::PASS_FLAGS) {}

ReadNVRAM::~ReadNVRAM() {}

std::string ReadNVRAM::name() { return NvramNames::OPERATION_READ_NVRAM; }

int ReadNVRAM::type() { return TYPE_WRITE; }

Core::OperationReturn ReadNVRAM::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result;
    FlashFrame::requireArgument(*this, NvramNames::ATTR_NAME_OUTPUT_FILE_NAME, result);
    FlashFrame::requireArgument(*this, NvramNames::ATTR_NAME_BMIC_I2C_ID, result);
    uint8_t id = 0;
    if (!Nvram::checkId(*this, controller, result, id))
        return result;
    const std::string path = getArgumentAsString(NvramNames::ATTR_NAME_OUTPUT_FILE_NAME);
    // Nothing could take the data: the NVRAM is not read for nothing.
    if (path.empty()) {
        FlashFrame::refuseArgument(NvramNames::ATTR_NAME_OUTPUT_FILE_NAME, result);
        return result;
    }
    SenseControllerCommand<NVRAMPassThroughTrait> read(nullptr, Nvram::WINDOW, BMIC_DIRECTION_IN,
                                                       uint32_t(id) << 24, Nvram::WINDOW);
    executeCommandAndPublishStatus(read, controller, result);
    if (!result.isSuccess())
        return result;
    if (read.bufferSize() < Nvram::WINDOW || !writeWholeFile(path, read.buffer(), Nvram::WINDOW))
        FlashFrame::publishStatus(result, Result::ATTR_VALUE_STATUS_FAILURE);
    return result;
}

Common::shared_ptr<Core::Capability>
ReadNVRAM::pCapabilityImpl(Common::shared_ptr<Core::Device> device) {
    Common::shared_ptr<Core::Capability> classes[2];
    classes[0] = FlashFrame::argumentClass(NvramNames::ATTR_NAME_OUTPUT_FILE_NAME,
                                           Cap::ATTR_VALUE_INSTANCE_TYPE_STRING,
                                           Cap::ATTR_VALUE_INSTANCE_RANGE_OPEN);
    classes[0]->addCapability(FlashFrame::argumentValue(Core::AttributeValue(std::string()), true));
    size_t offered = 0;
    classes[1] = Nvram::idArgument(device, false, offered);
    return Nvram::describe(classes, 2, offered);
}

Common::shared_ptr<Core::Filter> ReadNVRAM::pFilterImpl() const {
    class ReadNVRAMFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            return Nvram::availability(device, 0, true, false);
        }
    };
    return Common::shared_ptr<Core::Filter>(new ReadNVRAMFilter);
}

} // namespace Operations
