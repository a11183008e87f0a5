#include "readbmiccommand.h"

#include "executecommand.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "storageoperationnames.h"
#include "transport.h"

namespace {

namespace KM = Interface::KORALMod;
namespace SM = Interface::StorageMod;

} // namespace

namespace Operations {

ReadBMICCommand::ReadBMICCommand() : Core::DeviceOperation(0) {}

ReadBMICCommand::~ReadBMICCommand() {}

std::string ReadBMICCommand::name() { return SM::Device::OPERATION_READ_BMIC_COMMAND; }

int ReadBMICCommand::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Filter> ReadBMICCommand::pFilterImpl() const {
    class ReadBMICCommandFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            return controllerCommandFilter(device);
        }
    };
    return Common::shared_ptr<Core::Filter>(new ReadBMICCommandFilter);
}

Core::OperationReturn ReadBMICCommand::visit(Core::Device &device) {
    Core::OperationReturn result(KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    if (!hasArgument(SM::Device::ATTR_NAME_BMIC_COMMAND)) {
        publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_MISSING,
                             SM::Device::ATTR_NAME_BMIC_COMMAND, result);
        return result;
    }
    BMICDevice *transport = dynamic_cast<BMICDevice *>(&device);
    if (transport == nullptr) {
        result =
            Core::OperationReturn(KM::OperationReturn::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
        return result;
    }
    BmicCommand *command =
        PassThrough::pointerArgument<BmicCommand>(*this, SM::Device::ATTR_NAME_BMIC_COMMAND);
    if (command == nullptr)
        publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
                             SM::Device::ATTR_NAME_BMIC_COMMAND, result);
    else
        executeCommandAndPublishStatus(*command, *transport, result);
    return result;
}

} // namespace Operations
