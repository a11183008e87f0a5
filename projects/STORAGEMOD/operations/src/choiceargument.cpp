#include "choiceargument.h"

#include "interfacekoralmod.h"

namespace Operations {

namespace Names = Interface::KORALMod::Capability;

Common::shared_ptr<Core::Capability> newChoiceArgument(const char *argumentName) {
    return Common::shared_ptr<Core::Capability>(
        new CapabilityClass(Core::AttributeValue(argumentName),
                            Core::AttributeValue(Names::ATTR_VALUE_INSTANCE_TYPE_STRING),
                            Core::AttributeValue(Names::ATTR_VALUE_CARDINALITY_SINGLE),
                            Core::AttributeValue(Names::ATTR_VALUE_ACTION_ABSOLUTE),
                            Core::AttributeValue(Names::ATTR_VALUE_INSTANCE_RANGE_CLOSED)));
}

void addChoice(Core::Capability &argument, const char *value, bool isDefault, bool isCurrent) {
    argument.addCapability(Common::shared_ptr<Core::Capability>(
        new CapabilityInstance(Core::AttributeValue(value), isDefault, isCurrent)));
}

} // namespace Operations
