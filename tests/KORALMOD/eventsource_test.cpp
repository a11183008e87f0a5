/*
 * Registers fake event sources under names, then checks what EventSubscription handles do with
 * them. A handle built from a map of names to parameters makes or shares one source per registered
 * name and adds to that entry's use count. Subscribing hands a device to the sources that accept
 * it, and destroying the handle unsubscribes the device and gives the sources back. The fakes
 * write what happens to them into static counters and a log, which the fixture clears before each
 * of its tests. Registrations are not undone here, so each test must use names of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "KORALMOD/standins.h"
#include "eventsource.h"
#include "interfacekoralmod.h"
#include "koralinit.h"
#include "koralversion.h"
#include "testutil/freshprocess.h"
#include "treedeltasource.h"

namespace KM = Interface::KORALMod;

namespace {

// What the fake sources saw, process-wide; reset by each test.
struct SourceLog {
    // Both counters cover FakeSource and PlainSource alike. Sources of other types leave them at
    // zero, which tells the tests that no fake was made.
    static inline int created = 0;
    static inline int destroyed = 0;
    // In call order, so a test can compare the order in which sources were reached as well as the
    // calls themselves.
    static inline std::vector<std::string> calls;

    static void reset() {
        created = 0;
        destroyed = 0;
        calls.clear();
    }
};

// The attribute's text is a set of one-letter tags: "xy" is accepted by FakeSource<'x'> and
// FakeSource<'y'>, an empty text by neither.
const char *const acceptKey = "ATTR_NAME_TEST_ACCEPTED_BY";

// A device source named by Tag that accepts devices whose acceptKey text
// contains Tag's letter. Its calls are logged as "<letter>:<call>:<unique id>".
template <char Tag> class FakeSource : public Core::DeviceEventSource {
public:
    FakeSource() { ++SourceLog::created; }
    ~FakeSource() override { ++SourceLog::destroyed; }

    // The null check has to come first, because the attribute is read through the pointer. A null
    // device is therefore refused, not an error.
    bool accepts(Common::shared_ptr<Core::Device> device) override {
        return !device.isNull() &&
               device->getAttributeAsString(acceptKey).find(Tag) != std::string::npos;
    }
    void subscribe(Core::AttributeMap &parameters, Common::shared_ptr<Core::Device> device,
                   Core::EventSubscriberPtr, Core::EventContextPtr) override {
        std::string parameter;
        // The parameter is logged only if the map has one: with "forX" the entry ends in "=forX",
        // without it the entry stops after the device's id. This shows which source received which
        // map.
        Core::AttributeMap::iterator it = parameters.find("ATTR_NAME_PARAMETER");
        if (it != parameters.end())
            parameter = "=" + it->second.text();
        log("subscribe", device, parameter);
    }
    void unsubscribe(Common::shared_ptr<Core::Device> device, Core::EventSubscriberPtr) override {
        log("unsubscribe", device, std::string());
    }

private:
    // Needs a device that is not null. The letter is turned into a string first, since adding a
    // char to a literal would move a pointer instead of joining text.
    void log(const char *call, const Common::shared_ptr<Core::Device> &device,
             const std::string &extra) {
        SourceLog::calls.push_back(std::string(1, Tag) + ":" + call + ":" +
                                   device->getAttributeAsString(KM::Device::ATTR_NAME_UNIQUE_ID) +
                                   extra);
    }
};

// A source that does not report device events.
class PlainSource : public Core::EventSource {
public:
    PlainSource() { ++SourceLog::created; }
    ~PlainSource() override { ++SourceLog::destroyed; }
};

// Gives the tests a valid subscriber to pass along; the fake sources ignore it and send no events.
class NullSubscriber : public Core::EventSubscriber {
public:
    void notifyEvent(Core::AttributeSource &) override {}
};

// Registers only the means of making a Source. No source exists until a subscription asks for the
// name.
template <typename Source> void registerSource(const std::string &name) {
    Common::shared_ptr<EventSourceCreatorBase> creator(new EventSourceCreator<Source>());
    registerEventSourceCreator(name, creator);
}

// Null means the name is not registered. Tests keep the returned pointer and read instance and
// useCount through it after handles come and go, so an entry must stay in place once registered.
EventSourceRegistryEntry *entryOf(const std::string &name) {
    EventSourceRegistryEntry *entry = nullptr;
    return findEventSource(name, entry) ? entry : nullptr;
}

// Maps each name to an empty parameter set; a test that needs parameters inserts them into the
// result before building the handle.
EventSubscription::SourceMap wanting(std::initializer_list<std::string> names) {
    EventSubscription::SourceMap sources;
    for (const std::string &name : names)
        sources[name] = Core::AttributeMap();
    return sources;
}

Core::DevicePtr deviceAcceptedBy(const std::string &id, const std::string &tags) {
    Core::DevicePtr device(new Standin::Drive(id));
    // The id is also stored as an attribute because FakeSource reads it from there for its log.
    device->addAttribute(
        Core::AttributePair(KM::Device::ATTR_NAME_UNIQUE_ID, Core::AttributeValue(id)));
    device->addAttribute(Core::AttributePair(acceptKey, Core::AttributeValue(tags)));
    return device;
}

class EventSourceRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { SourceLog::reset(); }
    Core::EventSubscriberPtr subscriber{new NullSubscriber};
};

} // namespace

// The first call of the process, in a process of its own: initialising and the
// registration it makes are once per process.
TEST(KoralInit, FirstCallSetsTheSwitchesAndRegistersTheTreeDeltaSource) {
    TestUtil::inFreshProcess([&] {
        const char *name = KM::EventSourceTreeDelta::EVENT_SOURCE_KORALMOD_TREE_DELTA;
        // Checked before initialising, to show that the entry found later comes from that call.
        EXPECT_EQ(nullptr, entryOf(name));

        // The two values differ so that swapped arguments would be noticed.
        const bool off = false, on = true;
        KM::initialize(off, on);
        EXPECT_FALSE(KM::m_enableDebugXMLFile);
        EXPECT_TRUE(KM::m_enableProfiling);
        EventSourceRegistryEntry *entry = entryOf(name);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(nullptr, entry->instance);
        EXPECT_EQ(0u, entry->useCount);
        // Holding this reference keeps the first creator alive, so a later creator cannot reuse
        // its address and pass the pointer comparison below by accident.
        Common::shared_ptr<EventSourceCreatorBase> first = entry->creator;

        // Later calls change nothing; a second creator under the name is ignored.
        KM::initialize(on, off);
        EXPECT_FALSE(KM::m_enableDebugXMLFile);
        EXPECT_TRUE(KM::m_enableProfiling);
        KM::m_enableProfiling = false;
        registerSource<PlainSource>(name);
        EXPECT_EQ(first.get(), entry->creator.get());

        // A subscription still gets a source made by the first creator.
        {
            Common::shared_ptr<EventSubscription> subscription =
                EventSubscription::create(wanting({name}));
            EXPECT_NE(nullptr, dynamic_cast<EventSourceKORALModTreeDelta *>(entry->instance));
            EXPECT_EQ(1u, entry->useCount);
            // Had the PlainSource creator replaced the first one, this count would be 1.
            EXPECT_EQ(0, SourceLog::created);
        }
        EXPECT_EQ(nullptr, entry->instance);
        EXPECT_EQ(0u, entry->useCount);
    });
}

TEST_F(EventSourceRegistryTest, NamesAreExactAndDuplicatesKeepTheFirstCreator) {
    // The two creators make different types, so the dynamic_cast at the end tells which one was
    // kept.
    registerSource<FakeSource<'a'>>("EVENT_SOURCE_TEST_EXACT");
    registerSource<PlainSource>("EVENT_SOURCE_TEST_EXACT");
    EXPECT_NE(nullptr, entryOf("EVENT_SOURCE_TEST_EXACT"));
    EXPECT_EQ(nullptr, entryOf("event_source_test_exact"));
    EXPECT_EQ(nullptr, entryOf("EVENT_SOURCE_TEST_EXAC"));

    // The handle must be a named object that is still alive at the check: once it ends, the
    // entry's instance is null again.
    EventSubscription subscription(wanting({"EVENT_SOURCE_TEST_EXACT"}));
    EXPECT_NE(nullptr,
              dynamic_cast<FakeSource<'a'> *>(entryOf("EVENT_SOURCE_TEST_EXACT")->instance));
}

TEST_F(EventSourceRegistryTest, UnregisteredNamesAcceptNothingAndReleaseNothing) {
    Core::DevicePtr device = deviceAcceptedBy("d1", "abc");
    {
        // The inner scope ends the handle before the counters are read, so its destructor is
        // covered as well.
        EventSubscription subscription(wanting({"EVENT_SOURCE_TEST_NEVER_REGISTERED"}));
        EXPECT_FALSE(subscription.accepts(device));
        subscription.subscribe(device, subscriber, Core::EventContextPtr());
    }
    EXPECT_EQ(0, SourceLog::created);
    EXPECT_EQ(0, SourceLog::destroyed);
    EXPECT_TRUE(SourceLog::calls.empty());
}

TEST_F(EventSourceRegistryTest, SubscriptionsShareOneInstanceWhileAnyOfThemLives) {
    const std::string name = "EVENT_SOURCE_TEST_SHARED";
    registerSource<FakeSource<'s'>>(name);
    EventSourceRegistryEntry *entry = entryOf(name);
    Core::DevicePtr d1 = deviceAcceptedBy("d1", "s");
    Core::DevicePtr d2 = deviceAcceptedBy("d2", "s");

    // Allocated with new so that each handle can be ended at a chosen moment, in either order.
    EventSubscription *first = new EventSubscription(wanting({name}));
    EventSubscription *second = new EventSubscription(wanting({name}));
    Core::EventSource *instance = entry->instance;
    EXPECT_EQ(1, SourceLog::created);
    EXPECT_EQ(2u, entry->useCount);
    first->subscribe(d1, subscriber, Core::EventContextPtr());
    second->subscribe(d2, subscriber, Core::EventContextPtr());

    // Drops the count from 2 to 1 and unsubscribes d1 at once. That is why d1's unsubscribe comes
    // before d2's in the expected log, while the shared source lives on.
    delete first;
    EXPECT_EQ(instance, entry->instance);
    EXPECT_EQ(1u, entry->useCount);
    EXPECT_EQ(0, SourceLog::destroyed);
    EXPECT_TRUE(second->accepts(d2));

    delete second;
    EXPECT_EQ(nullptr, entry->instance);
    EXPECT_EQ(0u, entry->useCount);
    EXPECT_EQ(1, SourceLog::destroyed);
    const std::vector<std::string> expected = {"s:subscribe:d1", "s:subscribe:d2",
                                               "s:unsubscribe:d1", "s:unsubscribe:d2"};
    EXPECT_EQ(expected, SourceLog::calls);

    // After the count has reached zero the name is still usable: a new handle makes a second
    // source, taking created from 1 to 2.
    EventSubscription third(wanting({name}));
    EXPECT_NE(nullptr, entry->instance);
    EXPECT_EQ(2, SourceLog::created);
}

TEST_F(EventSourceRegistryTest, EachAcceptingSourceGetsItsOwnParametersAndIsUndone) {
    registerSource<FakeSource<'x'>>("EVENT_SOURCE_TEST_X");
    registerSource<FakeSource<'y'>>("EVENT_SOURCE_TEST_Y");
    // Y is listed before X on purpose; the log below still has x first, so the order comes from
    // the names and not from the caller.
    EventSubscription::SourceMap sources = wanting({"EVENT_SOURCE_TEST_Y", "EVENT_SOURCE_TEST_X"});
    sources["EVENT_SOURCE_TEST_X"].insert(
        Core::AttributePair("ATTR_NAME_PARAMETER", Core::AttributeValue("forX")));
    sources["EVENT_SOURCE_TEST_Y"].insert(
        Core::AttributePair("ATTR_NAME_PARAMETER", Core::AttributeValue("forY")));

    Core::DevicePtr both = deviceAcceptedBy("both", "xy");
    Core::DevicePtr onlyY = deviceAcceptedBy("onlyY", "y");
    Core::DevicePtr none = deviceAcceptedBy("none", "");
    {
        EventSubscription subscription(sources);
        EXPECT_TRUE(subscription.accepts(both));
        EXPECT_TRUE(subscription.accepts(onlyY));
        EXPECT_FALSE(subscription.accepts(none));
        EXPECT_FALSE(subscription.accepts(Core::DevicePtr()));

        subscription.subscribe(both, subscriber, Core::EventContextPtr());
        subscription.subscribe(none, subscriber, Core::EventContextPtr());
        subscription.subscribe(onlyY, subscriber, Core::EventContextPtr());
        // Sources are walked in name order; a device no source accepts
        // reaches none of them.
        const std::vector<std::string> subscribed = {
            "x:subscribe:both=forX", "y:subscribe:both=forY", "y:subscribe:onlyY=forY"};
        EXPECT_EQ(subscribed, SourceLog::calls);
        // Emptied so that the log compared after the scope holds only what the handle's destructor
        // did.
        SourceLog::calls.clear();
    }
    // One record per accepting source: the device accepted by both is
    // unsubscribed from each source once per record.
    const std::vector<std::string> unsubscribed = {"x:unsubscribe:both", "x:unsubscribe:both",
                                                   "y:unsubscribe:both", "y:unsubscribe:both",
                                                   "y:unsubscribe:onlyY"};
    EXPECT_EQ(unsubscribed, SourceLog::calls);
    EXPECT_EQ(2, SourceLog::destroyed);
}

TEST_F(EventSourceRegistryTest, SourcesThatAreNotDeviceSourcesAreCountedButSkipped) {
    registerSource<PlainSource>("EVENT_SOURCE_TEST_PLAIN");
    Core::DevicePtr device = deviceAcceptedBy("d1", "abc");
    {
        // The source is made and counted like any other, but it has no accepts() to ask. The
        // handle must then report false and pass nothing on, yet still release the source at its
        // end.
        EventSubscription subscription(wanting({"EVENT_SOURCE_TEST_PLAIN"}));
        EXPECT_EQ(1u, entryOf("EVENT_SOURCE_TEST_PLAIN")->useCount);
        EXPECT_FALSE(subscription.accepts(device));
        subscription.subscribe(device, subscriber, Core::EventContextPtr());
    }
    EXPECT_EQ(1, SourceLog::created);
    EXPECT_EQ(1, SourceLog::destroyed);
    EXPECT_EQ(nullptr, entryOf("EVENT_SOURCE_TEST_PLAIN")->instance);
}

TEST_F(EventSourceRegistryTest, ANameRegisteredAfterTheHandleIsLeftAlone) {
    const std::string name = "EVENT_SOURCE_TEST_LATE";
    Core::DevicePtr device = deviceAcceptedBy("d1", "l");
    // Built while the name is unknown, so this handle adds nothing to any use count.
    EventSubscription *early = new EventSubscription(wanting({name}));
    registerSource<FakeSource<'l'>>(name);
    EventSubscription late(wanting({name}));
    late.subscribe(device, subscriber, Core::EventContextPtr());
    EventSourceRegistryEntry *entry = entryOf(name);

    // The early handle neither uses nor releases the source it did not count.
    EXPECT_FALSE(early->accepts(device));
    early->subscribe(device, subscriber, Core::EventContextPtr());
    // If this handle gave back a use it never took, the count would fall from 1 to 0 and the
    // source that late still uses would be destroyed.
    delete early;
    EXPECT_EQ(1u, entry->useCount);
    EXPECT_NE(nullptr, entry->instance);
    EXPECT_EQ(0, SourceLog::destroyed);
    const std::vector<std::string> expected = {"l:subscribe:d1"};
    EXPECT_EQ(expected, SourceLog::calls);
}
