#include "deviceoperation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "capability.h"
#include "device.h"
#include "filter.h"
#include "interfacekoralmod.h"
#include "operationcontext.h"
#include "standins.h"

namespace {

namespace Result = Interface::KORALMod::OperationReturn;
namespace Reason = Interface::KORALMod::UnavailableOperationReason;
namespace Cap = Interface::KORALMod::Capability;
using Core::DeviceOperation;
using StandinController = Standin::Controller;
using StandinDrive = Standin::Drive;
using Standin::ProbeOperation;

DeviceOperation::Argument argument(DeviceOperation::EnAction action, const std::string &name,
                                   const Core::AttributeValue &value) {
    return DeviceOperation::Argument(action, Core::AttributePair(name, value));
}

// "action:name=value" per argument entry, in list order.
std::vector<std::string> operationListed(DeviceOperation &operation) {
    std::vector<std::string> entries;
    for (DeviceOperation::ArgumentList::iterator it = operation.argumentsBegin();
         it != operation.argumentsEnd(); ++it)
        entries.push_back(std::to_string(it->first) + ":" + it->second.first + "=" +
                          it->second.second.text());
    return entries;
}

unsigned attributeCount(const Core::AttributeSource &source) {
    unsigned n = 0;
    for (Core::AttributeSource::const_iterator it = source.attributesBegin();
         it != source.attributesEnd(); ++it)
        ++n;
    return n;
}

// The dispatch.

TEST(DeviceOperationDispatch, VisitReachesOnlyTheDeviceClassesTheOperationVisits) {
    StandinController controller("1");
    StandinDrive drive("a");
    Standin::DriveOnlyOperation driveOnly;

    Core::OperationReturn missed = driveOnly.visit(controller);
    EXPECT_EQ(1u, attributeCount(missed));
    EXPECT_EQ(Result::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE,
              missed.getAttributeAsString(Result::ATTR_NAME_STATUS));
    EXPECT_EQ(0, driveOnly.visits);
    EXPECT_TRUE(driveOnly.visit(static_cast<Core::Device &>(drive)).isSuccess());
    EXPECT_EQ(1, driveOnly.visits);

    // An operation visiting several classes gets the overload of each.
    ProbeOperation probe("OPERATION_PROBE");
    probe.reply = Core::OperationReturn(Result::ATTR_VALUE_STATUS_FAILURE);
    probe.reply.addAttribute(Core::AttributePair("ATTR_NAME_EXTRA", Core::AttributeValue("x")));
    Core::Device &asDevice = controller;
    Core::OperationReturn reached = probe.visit(asDevice);
    EXPECT_EQ(1, probe.visitsController);
    EXPECT_EQ(0, probe.visitsDrive);
    EXPECT_EQ(2u, attributeCount(reached));
    EXPECT_EQ("x", reached.getAttributeAsString("ATTR_NAME_EXTRA"));
    EXPECT_EQ(Result::ATTR_VALUE_STATUS_FAILURE,
              reached.getAttributeAsString(Result::ATTR_NAME_STATUS));

    // The accept step with no visitor.
    Core::OperationReturn none = controller.Perform(nullptr);
    EXPECT_EQ(1u, attributeCount(none));
    EXPECT_EQ(Result::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE,
              none.getAttributeAsString(Result::ATTR_NAME_STATUS));
}

// A pass-through style operation works on any device without the dispatch.
class AnyDeviceOperation : public DeviceOperation {
public:
    AnyDeviceOperation() : DeviceOperation(0) {}
    std::string name() override { return "OPERATION_ANY"; }
    int type() override { return TYPE_WRITE; }
    Core::OperationReturn visit(Core::Device &device) override {
        Core::OperationReturn result;
        result.addAttribute(
            Core::AttributePair("ATTR_NAME_SEEN", Core::AttributeValue(device.UniqueId())));
        return result;
    }
};

TEST(DeviceOperationDispatch, AnOverriddenDeviceVisitBypassesTheDispatch) {
    StandinDrive drive("a");
    Common::shared_ptr<AnyDeviceOperation> any(new AnyDeviceOperation);
    Core::OperationReturn result = drive.PerformOperation(any);
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ(",D:a", result.getAttributeAsString("ATTR_NAME_SEEN"));
    EXPECT_EQ("OPERATION_ANY", result.getAttributeAsString(Result::ATTR_NAME_OPERATION_NAME));
}

// Arguments.

TEST(DeviceOperationArguments, SettingTheSameEntryMovesItToTheEnd) {
    ProbeOperation op("OPERATION_PROBE");
    op.setArgument(argument(DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_A", "1"));
    op.setArgument(argument(DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_B", "2"));
    op.setArgument(argument(DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_A", "1"));
    EXPECT_EQ(std::vector<std::string>({"8:ATTR_NAME_B=2", "8:ATTR_NAME_A=1"}),
              operationListed(op));
}

TEST(DeviceOperationArguments, AnotherValueOrActionIsAddedBesideAndTheOldOneIsFound) {
    struct Case {
        const char *label;
        DeviceOperation::EnAction secondAction;
        Core::AttributeValue secondValue;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"other value",
         DeviceOperation::ABSOLUTE_VALUE,
         Core::AttributeValue("2"),
         {"8:ATTR_NAME_X=1", "8:ATTR_NAME_X=2"}},
        {"other action",
         DeviceOperation::RELATIVE_DEFAULT,
         Core::AttributeValue("1"),
         {"8:ATTR_NAME_X=1", "1:ATTR_NAME_X=1"}},
        // Typed equality: the number 1 is not the text "1".
        {"other type",
         DeviceOperation::ABSOLUTE_VALUE,
         Core::AttributeValue(1),
         {"8:ATTR_NAME_X=1", "8:ATTR_NAME_X=1"}},
    };
    for (const Case &c : cases) {
        ProbeOperation op("OPERATION_PROBE");
        op.setArgument(argument(DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_X", "1"));
        op.setArgument(argument(c.secondAction, "ATTR_NAME_X", c.secondValue));
        EXPECT_EQ(c.expected, operationListed(op)) << c.label;
        EXPECT_EQ("1", op.getArgumentAsString("ATTR_NAME_X")) << c.label;
        EXPECT_TRUE(op.getArgument("ATTR_NAME_X").get<std::string>() != nullptr) << c.label;
    }
}

TEST(DeviceOperationArguments, RemoveNeedsActionNameAndValueToMatch) {
    ProbeOperation op("OPERATION_PROBE");
    op.setArgument(argument(DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_X", "1"));
    op.setArgument(argument(DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_Y", "1"));
    op.removeArgument(argument(DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_X", "2"));
    op.removeArgument(argument(DeviceOperation::RELATIVE_DEFAULT, "ATTR_NAME_X", "1"));
    op.removeArgument(argument(DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_X", 1));
    op.removeArgument(argument(DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME", "1"));
    EXPECT_EQ(2u, operationListed(op).size());
    op.removeArgument(argument(DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_X", "1"));
    EXPECT_EQ(std::vector<std::string>({"8:ATTR_NAME_Y=1"}), operationListed(op));
    op.clearArguments();
    EXPECT_TRUE(op.argumentsBegin() == op.argumentsEnd());
}

TEST(DeviceOperationArguments, LookupsOfAbsentNames) {
    ProbeOperation op("OPERATION_PROBE");
    op.setArgument(argument(DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_EMPTY", ""));
    op.setArgument(argument(DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_NUMBER", 42));

    EXPECT_FALSE(op.hasArgument("ATTR_NAME_ABSENT"));
    EXPECT_EQ("", op.getArgumentAsString("ATTR_NAME_ABSENT"));
    EXPECT_FALSE(op.hasArgumentValue("ATTR_NAME_ABSENT", ""));
    Core::AttributeValue absent = op.getArgument("ATTR_NAME_ABSENT");
    ASSERT_TRUE(absent.get<std::string>() != nullptr);
    EXPECT_EQ("", *absent.get<std::string>());

    EXPECT_TRUE(op.hasArgumentValue("ATTR_NAME_EMPTY", ""));
    EXPECT_TRUE(op.hasArgumentValue("ATTR_NAME_NUMBER", "42"));
    EXPECT_FALSE(op.hasArgumentValue("ATTR_NAME_NUMBER", "4"));
    EXPECT_FALSE(op.hasArgumentValue("ATTR_NAME_NUMBER", "420"));
    EXPECT_EQ(42, *op.getArgument("ATTR_NAME_NUMBER").get<int>());
    // Whole names only.
    EXPECT_FALSE(op.hasArgument("ATTR_NAME_NUM"));
}

// Context.

class WatchedContext : public Core::OperationContext {
public:
    WatchedContext(int mode, bool *destroyed)
        : Core::OperationContext(mode), m_destroyed(destroyed) {}
    ~WatchedContext() override { *m_destroyed = true; }

private:
    bool *m_destroyed;
};

TEST(DeviceOperationContext, HeldUntilReplacedOrTheOperationGoes) {
    bool firstGone = false, secondGone = false;
    Common::shared_ptr<ProbeOperation> op(new ProbeOperation("OPERATION_PROBE"));
    // No re-enumeration gave one yet.
    EXPECT_TRUE(op->getContext().isNull());

    {
        Core::OperationContextPtr first(new WatchedContext(1, &firstGone));
        op->setContext(first);
        EXPECT_EQ(2u, first.useCount());
        op->setContext(first);
        EXPECT_EQ(2u, first.useCount());
        Core::OperationContextPtr copy = op->getContext();
        EXPECT_EQ(first.get(), copy.get());
        EXPECT_EQ(3u, first.useCount());
    }
    EXPECT_FALSE(firstGone);
    op->setContext(Core::OperationContextPtr(new WatchedContext(2, &secondGone)));
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(secondGone);
    EXPECT_TRUE(op->getContext()->isBottomUp());
    op = Common::shared_ptr<ProbeOperation>();
    EXPECT_TRUE(secondGone);
}

TEST(DeviceOperationContext, ModesAndAttributes) {
    struct Case {
        int mode;
        bool reenumerating;
        bool bottomUp;
    };
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, true, true}, {3, false, false}};
    for (const Case &c : cases) {
        Core::OperationContext context(c.mode);
        EXPECT_EQ(c.reenumerating, context.isReenumerating()) << "mode " << c.mode;
        EXPECT_EQ(c.bottomUp, context.isBottomUp()) << "mode " << c.mode;
    }
    Core::OperationContext context(1);
    context.setMode(2);
    EXPECT_EQ(2, context.mode());

    const std::string &key = Core::OperationContext::ATTR_NAME_REENUMERATE_SOURCE_DEVICE_ID;
    EXPECT_EQ("ATTR_NAME_REENUMERATE_SOURCE_DEVICE_ID", key);
    EXPECT_FALSE(context.hasAttribute(key));
    EXPECT_EQ("", context.getAttribute(key));
    context.setAttribute(key, "MR:0");
    context.setAttribute(key, "MR:1");
    EXPECT_TRUE(context.hasAttribute(key));
    EXPECT_EQ("MR:1", context.getAttribute(key));
}

TEST(DeviceOperationContext, TheDefaultContextIsNoPassContext) {
    const Core::OperationContextPtr &context = Core::OperationContext::defaultContext();
    ASSERT_FALSE(context.isNull());
    EXPECT_EQ(context.get(), Core::OperationContext::defaultContext().get());
    EXPECT_EQ(Core::OperationContext::MODE_ON_DEMAND, context->mode());
    EXPECT_FALSE(context->isReenumerating());
    EXPECT_FALSE(context->isBottomUp());
    EXPECT_FALSE(
        context->hasAttribute(Core::OperationContext::ATTR_NAME_REENUMERATE_SOURCE_DEVICE_ID));
}

// Filters and defaults.

TEST(DeviceOperationFilters, DefaultsAreNewAvailableAndEmpty) {
    ProbeOperation op("OPERATION_PROBE", DeviceOperation::TYPE_WRITE, 7);
    EXPECT_EQ(7, op.flags());
    EXPECT_EQ(DeviceOperation::TYPE_WRITE, op.type());

    Common::shared_ptr<Core::Filter> filter = op.pFilterImpl();
    ASSERT_FALSE(filter.isNull());
    EXPECT_NE(filter.get(), op.pFilterImpl().get());
    EXPECT_TRUE(dynamic_cast<Core::NullFilter *>(filter.get()) != nullptr);
    for (Core::DevicePtr device : {Core::DevicePtr(), Core::DevicePtr(new StandinDrive("a"))}) {
        Core::FilterReturn verdict = filter->apply(device);
        EXPECT_TRUE(verdict.available);
        EXPECT_EQ(0u, attributeCount(verdict));
    }

    Common::shared_ptr<Core::Capability> capability = op.pCapabilityImpl(Core::DevicePtr());
    ASSERT_FALSE(capability.isNull());
    EXPECT_NE(capability.get(), op.pCapabilityImpl(Core::DevicePtr()).get());
    EXPECT_EQ(Cap::ATTR_NAME_CAPABILITY, capability->getType());
    EXPECT_EQ(0, capability->capabilityCount());
    EXPECT_EQ(0u, attributeCount(*capability));
}

TEST(DeviceOperationFilters, ARefusalNeedsOnlyItsReason) {
    Core::FilterReturn verdict;
    EXPECT_TRUE(verdict.available);
    verdict.available = false;
    verdict.addAttribute(Core::AttributePair(
        Reason::ATTR_NAME_UNAVAILABLE_REASON,
        Core::AttributeValue(Reason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_IMPLEMENTED)));
    Core::FilterReturn copy(verdict);
    EXPECT_FALSE(copy.available);
    EXPECT_EQ(1u, attributeCount(copy));
    EXPECT_FALSE(copy.hasAttribute(Reason::ATTR_NAME_UNAVAILABLE_REASON_COMMENT));
    EXPECT_EQ(Reason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_IMPLEMENTED,
              copy.getAttributeAsString(Reason::ATTR_NAME_UNAVAILABLE_REASON));
}

TEST(DeviceOperationIdentity, SameNameAndKind) {
    ProbeOperation read("OPERATION_A", DeviceOperation::TYPE_READ, 7);
    ProbeOperation readAgain("OPERATION_A", DeviceOperation::TYPE_READ, 15);
    ProbeOperation write("OPERATION_A", DeviceOperation::TYPE_WRITE);
    ProbeOperation other("OPERATION_B", DeviceOperation::TYPE_READ);
    EXPECT_TRUE(DeviceOperation::isSameOperation(read, readAgain));
    EXPECT_FALSE(DeviceOperation::isSameOperation(read, write));
    EXPECT_FALSE(DeviceOperation::isSameOperation(read, other));
}

TEST(DeviceOperationIdentity, NamedByTheTextOfItsName) {
    ProbeOperation read("OPERATION_READ_A", DeviceOperation::TYPE_READ);
    const struct {
        const char *name;
        bool named;
    } rows[] = {
        {"OPERATION_READ_A", true},
        {"OPERATION_READ_B", false},
        {"OPERATION_READ_", false},
        {"OPERATION_READ_AB", false},
        {"", false},
    };
    // Asked twice: the kept name gives the answers the first asking gave.
    for (int round = 0; round < 2; ++round)
        for (const auto &r : rows) {
            const std::string text(r.name);
            EXPECT_EQ(r.named, read.isNamed(Core::AttributeKey(text))) << r.name;
        }
}

// Argument completion against the capability tree.

class DescribedOperation : public ProbeOperation, public Core::CapabilityPublisher {
public:
    explicit DescribedOperation(std::function<Common::shared_ptr<Core::Capability>()> build)
        : ProbeOperation("OPERATION_DESCRIBED"), m_build(build) {}
    Common::shared_ptr<Core::Capability> pCapabilityImpl(Core::DevicePtr) override {
        return m_build();
    }

private:
    std::function<Common::shared_ptr<Core::Capability>()> m_build;
};

typedef Common::shared_ptr<Core::Capability> CapabilityPtr;

CapabilityPtr argumentClass(const char *name, const char *action) {
    return CapabilityPtr(new CapabilityClass(name, Cap::ATTR_VALUE_INSTANCE_TYPE_STRING,
                                             Cap::ATTR_VALUE_CARDINALITY_SINGLE, action,
                                             Cap::ATTR_VALUE_INSTANCE_RANGE_CLOSED));
}

CapabilityPtr instance(const char *value, bool isDefault) {
    return CapabilityPtr(new CapabilityInstance(value, isDefault, false));
}

// ROOT
//   LEVEL (action as given): "0", "5" (default), "6"
//     below "5": STRIPE (absolute): "64" (default), "128"
//     below "6": WIDTH (absolute): no default
//   MODE (relative): "fast" (default), "slow"
CapabilityPtr buildTree(const char *levelAction) {
    CapabilityPtr root(new Core::Capability());
    CapabilityPtr level = argumentClass("ATTR_NAME_LEVEL", levelAction);
    CapabilityPtr five = instance("5", true);
    CapabilityPtr six = instance("6", false);
    CapabilityPtr stripe = argumentClass("ATTR_NAME_STRIPE", Cap::ATTR_VALUE_ACTION_ABSOLUTE);
    stripe->addCapability(instance("64", true));
    stripe->addCapability(instance("128", false));
    five->addCapability(stripe);
    CapabilityPtr width = argumentClass("ATTR_NAME_WIDTH", Cap::ATTR_VALUE_ACTION_ABSOLUTE);
    width->addCapability(instance("2", false));
    six->addCapability(width);
    level->addCapability(instance("0", false));
    level->addCapability(five);
    level->addCapability(six);
    root->addCapability(level);
    CapabilityPtr mode = argumentClass("ATTR_NAME_MODE", Cap::ATTR_VALUE_ACTION_RELATIVE);
    mode->addCapability(instance("fast", true));
    mode->addCapability(instance("slow", false));
    root->addCapability(mode);
    return root;
}

TEST(DeviceOperationCompletion, EmptyRootAcceptsAndAddsNothing) {
    DescribedOperation op([]() { return CapabilityPtr(new Core::Capability()); });
    EXPECT_EQ(DeviceOperation::ARGUMENTS_COMPLETE, op.completeArguments(Core::DevicePtr()));
    EXPECT_TRUE(op.argumentsBegin() == op.argumentsEnd());
    // The default capability too.
    ProbeOperation plain("OPERATION_PLAIN");
    EXPECT_EQ(0, plain.completeArguments(Core::DevicePtr()));
}

TEST(DeviceOperationCompletion, SingleAbsoluteClass) {
    struct Case {
        const char *label;
        bool withDefault;
        const char *given; // null: none
        int code;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"default added", true, nullptr, 0, {"8:ATTR_NAME_SIZE=10"}},
        {"no default", false, nullptr, 1, {}},
        {"given and accepted", false, "20", 0, {"8:ATTR_NAME_SIZE=20"}},
        {"given and refused", true, "30", 2, {"8:ATTR_NAME_SIZE=30"}},
    };
    for (const Case &c : cases) {
        const bool withDefault = c.withDefault;
        DescribedOperation op([withDefault]() {
            CapabilityPtr root(new Core::Capability());
            CapabilityPtr size = argumentClass("ATTR_NAME_SIZE", Cap::ATTR_VALUE_ACTION_ABSOLUTE);
            size->addCapability(instance("10", withDefault));
            size->addCapability(instance("20", false));
            root->addCapability(size);
            return root;
        });
        if (c.given != nullptr)
            op.setArgument(argument(DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_SIZE", c.given));
        EXPECT_EQ(c.code, op.completeArguments(Core::DevicePtr())) << c.label;
        EXPECT_EQ(c.arguments, operationListed(op)) << c.label;
    }
}

TEST(DeviceOperationCompletion, NestedClassesFollowTheChosenOrDefaultValues) {
    struct Case {
        const char *label;
        const char *levelAction;
        const char *givenLevel; // null: none
        int code;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"absolute, default level",
         Cap::ATTR_VALUE_ACTION_ABSOLUTE,
         nullptr,
         0,
         {"8:ATTR_NAME_LEVEL=5", "8:ATTR_NAME_STRIPE=64", "1:ATTR_NAME_MODE=fast",
          "4:ATTR_NAME_MODE=slow"}},
        {"both, default level",
         Cap::ATTR_VALUE_ACTION_BOTH,
         nullptr,
         0,
         {"8:ATTR_NAME_LEVEL=5", "8:ATTR_NAME_STRIPE=64", "1:ATTR_NAME_MODE=fast",
          "4:ATTR_NAME_MODE=slow"}},
        {"given level without nested class",
         Cap::ATTR_VALUE_ACTION_ABSOLUTE,
         "0",
         0,
         {"8:ATTR_NAME_LEVEL=0", "1:ATTR_NAME_MODE=fast", "4:ATTR_NAME_MODE=slow"}},
        {"given level whose nested class lacks a default",
         Cap::ATTR_VALUE_ACTION_ABSOLUTE,
         "6",
         1,
         {"8:ATTR_NAME_LEVEL=6", "1:ATTR_NAME_MODE=fast", "4:ATTR_NAME_MODE=slow"}},
        {"relative level: every value and its nested classes",
         Cap::ATTR_VALUE_ACTION_RELATIVE,
         nullptr,
         1,
         {"4:ATTR_NAME_LEVEL=0", "1:ATTR_NAME_LEVEL=5", "8:ATTR_NAME_STRIPE=64",
          "4:ATTR_NAME_LEVEL=6", "1:ATTR_NAME_MODE=fast", "4:ATTR_NAME_MODE=slow"}},
        {"action none: only below the default, no level argument",
         Cap::ATTR_VALUE_ACTION_NONE,
         nullptr,
         0,
         {"8:ATTR_NAME_STRIPE=64", "1:ATTR_NAME_MODE=fast", "4:ATTR_NAME_MODE=slow"}},
        {"unknown action behaves as none",
         "ATTR_VALUE_ACTION_OTHER",
         nullptr,
         0,
         {"8:ATTR_NAME_STRIPE=64", "1:ATTR_NAME_MODE=fast", "4:ATTR_NAME_MODE=slow"}},
    };
    for (const Case &c : cases) {
        const char *action = c.levelAction;
        DescribedOperation op([action]() { return buildTree(action); });
        if (c.givenLevel != nullptr)
            op.setArgument(
                argument(DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_LEVEL", c.givenLevel));
        EXPECT_EQ(c.code, op.completeArguments(Core::DevicePtr())) << c.label;
        EXPECT_EQ(c.arguments, operationListed(op)) << c.label;
    }
}

TEST(DeviceOperationCompletion, ARefusedValueWinsOverAMissingOne) {
    // The first class misses its argument (1), the second refuses its value (2).
    DescribedOperation op([]() {
        CapabilityPtr root(new Core::Capability());
        CapabilityPtr needed = argumentClass("ATTR_NAME_NEEDED", Cap::ATTR_VALUE_ACTION_ABSOLUTE);
        needed->addCapability(instance("x", false));
        root->addCapability(needed);
        CapabilityPtr size = argumentClass("ATTR_NAME_SIZE", Cap::ATTR_VALUE_ACTION_ABSOLUTE);
        size->addCapability(instance("10", true));
        root->addCapability(size);
        return root;
    });
    op.setArgument(argument(DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_SIZE", "99"));
    EXPECT_EQ(DeviceOperation::ARGUMENT_INVALID, op.completeArguments(Core::DevicePtr()));

    // Several given values of one name are each checked; a numeric value
    // matches by its text.
    DescribedOperation several([]() {
        CapabilityPtr root(new Core::Capability());
        CapabilityPtr size = argumentClass("ATTR_NAME_SIZE", Cap::ATTR_VALUE_ACTION_ABSOLUTE);
        size->addCapability(instance("10", true));
        size->addCapability(instance("20", false));
        root->addCapability(size);
        return root;
    });
    several.setArgument(argument(DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_SIZE", 10));
    several.setArgument(argument(DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_SIZE", "20"));
    EXPECT_EQ(0, several.completeArguments(Core::DevicePtr()));
    several.setArgument(argument(DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_SIZE", "30"));
    EXPECT_EQ(2, several.completeArguments(Core::DevicePtr()));
}

} // namespace
