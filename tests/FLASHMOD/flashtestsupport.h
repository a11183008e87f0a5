#ifndef VARDEX_TESTS_FLASHMOD_FLASHTESTSUPPORT_H
#define VARDEX_TESTS_FLASHMOD_FLASHTESTSUPPORT_H

// The bench of the flash operations: the simulated controller on its CISS
// node with an array controller device on it below a module root, the
// operations performed through the device's perform entry as a caller that
// enabled them would, and readers of what the controller received, of
// results, verdicts and argument descriptions.
//
//   class MyTest : public FlashTest::FlashBench {};
//   TEST_F(MyTest, Something) {
//       ctrl->acceptBmicWrite(0xFC);
//       Core::OperationReturn result = perform(new Operations::WriteToggleActiveRomImage);
//       EXPECT_EQ(std::vector<unsigned>{0xFC}, opcodesSent());
//   }

#include "STORAGEMOD/operations/physicaldrivetestsupport.h"

#include "capability.h"
#include "deviceoperation.h"
#include "filter.h"
#include "flashcontrollerattributes.h"
#include "interfaceflashmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "operationreturn.h"
#include "schemaarraycontroller.h"
#include "schemamodroot.h"
#include "scsicommandhandler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace FlashTest {

using Sim::Bytes;
namespace Flash = Interface::FlashMod::ArrayController;
namespace FlashReason = Interface::FlashMod::UnavailableOperationReason;
namespace Result = Interface::KORALMod::OperationReturn;
namespace Unavailable = Interface::KORALMod::UnavailableOperationReason;
namespace AC = Interface::StorageMod::ArrayController;
namespace ControllerAttr = FlashControllerAttributes;

// The time-out a command without one of its own reaches the controller with.
const uint32_t UNSET_TIMEOUT = Interface::SysMod::DEFAULT_COMMAND_TIMEOUT_SECONDS;

// An argument as a caller sets it: action 8 (absolute), a text value.
inline void setArgument(Core::DeviceOperation &operation, const std::string &name,
                        const std::string &text) {
    operation.setArgument(
        Core::DeviceOperation::Argument(Core::DeviceOperation::ABSOLUTE_VALUE,
                                        Core::AttributePair(name, Core::AttributeValue(text))));
}

typedef std::vector<std::pair<std::string, std::string>> Arguments;

// "name=text" of every attribute of a result, verdict or node, in name
// order, but for the two the perform entry adds.
inline std::vector<std::string> attributesOf(const Core::AttributeSource &source) {
    std::vector<std::string> out;
    for (Core::AttributeSource::const_iterator it = source.attributesBegin();
         it != source.attributesEnd(); ++it)
        if (it->first != Result::ATTR_NAME_UNIQUE_ID &&
            it->first != Result::ATTR_NAME_OPERATION_NAME)
            out.push_back(it->first + "=" + it->second.text());
    return out;
}

// The texts of a list-valued attribute in order; "(absent)" or "(not a list)".
inline std::vector<std::string> listOf(const Core::AttributeSource &source,
                                       const std::string &name) {
    if (!source.hasAttribute(name))
        return {"(absent)"};
    const Core::AttributeValue value = source.getAttribute(name);
    const Core::AttributeValueList *list = value.get<Core::AttributeValueList>();
    if (list == nullptr)
        return {"(not a list)"};
    std::vector<std::string> out;
    for (Core::AttributeValueList::const_iterator it = list->begin(); it != list->end(); ++it)
        out.push_back(it->text());
    return out;
}

// The verdict as "reason | comment", "available" when available.
inline std::string verdictText(const Core::FilterReturn &verdict) {
    if (verdict.available)
        return "available";
    std::string text = verdict.getAttributeAsString(Unavailable::ATTR_NAME_UNAVAILABLE_REASON);
    if (verdict.hasAttribute(Unavailable::ATTR_NAME_UNAVAILABLE_REASON_COMMENT))
        text +=
            " | " + verdict.getAttributeAsString(Unavailable::ATTR_NAME_UNAVAILABLE_REASON_COMMENT);
    return text;
}

// An argument description as lines, depth first: a class as its argument
// name with its instance type, range and bounds, a value as "= text" with
// its marks, one level deeper per step.
inline void describe(const Core::Capability &node, int depth, std::vector<std::string> &out) {
    namespace Cap = Interface::KORALMod::Capability;
    for (Core::CapabilityList::const_iterator it = node.capabilitiesBegin();
         it != node.capabilitiesEnd(); ++it) {
        const Core::Capability &child = **it;
        std::string line(size_t(depth * 2), ' ');
        if (child.getType() == Cap::ATTR_NAME_CAPABILITY_CLASS) {
            line += child.getAttributeAsString(Cap::ATTR_NAME_ATTRIBUTE_NAME) + " " +
                    child.getAttributeAsString(Cap::ATTR_NAME_INSTANCE_TYPE) + " " +
                    child.getAttributeAsString(Cap::ATTR_NAME_INSTANCE_RANGE);
            if (child.getAttributeAsString(Cap::ATTR_NAME_CARDINALITY) !=
                    Cap::ATTR_VALUE_CARDINALITY_SINGLE ||
                child.getAttributeAsString(Cap::ATTR_NAME_ACTION) !=
                    Cap::ATTR_VALUE_ACTION_ABSOLUTE)
                line += " (not single and absolute)";
            if (child.hasAttribute(Cap::ATTR_NAME_MINIMUM_VALUE))
                line += " min " + child.getAttributeAsString(Cap::ATTR_NAME_MINIMUM_VALUE);
            if (child.hasAttribute(Cap::ATTR_NAME_MAXIMUM_VALUE))
                line += " max " + child.getAttributeAsString(Cap::ATTR_NAME_MAXIMUM_VALUE);
        } else {
            // The value stands under the class's argument name.
            std::string value = "?";
            for (Core::AttributeSource::const_iterator a = child.attributesBegin();
                 a != child.attributesEnd(); ++a)
                if (a->first != Cap::ATTR_NAME_DEFAULT_VALUE &&
                    a->first != Cap::ATTR_NAME_CURRENT_VALUE)
                    value = a->second.text();
            line += "= \"" + value + "\"";
            if (child.hasAttribute(Cap::ATTR_NAME_DEFAULT_VALUE))
                line += " default";
            if (child.hasAttribute(Cap::ATTR_NAME_CURRENT_VALUE))
                line += " current";
        }
        out.push_back(line);
        describe(child, depth + 1, out);
    }
}

inline std::vector<std::string> describe(const Common::shared_ptr<Core::Capability> &root) {
    std::vector<std::string> out;
    if (!root.isNull())
        describe(*root, 0, out);
    return out;
}

// A request the operation refuses, and what its result says: the
// argument named (none when null), then the status.
struct RefusedRequest {
    const char *name;
    Arguments arguments;
    const char *status;
    const char *named;

    std::vector<std::string> result() const {
        std::vector<std::string> out;
        if (named != nullptr)
            out.push_back(std::string("ATTR_NAME_ARGUMENT_NAME=") + named);
        out.push_back(std::string("ATTR_NAME_STATUS=") + status);
        return out;
    }
};

// The description lines of a WRITE BUFFER download by mode (the tape and
// SES downloads): the buffer id, then each mode, "whole" ones with the image
// arguments (the size at most limit), "pieces" ones with the transfer size
// (at most limit, 4096 by default) before them, an "alone" one with none.
struct DescribedMode {
    const char *mode;
    enum Kind { WHOLE, PIECES, ALONE } kind;
};
inline std::vector<std::string> writeBufferDescription(const std::vector<DescribedMode> &modes,
                                                       const std::string &limit) {
    const std::string open = " ATTR_VALUE_INSTANCE_TYPE_NUMERIC ATTR_VALUE_INSTANCE_RANGE_OPEN";
    std::vector<std::string> out = {
        "ATTR_NAME_SCSI_WRITE_BUFFER_ID" + open + " max 255", "  = \"0\" default current",
        "ATTR_NAME_SCSI_WRITE_BUFFER_MODE ATTR_VALUE_INSTANCE_TYPE_STRING "
        "ATTR_VALUE_INSTANCE_RANGE_CLOSED"};
    for (const DescribedMode &mode : modes) {
        out.push_back(std::string("  = \"") + mode.mode + "\"");
        if (mode.kind == DescribedMode::ALONE)
            continue;
        if (mode.kind == DescribedMode::PIECES)
            out.insert(out.end(),
                       {"    ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE" + open + " max " + limit,
                        "      = \"4096\" default current"});
        out.insert(out.end(),
                   {"    ATTR_NAME_BUFFER_ADDRESS" + open, "      = \"\"",
                    "    ATTR_NAME_BUFFER_SIZE" + open + " max " +
                        (mode.kind == DescribedMode::WHOLE ? limit : std::string("4294967295")),
                    "      = \"\""});
    }
    return out;
}

// The opcodes, in order.
inline std::vector<unsigned> opcodesOf(const std::vector<Sim::SimBmicCommand> &commands) {
    std::vector<unsigned> out;
    for (const Sim::SimBmicCommand &command : commands)
        out.push_back(command.opcode);
    return out;
}

// The simulated controller on its node and an array controller device on it
// ("AC:7") below a module root.
class FlashBench : public PhysicalDriveTest::PhysicalDriveBench {
protected:
    // Performs the operation on the controller device as a caller that
    // enabled it does: arguments set, then the device's perform entry.
    Core::OperationReturn perform(Core::DeviceOperation *operation,
                                  const Arguments &arguments = {}) {
        return performOn(*controllerDevice, operation, arguments);
    }
    // The same on another device.
    static Core::OperationReturn performOn(Core::Device &device, Core::DeviceOperation *operation,
                                           const Arguments &arguments) {
        Core::DeviceOperationPtr held(operation);
        for (const auto &argument : arguments)
            setArgument(*held, argument.first, argument.second);
        return device.PerformOperation(held);
    }

    void setOnController(const std::map<std::string, std::string> &texts) {
        for (const auto &text : texts)
            SchemaTest::setText(*controllerDevice, text.first, text.second);
    }

    // The opcodes the controller received from index first on.
    std::vector<unsigned> opcodesSince(size_t first) const {
        return opcodesOf(receivedSince(first));
    }
    std::vector<unsigned> opcodesSent() const { return opcodesOf(ctrl->bmicCommands()); }
};

} // namespace FlashTest

#endif
