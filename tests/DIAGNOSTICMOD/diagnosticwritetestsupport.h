#ifndef VARDEX_TESTS_DIAGNOSTICMOD_DIAGNOSTICWRITETESTSUPPORT_H
#define VARDEX_TESTS_DIAGNOSTICMOD_DIAGNOSTICWRITETESTSUPPORT_H

// The bench of the diagnostic module's on-demand operations: the simulated
// controller on its CISS node with an array controller device ("AC:7") on it
// below a module root; operations performed through a device's perform entry
// with text arguments, as a caller that enabled them does, and readers of
// results and verdicts.

#include "STORAGEMOD/operations/physicaldrivetestsupport.h"

#include "deviceoperation.h"
#include "filter.h"
#include "interfacekoralmod.h"
#include "operationreturn.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace DiagnosticWriteTest {

using Sim::Bytes;
typedef std::vector<std::pair<std::string, std::string>> Arguments;

// "name=text" of every attribute, in name order, but for the two the perform
// entry adds.
inline std::vector<std::string> attributeLines(const Core::AttributeSource &source) {
    namespace Result = Interface::KORALMod::OperationReturn;
    std::vector<std::string> out;
    for (const auto &each : SchemaTest::attributesOf(source))
        if (each.first != Result::ATTR_NAME_UNIQUE_ID &&
            each.first != Result::ATTR_NAME_OPERATION_NAME)
            out.push_back(each.first + "=" + each.second);
    return out;
}

// The verdict as "reason | comment", "available" when available.
inline std::string verdictLine(const Core::FilterReturn &verdict) {
    namespace Unavailable = Interface::KORALMod::UnavailableOperationReason;
    if (verdict.available)
        return "available";
    std::string text = verdict.getAttributeAsString(Unavailable::ATTR_NAME_UNAVAILABLE_REASON);
    if (verdict.hasAttribute(Unavailable::ATTR_NAME_UNAVAILABLE_REASON_COMMENT))
        text +=
            " | " + verdict.getAttributeAsString(Unavailable::ATTR_NAME_UNAVAILABLE_REASON_COMMENT);
    return text;
}

inline std::vector<unsigned> opcodesIn(const std::vector<Sim::SimBmicCommand> &commands) {
    std::vector<unsigned> out;
    for (const Sim::SimBmicCommand &command : commands)
        out.push_back(command.opcode);
    return out;
}

class DiagnosticWriteBench : public PhysicalDriveTest::PhysicalDriveBench {
protected:
    // The operation on the device through its perform entry, the arguments
    // set first (action absolute, text values).
    static Core::OperationReturn performOn(Core::Device &device, Core::DeviceOperation *operation,
                                           const Arguments &arguments = {}) {
        Core::DeviceOperationPtr held(operation);
        for (const auto &argument : arguments)
            held->setArgument(Core::DeviceOperation::Argument(
                Core::DeviceOperation::ABSOLUTE_VALUE,
                Core::AttributePair(argument.first, Core::AttributeValue(argument.second))));
        return device.PerformOperation(held);
    }
    Core::OperationReturn perform(Core::DeviceOperation *operation,
                                  const Arguments &arguments = {}) {
        return performOn(*controllerDevice, operation, arguments);
    }

    // The operation's own filter on the device.
    static std::string verdictOf(Core::DeviceOperation &&operation, const Core::DevicePtr &device) {
        return verdictLine(operation.pFilterImpl()->apply(device));
    }

    void setOnController(const std::map<std::string, std::string> &texts) {
        SchemaTest::setTexts(*controllerDevice, texts);
    }

    std::vector<unsigned> opcodesSent() const { return opcodesIn(ctrl->bmicCommands()); }
};

} // namespace DiagnosticWriteTest

#endif
