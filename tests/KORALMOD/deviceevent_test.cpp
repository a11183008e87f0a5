#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "KORALMOD/standins.h"
#include "commontime.h"
#include "deviceevent.h"
#include "interfacekoralmod.h"
#include "testutil/faketime.h"

namespace Event = Interface::KORALMod::Event;
namespace DeviceIds = Interface::KORALMod::Device;

namespace {

// Keeps a copy of every event, in delivery order.
class EventRecordingSubscriber : public Core::EventSubscriber {
public:
    // The event arrives by reference, so a copy is stored and the checks do not depend on how long
    // the publisher keeps its object.
    void notifyEvent(Core::AttributeSource &event) override { events.push_back(event); }

    // "QUALIFIER UNIQUE_ID [ATTR old->new]" with the qualifier's last word.
    std::vector<std::string> summary() const {
        std::vector<std::string> lines;
        for (const Core::AttributeSource &event : events) {
            std::string qualifier = event.getAttributeAsString(Event::ATTR_NAME_EVENT_QUALIFIER);
            // Cutting off the common prefix leaves, for example, NEW_DEVICE. A missing qualifier
            // would be shorter than the prefix, and substr would then throw and fail the test.
            qualifier = qualifier.substr(std::strlen("ATTR_VALUE_EVENT_QUALIFIER_"));
            std::string line =
                qualifier + " " + event.getAttributeAsString(Event::ATTR_NAME_UNIQUE_ID);
            // Only events about a changed attribute carry an attribute name. A side without a
            // value reads as empty text, so an added attribute appears as ->new and a removed one
            // as old->.
            if (event.hasAttribute(Event::ATTR_NAME_ATTR_NAME))
                line += " " + event.getAttributeAsString(Event::ATTR_NAME_ATTR_NAME) + " " +
                        event.getAttributeAsString(Event::ATTR_NAME_OLD_VALUE) + "->" +
                        event.getAttributeAsString(Event::ATTR_NAME_NEW_VALUE);
            lines.push_back(line);
        }
        return lines;
    }

    std::vector<Core::AttributeSource> events;
};

void set(const Common::shared_ptr<Core::Device> &device, const std::string &name,
         const Core::AttributeValue &value) {
    device->addAttribute(Core::AttributePair(name, value));
}

// The cast picks the constructor for text, and the null pointer makes a value that exists but has
// no content. This differs from an empty string, which is content.
Core::AttributeValue noContent() {
    return Core::AttributeValue(static_cast<const char *>(nullptr));
}

// A second root that is the same device as the first (same key), without
// children: the "after" tree is built under it by hand.
Core::DevicePtr twinRoot(const Core::DevicePtr &root) { return root->Clone(); }

// ASSERT_TRUE needs a function returning void and leaves just this helper; a failure is recorded,
// but the calling test goes on.
void attach(const Core::DevicePtr &parent, const Core::DevicePtr &child) {
    ASSERT_TRUE(parent->AddDevice(child));
}

// Both handles refer to one object: the first keeps the recorder's type for reading, the second
// has the type the publisher takes. Members are initialised in the order of their declaration, so
// the recorder must stand before the subscriber.
struct Fixture {
    Common::shared_ptr<EventRecordingSubscriber> recorder{new EventRecordingSubscriber};
    Common::shared_ptr<Core::EventSubscriber> subscriber{recorder};
    EventDelta delta;
};

} // namespace

TEST(EventDelta, IdenticalTreesGiveNoEventEvenForValuesWithoutContent) {
    // The new tree repeats this one by hand: two controllers, with drives a and b under the first
    // and a under the second.
    Standin::Tree before;
    Core::DevicePtr after = twinRoot(before.root);
    Common::shared_ptr<Standin::Controller> c1(new Standin::Controller("1"));
    Common::shared_ptr<Standin::Controller> c2(new Standin::Controller("2"));
    attach(after, c1);
    attach(after, c2);
    Common::shared_ptr<Standin::Drive> b(new Standin::Drive("b"));
    attach(c1, Core::DevicePtr(new Standin::Drive("a")));
    attach(c1, b);
    attach(c2, Core::DevicePtr(new Standin::Drive("a")));

    // A value without content equals nothing, not even itself; it must not
    // be reported as a change at every comparison.
    set(before.d1b, "ATTR_NAME_NOTHING", noContent());
    set(b, "ATTR_NAME_NOTHING", noContent());
    set(before.c2, "ATTR_NAME_COUNT", Core::AttributeValue(7));
    set(c2, "ATTR_NAME_COUNT", Core::AttributeValue(7));

    Fixture f;
    f.delta.publishTreeDelta(f.subscriber, before.root, after);
    // The message is evaluated only when the check fails, and then there is at least one event, so
    // front() has something to return.
    EXPECT_TRUE(f.recorder->events.empty()) << f.recorder->summary().front();

    // The same tree against itself.
    f.delta.publishTreeDelta(f.subscriber, before.root, before.root);
    EXPECT_TRUE(f.recorder->events.empty());
}

TEST(EventDelta, EventsComeInPreOrderOldSiblingsFirstThenAddedOnes) {
    // before: root { c1 { a, b }, c2 { a, b } }
    // after:  root { c1 { a }, c3 { x } }, with changed, added and removed attributes.
    Standin::Tree before;
    Common::shared_ptr<Standin::Drive> d2b(new Standin::Drive("b"));
    // With a second drive here, the removal of the whole controller has to report two children,
    // which makes their order visible.
    attach(before.c2, d2b);
    set(before.c1, "ATTR_NAME_GONE", Core::AttributeValue(std::string("old")));
    set(before.d1a, "ATTR_NAME_STATE", Core::AttributeValue(std::string("A")));

    // The clone has the same key as the old root but no children, so the roots are paired and any
    // child not attached below counts as removed.
    Core::DevicePtr after = twinRoot(before.root);
    Common::shared_ptr<Standin::Controller> c1(new Standin::Controller("1"));
    Common::shared_ptr<Standin::Controller> c3(new Standin::Controller("3"));
    Common::shared_ptr<Standin::Drive> a(new Standin::Drive("a"));
    attach(after, c1);
    attach(after, c3);
    attach(c1, a);
    attach(c3, Core::DevicePtr(new Standin::Drive("x")));
    set(after, "ATTR_NAME_ADDED", Core::AttributeValue(std::string("new")));
    set(a, "ATTR_NAME_STATE", Core::AttributeValue(std::string("B")));

    Fixture f;
    f.delta.publishTreeDelta(f.subscriber, before.root, after);
    const std::string root = before.root->UniqueId();
    // A paired device reports its own attributes first, then its old children in order, each with
    // its subtree, and the added children come last. That is why the removed second controller and
    // its two drives stand before the new third controller.
    const std::vector<std::string> expected = {
        "CHANGED_DEVICE " + root + " ATTR_NAME_ADDED ->new",
        "CHANGED_DEVICE " + root + "C:1 ATTR_NAME_GONE old->",
        "CHANGED_DEVICE " + root + "C:1,D:a ATTR_NAME_STATE A->B",
        "DELETED_DEVICE " + root + "C:1,D:b",
        "DELETED_DEVICE " + root + "C:2",
        "DELETED_DEVICE " + root + "C:2,D:a",
        "DELETED_DEVICE " + root + "C:2,D:b",
        "NEW_DEVICE " + root + "C:3",
        "NEW_DEVICE " + root + "C:3,D:x",
    };
    EXPECT_EQ(expected, f.recorder->summary());

    // Removed attributes are reported against the old copy, added ones
    // against the new copy; the added one has no old value.
    const Core::AttributeSource &added = f.recorder->events[0];
    // Asked with hasAttribute, because the condensed line cannot tell a missing old value from an
    // empty one.
    EXPECT_FALSE(added.hasAttribute(Event::ATTR_NAME_OLD_VALUE));
    EXPECT_EQ("ROOT", added.getAttributeAsString(Event::ATTR_NAME_TYPE));
    const Core::AttributeSource &gone = f.recorder->events[1];
    EXPECT_FALSE(gone.hasAttribute(Event::ATTR_NAME_NEW_VALUE));
    EXPECT_EQ("CONTROLLER", gone.getAttributeAsString(Event::ATTR_NAME_TYPE));
}

TEST(EventDelta, DeviceEventsCarryTheDeviceAttributesButNoEmptyOnes) {
    Standin::Tree before;
    Core::DevicePtr after = twinRoot(before.root);
    Common::shared_ptr<Standin::Controller> c9(new Standin::Controller("9"));
    // Attached although it is published on its own, so that its id contains the root's.
    attach(after, c9);
    set(c9, "ATTR_NAME_SERIAL", Core::AttributeValue(std::string("SN1")));
    set(c9, "ATTR_NAME_EMPTY_TEXT", Core::AttributeValue(std::string()));
    set(c9, "ATTR_NAME_RECORD", Core::AttributeValue(Core::AttributeMap()));
    set(c9, "ATTR_NAME_NOTHING", noContent());

    Fixture f;
    // Only the new controller: the old tree's children are all gone, too.
    f.delta.publishDeviceEvent(f.subscriber, Core::DevicePtr(), c9);
    // No old device and a new one means an added device. The controller has no children, so one
    // event is all there is.
    ASSERT_EQ(1u, f.recorder->events.size());
    const Core::AttributeSource &event = f.recorder->events[0];

    std::vector<std::string> names;
    for (Core::AttributeSource::const_iterator it = event.attributesBegin();
         it != event.attributesEnd(); ++it)
        names.push_back(it->first);
    // Five names are left, in name order. The empty text, the empty record and the value without
    // content, all set above, have been dropped.
    const std::vector<std::string> expected = {
        Event::ATTR_NAME_EVENT_QUALIFIER, Event::ATTR_NAME_EVENT_TIME_STAMP, "ATTR_NAME_SERIAL",
        Event::ATTR_NAME_TYPE, Event::ATTR_NAME_UNIQUE_ID};
    EXPECT_EQ(expected, names);
    EXPECT_EQ(Event::ATTR_VALUE_EVENT_QUALIFIER_NEW_DEVICE,
              event.getAttributeAsString(Event::ATTR_NAME_EVENT_QUALIFIER));
    EXPECT_EQ(c9->UniqueId(), event.getAttributeAsString(Event::ATTR_NAME_UNIQUE_ID));
    // Four digits, then five groups of a colon and two digits, as in 2024:03:05:14:07:09. The real
    // clock is running here, so the form is checked and not the value.
    EXPECT_TRUE(std::regex_match(event.getAttributeAsString(Event::ATTR_NAME_EVENT_TIME_STAMP),
                                 std::regex("[0-9]{4}(:[0-9]{2}){5}")));

    // A deleted device carries its attributes the same way.
    f.delta.publishDeviceEvent(f.subscriber, before.d1a, Core::DevicePtr());
    // The recorder still holds the first event, so the deletion is the second one, at index 1.
    ASSERT_EQ(2u, f.recorder->events.size());
    EXPECT_EQ(Event::ATTR_VALUE_EVENT_QUALIFIER_DELETED_DEVICE,
              f.recorder->events[1].getAttributeAsString(Event::ATTR_NAME_EVENT_QUALIFIER));
    EXPECT_EQ("DRIVE", f.recorder->events[1].getAttributeAsString(Event::ATTR_NAME_TYPE));
}

// Each row is one attribute set on both roots. The same digits held as a number and as text count
// as a change, and so does a value that gains or loses its content.
TEST(EventDelta, ChangedValuesKeepTheirTypeAndTypeChangesCount) {
    Standin::Tree before;
    Core::DevicePtr after = twinRoot(before.root);
    struct Row {
        const char *name;
        Core::AttributeValue oldValue;
        Core::AttributeValue newValue;
        bool changed;
    };
    const std::vector<Row> rows = {
        {"ATTR_NAME_SAME_TEXT", Core::AttributeValue("x"), Core::AttributeValue("x"), false},
        {"ATTR_NAME_SAME_NUMBER", Core::AttributeValue(5u), Core::AttributeValue(5u), false},
        {"ATTR_NAME_NUMBER_TO_TEXT", Core::AttributeValue(5), Core::AttributeValue("5"), true},
        {"ATTR_NAME_NOTHING_TO_TEXT", noContent(), Core::AttributeValue("v"), true},
        {"ATTR_NAME_TEXT_TO_NOTHING", Core::AttributeValue("v"), noContent(), true},
        {"ATTR_NAME_NOTHING_BOTH", noContent(), noContent(), false},
    };
    for (const Row &row : rows) {
        set(before.root, row.name, row.oldValue);
        set(after, row.name, row.newValue);
    }

    Fixture f;
    // This call compares the attributes of the two given devices and nothing beneath them, so the
    // old root's children add no events.
    f.delta.publishAttributeChanges(f.subscriber, before.root, after);
    std::vector<std::string> reported;
    for (const Core::AttributeSource &event : f.recorder->events)
        reported.push_back(event.getAttributeAsString(Event::ATTR_NAME_ATTR_NAME));
    // Every row is looked up, including the unchanged ones, so an event too many fails the test
    // just as a missing one does.
    for (const Row &row : rows) {
        bool found = false;
        for (const std::string &name : reported)
            found = found || name == row.name;
        EXPECT_EQ(row.changed, found) << row.name;
    }

    for (const Core::AttributeSource &event : f.recorder->events) {
        if (event.getAttributeAsString(Event::ATTR_NAME_ATTR_NAME) != "ATTR_NAME_NUMBER_TO_TEXT")
            continue;
        Core::AttributeValue oldValue = event.getAttribute(Event::ATTR_NAME_OLD_VALUE);
        Core::AttributeValue newValue = event.getAttribute(Event::ATTR_NAME_NEW_VALUE);
        // get answers null when the value holds another type, so this must stop the test before
        // the next line follows the pointer. A 5 turned into text on the way would be caught here.
        ASSERT_NE(nullptr, oldValue.get<int>());
        EXPECT_EQ(5, *oldValue.get<int>());
        EXPECT_NE(nullptr, newValue.get<std::string>());
    }
}

// Both old drives match the one new drive by class and key, but a new child can be paired only
// once. The first old drive takes it, and the second is left without a partner and is reported as
// deleted.
TEST(EventDelta, TwoOldTwinsOfOneNewChildTheFirstTakesIt) {
    Core::DevicePtr before(new Standin::Controller("1"));
    Core::DevicePtr after(new Standin::Controller("1"));
    // Appended directly: attaching would merge the twins.
    Core::DevicePtr first(new Standin::Drive("a"));
    // The id attributes are set by hand because class and key cannot tell the twins apart in an
    // event.
    Core::DevicePtr second(new Standin::Drive("a"));
    set(first, DeviceIds::ATTR_NAME_UNIQUE_ID, Core::AttributeValue(std::string("first")));
    set(second, DeviceIds::ATTR_NAME_UNIQUE_ID, Core::AttributeValue(std::string("second")));
    before->AppendChild(first);
    before->AppendChild(second);
    // It carries the same id text as the first twin, so that pairing shows no changed attribute
    // and the deletion is the single event.
    Core::DevicePtr fresh(new Standin::Drive("a"));
    set(fresh, DeviceIds::ATTR_NAME_UNIQUE_ID, Core::AttributeValue(std::string("first")));
    after->AppendChild(fresh);

    Fixture f;
    f.delta.publishTreeDelta(f.subscriber, before, after);
    const std::vector<std::string> expected = {"DELETED_DEVICE second"};
    EXPECT_EQ(expected, f.recorder->summary());
}

// The two controllers have different keys, so their differing state is not a change of one device
// and gives no event. The comparison still goes down to the children, where the drive exists on
// the new side alone.
TEST(EventDelta, DifferentDevicesGiveNoOwnEventButTheirChildrenAreCompared) {
    Core::DevicePtr before(new Standin::Controller("1"));
    Core::DevicePtr after(new Standin::Controller("2"));
    set(before, "ATTR_NAME_STATE", Core::AttributeValue("A"));
    set(after, "ATTR_NAME_STATE", Core::AttributeValue("B"));
    Core::DevicePtr drive(new Standin::Drive("a"));
    set(drive, DeviceIds::ATTR_NAME_UNIQUE_ID, Core::AttributeValue(std::string("d")));
    after->AppendChild(drive);

    Fixture f;
    f.delta.publishTreeDelta(f.subscriber, before, after);
    const std::vector<std::string> expected = {"NEW_DEVICE d"};
    EXPECT_EQ(expected, f.recorder->summary());

    // Nothing at all on either side.
    f.delta.publishTreeDelta(f.subscriber, Core::DevicePtr(), Core::DevicePtr());
    // Two null trees are accepted and add nothing; the count is still the one from the call
    // before.
    EXPECT_EQ(1u, f.recorder->events.size());
}

TEST(CommonTime, TextHasColonsBetweenAllSixFields) {
    struct Row {
        int year, month, day, hour, minute, second;
        const char *text;
    };
    const Row rows[] = {
        {1999, 12, 31, 23, 59, 59, "1999:12:31:23:59:59"},
        {2021, 1, 20, 9, 5, 3, "2021:01:20:09:05:03"},
    };
    for (const Row &row : rows) {
        struct tm local;
        std::memset(&local, 0, sizeof(local));
        // The C calendar record counts years from 1900 and months from 0, so December 1999 is
        // stored as year 99 and month 11.
        local.tm_year = row.year - 1900;
        local.tm_mon = row.month - 1;
        local.tm_mday = row.day;
        local.tm_hour = row.hour;
        local.tm_min = row.minute;
        local.tm_sec = row.second;
        // A negative value leaves it to mktime to find out whether daylight saving time applies at
        // that date. Both directions use the local zone, so the expected text does not depend on
        // where the test runs.
        local.tm_isdst = -1;
        Common::time stamp(std::mktime(&local));
        // Going through the base class checks that the text is also right for code that knows the
        // object only as a Convertible.
        const Common::Convertible &convertible = stamp;
        EXPECT_EQ(row.text, convertible.toString()) << row.text;
    }
}

TEST(CommonTime, FailedConversionReadsTheZeroRecord) {
    // Far beyond any year an int holds: the local-time conversion fails.
    Common::time stamp(static_cast<std::time_t>(INT64_MAX));
    // With every field zero, the year reads 0 + 1900 and the month 0 + 1, while the day has no
    // offset and stays 00.
    EXPECT_EQ("1900:01:00:00:00:00", stamp.toString());
    EXPECT_EQ(0, stamp.tm.tm_mday);
}

TEST(CommonTime, NowIsReadWhenMade) {
    // The installed clock reads 2024-03-05 14:07:09, local time being UTC.
    TestUtil::FakeTime clock;
    // A default-made time takes the clock's reading at construction, here that of the fake clock,
    // which has to be created first.
    Common::time first;
    EXPECT_EQ(TestUtil::FakeTime::START, first.value);
    EXPECT_EQ("2024:03:05:14:07:09", first.toString());
    // 3600 * 1000 milliseconds are one hour, so the later object reads 15 where the first reads
    // 14.
    clock.advanceMilliseconds(3600 * 1000);
    Common::time later;
    EXPECT_EQ("2024:03:05:15:07:09", later.toString());
    // The first object keeps the moment it was made; moving the clock does not change its text.
    EXPECT_EQ("2024:03:05:14:07:09", first.toString());
}
