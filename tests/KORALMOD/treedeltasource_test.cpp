#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KORALMOD/standins.h"
#include "interfacekoralmod.h"
#include "testutil/faketime.h"
#include "testutil/heldthread.h"
#include "testutil/recordedlist.h"
#include "treedeltasource.h"

namespace KM = Interface::KORALMod;

namespace {

const char *const pollCountName = "ATTR_NAME_TEST_POLL_COUNT";

// Polls seen by every PolledRoot copy in the process.
std::atomic<int> polls(0);
// How long each poll takes, in milliseconds.
std::atomic<int> pollMs(0);
// Where a test wants each poll noted, in order with the waits.
TestUtil::RecordedList<std::string> *journal = nullptr;

// A module root whose re-enumeration under the poller's predicate counts the
// poll and writes the count into the root, so that every poll changes one
// attribute of the poller's private copy. Like the real module root it hands
// out shared pointers to itself from a count of its own.
class PolledRoot
    : public Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr, PolledRoot> {
public:
    explicit PolledRoot(const std::string &key) : m_key(key), m_selfCount(newSelfCount()) {
        addAttribute(
            Core::AttributePair(KM::Device::ATTR_NAME_TYPE,
                                Core::AttributeValue(KM::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT)));
        addAttribute(
            Core::AttributePair(KM::Device::ATTR_NAME_UNIQUE_ID, Core::AttributeValue(key)));
    }
    PolledRoot(const PolledRoot &other)
        : Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr, PolledRoot>(other),
          m_key(other.m_key), m_selfCount(newSelfCount()) {}
    ~PolledRoot() override { delete m_selfCount; }

    static Core::DevicePtr make(const std::string &key) {
        return (new PolledRoot(key))->GetSharedThis();
    }

    std::string BuildUniqueId() override { return m_key; }
    bool IsSameDevice(const Core::Device *other) override {
        const PolledRoot *root = dynamic_cast<const PolledRoot *>(other);
        return root != nullptr && root->m_key == m_key;
    }
    Core::DevicePtr GetSharedThis() override {
        Lock lock(*m_mutex);
        if (m_selfCount == nullptr)
            return Core::DevicePtr();
        return Core::DevicePtr(this, m_selfCount);
    }
    Core::DevicePtr Clone() override { return (new PolledRoot(*this))->GetSharedThis(); }
    Core::OperationReturn Perform(Core::VisitorDevice *) override {
        return Core::OperationReturn(KM::OperationReturn::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
    }

    Core::OperationReturnList Reenumerate(ReenumeratePredicate &predicate) override {
        // The poller's predicate builds no associations and leaves the write
        // operations pending; a reset runs no association either, but
        // evaluates the write filters.
        bool poll = predicate.SkipWriteOperations() &&
                    !predicate.RunAssociationOperation(Core::DevicePtr(), "OPERATION_ANY") &&
                    predicate.RunDiscoverOperation(Core::DevicePtr(), "OPERATION_ANY") &&
                    predicate.RunReadOperation(Core::DevicePtr(), "OPERATION_ANY");
        if (poll) {
            int count = ++polls;
            if (journal != nullptr)
                journal->add("poll");
            addAttribute(
                Core::AttributePair(pollCountName, Core::AttributeValue(std::to_string(count))));
            if (pollMs.load() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(pollMs.load()));
        }
        return Core::DeviceComposite::Reenumerate(predicate);
    }

private:
    Common::SharedCount *newSelfCount() {
        Common::SharedCount *count = new Common::SharedCount;
        count->count = 0;
        count->object = this;
        count->deleter = &PolledRoot::release;
        return count;
    }
    static void release(void *object) {
        PolledRoot *root = static_cast<PolledRoot *>(object);
        root->m_selfCount = nullptr;
        delete root;
    }

    std::string m_key;
    Common::SharedCount *m_selfCount;
};

// Keeps "unique id|attribute|new value" and the time stamp of every event;
// called on the poller's thread.
class RecordingSubscriber : public Core::EventSubscriber {
public:
    void notifyEvent(Core::AttributeSource &event) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_events.push_back(event.getAttributeAsString(KM::Event::ATTR_NAME_UNIQUE_ID) + "|" +
                           event.getAttributeAsString(KM::Event::ATTR_NAME_ATTR_NAME) + "|" +
                           event.getAttributeAsString(KM::Event::ATTR_NAME_NEW_VALUE));
        m_stamps.push_back(event.getAttributeAsString(KM::Event::ATTR_NAME_EVENT_TIME_STAMP));
        m_changed.notify_all();
    }
    std::vector<std::string> events() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_events;
    }
    std::vector<std::string> stamps() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_stamps;
    }
    // False only when they do not come within TestUtil::WAIT_LIMIT, which
    // catches a poller that never polls.
    bool waitForEvents(size_t count) {
        std::unique_lock<std::mutex> guard(m_mutex);
        return m_changed.wait_for(guard, TestUtil::WAIT_LIMIT,
                                  [&] { return m_events.size() >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
    std::vector<std::string> m_stamps;
};

Core::AttributeMap interval(const char *text) {
    Core::AttributeMap parameters;
    if (text != nullptr)
        parameters.insert(Core::AttributePair(
            KM::EventSourceTreeDelta::ATTR_NAME_POLL_INTERVAL_DELAY, Core::AttributeValue(text)));
    return parameters;
}

// The fake clock and sleeper, where the test can hold the poller once at its
// gate: at its next wait step (the clock moved and the step recorded, its
// stop-flag test not yet made) or at the first clock reading after a step
// (past that test). Otherwise each step passes a millisecond of real time, so
// that the poller does not spin.
class HeldTime : public TestUtil::FakeTime {
public:
    enum Hold { NOWHERE, NEXT_STEP, READING_AFTER_A_STEP };

    HeldTime() {
        onSleep([this](int) { stepped(); });
    }
    ~HeldTime() override { gate.release(); }

    void hold(Hold where) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_hold = where;
        m_stepped = false;
    }

    std::time_t wallSeconds() override {
        if (holdsHere(READING_AFTER_A_STEP))
            gate.pass();
        return FakeTime::wallSeconds();
    }

    // gate.waitArrived(): the poller is held; gate.release() lets it go on.
    TestUtil::Gate gate;

private:
    void stepped() {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_stepper = std::this_thread::get_id();
        }
        if (holdsHere(NEXT_STEP)) {
            gate.pass();
            return;
        }
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_stepped = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Whether the poller is to be held here now (once).
    bool holdsHere(Hold where) {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_hold != where || std::this_thread::get_id() != m_stepper ||
            (where == READING_AFTER_A_STEP && !m_stepped))
            return false;
        m_hold = NOWHERE;
        return true;
    }

    std::mutex m_mutex;
    Hold m_hold = NOWHERE;
    bool m_stepped = false;
    std::thread::id m_stepper;
};

// The last unsubscribe of root, on a thread of its own while the poller is
// held: once the poller is no longer listed (its stop flag cleared and the
// tree-delta lock free again), it is released and the unsubscribe, which
// joins it, ends. An unsubscribe that keeps the lock while it joins never
// lets the poller go: that ends the test process after a generous while (the
// blocked threads can never be joined).
void stopWhileHeld(EventSourceKORALModTreeDelta &source, Core::DevicePtr root,
                   Core::EventSubscriberPtr subscriber, HeldTime &time) {
    std::future<void> stopping =
        std::async(std::launch::async, [&] { source.unsubscribe(root, subscriber); });
    // Nothing tells when the poller is unlisted: it is looked for every
    // millisecond, so that the look does not take the processor from the
    // unsubscribe.
    std::future<void> unlisted = std::async(std::launch::async, [&] {
        while (source.pollerCount() != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    if (unlisted.wait_for(TestUtil::WAIT_LIMIT) != std::future_status::ready) {
        std::fprintf(stderr, "unsubscribe kept the tree-delta lock while it joined the poller\n");
        std::_Exit(1);
    }
    time.gate.release();
    stopping.get();
}

class TreeDeltaSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        polls = 0;
        pollMs = 0;
    }
    EventSourceKORALModTreeDelta source;
    Common::shared_ptr<RecordingSubscriber> recorder{new RecordingSubscriber};
    Core::EventSubscriberPtr subscriber{recorder};
};

} // namespace

TEST(EventPollerWait, EndsAtTheFirstCheckAfterTheIntervalInWholeSeconds) {
    struct Row {
        uint32_t intervalMs;
        long long startMs;
        int sleeps;
    };
    const Row rows[] = {
        {1500, 0, 4},   // 1000 is still below 1500: ends when the clock shows 2 s more
        {1500, 700, 3}, // the seconds clock advances at 1000 and 2000
        {1000, 0, 2},   {1, 0, 2},
        {1, 600, 1},    {0, 0, 1}, // no interval: still one pause, never back to back
    };
    for (const Row &row : rows) {
        // The seconds clock of the wait, which each pause advances.
        TestUtil::FakeTime time;
        time.advanceMilliseconds(row.startMs);
        std::atomic<bool> running(true);
        EXPECT_TRUE(EventPollerThread::waitForNextPoll(running, row.intervalMs))
            << row.intervalMs << "@" << row.startMs;
        EXPECT_EQ(std::vector<int>(size_t(row.sleeps), EventPollerThread::waitStepMs), time.all())
            << row.intervalMs << "@" << row.startMs;
    }
}

TEST(EventPollerWait, AStopRequestEndsTheWaitAtTheNextCheck) {
    TestUtil::FakeTime time;
    std::atomic<bool> running(true);
    time.onSleep([&](int) {
        if (time.count() == 2)
            running.store(false);
    });
    EXPECT_FALSE(EventPollerThread::waitForNextPoll(running, 60000));
    EXPECT_EQ(2u, time.count());

    // Already stopped: no pause at all.
    time.clear();
    EXPECT_FALSE(EventPollerThread::waitForNextPoll(running, 0));
    EXPECT_EQ(0u, time.count());
}

TEST_F(TreeDeltaSourceTest, AcceptsModuleRootsOnly) {
    EXPECT_FALSE(source.accepts(Core::DevicePtr()));
    EXPECT_FALSE(source.accepts(Core::DevicePtr(new Standin::Drive("a"))));
    Standin::Tree tree;
    EXPECT_FALSE(source.accepts(tree.root));
    EXPECT_TRUE(source.accepts(PolledRoot::make("MR:accepts")));
}

TEST_F(TreeDeltaSourceTest, IntervalIsTheSmallestRequestAndStopsWithinAStep) {
    HeldTime time;
    time.hold(HeldTime::NEXT_STEP);
    EXPECT_EQ(EventSourceKORALModTreeDelta::noInterval, source.currentPollInterval());
    Core::DevicePtr root = PolledRoot::make("MR:interval");
    struct Row {
        const char *request;
        uint32_t expected;
    };
    const Row rows[] = {
        {"60000", 60000}, {"30000", 30000}, {"90000", 30000}, {nullptr, 30000}, {"abc", 30000}};
    std::vector<Core::EventSubscriberPtr> subscribers;
    for (const Row &row : rows) {
        Core::AttributeMap parameters = interval(row.request);
        subscribers.push_back(Core::EventSubscriberPtr(new RecordingSubscriber));
        source.subscribe(parameters, root, subscribers.back(), Core::EventContextPtr());
        EXPECT_EQ(row.expected, source.currentPollInterval())
            << (row.request != nullptr ? row.request : "none");
    }
    // All of them share the root's one poller.
    EXPECT_EQ(1u, source.pollerCount());
    // The poller held in the first step of its wait.
    time.gate.waitArrived();

    for (size_t i = 0; i + 1 < subscribers.size(); ++i)
        source.unsubscribe(root, subscribers[i]);
    EXPECT_EQ(1u, source.pollerCount());
    stopWhileHeld(source, root, subscribers.back(), time);
    EXPECT_EQ(0u, source.pollerCount());
    // A stop during the wait ends the thread at the end of that step, without a poll.
    EXPECT_EQ(1u, time.count());
    EXPECT_EQ(0, polls.load());
    // It never grows back.
    EXPECT_EQ(30000u, source.currentPollInterval());
}

TEST_F(TreeDeltaSourceTest, PollerDeliversTheChangesOfItsPrivateCopy) {
    HeldTime time;
    Core::DevicePtr root = PolledRoot::make("MR:deliver");
    Core::AttributeMap parameters = interval("1");
    source.subscribe(parameters, root, subscriber, Core::EventContextPtr());
    ASSERT_TRUE(recorder->waitForEvents(2));

    // Stopped during a wait step, it takes no further step.
    time.hold(HeldTime::NEXT_STEP);
    time.gate.waitArrived();
    const size_t steps = time.count();
    stopWhileHeld(source, root, subscriber, time);
    EXPECT_EQ(steps, time.count());
    EXPECT_EQ(0u, source.pollerCount());

    std::vector<std::string> events = recorder->events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ("MR:deliver|" + std::string(pollCountName) + "|1", events[0]);
    EXPECT_EQ("MR:deliver|" + std::string(pollCountName) + "|2", events[1]);
    // The live tree is only copied, never re-enumerated.
    EXPECT_FALSE(root->hasAttribute(pollCountName));

    // The thread is gone: nothing arrives any more.
    EXPECT_EQ(events.size(), recorder->events().size());
}

TEST_F(TreeDeltaSourceTest, PollerWaitsAndStampsThroughTheInstalledSleeperAndClock) {
    // The clock starts at 14:07:09, a whole second; every pause advances it
    // instead of blocking, and is slowed down for real just enough that the
    // poller does not spin.
    TestUtil::FakeTime time;
    time.onSleep([](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    Core::DevicePtr root = PolledRoot::make("MR:faked");
    Core::AttributeMap parameters = interval("1500");
    source.subscribe(parameters, root, subscriber, Core::EventContextPtr());
    ASSERT_TRUE(recorder->waitForEvents(2));
    source.unsubscribe(root, subscriber);

    // Each wait for 1500 ms lasts until the seconds clock shows 2 s more.
    std::vector<std::string> stamps = recorder->stamps();
    ASSERT_GE(stamps.size(), 2u);
    EXPECT_EQ("2024:03:05:14:07:11", stamps[0]);
    EXPECT_EQ("2024:03:05:14:07:13", stamps[1]);
    const std::vector<int> waits = time.all();
    EXPECT_GE(waits.size(), 8u);
    EXPECT_EQ(std::vector<int>(waits.size(), EventPollerThread::waitStepMs), waits);
    EXPECT_EQ("MR:faked|" + std::string(pollCountName) + "|1", recorder->events()[0]);
}

TEST_F(TreeDeltaSourceTest, FirstSubscriberWithoutIntervalDoesNotPollBackToBack) {
    // The waits and the polls in their order; each wait passes a millisecond
    // of real time, so that the poller does not spin.
    TestUtil::RecordedList<std::string> order;
    journal = &order;
    TestUtil::FakeTime time;
    time.onSleep([&order](int) {
        order.add("pause");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    Core::DevicePtr root = PolledRoot::make("MR:zero");
    Core::AttributeMap none = interval(nullptr);
    source.subscribe(none, root, subscriber, Core::EventContextPtr());
    EXPECT_EQ(0u, source.currentPollInterval());
    Core::AttributeMap later = interval("5000");
    Core::EventSubscriberPtr second(new RecordingSubscriber);
    source.subscribe(later, root, second, Core::EventContextPtr());
    EXPECT_EQ(0u, source.currentPollInterval());

    EXPECT_TRUE(order.waitFor(6));
    source.unsubscribe(root, second);
    source.unsubscribe(root, subscriber);
    journal = nullptr;
    // One pause before each poll (one step of the wait), never two polls back to back.
    const std::vector<std::string> seen = order.all();
    ASSERT_GE(seen.size(), 6u);
    for (size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(i % 2 == 0 ? "pause" : "poll", seen[i]) << "at " << i;
    EXPECT_EQ(std::vector<int>(time.count(), EventPollerThread::waitStepMs), time.all());
}

TEST_F(TreeDeltaSourceTest, TwoSubscribersShareAPollerTwoRootsHaveTwo) {
    Core::DevicePtr first = PolledRoot::make("MR:first");
    Core::DevicePtr second = PolledRoot::make("MR:second");
    Common::shared_ptr<RecordingSubscriber> other(new RecordingSubscriber);
    Core::EventSubscriberPtr otherSubscriber(other);
    Core::AttributeMap parameters = interval("1");
    source.subscribe(parameters, first, subscriber, Core::EventContextPtr());
    source.subscribe(parameters, first, otherSubscriber, Core::EventContextPtr());
    EXPECT_EQ(1u, source.pollerCount());
    source.subscribe(parameters, second, subscriber, Core::EventContextPtr());
    EXPECT_EQ(2u, source.pollerCount());

    // The first unsubscribe leaves the poller running for the other subscriber.
    source.unsubscribe(first, subscriber);
    EXPECT_EQ(2u, source.pollerCount());
    EXPECT_TRUE(other->waitForEvents(1));
    // An unknown subscriber or root changes nothing.
    source.unsubscribe(first, Core::EventSubscriberPtr(new RecordingSubscriber));
    source.unsubscribe(PolledRoot::make("MR:unknown"), otherSubscriber);
    EXPECT_EQ(2u, source.pollerCount());

    source.unsubscribe(first, otherSubscriber);
    EXPECT_EQ(1u, source.pollerCount());
    source.unsubscribe(second, subscriber);
    EXPECT_EQ(0u, source.pollerCount());
    for (const std::string &event : other->events())
        EXPECT_EQ(0u, event.find("MR:first|")) << event;
}

TEST_F(TreeDeltaSourceTest, UnsubscribeDoesNotJoinWhileHoldingTheLock) {
    // The poller is held past the stop-flag test of its wait's only step (at
    // the clock reading after it) while the last unsubscribe stops it; the
    // lock comes next for the poller. Joining it with the lock held would
    // then wait for ever; a poller that gets the lock after the stop request
    // must not poll.
    HeldTime time;
    time.hold(HeldTime::READING_AFTER_A_STEP);
    Core::DevicePtr root = PolledRoot::make("MR:join");
    Core::AttributeMap none = interval(nullptr);
    source.subscribe(none, root, subscriber, Core::EventContextPtr());
    time.gate.waitArrived();
    stopWhileHeld(source, root, subscriber, time);
    EXPECT_EQ(0u, source.pollerCount());
    EXPECT_EQ(0, polls.load());
    EXPECT_EQ(1u, time.count());
}
