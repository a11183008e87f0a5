#include "semaphoreseam.h"
#include "synchronization.h"
#include "testutil/tempdir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <linux/futex.h>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace Common::Synchronization;

// Gives a contender time to take a mutex it must not get yet: one that is
// right stays out however long it is given, so the result does not depend on
// the machine's load (a wrong hand-over shows less often on a busy machine).
void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits for the flag. The bound only catches a mutex never handed over: it
// is generous, a lock hand-over takes far less even under load.
bool becomesTrue(const std::atomic<bool> &flag) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!flag.load() && std::chrono::steady_clock::now() < limit)
        pause(1);
    return flag.load();
}

// Semaphore names unique to this process and test; no leading slash.
std::string uniqueName(const char *tag) {
    return "vardex_test_" + std::to_string(getpid()) + "_" + tag;
}

// The named semaphore exists (glibc keeps it as /dev/shm/sem.NAME).
bool semaphoreExists(const std::string &name) {
    return access(("/dev/shm/sem." + name).c_str(), F_OK) == 0;
}

// Named semaphores this process has open: each open one is a shared mapping
// of a file under /dev/shm (under a temporary name when this process created
// it, so the mappings are counted rather than looked up by name).
int openSemaphoreMappings() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int count = 0;
    while (std::getline(maps, line)) {
        if (line.find("/dev/shm/sem.") != std::string::npos)
            ++count;
    }
    return count;
}

TEST(ProcessMutex, ScopedLocksSerialiseTwoThreads) {
    ProcessMutex mutex;
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            ScopedMutexLock<ProcessMutex> lock(mutex);
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(40000, counter);
    // Released at the end of each scope: a plain lock succeeds now.
    EXPECT_EQ(0, mutex.lock());
    EXPECT_EQ(0, mutex.unlock());
}

// A thread that blocks in lock() until it gets the mutex, then lets it go.
struct Contender {
    explicit Contender(RecursiveProcessMutex &mutex)
        : thread([this, &mutex] {
              mutex.lock();
              acquired.store(true);
              mutex.unlock();
          }) {}
    ~Contender() { thread.join(); }
    std::atomic<bool> acquired{false};
    std::thread thread;
};

TEST(RecursiveProcessMutex, ThreeLocksNeedThreeUnlocks) {
    RecursiveProcessMutex mutex;
    mutex.lock();
    mutex.lock();
    {
        ScopedMutexLock<RecursiveProcessMutex> nested(mutex);
    }
    mutex.lock();
    Contender other(mutex);
    mutex.unlock();
    mutex.unlock();
    pause(50);
    EXPECT_FALSE(other.acquired.load()) << "released after two of three unlocks";
    mutex.unlock();
    EXPECT_TRUE(becomesTrue(other.acquired));
}

TEST(RecursiveProcessMutex, UnlockByANonHolderChangesNothing) {
    RecursiveProcessMutex mutex;
    mutex.lock();
    std::thread intruder([&] { mutex.unlock(); });
    intruder.join();
    Contender other(mutex);
    pause(50);
    EXPECT_FALSE(other.acquired.load()) << "the intruder's unlock released the lock";
    mutex.lock(); // still the holder: nesting works
    mutex.unlock();
    mutex.unlock();
    EXPECT_TRUE(becomesTrue(other.acquired));
}

TEST(RecursiveProcessMutex, UnlockOfAFreeMutexLeavesItFree) {
    RecursiveProcessMutex mutex;
    mutex.unlock();
    mutex.unlock();
    mutex.lock(); // count 1 again, whatever the unlocks did
    Contender other(mutex);
    pause(20);
    EXPECT_FALSE(other.acquired.load());
    mutex.unlock();
    EXPECT_TRUE(becomesTrue(other.acquired));
}

TEST(NamedMutex, TwoObjectsOfOneName) {
    const std::string name = uniqueName("two");
    const int mappings = openSemaphoreMappings();
    {
        Mutex first(name), second(name);
        EXPECT_EQ(2, first.getState());
        EXPECT_TRUE(first.tryLock());
        EXPECT_EQ(0, first.getState());
        EXPECT_TRUE(first.tryLock()) << "held already";
        EXPECT_TRUE(semaphoreExists(name));

        EXPECT_FALSE(second.tryLock());
        EXPECT_EQ(1, second.getState());
        EXPECT_EQ(mappings + 1, openSemaphoreMappings()) << "only the holder keeps a handle";
        EXPECT_FALSE(second.release());
        EXPECT_EQ(1, second.getState());
        EXPECT_TRUE(semaphoreExists(name)) << "release in state 1 must leave it alone";

        EXPECT_TRUE(first.release());
        EXPECT_EQ(2, first.getState());
        EXPECT_FALSE(semaphoreExists(name));
        EXPECT_TRUE(first.release());

        EXPECT_TRUE(second.tryLock());
        EXPECT_EQ(0, second.getState());
        EXPECT_FALSE(first.tryLock());
        EXPECT_EQ(1, first.getState());
    } // the holder's destructor releases
    EXPECT_FALSE(semaphoreExists(name));
    EXPECT_EQ(mappings, openSemaphoreMappings()) << "a handle was left open";
}

TEST(NamedMutex, LeadingSlashNamesTheSameSemaphore) {
    const std::string name = uniqueName("slash");
    Mutex withSlash("/" + name), without(name);
    EXPECT_TRUE(withSlash.tryLock());
    EXPECT_FALSE(without.tryLock());
    EXPECT_EQ(1, without.getState());
    EXPECT_TRUE(withSlash.release());
    EXPECT_TRUE(without.tryLock());
    EXPECT_TRUE(without.release());
    EXPECT_FALSE(semaphoreExists(name));
}

TEST(NamedMutex, CreationFailureIsNotReportedAsHeldElsewhere) {
    Mutex invalid("vardex/interior/slash");
    errno = 0;
    EXPECT_FALSE(invalid.tryLock());
    EXPECT_EQ(2, invalid.getState());
    EXPECT_NE(0, errno);
    EXPECT_NE(EEXIST, errno);
    EXPECT_TRUE(invalid.release());
}

TEST(Semaphore, CreateExclusiveClosesItsHandleAndTellsExistingFromFailure) {
    const std::string name = uniqueName("create");
    const int mappings = openSemaphoreMappings();
    int error = -1;
    EXPECT_FALSE(createSemaphoreExclusive(name.c_str(), &error));
    EXPECT_EQ(0, error);
    EXPECT_TRUE(semaphoreExists(name)) << "the semaphore stays until unlinked";
    EXPECT_EQ(mappings, openSemaphoreMappings()) << "the creating handle was left open";

    struct Row {
        const char *what;
        std::string name;
        int expectedError; // -1: any error other than EEXIST
    } rows[] = {{"same name", name, EEXIST},
                {"with leading slash", "/" + name, EEXIST},
                {"interior slash", "vardex/bad/name", -1},
                {"too long", std::string(300, 'n'), -1}};
    for (const Row &row : rows) {
        error = 0;
        EXPECT_TRUE(createSemaphoreExclusive(row.name.c_str(), &error)) << row.what;
        if (row.expectedError == -1) {
            EXPECT_NE(0, error) << row.what;
            EXPECT_NE(EEXIST, error) << row.what;
        } else {
            EXPECT_EQ(row.expectedError, error) << row.what;
        }
    }
    error = 0;
    EXPECT_TRUE(createSemaphoreExclusive(nullptr, &error));
    EXPECT_EQ(EINVAL, error);
    EXPECT_TRUE(createSemaphoreExclusive(name.c_str())) << "the plain form";

    bool existed = false;
    sem_t *handle = openOrCreateSemaphore(name.c_str(), existed, &error);
    ASSERT_NE(SEM_FAILED, handle);
    EXPECT_TRUE(existed);
    EXPECT_EQ(EEXIST, error);
    sem_close(handle);

    EXPECT_EQ(1, removeSemaphore(name.c_str()));
    EXPECT_FALSE(semaphoreExists(name));
    EXPECT_EQ(mappings, openSemaphoreMappings());

    handle = openOrCreateSemaphore(name.c_str(), existed);
    ASSERT_NE(SEM_FAILED, handle);
    EXPECT_FALSE(existed);
    sem_close(handle);
    closeAndUnlinkSemaphore(name.c_str());
    EXPECT_FALSE(semaphoreExists(name));
}

// The machine's semaphores, through the seam, telling the test when a wait
// begins on a count of 0: what the test does then comes after that wait has
// begun, on any machine.
class EmptyWaitWatch : public Common::SemaphoreSystem {
public:
    EmptyWaitWatch() : m_real(Common::systemSemaphores()) {
        m_previous = Common::setSemaphoreSystem(this);
    }
    ~EmptyWaitWatch() override { Common::setSemaphoreSystem(m_previous); }
    EmptyWaitWatch(const EmptyWaitWatch &) = delete;
    EmptyWaitWatch &operator=(const EmptyWaitWatch &) = delete;

    sem_t *open(const char *name, int flags, mode_t mode, unsigned int value) override {
        return m_real.open(name, flags, mode, value);
    }
    int close(sem_t *semaphore) override { return m_real.close(semaphore); }
    int unlink(const char *name) override { return m_real.unlink(name); }
    int post(sem_t *semaphore) override { return m_real.post(semaphore); }
    int wait(sem_t *semaphore) override {
        int value = -1;
        if (m_real.getValue(semaphore, &value) == 0 && value == 0) {
            std::lock_guard<std::mutex> hold(m_mutex);
            m_emptyWaitBegun = true;
            m_changed.notify_all();
        }
        return m_real.wait(semaphore);
    }
    int tryWait(sem_t *semaphore) override { return m_real.tryWait(semaphore); }
    int getValue(sem_t *semaphore, int *value) override {
        return m_real.getValue(semaphore, value);
    }

    // Blocks until a wait has begun on a count of 0 (true) or until over() (false).
    bool awaitEmptyWait() {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_changed.wait(hold, [this] { return m_emptyWaitBegun || m_over; });
        return m_emptyWaitBegun;
    }
    void over() {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_over = true;
        m_changed.notify_all();
    }

private:
    Common::SemaphoreSystem &m_real;
    Common::SemaphoreSystem *m_previous = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_emptyWaitBegun = false;
    bool m_over = false;
};

// The post is sent only once the drain waits on an empty count; a drain that
// returns before it (or never waits on an empty count) fails, and none blocks.
TEST(Semaphore, DrainTakesPendingCountsThenWaitsForTheNextPost) {
    const std::string name = uniqueName("drain");
    const int mappings = openSemaphoreMappings();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(0, postSemaphore(name.c_str()));
    EmptyWaitWatch watch;
    std::atomic<bool> posting(false);
    std::thread poster([&] {
        if (!watch.awaitEmptyWait())
            return;
        posting.store(true);
        postSemaphore(name.c_str());
    });
    EXPECT_EQ(0, drainAndWaitSemaphore(name.c_str()));
    const bool afterThePost = posting.load();
    watch.over();
    poster.join();
    EXPECT_TRUE(afterThePost) << "returned without waiting for the next post";

    sem_t *handle = openSemaphore(name.c_str());
    ASSERT_NE(SEM_FAILED, handle);
    int value = -1;
    sem_getvalue(handle, &value);
    EXPECT_EQ(0, value) << "pending counts left, or the post not taken";
    // The free functions close what they open: only this handle is left.
    sem_close(handle);
    EXPECT_EQ(mappings, openSemaphoreMappings());
    removeSemaphore(name.c_str());
}

// glibc keeps every semaphore a process has mapped in one search tree, which
// sem_open and sem_close change under a lock of its own that ThreadSanitizer
// does not see; through the seam the two calls are ordered by a lock it sees,
// so threads that open and close at once report no race, whatever debug
// symbols the machine has. Each round goes through fixed steps, told by a
// step number that orders nothing for ThreadSanitizer (relaxed atomic reads
// and writes, and a futex, whose system call it does not see, to sleep on
// until the step comes, so that a thread waits without taking the processor
// from the other): the first thread opens the shared name, the second opens
// it too (finding the first one's mapping) while the first opens and closes a
// name of its own, the first closes the shared one while the second opens and
// closes its own, and the second closes it last, freeing what the first one's
// open made, while the first opens and closes its own again.
// Without the seam's lock that free races with the first thread's allocation
// in every round, whatever the machine's load.
TEST(Semaphore, ThreadsOpeningAndClosingAtOnceAreOrdered) {
    const std::string shared = uniqueName("shared");
    const int mappings = openSemaphoreMappings();
    int step = 0;
    auto reach = [&step](int wanted) {
        for (int now = __atomic_load_n(&step, __ATOMIC_RELAXED); now != wanted;
             now = __atomic_load_n(&step, __ATOMIC_RELAXED))
            syscall(SYS_futex, &step, FUTEX_WAIT_PRIVATE, now, nullptr, nullptr, 0);
    };
    auto go = [&step](int next) {
        __atomic_store_n(&step, next, __ATOMIC_RELAXED);
        syscall(SYS_futex, &step, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
    };
    auto openAndClose = [](const std::string &name) {
        sem_t *semaphore = Common::semaphoreOpen(name.c_str(), O_CREAT, 0600, 0);
        if (semaphore != SEM_FAILED)
            Common::semaphoreClose(semaphore);
    };
    const int rounds = 100;
    auto roundsOf = [&](int first, const std::string &own) {
        for (int round = 0; round < rounds; ++round) {
            const int at = 4 * round + first;
            reach(at);
            sem_t *semaphore = Common::semaphoreOpen(shared.c_str(), O_CREAT, 0600, 0);
            go(at + 1);
            openAndClose(own);
            reach(at + 2);
            if (semaphore != SEM_FAILED)
                Common::semaphoreClose(semaphore);
            go(at + 3);
            openAndClose(own);
        }
    };
    std::thread second(roundsOf, 1, uniqueName("other"));
    roundsOf(0, uniqueName("own"));
    second.join();
    EXPECT_EQ(4 * rounds, __atomic_load_n(&step, __ATOMIC_RELAXED));
    EXPECT_EQ(mappings, openSemaphoreMappings());
    for (const std::string &name : {shared, uniqueName("other"), uniqueName("own")}) {
        removeSemaphore(name.c_str());
        EXPECT_FALSE(semaphoreExists(name));
    }
}

TEST(Semaphore, PostAndWaitCountAndUnopenableNamesFail) {
    const std::string name = uniqueName("count");
    EXPECT_EQ(0, postSemaphore(name.c_str()));
    EXPECT_EQ(0, postSemaphore(("/" + name).c_str()));
    EXPECT_EQ(0, waitSemaphore(name.c_str()));
    sem_t *handle = openSemaphore(name.c_str());
    ASSERT_NE(SEM_FAILED, handle);
    EXPECT_EQ(0, semWait(handle)); // the second count
    sem_close(handle);
    removeSemaphore(name.c_str());

    const char *bad = "vardex/bad/name";
    EXPECT_EQ(SEM_FAILED, openSemaphore(nullptr));
    EXPECT_EQ(SEM_FAILED, openSemaphore(bad));
    EXPECT_EQ(-1, postSemaphore(bad));
    EXPECT_EQ(-1, waitSemaphore(bad));
    EXPECT_EQ(-1, drainAndWaitSemaphore(bad));
    EXPECT_EQ(1, removeSemaphore(bad));
    EXPECT_FALSE(semaphoreExists(name));
}

// The lock-file directory is read once per process, so each case runs in a
// fresh process of its own.
class LockFileKey : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Makes a directory with the file "lock" inside it and the file "lock"
// glued to its name beside it; runs check(directory) and exits with its
// result, removing the files first.
template <typename Check> [[noreturn]] void inLockDirectory(Check check) {
    const std::string directory = TestUtil::madeTemporaryFolder("vardex_lockdir_XXXXXX");
    std::ofstream(directory + "/lock").put('x');
    std::ofstream(directory + "lock").put('x');
    bool ok = check(directory);
    std::remove((directory + "/lock").c_str());
    std::remove((directory + "lock").c_str());
    rmdir(directory.c_str());
    _exit(ok ? 0 : 1);
}

TEST_F(LockFileKey, UnsetDirectoryGivesMinusOne) {
    EXPECT_EXIT(
        {
            unsetenv("MQRXE_LOCK_FILES_DIR");
            inLockDirectory([](const std::string &directory) {
                return lockFileKey("lock") == -1 && makeKey((directory + "/lock").c_str()) != -1;
            });
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(LockFileKey, DirectoryIsGluedToTheName) {
    EXPECT_EXIT(inLockDirectory([](const std::string &directory) {
                    setenv("MQRXE_LOCK_FILES_DIR", (directory + "/").c_str(), 1);
                    key_t key = lockFileKey("lock");
                    return key != -1 && key == makeKey((directory + "/lock").c_str()) &&
                           lockFileKey("absent") == -1 &&
                           lockFileKey(std::string(300, 'x').c_str()) == -1;
                }),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(inLockDirectory([](const std::string &directory) {
                    setenv("MQRXE_LOCK_FILES_DIR", directory.c_str(), 1);
                    key_t key = lockFileKey("lock");
                    return key != -1 && key == makeKey((directory + "lock").c_str());
                }),
                ::testing::ExitedWithCode(0), "");
}

} // namespace
