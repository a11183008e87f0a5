/*
 * Semaphore calls go through a replaceable system, and these tests check both the real one and a
 * recording fake. The fake installs itself when constructed and its destructor puts the real one
 * back, so its scope decides where calls go. With it in place, the exact call sequences of named
 * mutexes and signalling can be compared.
 */
#include "semaphoreseam.h"
#include "synchronization.h"

#include "testutil/fakesemaphores.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace SemaphoreSeamTest {

using Calls = std::vector<std::string>;

TEST(SemaphoreSeam, TheRealOnesUntilOthersAreInstalled) {
    EXPECT_EQ(&Common::systemSemaphores(), Common::setSemaphoreSystem(nullptr));
    {
        TestUtil::FakeSemaphores fake;
        EXPECT_EQ(&fake, Common::setSemaphoreSystem(&fake)) << "installing again keeps it";
    }
    EXPECT_EQ(&Common::systemSemaphores(), Common::setSemaphoreSystem(nullptr))
        << "the fake's destructor put the real ones back";

    // The real ones reach the machine: an existing-only open fails until the
    // semaphore is created, and its count follows posts and waits.
    const std::string name = "/vardex_seam_" + std::to_string(getpid());
    errno = 0;
    EXPECT_EQ(SEM_FAILED, Common::semaphoreOpen(name.c_str(), 0));
    EXPECT_EQ(ENOENT, errno);
    sem_t *created = Common::semaphoreOpen(name.c_str(), O_CREAT | O_EXCL, 0600, 1);
    ASSERT_NE(SEM_FAILED, created);
    sem_t *opened = Common::semaphoreOpen(name.c_str(), 0);
    ASSERT_NE(SEM_FAILED, opened);
    // Both handles share one count: this takes it from 1 to 0, so the next try fails. Post, wait
    // and post then leave it at 1.
    EXPECT_EQ(0, Common::semaphoreTryWait(opened));
    EXPECT_EQ(-1, Common::semaphoreTryWait(created));
    EXPECT_EQ(EAGAIN, errno);
    EXPECT_EQ(0, Common::semaphorePost(created));
    EXPECT_EQ(0, Common::semaphoreWait(created));
    EXPECT_EQ(0, Common::semaphorePost(opened));
    int value = -1;
    EXPECT_EQ(0, Common::semaphoreGetValue(created, &value));
    EXPECT_EQ(1, value);
    EXPECT_EQ(0, Common::semaphoreClose(opened));
    EXPECT_EQ(0, Common::semaphoreClose(created));
    EXPECT_EQ(0, Common::semaphoreUnlink(name.c_str()));
    EXPECT_EQ(-1, Common::semaphoreUnlink(name.c_str()));
}

// The foundation's named mutexes and signalling reach the semaphores only
// through the seam.
TEST(SemaphoreSeam, NamedMutexesAndSignallingGoThroughIt) {
    TestUtil::FakeSemaphores fake;
    {
        Common::Synchronization::Mutex mutex("held");
        EXPECT_TRUE(mutex.tryLock());
        // On Linux 0xc0 is O_CREAT with O_EXCL, which succeeds only if the name is new; 0x40 is
        // O_CREAT alone.
        EXPECT_EQ((Calls{"open /held 0xc0 0644 0", "close /held", "open /held 0x40 0644 0"}),
                  fake.calls());
        Common::Synchronization::Mutex other("held");
        EXPECT_FALSE(other.tryLock());
        EXPECT_EQ(Common::Synchronization::Mutex::HELD_ELSEWHERE, other.getState());
        // Clearing here leaves only the calls made by the two destructors in the next comparison.
        fake.clearCalls();
    }
    EXPECT_EQ((Calls{"close /held", "open /held 0x40 0644 0", "close /held", "unlink /held"}),
              fake.calls());
    EXPECT_FALSE(fake.exists("/held"));
    EXPECT_EQ(0u, fake.openHandles());

    fake.clearCalls();
    EXPECT_EQ(0, Common::Synchronization::postSemaphore("signal"));
    EXPECT_EQ(0, Common::Synchronization::postSemaphore("signal"));
    // The count outlives each open and close because the name is not unlinked: two posts give 2,
    // and the wait leaves 1.
    EXPECT_EQ(2, fake.value("/signal"));
    EXPECT_EQ(0, Common::Synchronization::waitSemaphore("signal"));
    EXPECT_EQ(1, fake.value("/signal"));
    EXPECT_EQ((Calls{"open /signal 0x40 0644 0", "post /signal", "close /signal",
                     "open /signal 0x40 0644 0", "post /signal", "close /signal",
                     "open /signal 0x40 0644 0", "wait /signal", "close /signal"}),
              fake.calls());
    EXPECT_EQ(0u, fake.openHandles());
}

} // namespace SemaphoreSeamTest
