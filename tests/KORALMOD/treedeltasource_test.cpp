#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KORALMOD/standins.h"
#include "interfacekoralmod.h"
#include "testutil/faketime.h"
#include "treedeltasource.h"

namespace KM = Interface::KORALMod;

namespace {

typedef std::chrono::steady_clock Clock;

const char *const pollCountName = "ATTR_NAME_TEST_POLL_COUNT";

// Polls seen by every PolledRoot copy in the process.
std::atomic<int> polls(0);
// How long each poll takes, in milliseconds.
std::atomic<int> pollMs(0);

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
    bool waitForEvents(size_t count, int timeoutMs) {
        std::unique_lock<std::mutex> guard(m_mutex);
        return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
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

long long millisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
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
    // Let the poller make its copy and start waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    Clock::time_point start = Clock::now();
    for (size_t i = 0; i + 1 < subscribers.size(); ++i)
        source.unsubscribe(root, subscribers[i]);
    EXPECT_EQ(1u, source.pollerCount());
    source.unsubscribe(root, subscribers.back());
    EXPECT_EQ(0u, source.pollerCount());
    // A stop during the wait ends the thread within one step, without a poll.
    EXPECT_LT(millisecondsSince(start), 1000);
    EXPECT_EQ(0, polls.load());
    // It never grows back.
    EXPECT_EQ(30000u, source.currentPollInterval());
}

TEST_F(TreeDeltaSourceTest, PollerDeliversTheChangesOfItsPrivateCopy) {
    Core::DevicePtr root = PolledRoot::make("MR:deliver");
    Core::AttributeMap parameters = interval("1");
    source.subscribe(parameters, root, subscriber, Core::EventContextPtr());
    ASSERT_TRUE(recorder->waitForEvents(2, 5000));

    Clock::time_point start = Clock::now();
    source.unsubscribe(root, subscriber);
    EXPECT_LT(millisecondsSince(start), 1000);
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
    ASSERT_TRUE(recorder->waitForEvents(2, 5000));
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
    Core::DevicePtr root = PolledRoot::make("MR:zero");
    Core::AttributeMap none = interval(nullptr);
    source.subscribe(none, root, subscriber, Core::EventContextPtr());
    EXPECT_EQ(0u, source.currentPollInterval());
    Core::AttributeMap later = interval("5000");
    Core::EventSubscriberPtr second(new RecordingSubscriber);
    source.subscribe(later, root, second, Core::EventContextPtr());
    EXPECT_EQ(0u, source.currentPollInterval());

    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    source.unsubscribe(root, second);
    source.unsubscribe(root, subscriber);
    // One pause per poll: about two polls in 1.2 s, not thousands.
    EXPECT_GE(polls.load(), 1);
    EXPECT_LE(polls.load(), 4);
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
    EXPECT_TRUE(other->waitForEvents(1, 5000));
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
    // Another thread holds the tree-delta lock while unsubscribe queues for
    // it and the poller, its wait over and past its stop-flag test, queues
    // behind. Joining the poller with the lock held would then wait for ever;
    // a poller that gets the lock after the stop request must not poll.
    Core::DevicePtr root = PolledRoot::make("MR:join");
    Core::AttributeMap parameters = interval("1");
    source.subscribe(parameters, root, subscriber, Core::EventContextPtr());
    std::promise<void> locked;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::thread holder([&] {
        Common::Synchronization::ScopedMutexLock<Common::Synchronization::RecursiveProcessMutex>
            lock(*EventSourceKORALModTreeDelta::treeDeltaMutex());
        locked.set_value();
        released.wait();
    });
    locked.get_future().wait();
    std::future<void> done =
        std::async(std::launch::async, [&] { source.unsubscribe(root, subscriber); });
    // The wait of an interval of 1 ms lasts at most one second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    release.set_value();
    holder.join();
    ASSERT_EQ(std::future_status::ready, done.wait_for(std::chrono::seconds(5)));
    EXPECT_EQ(0u, source.pollerCount());
    EXPECT_EQ(0, polls.load());
}
