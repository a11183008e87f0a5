/*
 * Checks one write operation that acts differently by device: on the module root it switches the
 * process-wide command cache and the default for new entries, on an array controller it switches
 * or clears the cache entry of that controller's adapter. Entries are looked up by the adapter's
 * address, which the fixture shares between its controller and the cache calls. The tests cover
 * performing, availability and the argument descriptions, all of which follow the cache state at
 * the moment of the call. That state is process-wide, so it is reset around each test and again
 * before each table row.
 */
#include "writecachesettings.h"

#include "COMMANDMOD/bmictestsupport.h"
#include "STORAGEMOD/operations/argumentdescriptiontestsupport.h"
#include "STORAGEMOD/operations/discoverytestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"

#include "commandcache.h"
#include "interfacekoralmod.h"
#include "schemaarraycontroller.h"
#include "schemamodroot.h"
#include "schemaremotevolume.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

namespace KM = Interface::KORALMod;
using ArgumentDescriptionTest::Lines;

// Attribute name and value pairs, handed to the operation in the order listed.
typedef std::vector<std::pair<std::string, std::string>> CacheArguments;

const char *const COMMAND_CACHE = "ATTR_NAME_COMMAND_CACHE";
const char *const CACHE_ON = "ATTR_VALUE_COMMAND_CACHE_ENABLED";
const char *const CACHE_OFF = "ATTR_VALUE_COMMAND_CACHE_DISABLED";
const char *const DEFAULT = "ATTR_NAME_DEVICE_CACHE_DEFAULT";
const char *const DEFAULT_ON = "ATTR_VALUE_DEVICE_CACHE_DEFAULT_ENABLED";
const char *const DEFAULT_OFF = "ATTR_VALUE_DEVICE_CACHE_DEFAULT_DISABLED";
const char *const DEVICE_CACHE = "ATTR_NAME_DEVICE_CACHE";
const char *const DEVICE_ON = "ATTR_VALUE_DEVICE_CACHE_ENABLED";
const char *const DEVICE_OFF = "ATTR_VALUE_DEVICE_CACHE_DISABLED";
const char *const CLEAR = "ATTR_NAME_CLEAR_DEVICE_CACHE";
const char *const CLEAR_TRUE = "ATTR_VALUE_CLEAR_DEVICE_CACHE_TRUE";

// The process-wide cache as it starts, before and after each test.
class WriteCacheSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { resetCommandCache(); }
    void TearDown() override { resetCommandCache(); }

    // Passes each pair as an absolute value and clears the arguments after the visit, so that a
    // row never sees those of the row before it.
    Core::OperationReturn perform(Core::Device &device, const CacheArguments &arguments) {
        for (const auto &argument : arguments)
            operation.setArgument(Core::DeviceOperation::Argument(
                Core::DeviceOperation::ABSOLUTE_VALUE,
                Core::AttributePair(argument.first, Core::AttributeValue(argument.second))));
        Core::OperationReturn result = operation.visit(device);
        operation.clearArguments();
        return result;
    }

    // An entry for the controller's adapter holding one stored reply.
    void cacheOneReply() {
        // The entry has to exist before the lookup below, whose result is used at once without a
        // check.
        addDeviceCacheState(address);
        _BMIC_KEY key;
        key.code = makeBMICKey(0x11, 0, 0);
        // The stored reply is an empty one: the tests ask whether the entry holds any reply, not
        // what it contains.
        getDeviceCacheState(address)->bmicReadCache[key] = _BMIC_READ_CACHE();
    }

    // Must stay declared above the controller, because members are initialised in declaration
    // order and the controller is built from this address.
    std::string address = BmicTest::controllerAddress();
    Core::DevicePtr root = DiscoveryTest::newRoot();
    Common::shared_ptr<Schema::ArrayController> controller =
        SchemaTest::newArrayController("1", address);
    Operations::WriteCacheSettings operation;
};

// A device of neither type the operation serves.
Core::DevicePtr otherDevice() {
    // A RemoteVolume whose type attribute reads physical drive, so it is neither a module root nor
    // an array controller.
    Core::DevicePtr device(new Schema::RemoteVolume());
    SchemaTest::setText(*device, KM::Device::ATTR_NAME_TYPE, "ATTR_VALUE_TYPE_PHYSICAL_DRIVE");
    return device;
}

std::string statusOf(const Core::OperationReturn &result) {
    return result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_STATUS);
}

std::string argumentOf(const Core::OperationReturn &result) {
    return result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_ARGUMENT_NAME);
}

// The reason attribute of a filter's verdict, in the same text form as the status helpers above.
std::string reasonOf(const Core::FilterReturn &verdict) {
    return verdict.getAttributeAsString(
        KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON);
}

} // namespace

TEST_F(WriteCacheSettingsTest, Identity) {
    EXPECT_EQ("OPERATION_WRITE_CACHE_SETTINGS", operation.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_WRITE, operation.type());
    EXPECT_EQ(7, operation.flags());
    // The name is also published as an interface constant; callers that look the operation up by
    // the constant depend on both spellings being equal.
    EXPECT_STREQ("OPERATION_WRITE_CACHE_SETTINGS",
                 Interface::StorageMod::ArrayController::OPERATION_WRITE_CACHE_SETTINGS);
}

// The module root: each row from the cache on with an entry holding a reply
// and the default off. A missing required argument changes nothing.
TEST_F(WriteCacheSettingsTest, ModuleRootSwitches) {
    // One perform on the module root. The field missing holds the name of the argument reported as
    // absent and is empty on success; entryKept tells whether the controller's entry still holds
    // its reply.
    struct Row {
        const char *label;
        CacheArguments arguments;
        const char *status;
        const char *missing;
        bool cacheOn, defaultOn, entryKept;
    };
    // The command cache argument is required first, and the default is required just when the
    // cache is to be on. That is why off alone succeeds while on alone reports the default as
    // missing. The text ENABLED is not the full value name, so it counts as off, needs no default,
    // and drops the entry like any other switch-off.
    const Row rows[] = {
        {"no arguments",
         {},
         "ATTR_VALUE_STATUS_ARGUMENT_MISSING",
         COMMAND_CACHE,
         true,
         false,
         true},
        {"on without the default",
         {{COMMAND_CACHE, CACHE_ON}},
         "ATTR_VALUE_STATUS_ARGUMENT_MISSING",
         DEFAULT,
         true,
         false,
         true},
        {"the default alone",
         {{DEFAULT, DEFAULT_ON}},
         "ATTR_VALUE_STATUS_ARGUMENT_MISSING",
         COMMAND_CACHE,
         true,
         false,
         true},
        {"off alone",
         {{COMMAND_CACHE, CACHE_OFF}},
         "ATTR_VALUE_STATUS_SUCCESS",
         "",
         false,
         false,
         false},
        {"on while on: the table is not touched",
         {{COMMAND_CACHE, CACHE_ON}, {DEFAULT, DEFAULT_ON}},
         "ATTR_VALUE_STATUS_SUCCESS",
         "",
         true,
         true,
         true},
        {"off with the default on",
         {{COMMAND_CACHE, CACHE_OFF}, {DEFAULT, DEFAULT_ON}},
         "ATTR_VALUE_STATUS_SUCCESS",
         "",
         false,
         true,
         false},
        {"an unknown value counts as off",
         {{COMMAND_CACHE, "ENABLED"}},
         "ATTR_VALUE_STATUS_SUCCESS",
         "",
         false,
         false,
         false},
    };
    for (const Row &row : rows) {
        resetCommandCache();
        // The reset leaves the cache off, so it is switched on before the entry is made. The
        // default flag stays off, so a row that ends with it on got that from the write.
        setCommandCacheEnabled(true);
        cacheOneReply();
        const Core::OperationReturn result = perform(*root, row.arguments);
        EXPECT_EQ(row.status, statusOf(result)) << row.label;
        EXPECT_EQ(row.missing, argumentOf(result)) << row.label;
        EXPECT_EQ(row.cacheOn, getCommandCacheEnabled()) << row.label;
        EXPECT_EQ(row.defaultOn, getDefaultCacheFlag()) << row.label;
        // In the row that switches on while already on, a kept reply shows that the table is
        // emptied by the change to off, not by every write.
        EXPECT_EQ(row.entryKept, hasCachedCommands(address)) << row.label;
    }
}

// The reset the report library makes: off, then on with the default. Every
// entry and reply is gone, and a new entry is cached by default.
TEST_F(WriteCacheSettingsTest, OffAndOnEmptiesTheTable) {
    setCommandCacheEnabled(true);
    cacheOneReply();
    EXPECT_TRUE(statusOf(perform(*root, {{COMMAND_CACHE, CACHE_OFF}})) ==
                "ATTR_VALUE_STATUS_SUCCESS");
    EXPECT_EQ("ATTR_VALUE_STATUS_SUCCESS",
              statusOf(perform(*root, {{COMMAND_CACHE, CACHE_ON}, {DEFAULT, DEFAULT_ON}})));
    // Asked after the cache is on again, so the entry is really gone and was not just hidden while
    // the cache was off.
    EXPECT_FALSE(hasDeviceCacheState(address));
    EXPECT_TRUE(getCommandCacheEnabled());
    EXPECT_TRUE(getDefaultCacheFlag());
    addDeviceCacheState(address);
    // Nothing switched this entry on by itself; it took the default flag at the moment it was
    // added.
    EXPECT_TRUE(isDeviceCacheEnabled(address));
}

// A controller: each row from an entry that is on and holds a reply.
TEST_F(WriteCacheSettingsTest, ControllerEntry) {
    // One perform on the controller: whether its entry is still on afterwards, and whether the
    // stored reply is still there.
    struct Row {
        const char *label;
        CacheArguments arguments;
        const char *status;
        bool entryOn, replyKept;
    };
    // Clearing happens just for the exact TRUE value: on with TRUE loses the reply, on with FALSE
    // keeps it. Switching the entry off drops the reply whether or not a clear is asked for.
    const Row rows[] = {
        {"no argument", {}, "ATTR_VALUE_STATUS_ARGUMENT_MISSING", true, true},
        {"on alone", {{DEVICE_CACHE, DEVICE_ON}}, "ATTR_VALUE_STATUS_SUCCESS", true, true},
        {"on and clear",
         {{DEVICE_CACHE, DEVICE_ON}, {CLEAR, CLEAR_TRUE}},
         "ATTR_VALUE_STATUS_SUCCESS",
         true,
         false},
        {"on and a clear of another value",
         {{DEVICE_CACHE, DEVICE_ON}, {CLEAR, "ATTR_VALUE_CLEAR_DEVICE_CACHE_FALSE"}},
         "ATTR_VALUE_STATUS_SUCCESS",
         true,
         true},
        {"off with clear: dropped by the switch-off itself",
         {{DEVICE_CACHE, DEVICE_OFF}, {CLEAR, CLEAR_TRUE}},
         "ATTR_VALUE_STATUS_SUCCESS",
         false,
         false},
    };
    for (const Row &row : rows) {
        resetCommandCache();
        setCommandCacheEnabled(true);
        // Set before the entry is added, because a new entry copies this flag; set later, the rows
        // would start from an entry that is off.
        setDefaultCacheFlag(true);
        cacheOneReply();
        const Core::OperationReturn result = perform(*controller, row.arguments);
        EXPECT_EQ(row.status, statusOf(result)) << row.label;
        EXPECT_EQ(row.entryOn, isDeviceCacheEnabled(address)) << row.label;
        EXPECT_EQ(row.replyKept, hasCachedCommands(address)) << row.label;
        // A write on a controller leaves the process-wide switch alone.
        EXPECT_TRUE(getCommandCacheEnabled()) << row.label;
    }
    // Without an entry nothing is made; another device type changes nothing.
    resetCommandCache();
    setCommandCacheEnabled(true);
    EXPECT_EQ("ATTR_VALUE_STATUS_SUCCESS",
              statusOf(perform(*controller, {{DEVICE_CACHE, DEVICE_ON}})));
    // The write reports success although there was no entry to switch on, so success does not
    // prove that the controller is being cached.
    EXPECT_FALSE(hasDeviceCacheState(address));
    Core::DevicePtr drive = otherDevice();
    // The argument would switch the cache off on a module root. Here it is ignored and the perform
    // still succeeds, which shows that the device type decides which settings are touched.
    EXPECT_EQ("ATTR_VALUE_STATUS_SUCCESS", statusOf(perform(*drive, {{COMMAND_CACHE, CACHE_OFF}})));
    EXPECT_TRUE(getCommandCacheEnabled());
}

// Availability: always on the module root; on a controller the activation
// guard, then the cache switch (whose reason replaces the guard's, the
// guard's comment staying), then the entry; elsewhere not applicable.
TEST_F(WriteCacheSettingsTest, Filter) {
    // One filter object serves the whole test while the cache state changes around it, so it has
    // to read that state at each apply rather than when it is created.
    const Common::shared_ptr<Core::Filter> filter = operation.pFilterImpl();
    EXPECT_TRUE(filter->apply(root).available);
    Core::FilterReturn other = filter->apply(otherDevice());
    EXPECT_FALSE(other.available);
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE", reasonOf(other));
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE",
              reasonOf(filter->apply(Core::DevicePtr())));

    // The cache is off from the reset in SetUp, and the controller has no entry either; the reason
    // given is the one for the switch, which is asked first.
    Core::FilterReturn off = filter->apply(controller);
    EXPECT_FALSE(off.available);
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_COMMAND_CACHE_DISABLED", reasonOf(off));
    setCommandCacheEnabled(true);
    Core::FilterReturn uncached = filter->apply(controller);
    EXPECT_FALSE(uncached.available);
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_DEVICE_NOT_YET_CACHED", reasonOf(uncached));
    addDeviceCacheState(address);
    EXPECT_TRUE(filter->apply(controller).available);

    // The cache is on and the entry exists by now, so the pending activation alone makes the
    // controller unavailable.
    controller->addAttribute(Core::AttributePair(
        "ATTR_NAME_OFA_STATUS", Core::AttributeValue("ATTR_VALUE_OFA_STATUS_INITIATE_PENDING")));
    Core::FilterReturn pending = filter->apply(controller);
    EXPECT_FALSE(pending.available);
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE", reasonOf(pending));
    setCommandCacheEnabled(false);
    Core::FilterReturn both = filter->apply(controller);
    EXPECT_FALSE(both.available);
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_COMMAND_CACHE_DISABLED", reasonOf(both));
    // Checks that a comment is present, not its wording.
    EXPECT_NE("", both.getAttributeAsString(
                      KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON_COMMENT));
}

// The argument descriptions mark the present settings; a controller's clear
// request is offered only while its entry holds replies.
TEST_F(WriteCacheSettingsTest, Descriptions) {
    // Taken with the cache off, so DISABLED is marked current. ENABLED has a nested argument that
    // this listing shows just as a marker, and it is described separately below.
    Common::shared_ptr<Core::Capability> rootDescription = operation.pCapabilityImpl(root);
    EXPECT_EQ((Lines{"ATTR_NAME_COMMAND_CACHE STRING SINGLE ABSOLUTE CLOSED",
                     "  ATTR_VALUE_COMMAND_CACHE_DISABLED current",
                     "  ATTR_VALUE_COMMAND_CACHE_ENABLED default <with nodes below>"}),
              ArgumentDescriptionTest::describe(rootDescription));
    setCommandCacheEnabled(true);
    setDefaultCacheFlag(true);
    // A description is a snapshot, so it has to be built again after the settings change.
    rootDescription = operation.pCapabilityImpl(root);
    Core::Capability &cacheClass = **rootDescription->capabilitiesBegin();
    // Steps to the second value, which is ENABLED, and relies on the order disabled, enabled shown
    // in the listing above. The default argument hangs below it because it is required just when
    // switching on.
    Common::shared_ptr<Core::Capability> onValue = *(++cacheClass.capabilitiesBegin());
    EXPECT_EQ((Lines{"<root of kind " + onValue->getType() + ">",
                     "ATTR_NAME_DEVICE_CACHE_DEFAULT STRING SINGLE ABSOLUTE CLOSED",
                     "  ATTR_VALUE_DEVICE_CACHE_DEFAULT_DISABLED",
                     "  ATTR_VALUE_DEVICE_CACHE_DEFAULT_ENABLED current default"}),
              ArgumentDescriptionTest::describe(onValue));
    EXPECT_EQ(DEFAULT_OFF, std::string("ATTR_VALUE_DEVICE_CACHE_DEFAULT_DISABLED"));

    // Without an entry the controller counts as not cached, so DISABLED is marked current even
    // though the default flag is on.
    const Lines withoutClear = {"ATTR_NAME_DEVICE_CACHE STRING SINGLE ABSOLUTE CLOSED",
                                "  ATTR_VALUE_DEVICE_CACHE_DISABLED current",
                                "  ATTR_VALUE_DEVICE_CACHE_ENABLED default"};
    EXPECT_EQ(withoutClear,
              ArgumentDescriptionTest::describe(operation.pCapabilityImpl(controller)))
        << "no entry";
    // The new entry takes the default flag set above and is on at once. It holds no reply yet, so
    // no clear request appears below ENABLED.
    addDeviceCacheState(address);
    EXPECT_EQ((Lines{"ATTR_NAME_DEVICE_CACHE STRING SINGLE ABSOLUTE CLOSED",
                     "  ATTR_VALUE_DEVICE_CACHE_DISABLED",
                     "  ATTR_VALUE_DEVICE_CACHE_ENABLED current default"}),
              ArgumentDescriptionTest::describe(operation.pCapabilityImpl(controller)))
        << "an empty entry";
    // With a reply stored, ENABLED gains the clear argument, read below as the second value in the
    // same way as for the module root.
    cacheOneReply();
    Common::shared_ptr<Core::Capability> controllerDescription =
        operation.pCapabilityImpl(controller);
    Core::Capability &deviceClass = **controllerDescription->capabilitiesBegin();
    Common::shared_ptr<Core::Capability> deviceOn = *(++deviceClass.capabilitiesBegin());
    EXPECT_EQ((Lines{"<root of kind " + deviceOn->getType() + ">",
                     "ATTR_NAME_CLEAR_DEVICE_CACHE STRING SINGLE ABSOLUTE CLOSED",
                     "  ATTR_VALUE_CLEAR_DEVICE_CACHE_FALSE default",
                     "  ATTR_VALUE_CLEAR_DEVICE_CACHE_TRUE"}),
              ArgumentDescriptionTest::describe(deviceOn));
}
