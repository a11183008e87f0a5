#include "threads.h"
#include "timeseam.h"
#include "timing.h"

#include "testutil/namedthreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

namespace {

using Common::Synchronization::ThreadGroup;
using Common::Synchronization::ThreadHandle;

// Records what ran, in order.
class Recorder : public Common::Synchronization::Threadable {
public:
    void operator()() override { trace += "body;"; }
    void onThreadExit() override {
        trace += "exit;";
        done.store(true);
    }
    std::string trace;
    std::atomic<bool> done{false};
};

// Runs until told to stop.
class Waiter : public Common::Synchronization::Threadable {
public:
    void operator()() override {
        while (!stop.load())
            Common::sleepMilliseconds(1);
    }
    void onThreadExit() override { finished.store(true); }
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
};

// Keeps the name its thread had while the body ran; named as asked.
class NameReader : public Common::Synchronization::Threadable {
public:
    explicit NameReader(const char *name) : m_name(name) {}
    void operator()() override { seen = TestUtil::thisThreadName(); }
    const char *threadName() const override { return m_name; }
    std::string seen;

private:
    const char *m_name;
};

// Waits for the flag. The bound only catches a thread that never gets there:
// it is generous, a thread starts and ends far sooner even under load.
bool waitFor(const std::atomic<bool> &flag) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!flag.load() && std::chrono::steady_clock::now() < limit)
        Common::sleepMilliseconds(1);
    return flag.load();
}

long long wallMilliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 since)
        .count();
}

TEST(Threads, JoinRunsBodyAndExitThenNullsTheHandle) {
    Recorder body;
    ThreadHandle handle = nullptr;
    ASSERT_EQ(0, Common::Synchronization::createThread(handle, body));
    ASSERT_NE(nullptr, handle);
    Common::Synchronization::joinThread(handle);
    EXPECT_EQ(nullptr, handle);
    EXPECT_EQ("body;exit;", body.trace);
    Common::Synchronization::joinThread(handle);
    Common::Synchronization::detachThread(handle);
    EXPECT_EQ(nullptr, handle);
}

TEST(Threads, DetachAndStartRunTheBodyWithoutAHandle) {
    Recorder detached;
    ThreadHandle handle = nullptr;
    ASSERT_EQ(0, Common::Synchronization::createThread(handle, detached));
    Common::Synchronization::detachThread(handle);
    EXPECT_EQ(nullptr, handle);
    EXPECT_TRUE(waitFor(detached.done));

    static Recorder started;   // outlives the unjoinable thread
    started.done.store(false); // a repeated run waits for its own thread
    ASSERT_EQ(0, Common::Synchronization::startThread(started));
    EXPECT_TRUE(waitFor(started.done));
}

// A thread takes its body's name as it starts, cut to the 15 characters a
// thread's name holds; a body without one leaves the thread the name of the
// thread that started it.
TEST(Threads, AThreadTakesItsBodysName) {
    const struct {
        const char *name;
        std::string seen;
    } rows[] = {
        {"vardex-named", "vardex-named"},
        {"a-name-of-twenty-four-ch", "a-name-of-twent"},
        {nullptr, TestUtil::thisThreadName()},
    };
    for (const auto &row : rows) {
        NameReader body(row.name);
        ThreadHandle handle = nullptr;
        ASSERT_EQ(0, Common::Synchronization::createThread(handle, body));
        Common::Synchronization::joinThread(handle);
        EXPECT_EQ(row.seen, body.seen) << (row.name != nullptr ? row.name : "none");
    }
}

ThreadHandle *startInNewCell(Common::Synchronization::Threadable &body) {
    ThreadHandle *cell = new ThreadHandle(nullptr);
    EXPECT_EQ(0, Common::Synchronization::createThread(*cell, body));
    return cell;
}

TEST(ThreadGroup, JoinAllJoinsEveryCellAndTheDestructorFreesThem) {
    {
        ThreadGroup empty;
        empty.joinAll();
        empty.clear();
    }
    Recorder bodies[3];
    ThreadHandle *cells[3];
    {
        ThreadGroup group;
        for (int i = 0; i < 3; ++i) {
            cells[i] = startInNewCell(bodies[i]);
            group.add(cells[i]);
        }
        group.joinAll();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(nullptr, *cells[i]) << "cell " << i;
            EXPECT_EQ("body;exit;", bodies[i].trace) << "cell " << i;
        }
        group.joinAll(); // the null cells stay listed and are left alone
    } // frees the three cells (the leak checker sees it otherwise)
}

TEST(ThreadGroup, AddReplacesTheEntryOfTheSameThread) {
    Waiter first, second;
    ThreadHandle *a = startInNewCell(first);
    ThreadHandle *b = startInNewCell(second);
    // Another cell naming the thread of a.
    ThreadHandle *alias = new ThreadHandle(new pthread_t(**a));
    {
        ThreadGroup group;
        group.add(a);
        group.add(b);
        group.add(alias);
        first.stop.store(true);
        second.stop.store(true);
        group.joinAll();
        EXPECT_NE(nullptr, *a) << "a was still listed";
        EXPECT_EQ(nullptr, *b);
        EXPECT_EQ(nullptr, *alias);
    }
    EXPECT_TRUE(first.finished.load());
    delete *a; // its thread was joined through the alias
    delete a;
}

TEST(ThreadGroup, TheSameCellIsListedOnce) {
    ThreadGroup group;
    ThreadHandle *cell = new ThreadHandle(nullptr);
    group.add(cell);
    group.add(cell); // freed once by the destructor, not twice
}

TEST(ThreadGroup, ClearForgetsCellsAndDestructorDetachesRunningThreads) {
    Recorder joined;
    ThreadHandle *kept = startInNewCell(joined);
    Waiter running;
    {
        ThreadGroup group;
        group.add(kept);
        group.clear();
        group.joinAll();
        EXPECT_NE(nullptr, *kept) << "a cleared group must not join its old cells";
        group.add(startInNewCell(running));
    } // detaches the running thread and frees its cell
    EXPECT_FALSE(running.finished.load());
    running.stop.store(true);
    EXPECT_TRUE(waitFor(running.finished));
    Common::Synchronization::joinThread(*kept);
    delete kept;
}

TEST(Timing, StopwatchMeasuresProcessorTimeNotSleep) {
    Common::Stopwatch watch;
    EXPECT_LT(watch.elapsedSeconds(), 0.05f);
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    Common::sleepMilliseconds(250);
    EXPECT_GE(wallMilliseconds(start), 240);
    EXPECT_GE(watch.elapsedSeconds(), 0.0f);
    EXPECT_LT(watch.elapsedSeconds(), 0.1f);

    volatile unsigned long spin = 0;
    while (watch.elapsedSeconds() < 0.02f)
        spin = spin + 1;
    watch.reset();
    EXPECT_LT(watch.elapsedSeconds(), 0.01f);
}

TEST(Timing, SleepOfZeroNegativeOrNullReturnsAtOnce) {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    Common::sleepMilliseconds(0);
    Common::sleepMilliseconds(-1);
    Common::sleepMilliseconds(static_cast<const int *>(nullptr));
    // A negative count taken as unsigned would sleep for over an hour; the
    // bound tells that from no sleep at all and is generous, so that a loaded
    // machine does not reach it.
    EXPECT_LT(wallMilliseconds(start), 10000);
    const int thirty = 30;
    Common::sleepMilliseconds(&thirty);
    EXPECT_GE(wallMilliseconds(start), 28);
}

} // namespace
