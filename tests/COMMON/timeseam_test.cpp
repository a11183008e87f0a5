/*
 * Tests the replaceable clock and sleeper behind Common's time calls. A test installs its own
 * clock or sleeper, makes ordinary Common calls, then compares what the clock reported and which
 * waits the sleeper recorded. What is installed serves other threads too, so a test must put the
 * previous one back before its own object dies; FakeTime and SleepRecorder do so when their scope
 * ends.
 */
#include "timeseam.h"
#include "timing.h"

#include "testutil/faketime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// A clock whose processor time the test sets.
class TicksClock : public Common::Clock {
public:
    std::time_t wallSeconds() override { return 0; }
    std::clock_t processorTicks() override { return ticks; }
    bool localTime(std::time_t, std::tm &) override { return false; }
    std::clock_t ticks = 0;
};

// Leaves out tm_isdst, the weekday and the day of the year, so a difference there does not count.
bool sameCalendar(const std::tm &a, const std::tm &b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
           a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

} // namespace

TEST(TimeSeam, DefaultsAreTheRealMachine) {
    // Nothing is installed: the real ones come back, and null keeps them.
    EXPECT_EQ(&Common::systemClock(), Common::setClock(nullptr));
    EXPECT_EQ(&Common::systemSleeper(), Common::setSleeper(nullptr));

    // The two direct readings bracket the seam's, so the check holds even when a second ticks over
    // in between.
    const std::time_t before = std::time(nullptr);
    const std::time_t now = Common::now();
    const std::time_t after = std::time(nullptr);
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);

    std::tm seam;
    std::tm real;
    std::memset(&seam, 0, sizeof(seam));
    std::memset(&real, 0, sizeof(real));
    ASSERT_TRUE(Common::localTime(before, seam));
    ASSERT_NE(nullptr, localtime_r(&before, &real));
    EXPECT_TRUE(sameCalendar(real, seam));
    // Far beyond any year an int holds.
    EXPECT_FALSE(Common::localTime(static_cast<std::time_t>(INT64_MAX), seam));

    const std::clock_t ticks = Common::processorTicks();
    EXPECT_LE(ticks, std::clock());
}

TEST(TimeSeam, InstalledOnesServeUntilReplacedBack) {
    {
        TestUtil::FakeTime outer;
        EXPECT_EQ(TestUtil::FakeTime::START, Common::now());
        {
            // Sleep only: waits go here, the outer clock stays.
            TestUtil::SleepRecorder inner;
            Common::sleepMilliseconds(1500);
            EXPECT_EQ(std::vector<int>{1500}, inner.all());
            EXPECT_EQ(0u, outer.count());
            EXPECT_EQ(TestUtil::FakeTime::START, Common::now());
        }
        // With inner gone the wait reaches outer: 1500 ms move its clock by 1.5 s, which whole
        // seconds show as START + 1.
        Common::sleepMilliseconds(1500);
        EXPECT_EQ(std::vector<int>{1500}, outer.all());
        EXPECT_EQ(TestUtil::FakeTime::START + 1, Common::now());

        std::tm local;
        ASSERT_TRUE(Common::localNow(local));
        char text[32] = {0};
        std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
        EXPECT_EQ(std::string("2024-03-05 14:07:10"), text);
    }
    EXPECT_EQ(&Common::systemClock(), Common::setClock(nullptr));
    EXPECT_EQ(&Common::systemSleeper(), Common::setSleeper(nullptr));
}

TEST(TimeSeam, EveryWaitReachesTheSleeperAsAsked) {
    TestUtil::FakeTime time;
    const int twenty = 20;
    Common::sleepMilliseconds(0);
    Common::sleepMilliseconds(-5);
    Common::sleepMilliseconds(&twenty);
    Common::sleepMilliseconds(static_cast<const int *>(nullptr)); // no wait at all
    Common::sleepSeconds(3);
    Common::sleepSeconds(UINT_MAX); // capped to the largest count of milliseconds
    // UINT_MAX seconds come out as 2147483 x 1000 = 2147483000 ms, the last whole second that fits
    // an int. The sum below starts with 20LL because 2147486020 no longer does.
    EXPECT_EQ((std::vector<int>{0, -5, 20, 3000, INT_MAX / 1000 * 1000}), time.all());
    // Only the positive waits move the clock.
    EXPECT_EQ(20LL + 3000 + INT_MAX / 1000 * 1000, time.elapsedMilliseconds());
}

TEST(TimeSeam, StopwatchReadsTheInstalledProcessorClock) {
    TicksClock clock;
    // Starting above zero shows that the stopwatch subtracts its start; 250000 ticks are 0.25 s at
    // POSIX's million ticks a second.
    clock.ticks = 1000000;
    Common::Clock *previous = Common::setClock(&clock);
    Common::Stopwatch watch;
    clock.ticks += 250000;
    EXPECT_FLOAT_EQ(0.25f, watch.elapsedSeconds());
    watch.reset();
    EXPECT_FLOAT_EQ(0.0f, watch.elapsedSeconds());
    // clock is a local, so it must be uninstalled before the test returns.
    Common::setClock(previous);
}

TEST(TimeSeam, ThreadsSleepThroughTheInstalledSleeperAtOnce) {
    TestUtil::FakeTime time;
    std::vector<std::thread> sleepers;
    for (int t = 0; t < 4; ++t)
        sleepers.emplace_back([] {
            for (int i = 0; i < 100; ++i)
                Common::sleepMilliseconds(10);
        });
    // The list is read after the joins; a wait lost between threads would leave fewer than 4 x 100
    // = 400 entries.
    for (std::thread &sleeper : sleepers)
        sleeper.join();
    EXPECT_EQ(std::vector<int>(400, 10), time.all());
    EXPECT_EQ(4000, time.elapsedMilliseconds());
    EXPECT_EQ(TestUtil::FakeTime::START + 4, Common::now());
}
