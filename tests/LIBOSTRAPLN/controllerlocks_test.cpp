/*
 * Exercises locks between processes that are built on named semaphores, in three layers. The first
 * drives single lock objects over an in-memory semaphore table that records the calls made as
 * text, so a test can check both the resulting count and the exact calls. The second goes through
 * the controller functions, which turn a device's unique id into a key, keep the lock object in a
 * process-wide registry under that key and name the semaphore after it. The last uses the system's
 * real semaphores with a second process. The registry outlives the single test, so tests use ids
 * of their own and release what they lock.
 */
#include "LIBOSTRAPLN/reportwalktestsupport.h"
#include "ostracommonservices.h"

#include "testutil/childprocess.h"
#include "testutil/fakesemaphores.h"
#include "testutil/freshprocess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <semaphore.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ControllerLocksTest {

namespace OC = OSTRACOMMON;
using Calls = std::vector<std::string>;
using TestUtil::FakeSemaphores;

Common::shared_ptr<Core::Device> controller(const std::string &uniqueId) {
    return WalkTest::walkDevice("ATTR_VALUE_TYPE_ARRAY_CONTROLLER", uniqueId);
}

// The registry entry of a key: absent, empty or holding a lock object.
enum class Entry { ABSENT, EMPTY, HOLDING };
// Looks up with find, so that asking about a key does not itself add an entry and turn ABSENT into
// EMPTY. The key is the escaped id; the ids passed here hold no character that is escaped, so they
// serve as their own keys.
Entry entryOf(const std::string &key) {
    auto entry = OC::gControllerLockInstances.find(key);
    if (entry == OC::gControllerLockInstances.end())
        return Entry::ABSENT;
    return entry->second.isNull() ? Entry::EMPTY : Entry::HOLDING;
}

// --- one lock object over the in-memory semaphores --------------------------

TEST(GlobalLock, TheCreatorHoldsWithCountZeroAndItsDestructionRemovesTheName) {
    // Declared before the lock and outside its block, so that the calls made by the lock's
    // destructor still reach the table and can be read afterwards.
    FakeSemaphores fake;
    {
        OC::GlobalLock lock("/ostra.lock.A");
        EXPECT_EQ("/ostra.lock.A", lock.name());
        // With true the new semaphore starts at count 0, so the creator holds it from the first
        // moment and no other process can slip in between creating and taking. With false it
        // starts at 1, free for whoever takes it first.
        EXPECT_TRUE(lock.create(true));
        EXPECT_EQ(0, fake.value("/ostra.lock.A"));
        EXPECT_TRUE(lock.isTaken());
        EXPECT_TRUE(lock.tryAcquire(false)) << "held already";
        EXPECT_TRUE(lock.create(true)) << "open already";
        EXPECT_TRUE(lock.open());
        EXPECT_EQ(Calls{"open /ostra.lock.A 0xc0 0644 0"}, fake.calls())
            << "held and open: no further system call";
        fake.clearCalls();
    }
    // The order matters: the held unit is posted while the handle is still open, then the handle
    // is closed, and the name goes last because this object owns it.
    EXPECT_EQ((Calls{"post /ostra.lock.A", "close /ostra.lock.A", "unlink /ostra.lock.A"}),
              fake.calls());
    EXPECT_FALSE(fake.exists("/ostra.lock.A"));
    EXPECT_EQ(0u, fake.openHandles());
}

TEST(GlobalLock, IsTakenTakesAFreeUnitAndPostsItBack) {
    FakeSemaphores fake;
    {
        OC::GlobalLock lock("/L");
        EXPECT_TRUE(lock.create(false));
        EXPECT_EQ(1, fake.value("/L"));
        fake.clearCalls();
        // An open object that does not hold the unit can find out only by trying: the trywait
        // brings the count from 1 to 0 and the post brings it back to 1. For that short moment the
        // semaphore looks taken to others.
        EXPECT_FALSE(lock.isTaken());
        EXPECT_EQ((Calls{"trywait /L", "post /L"}), fake.calls());
        EXPECT_EQ(1, fake.value("/L"));

        // Another process takes the unit: now it is taken, and nothing is posted.
        OC::GlobalLock other("/L");
        EXPECT_TRUE(other.open());
        EXPECT_TRUE(other.tryAcquire(false));
        EXPECT_EQ(0, fake.value("/L"));
        // Cleared so that the next comparison sees the failed trywait alone. A failed attempt took
        // no unit, so a post after it would raise the count and free a lock that the other object
        // still holds.
        fake.clearCalls();
        EXPECT_TRUE(lock.isTaken());
        EXPECT_EQ(Calls{"trywait /L"}, fake.calls());
        EXPECT_EQ(0, fake.value("/L"));
        fake.clearCalls();
    } // other first: not the owner, it posts and closes; then lock: owner, not held
    EXPECT_EQ((Calls{"post /L", "close /L", "close /L", "unlink /L"}), fake.calls());
    EXPECT_FALSE(fake.exists("/L"));
}

TEST(GlobalLock, AnObjectThatNeverOpenedMakesNoSystemCallAtTheEnd) {
    FakeSemaphores fake;
    fake.make("/L", 0);
    {
        OC::GlobalLock lock("/L");
        EXPECT_FALSE(lock.create(true)) << "the name exists";
        // The count is 0 here, so an open object would answer true; this one has no handle because
        // its creation failed, and it reports false without looking at the semaphore.
        EXPECT_FALSE(lock.isTaken()) << "not open: answered from the object";
        EXPECT_FALSE(lock.tryAcquire(true));
        lock.release(true);
        lock.close();
        EXPECT_EQ(Calls{"open /L 0xc0 0644 0"}, fake.calls());
        fake.clearCalls();
    }
    EXPECT_EQ(Calls{}, fake.calls());
    EXPECT_EQ(0, fake.value("/L"));

    OC::GlobalLock missing("/M");
    // The injected error applies to the next open alone. The open after it fails for another
    // reason: nothing has created the name.
    fake.failNextOpen(EACCES);
    EXPECT_FALSE(missing.create(true)) << "any failure of the open";
    EXPECT_FALSE(missing.open()) << "no semaphore of that name";
    EXPECT_FALSE(fake.exists("/M"));
}

TEST(GlobalLock, AnAttachedObjectOnlyClosesUnlessItTakesOwnership) {
    FakeSemaphores fake;
    fake.make("/L", 0);
    {
        OC::GlobalLock attached("/L");
        EXPECT_TRUE(attached.open());
        EXPECT_TRUE(attached.isTaken()) << "count 0: somebody holds it";
        // Asking for ownership has no effect when the unit cannot be taken. The end of the block
        // therefore shows a close alone, with no post and no unlink.
        EXPECT_FALSE(attached.tryAcquire(true));
        fake.clearCalls();
    }
    EXPECT_EQ(Calls{"close /L"}, fake.calls());
    EXPECT_TRUE(fake.exists("/L"));

    // Count 1: the unit is taken; without ownership the end gives it back.
    fake.make("/L", 1);
    {
        OC::GlobalLock attached("/L");
        EXPECT_TRUE(attached.open());
        EXPECT_TRUE(attached.tryAcquire(false));
        EXPECT_EQ(0, fake.value("/L"));
        fake.clearCalls();
    }
    EXPECT_EQ((Calls{"post /L", "close /L"}), fake.calls());
    EXPECT_EQ(1, fake.value("/L"));

    // With ownership, its destruction unlinks a name that another object made.
    fake.clearCalls();
    {
        OC::GlobalLock attached("/L");
        EXPECT_TRUE(attached.open());
        // Succeeds because the block before left the count at 1. Taking the unit with true also
        // makes this object the owner, which adds the unlink to the calls at its end.
        EXPECT_TRUE(attached.tryAcquire(true));
    }
    EXPECT_EQ((Calls{"open /L 0x0 00 0", "trywait /L", "post /L", "close /L", "unlink /L"}),
              fake.calls());
    EXPECT_FALSE(fake.exists("/L"));
}

TEST(GlobalLock, ReleaseCloseAndRemove) {
    FakeSemaphores fake;
    // Dropping ownership with the unit: the end only closes, the name stays.
    {
        OC::GlobalLock lock("/A");
        EXPECT_TRUE(lock.create(true));
        lock.release(true);
        EXPECT_EQ(1, fake.value("/A"));
        lock.release(true);
        // The object is still open after giving up the unit, so this is a real probe of a
        // semaphore with count 1, not an answer from the object's own state.
        EXPECT_FALSE(lock.isTaken());
        fake.clearCalls();
    }
    EXPECT_EQ(Calls{"close /A"}, fake.calls());
    EXPECT_TRUE(fake.exists("/A"));

    // An explicit close keeps ownership but leaves nothing for the end to do;
    // remove then still unlinks, once.
    fake.clearCalls();
    {
        OC::GlobalLock lock("/B");
        EXPECT_TRUE(lock.create(true));
        // Closing while the unit is held posts it first; otherwise the count would stay at 0 with
        // no holder left to raise it. The second close finds no handle and makes no call.
        lock.close();
        lock.close();
        EXPECT_EQ((Calls{"open /B 0xc0 0644 0", "post /B", "close /B"}), fake.calls());
        EXPECT_EQ(1, fake.value("/B"));
        lock.remove(false);
        lock.remove(false);
    }
    EXPECT_EQ((Calls{"open /B 0xc0 0644 0", "post /B", "close /B", "unlink /B"}), fake.calls());

    // force unlinks for an object that is not the owner.
    fake.clearCalls();
    {
        // Relies on the name that the first block left behind when it dropped ownership.
        OC::GlobalLock attached("/A");
        EXPECT_TRUE(attached.open());
        attached.remove(false);
        EXPECT_TRUE(fake.exists("/A"));
        attached.remove(true);
    }
    // The handle is closed before the name is unlinked, and the end of the block adds no second
    // close.
    EXPECT_EQ((Calls{"open /A 0x0 00 0", "close /A", "unlink /A"}), fake.calls());
    EXPECT_FALSE(fake.exists("/A"));
}

// --- the controller functions over the in-memory semaphores ----------------

// Whatever a test leaves locked is released while its semaphores still exist.
class ControllerLock : public ::testing::Test {
protected:
    void TearDown() override { OC::releaseAllControllerLocks(); }
    // Each test gets a fixture object and so an empty table of its own. TearDown runs before this
    // member is destroyed, which lets the registry's locks make their last calls on it.
    FakeSemaphores fake;
};

TEST_F(ControllerLock, LockTwiceUnlockOnceAndTheEntryStaysEmpty) {
    const auto device = controller("ctl-twice");
    EXPECT_FALSE(OC::isControllerLocked(device));
    EXPECT_TRUE(OC::lockController(device));
    // The second lock is answered from the registry, hence the single open recorded below. Locks
    // are not counted: one unlock undoes both.
    EXPECT_TRUE(OC::lockController(device));
    EXPECT_EQ(Calls{"open /ostra.lock.ctl-twice 0xc0 0644 0"}, fake.calls());
    EXPECT_EQ(0, fake.value("/ostra.lock.ctl-twice"));
    EXPECT_EQ(Entry::HOLDING, entryOf("ctl-twice"));
    EXPECT_TRUE(OC::isControllerLocked(device));
    EXPECT_FALSE(OC::isControllerLockedElsewhere(device));

    fake.clearCalls();
    OC::unlockController(device);
    EXPECT_EQ((Calls{"post /ostra.lock.ctl-twice", "close /ostra.lock.ctl-twice",
                     "unlink /ostra.lock.ctl-twice"}),
              fake.calls());
    EXPECT_EQ(Entry::EMPTY, entryOf("ctl-twice")) << "emptied, never erased";
    EXPECT_FALSE(OC::isControllerLocked(device));
    fake.clearCalls();
    OC::unlockController(device);
    EXPECT_FALSE(OC::isControllerLockedElsewhere(device)) << "the name is gone";
    // The one call comes from the probe, whose open finds no such name. The repeated unlock met an
    // empty entry and did nothing.
    EXPECT_EQ(Calls{"open /ostra.lock.ctl-twice 0x0 00 0"}, fake.calls());
    EXPECT_EQ(0u, fake.openHandles());

    // An empty entry locks again.
    EXPECT_TRUE(OC::lockController(device));
    OC::releaseAllControllerLocks();
}

TEST_F(ControllerLock, ALockHeldElsewhereIsNotTakenNorTouched) {
    const auto device = controller("ctl-elsewhere");
    fake.make("/ostra.lock.ctl-elsewhere", 0);
    EXPECT_FALSE(OC::lockController(device));
    // A failed attempt leaves an entry behind, but an empty one, so the later unlock and release
    // have no lock object to act on and the other holder's count stays 0.
    EXPECT_EQ(Entry::EMPTY, entryOf("ctl-elsewhere"));
    EXPECT_FALSE(OC::isControllerLocked(device));
    fake.clearCalls();
    EXPECT_TRUE(OC::isControllerLockedElsewhere(device));
    // No trywait appears, so the probe judges by whether the name can be opened, not by the count.
    // A semaphore that exists with count 1 would be reported as locked too, which is why unlocking
    // has to remove the name.
    EXPECT_EQ((Calls{"open /ostra.lock.ctl-elsewhere 0x0 00 0", "close /ostra.lock.ctl-elsewhere"}),
              fake.calls())
        << "the probe posts nothing and unlinks nothing";
    OC::unlockController(device);
    OC::releaseAllControllerLocks();
    EXPECT_EQ(0, fake.value("/ostra.lock.ctl-elsewhere"));

    // Any other failure of the creation answers false as well.
    const auto refused = controller("ctl-refused");
    fake.failNextOpen(EACCES);
    EXPECT_FALSE(OC::lockController(refused));
    EXPECT_EQ(Entry::EMPTY, entryOf("ctl-refused"));
    EXPECT_FALSE(OC::isControllerLockedElsewhere(refused));
}

TEST_F(ControllerLock, IsControllerLockedAsksTheRegistryAlone) {
    const auto device = controller("ctl-registry");
    ASSERT_TRUE(OC::lockController(device));
    // Another process removes the name behind this one's back.
    fake.unlink("/ostra.lock.ctl-registry");
    fake.clearCalls();
    EXPECT_TRUE(OC::isControllerLocked(device));
    // A lock held by this process settles the question before any semaphore is opened, so the
    // missing name goes unnoticed and no call is recorded.
    EXPECT_FALSE(OC::isControllerLockedElsewhere(device));
    EXPECT_EQ(Calls{}, fake.calls());
    OC::unlockController(device);
}

TEST_F(ControllerLock, NoControllerAndNeverLockedChangeNothing) {
    const Common::shared_ptr<Core::Device> none;
    // A null device is answered with false or ignored before any key is made, so neither the
    // registry nor the semaphores are touched.
    EXPECT_FALSE(OC::lockController(none));
    OC::unlockController(none);
    EXPECT_FALSE(OC::isControllerLocked(none));
    EXPECT_FALSE(OC::isControllerLockedElsewhere(none));

    const auto never = controller("ctl-never");
    OC::unlockController(never);
    EXPECT_FALSE(OC::isControllerLocked(never));
    EXPECT_EQ(Calls{}, fake.calls());
    EXPECT_EQ(Entry::ABSENT, entryOf("ctl-never")) << "only a lock adds an entry";
}

TEST_F(ControllerLock, ReleaseAllEmptiesEveryHoldingEntry) {
    const std::vector<std::string> ids = {"ctl-all-1", "ctl-all-2", "ctl-all-3"};
    // Stands for a lock held by another process: the second id fails to lock and gets an empty
    // entry between two holding ones.
    fake.make("/ostra.lock.ctl-all-2", 0);
    for (const std::string &id : ids)
        EXPECT_EQ(id != "ctl-all-2", OC::lockController(controller(id))) << id;
    fake.clearCalls();
    OC::releaseAllControllerLocks();
    // The calls come in the order in which the registry is walked. Empty entries, the second id's
    // and those left by earlier tests, add none.
    EXPECT_EQ((Calls{"post /ostra.lock.ctl-all-1", "close /ostra.lock.ctl-all-1",
                     "unlink /ostra.lock.ctl-all-1", "post /ostra.lock.ctl-all-3",
                     "close /ostra.lock.ctl-all-3", "unlink /ostra.lock.ctl-all-3"}),
              fake.calls());
    for (const std::string &id : ids)
        EXPECT_EQ(Entry::EMPTY, entryOf(id)) << id;
    EXPECT_TRUE(fake.exists("/ostra.lock.ctl-all-2")) << "the other process's lock";
    EXPECT_EQ(0u, fake.openHandles());
}

TEST_F(ControllerLock, TheNameIsThePrefixAndTheEscapedUniqueId) {
    EXPECT_EQ("/ostra.lock.", OC::lockNamePrefix);
    struct Row {
        std::string uniqueId;
        std::string name;
    } rows[] = {
        {"", "/ostra.lock."},
        {"../../dev/shm/x", "/ostra.lock...H2F..H2FdevH2FshmH2Fx"},
        {"/", "/ostra.lock.H2F"},
        {"..", "/ostra.lock..."},
        {"a b/c:d", "/ostra.lock.aH20bH2FcH3Ad"},
    };
    // In "../../dev/shm/x" the dots stay and each slash becomes H2F, so the id cannot add a path
    // level to the name. An empty id is accepted as well and locks the bare prefix.
    for (const Row &row : rows) {
        fake.clearCalls();
        const auto device = controller(row.uniqueId);
        EXPECT_TRUE(OC::lockController(device)) << row.uniqueId;
        EXPECT_TRUE(fake.exists(row.name)) << row.uniqueId;
        EXPECT_EQ(Calls{"open " + row.name + " 0xc0 0644 0"}, fake.calls()) << row.uniqueId;
        // The search starts at 1 to pass over the leading slash that belongs to the prefix.
        EXPECT_EQ(std::string::npos, row.name.find('/', 1)) << row.uniqueId;
        OC::unlockController(device);
    }
    // Ids that escape alike share one key, one entry and one semaphore.
    const auto spaced = controller("x y");
    // The space in "x y" becomes H20, while the letters and digits of "xH20y" stay as they are, so
    // both give the key "xH20y". Two controllers with such ids would exclude each other.
    const auto spelled = controller("xH20y");
    EXPECT_TRUE(OC::lockController(spaced));
    EXPECT_TRUE(OC::isControllerLocked(spelled));
    OC::unlockController(spelled);
    EXPECT_FALSE(OC::isControllerLocked(spaced));
}

TEST(EscapeLockKey, EachOfTheTwelveCharactersAndNothingElse) {
    const std::string escaped = " \"%*/:;<>?\\|";
    // Starts at 1 because a zero byte needs a text of explicit length, which a row below supplies.
    // The expected code is H and two upper-case hexadecimal digits: character 47, the slash, gives
    // H2F, which with its terminator fills the four bytes of the buffer.
    for (int c = 1; c < 256; ++c) {
        const std::string text(1, char(c));
        char code[4];
        std::snprintf(code, sizeof(code), "H%02X", c);
        const std::string expected = escaped.find(char(c)) != std::string::npos ? code : text;
        EXPECT_EQ(expected, OC::escapeLockKey(text)) << "character " << c;
    }
    struct Row {
        std::string text;
        std::string key;
    } rows[] = {
        {"", ""},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"HH20", "HH20"},
        {" \"%*/:;<>?\\|", "H20H22H25H2AH2FH3AH3BH3CH3EH3FH5CH7C"},
        {"//x//", "H2FH2FxH2FH2F"},
        {"PCI:0000:03:00.0 Slot 1", "PCIH3A0000H3A03H3A00.0H20SlotH201"},
    };
    // The row "HH20" shows that H itself is not escaped, so a key cannot be turned back into its
    // id with certainty.
    for (const Row &row : rows)
        EXPECT_EQ(row.key, OC::escapeLockKey(row.text)) << row.text;
}

// --- two processes over the machine's semaphores -----------------------------

// One byte through a pipe, waited for at most two minutes: the bound only
// catches a process that never sends it, and is generous, so that a loaded
// machine does not reach it.
bool sendByte(int fd) {
    const char byte = 1;
    return write(fd, &byte, 1) == 1;
}
bool receiveByte(int fd) {
    struct pollfd ready = {fd, POLLIN, 0};
    char byte = 0;
    // The limit is in milliseconds. Both processes keep both ends of each pipe open, so the death
    // of one does not end the other's wait with an end of file; the timeout does.
    return poll(&ready, 1, 120000) == 1 && read(fd, &byte, 1) == 1;
}

class TwoProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Real semaphores are shared by the whole machine, so the process id and the test name
        // keep parallel runs apart. The space and the slashes make the id pass through escaping:
        // for process 123 the key begins vardexH20testH2F123H2F.
        m_uniqueId = "vardex test/" + std::to_string(getpid()) + "/" + info->name();
        m_name = OC::lockNamePrefix + OC::escapeLockKey(m_uniqueId);
    }
    void TearDown() override {
        OC::releaseAllControllerLocks();
        // Removes a name that a failed test or a dead child left behind. After a successful test
        // there is nothing to remove and the error is ignored.
        sem_unlink(m_name.c_str());
    }
    bool semaphoreExists() const {
        // On Linux the C library keeps a named semaphore as a file in /dev/shm, called "sem." and
        // the name without its leading slash, which substr(1) drops.
        return access(("/dev/shm/sem." + m_name.substr(1)).c_str(), F_OK) == 0;
    }

    std::string m_uniqueId;
    std::string m_name;
};

// Five bytes keep the two in step: the parent locks and sends, the child looks and answers, the
// parent unlocks and sends, the child locks and answers, the parent looks and sends, and then the
// child unlocks and exits. Without them the checks would race with the locking.
TEST_F(TwoProcesses, ASecondProcessFindsTheControllerLockedElsewhere) {
    int toChild[2], toParent[2];
    ASSERT_EQ(0, pipe(toChild));
    ASSERT_EQ(0, pipe(toParent));
    const std::string uniqueId = m_uniqueId;
    // Forked before this process locks: the child's registry has no entry.
    const pid_t child = fork();
    ASSERT_LE(0, child);
    if (child == 0) {
        const int failed = TestUtil::failuresReported([&] {
            const auto device = controller(uniqueId);
            ASSERT_TRUE(receiveByte(toChild[0])) << "the parent did not lock";
            EXPECT_FALSE(OC::isControllerLocked(device));
            EXPECT_TRUE(OC::isControllerLockedElsewhere(device));
            EXPECT_FALSE(OC::lockController(device));
            EXPECT_TRUE(OC::isControllerLockedElsewhere(device)) << "the probe removed nothing";
            ASSERT_TRUE(sendByte(toParent[1]));
            ASSERT_TRUE(receiveByte(toChild[0])) << "the parent did not unlock";
            EXPECT_FALSE(OC::isControllerLockedElsewhere(device));
            EXPECT_TRUE(OC::lockController(device));
            EXPECT_TRUE(OC::isControllerLocked(device));
            ASSERT_TRUE(sendByte(toParent[1]));
            ASSERT_TRUE(receiveByte(toChild[0])) << "the parent did not look";
            OC::unlockController(device);
        });
        // No static destructors: the registry copied from the parent stays untouched.
        _exit(failed == 0 ? 0 : 1);
    }
    const auto device = controller(m_uniqueId);
    // From here to the wait for the child the checks are EXPECT and not ASSERT: an early return
    // would leave the child unreaped and waiting for its next byte.
    EXPECT_TRUE(OC::lockController(device));
    EXPECT_TRUE(semaphoreExists()) << m_name;
    EXPECT_FALSE(OC::isControllerLockedElsewhere(device)) << "held here";
    EXPECT_TRUE(sendByte(toChild[1]));
    EXPECT_TRUE(receiveByte(toParent[0])) << "the child did not look";
    EXPECT_TRUE(OC::isControllerLocked(device)) << "the child's attempt changed nothing here";
    OC::unlockController(device);
    // The name must be gone before the next byte is sent, since the child then expects to find no
    // lock and to create the semaphore itself.
    EXPECT_FALSE(semaphoreExists());
    EXPECT_TRUE(sendByte(toChild[1]));
    EXPECT_TRUE(receiveByte(toParent[0])) << "the child did not lock";
    EXPECT_TRUE(OC::isControllerLockedElsewhere(device)) << "the child holds it now";
    EXPECT_FALSE(OC::lockController(device));
    EXPECT_TRUE(sendByte(toChild[1]));

    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's checks failed";
    EXPECT_FALSE(semaphoreExists()) << "the child's unlock removed the name";
    EXPECT_FALSE(OC::isControllerLockedElsewhere(device));
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        close(fd);
}

TEST_F(TwoProcesses, ANormalExitReleasesTheLocksStillHeld) {
    const std::string uniqueId = m_uniqueId;
    const std::string name = m_name;
    const TestUtil::ChildRun run = TestUtil::runInChild(
        [&] {
            const bool locked = OC::lockController(controller(uniqueId));
            const bool exists = access(("/dev/shm/sem." + name.substr(1)).c_str(), F_OK) == 0;
            // Static destructors run: the registry's among them.
            std::exit(locked && exists ? 0 : 1);
            // Not reached, as std::exit does not return; it gives the lambda its int result type.
            return 1;
        },
        0, TestUtil::CHILD_LIMIT);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(0, run.exitCode) << "the child did not lock";
    // The id was built in the parent, so both processes mean the same name. The child never
    // unlocks, so the name can disappear only through the destruction of the registry and its lock
    // object at exit.
    EXPECT_FALSE(semaphoreExists()) << "the lock outlived the process that held it";
}

TEST_F(TwoProcesses, AHostileUniqueIdStaysUnderThePrefix) {
    const auto device = controller(m_uniqueId + "/../../x");
    // Replaced before locking, so that the existence checks and the clean-up in TearDown look at
    // this id's name. The added part becomes H2F..H2F..H2Fx, with no slash left to climb out by.
    m_name = OC::lockNamePrefix + OC::escapeLockKey(m_uniqueId + "/../../x");
    EXPECT_TRUE(OC::lockController(device));
    EXPECT_TRUE(semaphoreExists()) << m_name;
    OC::unlockController(device);
    EXPECT_FALSE(semaphoreExists());
}

} // namespace ControllerLocksTest
