#include "endingsignals.h"

#include "testutil/childprocess.h"
#include "testutil/cleansignals.h"
#include "testutil/freshprocess.h"
#include "testutil/heldthread.h"
#include "testutil/recordedlist.h"
#include "testutil/stackoverflow.h"
#include "testutil/tempdir.h"

#include "threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool exists(const std::string &path) {
    struct stat facts;
    return lstat(path.c_str(), &facts) == 0;
}

// A folder of three levels with files, an empty folder and links, one of
// them to a file outside the tree and one to a folder outside it.
std::string makeTree(const TestUtil::TempDir &folder) {
    const std::string tree = folder.file("tree");
    std::filesystem::create_directories(tree + "/a/b/c");
    std::filesystem::create_directories(tree + "/empty");
    std::filesystem::create_directories(folder.file("outside"));
    for (int i = 0; i < 200; ++i)
        std::ofstream(tree + "/a/b/c/file" + std::to_string(i)) << i;
    std::ofstream(tree + "/a/top") << "top";
    std::ofstream(folder.file("outside/kept")) << "kept";
    symlink(folder.file("outside/kept").c_str(), (tree + "/a/to-file").c_str());
    symlink(folder.file("outside").c_str(), (tree + "/a/b/to-folder").c_str());
    return tree;
}

// A write to a page that may not be written: a real fault, which no
// sanitizer takes for a null pointer.
void fault() {
    void *page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int *>(page) = 1;
}
// A thread's body that runs a function.
class Running : public Common::Synchronization::Threadable {
public:
    explicit Running(void (*body)()) : m_body(body) {}
    void operator()() override { m_body(); }

private:
    void (*m_body)();
};

void raiseTermination() { raise(SIGTERM); }

// Runs end with the name armed (a tree with tree) in a child, on the arming
// thread or on a thread started through the thread helpers; answers how the
// child ended. The signal end ends by starts at its default.
TestUtil::ChildRun endWhileArmed(const std::string &name, bool tree, bool onAThread, int signal,
                                 void (*end)()) {
    return TestUtil::runInChild(
        [&name, tree, onAThread, signal, end] {
            TestUtil::noCoreDump();
            TestUtil::defaultSignals({signal});
            Common::RemovedAtEnding armed;
            armed.arm(AT_FDCWD, name, tree);
            if (!onAThread) {
                end();
                return 0;
            }
            Running body(end);
            Common::Synchronization::ThreadHandle thread = nullptr;
            if (Common::Synchronization::createThread(thread, body) != 0)
                return 2;
            Common::Synchronization::joinThread(thread);
            return 0;
        },
        0, 60000);
}

volatile sig_atomic_t s_earlierHandlerRan = 0;
void earlierHandler(int) { s_earlierHandlerRan = 1; }

// Whether the thread (an id of this process's) blocks the signal now.
bool threadBlocks(pid_t thread, int signal) {
    std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 7, "SigBlk:") == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    return false;
}

// Ends a test's child at once by an exit code no child here ends with
// otherwise, saying on its standard error what it waited for in vain: the
// death test, or the test's check of the child's end, fails so.
const int GAVE_UP = 90;
[[noreturn]] void giveUp(const char *what) {
    const std::string line = std::string("gave up: ") + what + "\n";
    if (write(STDERR_FILENO, line.data(), line.size()) < 0) {
    }
    _exit(GAVE_UP);
}

// An ending signal that reaches a forked child before the fork handlers of
// endingsignals.cpp have run there: raised by a fork handler of this test's,
// registered as the program starts and so before theirs (the child's fork
// handlers run in the order they were registered). Only while a test sets
// the signal, and only while the name set is still armed there: where it is
// not, theirs ran first, and the child ends by RAISED_TOO_LATE.
const int RAISED_TOO_LATE = 91;
std::atomic<int> s_signalAtFork(0);
std::atomic<const Common::RemovedAtEnding *> s_armedAtFork(nullptr);
extern "C" void raiseAtFork() {
    const int signal = s_signalAtFork.load();
    if (signal == 0)
        return;
    if (!s_armedAtFork.load()->armed())
        _exit(RAISED_TOO_LATE);
    raise(signal);
}
struct RaisingAtFork {
    RaisingAtFork() { pthread_atfork(nullptr, nullptr, &raiseAtFork); }
} s_raisingAtFork;

// Whether the thread (an id of this process's) waits in sigsuspend now.
bool threadWaitsInSigsuspend(pid_t thread) {
    std::ifstream syscall("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    return (syscall >> number) && number == SYS_rt_sigsuspend;
}

// A thread that blocks no signal and waits for signals for good: one sent to
// it runs its handler there, while the thread that made it goes on. (It
// waits in sigsuspend, which ThreadSanitizer leaves to run a handler as it
// returns; a handler for a thread blocked in a read would wait for the
// read's end.) It is made only once it waits there: ThreadSanitizer keeps a
// signal that comes while the thread is still on its way for the thread's
// next return from a call it watches, and sigsuspend, entered then, would
// never return. Each wait for it below has TestUtil::WAIT_LIMIT for its
// bound, which only catches a thread that never gets there.
class Bystander {
public:
    Bystander() : m_thread(), m_id(0) {
        std::unique_lock<std::mutex> hold(m_lock);
        if (pthread_create(&m_thread, nullptr, &Bystander::body, this) != 0)
            giveUp("no bystander thread");
        if (!m_started.wait_for(hold, TestUtil::WAIT_LIMIT, [this] { return m_id != 0; }))
            giveUp("the bystander thread did not start");
        const auto limit = std::chrono::steady_clock::now() + TestUtil::WAIT_LIMIT;
        while (!threadWaitsInSigsuspend(m_id)) {
            if (std::chrono::steady_clock::now() >= limit)
                giveUp("the bystander thread did not wait for signals");
            const struct timespec millisecond = {0, 1000000};
            nanosleep(&millisecond, nullptr);
        }
    }
    // Sends it the signal and waits until its handler runs (the signal is
    // then blocked there: every handler here blocks its own signal), looking
    // every millisecond of real time. Under ThreadSanitizer only until the
    // kernel has delivered it: the handler may run later.
    void signalAndWaitForTheHandler(int signal) {
        pthread_kill(m_thread, signal);
        const auto limit = std::chrono::steady_clock::now() + TestUtil::WAIT_LIMIT;
        while (!threadBlocks(m_id, signal)) {
            if (std::chrono::steady_clock::now() >= limit)
                giveUp("the bystander's handler did not run");
            const struct timespec millisecond = {0, 1000000};
            nanosleep(&millisecond, nullptr);
        }
    }

    // Sends it the signal, without waiting.
    void send(int signal) { pthread_kill(m_thread, signal); }
    pid_t id() const { return m_id; }

    // Until the signal sent ends the process (its handler, once the step
    // is over, removes what is armed and ends it). The alarm only ends a
    // hang, by a signal of its own; it is far beyond any wait here.
    static void waitForTheEnd() {
        alarm(120);
        for (;;)
            pause();
    }

private:
    static void *body(void *self) {
        Bystander &bystander = *static_cast<Bystander *>(self);
        sigset_t none;
        sigemptyset(&none);
        pthread_sigmask(SIG_SETMASK, &none, nullptr);
        {
            const std::lock_guard<std::mutex> hold(bystander.m_lock);
            bystander.m_id = pid_t(syscall(SYS_gettid));
            bystander.m_started.notify_one();
        }
        for (;;)
            sigsuspend(&none);
    }

    pthread_t m_thread;
    // Written once by the thread as it starts, read once it has.
    pid_t m_id;
    std::mutex m_lock;
    std::condition_variable m_started;
};

// In a death test's child: the signal sent in the middle of a step, raised
// by the calling thread or sent to a bystander thread, then the child's end.
// The signal starts at its default. With a bystander, a place stays reserved
// until the end, so the handlers stay installed after the step too:
// ThreadSanitizer runs a handler later than the kernel delivers its signal,
// and drops the signal when the handler has gone by then.
class SentMeanwhile {
public:
    SentMeanwhile(int signal, bool toAnotherThread) : m_signal(signal) {
        TestUtil::noCoreDump();
        TestUtil::defaultSignals({signal});
        if (toAnotherThread) {
            m_handlersKept.reserve();
            m_bystander.reset(new Bystander);
        }
    }
    void send() {
        if (m_bystander)
            m_bystander->signalAndWaitForTheHandler(m_signal);
        else
            raise(m_signal);
    }
    // Exits; with a bystander, only once its handler has ended the process.
    void end() {
        if (m_bystander)
            Bystander::waitForTheEnd();
        std::exit(0);
    }

private:
    int m_signal;
    Common::RemovedAtEnding m_handlersKept;
    std::unique_ptr<Bystander> m_bystander;
};

// A folder nested the given number of levels deep, a file in each.
std::string makeDeepTree(const TestUtil::TempDir &folder, int levels) {
    const std::string tree = folder.file("deep");
    std::string at = tree;
    for (int level = 0; level < levels; ++level) {
        at += "/d";
        std::filesystem::create_directories(at);
        std::ofstream(at + "/file") << level;
    }
    return tree;
}

// The removal's moments in a child, told on a pipe with the thread that
// reached each; a removal begun waits there until the test opens its gate.
// Async-signal-safe: the handlers call it.
struct Told {
    int moment; // a Common::RemovalMoment, or OWNER_DONE
    pid_t thread;
};
const int OWNER_DONE = -1;
int s_told[2] = {-1, -1};
int s_gate[2] = {-1, -1};

void tell(int moment) {
    const Told told = {moment, pid_t(syscall(SYS_gettid))};
    while (write(s_told[1], &told, sizeof told) < 0 && errno == EINTR) {
    }
}
void holdTheRemoval(Common::RemovalMoment moment) {
    const int savedErrno = errno;
    tell(moment);
    char opened;
    if (moment == Common::REMOVAL_BEGUN)
        while (read(s_gate[0], &opened, 1) < 0 && errno == EINTR) {
        }
    errno = savedErrno;
}
// The next moment told (false when none could be read).
bool nextTold(Told &told) {
    for (;;) {
        const ssize_t got = read(s_told[0], &told, sizeof told);
        if (got == ssize_t(sizeof told))
            return true;
        if (got >= 0 || errno != EINTR)
            return false;
    }
}

// What the owner of a name a handler removes does meanwhile, on a thread of
// its own; then it tells OWNER_DONE and, with thenEnd, ends the process.
enum OwnerStep { LETS_GO, DISARMS, LETS_GO_AND_DISARMS };
class Owning : public Common::Synchronization::Threadable {
public:
    Owning(Common::RemovedAtEnding &armed, const std::string &name, OwnerStep step, bool thenEnd)
        : m_armed(armed), m_name(name), m_step(step), m_thenEnd(thenEnd) {}
    void operator()() override {
        if (m_step != DISARMS)
            m_armed.letGo([this] { return Common::removeTreeAt(AT_FDCWD, m_name.c_str()); });
        if (m_step != LETS_GO)
            m_armed.disarm();
        tell(OWNER_DONE);
        // As the process ends when its main thread returns.
        if (m_thenEnd)
            _exit(0);
    }

private:
    Common::RemovedAtEnding &m_armed;
    const std::string &m_name;
    OwnerStep m_step;
    bool m_thenEnd;
};

} // namespace

// A whole tree goes, a file alone goes, an absent name is no failure; links
// are removed, never followed, so what they lead to stays.
TEST(EndingSignals, RemovesATreeWithoutFollowingItsLinks) {
    TestUtil::TempDir folder;
    const std::string tree = makeTree(folder);
    EXPECT_TRUE(Common::removeTreeAt(AT_FDCWD, tree.c_str()));
    EXPECT_FALSE(exists(tree));
    EXPECT_TRUE(exists(folder.file("outside/kept")));

    const std::string file = folder.write("file", "x");
    const int descriptor = open(folder.path().c_str(), O_PATH | O_DIRECTORY);
    ASSERT_GE(descriptor, 0);
    EXPECT_TRUE(Common::removeTreeAt(descriptor, "file"));
    EXPECT_FALSE(exists(file));
    EXPECT_TRUE(Common::removeTreeAt(descriptor, "absent"));
    close(descriptor);
}

// Each kind of ending, with a file and a tree armed: the process ends as the
// signal ends it (a real fault included, reported by whatever handled it
// before), and both names are gone. The file is armed by its folder's
// descriptor and a name in it. Each child starts with the signal at its
// default, whatever the test run inherited; a signal ignored before the
// names are armed stays ignored, and they stay.
TEST(EndingSignals, EachEndingRemovesWhatIsArmed) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    TestUtil::TempDir folder;
    const struct {
        const char *name;
        int signal; // 0: a real fault, ended however the process ends faults
        bool ignored;
    } rows[] = {
        {"hang-up", SIGHUP, false},    {"interrupt", SIGINT, false},
        {"quit", SIGQUIT, false},      {"broken pipe", SIGPIPE, false},
        {"terminate", SIGTERM, false}, {"alarm", SIGALRM, false},
        {"user", SIGUSR1, false},      {"file size", SIGXFSZ, false},
        {"abort", SIGABRT, false},     {"trap", SIGTRAP, false},
        {"fault", 0, false},           {"ignored hang-up", SIGHUP, true},
    };
    for (const auto &row : rows) {
        const std::string tree = makeTree(folder);
        const std::string file = folder.write("staged", "partial");
        const auto body = [&] {
            TestUtil::noCoreDump();
            if (row.signal != 0)
                TestUtil::defaultSignals({row.signal});
            if (row.ignored)
                std::signal(row.signal, SIG_IGN);
            const int descriptor = open(folder.path().c_str(), O_PATH | O_DIRECTORY);
            Common::RemovedAtEnding armedTree, armedFile;
            armedTree.arm(AT_FDCWD, tree, true);
            armedFile.arm(descriptor, "staged", false);
            if (row.signal == 0)
                fault();
            else
                raise(row.signal);
            std::exit(0);
        };
        if (row.signal == 0)
            EXPECT_DEATH(body(), "") << row.name;
        else if (row.ignored)
            EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "") << row.name;
        else
            EXPECT_EXIT(body(), ::testing::KilledBySignal(row.signal), "") << row.name;
        EXPECT_EQ(row.ignored, exists(tree)) << row.name;
        EXPECT_EQ(row.ignored, exists(file)) << row.name;
        EXPECT_TRUE(exists(folder.file("outside/kept"))) << row.name;
        Common::removeTreeAt(AT_FDCWD, tree.c_str());
        Common::removeTreeAt(AT_FDCWD, file.c_str());
    }
    GTEST_FLAG_SET(death_test_style, style);
}

// A stack overflow while a name is armed still removes it, on the thread
// that armed it and on a thread started through the thread helpers: the
// removal runs on the thread's alternate signal stack, and the process ends
// by SIGSEGV. Each overflow runs in a child forked from a process started
// anew whose sanitizer gives no thread an alternate stack of its own (a
// thread of the release build has none but the one it is given) and leaves
// faults to their dispositions.
TEST(EndingSignals, AStackOverflowRemovesWhatIsArmed) {
    const TestUtil::WithoutSanitizerSignalStacks plain;
    TestUtil::inFreshProcess([] {
        TestUtil::TempDir folder;
        for (const bool onAThread : {false, true}) {
            const char *const where = onAThread ? "on a started thread" : "on the arming thread";
            const std::string file = folder.write("staged", "partial");
            const TestUtil::ChildRun run =
                endWhileArmed(file, false, onAThread, SIGSEGV, &TestUtil::overflowTheStack);
            EXPECT_EQ(SIGSEGV, run.signal) << where << ": exit " << run.exitCode;
            EXPECT_FALSE(exists(file)) << where;
            unlink(file.c_str());
        }
    });
}

// Whether a process that raises the signal at its default disposition is
// ended by it: the signals whose default ends a process, found as the
// kernel has them rather than from a list. A child stopped by it is ended.
bool endsAProcessByDefault(int signal) {
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        TestUtil::noCoreDump();
        TestUtil::defaultSignals({signal});
        raise(signal);
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, WUNTRACED) != child)
        return false;
    if (WIFSTOPPED(status)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return false;
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

// Every signal whose default ends the process (but SIGKILL, which no process
// may catch, and the real-time ones) removes what is armed before the
// process ends by it, and so does a trap raised by a breakpoint instruction.
TEST(EndingSignals, EverySignalThatEndsAProcessRemovesWhatIsArmed) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    TestUtil::TempDir folder;
    std::vector<int> ending;
    for (int signal = 1; signal < 32; ++signal)
        if (signal != SIGKILL && endsAProcessByDefault(signal))
            ending.push_back(signal);
    EXPECT_LE(20u, ending.size()) << "the signals that end a process were not found";
    // The breakpoint instruction stands for its signal at the end.
    ending.push_back(0);
    for (const int signal : ending) {
        const std::string file = folder.write("staged", "partial");
        const int ends = signal == 0 ? SIGTRAP : signal;
        EXPECT_EXIT(
            {
                TestUtil::noCoreDump();
                TestUtil::defaultSignals({ends});
                Common::RemovedAtEnding armed;
                armed.arm(AT_FDCWD, file, false);
                if (signal == 0)
                    __asm__ volatile("int3");
                else
                    raise(signal);
                std::exit(0);
            },
            ::testing::KilledBySignal(ends), "")
            << strsignal(ends) << (signal == 0 ? " (breakpoint)" : "");
        EXPECT_FALSE(exists(file)) << strsignal(ends) << (signal == 0 ? " (breakpoint)" : "");
        unlink(file.c_str());
    }
    GTEST_FLAG_SET(death_test_style, style);
}

// The dispositions from before are kept and come back: an ignored signal
// stays ignored while a name is armed (the name stays too), a handler from
// before still runs after the removal, and once the last name is disarmed
// each signal has its disposition from before again. A disarmed name stays.
// The hang-up starts at its default, whatever the test run inherited.
TEST(EndingSignals, DispositionsFromBeforeAreKeptAndComeBack) {
    const TestUtil::DefaultSignalsHere clean({SIGHUP, SIGUSR1, SIGUSR2});
    TestUtil::TempDir folder;
    const std::string kept = folder.write("kept", "x");
    const std::string removed = folder.write("removed", "x");
    std::signal(SIGUSR1, SIG_IGN);
    std::signal(SIGUSR2, &earlierHandler);
    s_earlierHandlerRan = 0;
    struct sigaction before;
    ASSERT_EQ(0, sigaction(SIGHUP, nullptr, &before));
    {
        Common::RemovedAtEnding first, second;
        ASSERT_TRUE(first.arm(AT_FDCWD, kept, false));
        ASSERT_TRUE(second.arm(AT_FDCWD, removed, false));
        raise(SIGUSR1);
        EXPECT_TRUE(exists(kept));
        first.disarm();
        raise(SIGUSR2);
        EXPECT_EQ(1, s_earlierHandlerRan);
        EXPECT_FALSE(exists(removed));
        EXPECT_TRUE(exists(kept));
        struct sigaction during;
        ASSERT_EQ(0, sigaction(SIGHUP, nullptr, &during));
        EXPECT_NE(before.sa_handler, during.sa_handler);
    }
    struct sigaction after;
    ASSERT_EQ(0, sigaction(SIGHUP, nullptr, &after));
    EXPECT_EQ(before.sa_handler, after.sa_handler);
    ASSERT_EQ(0, sigaction(SIGUSR1, nullptr, &after));
    EXPECT_EQ(SIG_IGN, after.sa_handler);
}

// So many names can be armed at a time and no more; a freed place takes the
// next; a name that cannot be kept whole is not armed.
TEST(EndingSignals, ArmsAsManyNamesAsItKeeps) {
    std::vector<std::unique_ptr<Common::RemovedAtEnding>> armed;
    for (;;) {
        std::unique_ptr<Common::RemovedAtEnding> next(new Common::RemovedAtEnding);
        if (!next->arm(AT_FDCWD, "name" + std::to_string(armed.size()), false))
            break;
        armed.push_back(std::move(next));
        ASSERT_LT(armed.size(), 100u);
    }
    EXPECT_EQ(8u, armed.size());
    armed.pop_back();
    Common::RemovedAtEnding again;
    EXPECT_TRUE(again.arm(AT_FDCWD, "again", false));
    EXPECT_FALSE(armed.front()->arm(AT_FDCWD, std::string(PATH_MAX + 1, 'n'), false));
    EXPECT_FALSE(armed.front()->armed());
    Common::RemovedAtEnding empty;
    EXPECT_FALSE(empty.arm(AT_FDCWD, "", false));
}

// A name belongs to the process that armed it. A child forked meanwhile
// starts with nothing armed: an ending signal there removes only what the
// child armed itself, also where the child set the signal to its default
// before it armed anything (as a test's child does); the parent's name
// stays.
TEST(EndingSignals, AForkedChildRemovesOnlyTheNamesItArmed) {
    const TestUtil::DefaultSignalsHere clean({SIGTERM});
    TestUtil::TempDir folder;
    const std::string parents = folder.write("parents", "x");
    Common::RemovedAtEnding parentsName;
    ASSERT_TRUE(parentsName.arm(AT_FDCWD, parents, false));
    for (bool defaultFirst : {false, true}) {
        const std::string childs = folder.file("childs");
        const TestUtil::ChildRun run = TestUtil::runInChild(
            [&childs, defaultFirst] {
                TestUtil::noCoreDump();
                if (defaultFirst)
                    TestUtil::defaultSignals({SIGTERM});
                Common::RemovedAtEnding childsName;
                childsName.makeArmed(AT_FDCWD, false, [&childs](std::string &made) {
                    const int fd =
                        open(childs.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
                    if (fd < 0)
                        return false;
                    close(fd);
                    made = childs;
                    return true;
                });
                if (!childsName.armed())
                    return 1;
                raise(SIGTERM);
                return 2;
            },
            0, TestUtil::CHILD_LIMIT);
        EXPECT_FALSE(run.exited) << "exit code " << run.exitCode << ", default first "
                                 << defaultFirst;
        EXPECT_EQ(SIGTERM, run.signal) << "default first " << defaultFirst;
        EXPECT_FALSE(exists(childs)) << "default first " << defaultFirst;
        EXPECT_TRUE(exists(parents)) << "default first " << defaultFirst;
        unlink(childs.c_str());
    }
}

// An ending signal that reaches a forked child at once, before the fork
// handlers have run there, waits until they have: the child then holds
// nothing of its parent's and ends by the signal as it would have. The
// parent's name stays; and where a parent's thread was in a step that makes
// a name or lets one go (held there at a gate), the child does not wait for
// that step, which the thread it does not have would end.
TEST(EndingSignals, ASignalAtTheForkFindsNothingOfTheParentsInTheChild) {
    const TestUtil::DefaultSignalsHere clean({SIGTERM});
    TestUtil::TempDir folder;
    const std::string parents = folder.write("parents", "x");
    Common::RemovedAtEnding parentsName;
    ASSERT_TRUE(parentsName.arm(AT_FDCWD, parents, false));
    enum Step { NO_STEP, MAKING, LETTING_GO };
    const struct {
        const char *name;
        Step step;
    } rows[] = {
        {"the parent's name armed", NO_STEP},
        {"a parent's thread in the step that makes a name", MAKING},
        {"a parent's thread in the step that lets a name go", LETTING_GO},
    };
    for (const auto &row : rows) {
        folder.write("parents", "x");
        const std::string stepped = folder.file("stepped");
        Common::RemovedAtEnding steppedName;
        if (row.step == LETTING_GO) {
            folder.write("stepped", "x");
            ASSERT_TRUE(steppedName.arm(AT_FDCWD, stepped, false));
        }
        TestUtil::Gate gate;
        std::thread stepping;
        if (row.step != NO_STEP) {
            stepping = std::thread([&] {
                if (row.step == MAKING)
                    steppedName.makeArmed(AT_FDCWD, false, [&](std::string &made) {
                        close(open(stepped.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
                        gate.pass();
                        made = stepped;
                        return true;
                    });
                else
                    steppedName.letGo([&] {
                        gate.pass();
                        return unlink(stepped.c_str()) == 0;
                    });
            });
            EXPECT_TRUE(gate.waitArrived()) << row.name;
        }
        s_armedAtFork.store(&parentsName);
        s_signalAtFork.store(SIGTERM);
        const TestUtil::ChildRun run =
            TestUtil::runInChild([] { return 0; }, 0, TestUtil::CHILD_LIMIT);
        s_signalAtFork.store(0);
        gate.release();
        if (stepping.joinable())
            stepping.join();
        EXPECT_EQ(SIGTERM, run.signal) << row.name << ": exit " << run.exitCode;
        EXPECT_TRUE(exists(parents)) << row.name;
        steppedName.disarm();
        unlink(stepped.c_str());
    }
}

// What a child inherited from its parent holds nothing in the child, where
// the places freed at the fork may be the child's own since: letting it go
// or disarming it there leaves every name the child armed armed, and the
// child's ending signal removes them all (the parent's name stays).
TEST(EndingSignals, WhatAChildInheritedHoldsNoneOfItsOwnNames) {
    const TestUtil::DefaultSignalsHere clean({SIGTERM});
    TestUtil::TempDir folder;
    const std::string parents = folder.write("parents", "x");
    Common::RemovedAtEnding parentsName;
    ASSERT_TRUE(parentsName.arm(AT_FDCWD, parents, false));
    for (const bool lettingGo : {false, true}) {
        const char *const what = lettingGo ? "let go" : "disarmed";
        const TestUtil::ChildRun run = TestUtil::runInChild(
            [&] {
                // As many names as the child can arm: one of them has the
                // place the parent's name had.
                std::vector<std::unique_ptr<Common::RemovedAtEnding>> own;
                for (;;) {
                    const std::string name =
                        folder.write("childs" + std::to_string(own.size()), "x");
                    std::unique_ptr<Common::RemovedAtEnding> next(new Common::RemovedAtEnding);
                    if (!next->arm(AT_FDCWD, name, false)) {
                        unlink(name.c_str());
                        break;
                    }
                    own.push_back(std::move(next));
                }
                if (own.empty())
                    return 1;
                if (lettingGo)
                    parentsName.letGo([] { return true; });
                else
                    parentsName.disarm();
                raise(SIGTERM);
                return 2;
            },
            0, TestUtil::CHILD_LIMIT);
        EXPECT_EQ(SIGTERM, run.signal) << what << ": exit " << run.exitCode;
        EXPECT_EQ(std::vector<std::string>({"parents"}), TestUtil::namesIn(folder.path())) << what;
        for (const std::string &name : TestUtil::namesIn(folder.path()))
            if (name != "parents")
                unlink(folder.file(name).c_str());
    }
}

// Held back while the holder lives, in the calling thread: a signal sent
// then waits, and arrives once it is let go.
TEST(EndingSignals, HeldSignalsArriveWhenLetGo) {
    const TestUtil::DefaultSignalsHere clean({SIGUSR1});
    std::signal(SIGUSR1, &earlierHandler);
    s_earlierHandlerRan = 0;
    {
        Common::EndingSignalsHeld held;
        raise(SIGUSR1);
        EXPECT_EQ(0, s_earlierHandlerRan);
    }
    EXPECT_EQ(1, s_earlierHandlerRan);
}

// A name is armed in the step that makes it: an ending signal that arrives
// meanwhile, raised by the making thread or sent to another thread (whose
// handler waits for the step to end), removes the name made. A name that
// another made first (the exclusive create fails) is never removed, nor is
// anything for a place only reserved. The signals a thread raises itself
// (a trap, an abort, a bad system call, a fault) and a termination.
TEST(EndingSignals, ANameIsArmedInTheStepThatMakesIt) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    TestUtil::TempDir folder;
    enum Case { MADE_HERE, MADE_ANOTHER_THREAD, ANOTHERS_FIRST, RESERVED_ONLY };
    const char *const caseNames[] = {"raised by the making thread", "sent to another thread",
                                     "a name another made first", "a place only reserved"};
    for (const int signal : {SIGTRAP, SIGABRT, SIGSYS, SIGSEGV, SIGTERM})
        for (const Case row : {MADE_HERE, MADE_ANOTHER_THREAD, ANOTHERS_FIRST, RESERVED_ONLY}) {
            const std::string what = std::string(strsignal(signal)) + ", " + caseNames[row];
            const std::string file = folder.file("staged");
            if (row == ANOTHERS_FIRST || row == RESERVED_ONLY)
                folder.write("staged", "another's");
            EXPECT_EXIT(
                {
                    SentMeanwhile sent(signal, row == MADE_ANOTHER_THREAD);
                    Common::RemovedAtEnding armed;
                    armed.reserve();
                    if (row == RESERVED_ONLY)
                        sent.send();
                    armed.makeArmed(AT_FDCWD, false, [&](std::string &name) {
                        const int made =
                            open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                        sent.send();
                        if (made < 0)
                            return false;
                        close(made);
                        name = file;
                        return true;
                    });
                    sent.end();
                },
                ::testing::KilledBySignal(signal), "")
                << what;
            EXPECT_EQ(row == ANOTHERS_FIRST || row == RESERVED_ONLY, exists(file)) << what;
            unlink(file.c_str());
        }
    GTEST_FLAG_SET(death_test_style, style);
}

// A name is renamed away or removed and disarmed in one step: an ending
// signal that arrives meanwhile, raised by that thread or sent to another
// (whose handler waits for the step to end), leaves a file another made
// at the name since alone.
TEST(EndingSignals, ANameLetGoIsNeverRemovedAgain) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    TestUtil::TempDir folder;
    for (const int signal : {SIGTRAP, SIGTERM})
        for (const bool anotherThread : {false, true}) {
            const std::string what = std::string(strsignal(signal)) +
                                     (anotherThread ? ", sent to another thread" : ", raised");
            const std::string file = folder.write("staged", "partial");
            const std::string renamed = folder.file("report");
            EXPECT_EXIT(
                {
                    SentMeanwhile sent(signal, anotherThread);
                    Common::RemovedAtEnding armed;
                    armed.arm(AT_FDCWD, file, false);
                    armed.letGo([&] {
                        if (rename(file.c_str(), renamed.c_str()) != 0)
                            return false;
                        std::ofstream(file) << "another's";
                        sent.send();
                        return true;
                    });
                    sent.end();
                },
                ::testing::KilledBySignal(signal), "")
                << what;
            EXPECT_TRUE(exists(renamed)) << what;
            std::ifstream planted(file);
            std::string text;
            EXPECT_TRUE(std::getline(planted, text) && text == "another's") << what;
            unlink(file.c_str());
            unlink(renamed.c_str());
        }
    GTEST_FLAG_SET(death_test_style, style);
}

// An abort in the middle of a step (as an exception that nothing catches
// ends the process) runs the handler on the very thread that holds the step:
// it does not wait for its own step, and the process ends by the abort. The
// deadline only catches a hang, and is generous.
TEST(EndingSignals, AnAbortWithinAStepEndsTheProcess) {
    TestUtil::TempDir folder;
    for (const bool making : {true, false}) {
        const std::string what = making ? "in the step that makes a name" : "in a let-go step";
        const std::string file = folder.file("staged");
        const TestUtil::ChildRun run = TestUtil::runInChild(
            [&] {
                TestUtil::noCoreDump();
                TestUtil::defaultSignals({SIGABRT});
                Common::RemovedAtEnding armed;
                if (making) {
                    armed.makeArmed(AT_FDCWD, false, [&](std::string &) {
                        close(open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
                        std::abort();
                        return true;
                    });
                } else {
                    std::ofstream(file) << "partial";
                    armed.arm(AT_FDCWD, file, false);
                    armed.letGo([] {
                        std::abort();
                        return true;
                    });
                }
                return 0;
            },
            0, TestUtil::CHILD_LIMIT);
        EXPECT_FALSE(run.exited) << what;
        EXPECT_EQ(SIGABRT, run.signal) << what;
        unlink(file.c_str());
    }
}

// A place reserved installs the handlers (a signal ignored stays ignored),
// and they go again with it.
TEST(EndingSignals, AReservedPlaceInstallsTheHandlersUntilItGoes) {
    const TestUtil::DefaultSignalsHere clean({SIGHUP, SIGUSR1});
    std::signal(SIGUSR1, SIG_IGN);
    struct sigaction during, after;
    {
        Common::RemovedAtEnding reserved;
        ASSERT_TRUE(reserved.reserve());
        EXPECT_FALSE(reserved.armed());
        ASSERT_EQ(0, sigaction(SIGHUP, nullptr, &during));
        EXPECT_NE(SIG_DFL, during.sa_handler);
        ASSERT_EQ(0, sigaction(SIGUSR1, nullptr, &during));
        EXPECT_EQ(SIG_IGN, during.sa_handler);
    }
    ASSERT_EQ(0, sigaction(SIGHUP, nullptr, &after));
    EXPECT_EQ(SIG_DFL, after.sa_handler);
}

// The alternate signal stack holds a handled ending signal whose removal is
// real work: a tree as deep as the removal goes, removed on the arming
// thread's stack and on a started thread's. Each run is a child of a
// process started anew whose sanitizer gives no thread an alternate stack
// of its own.
TEST(EndingSignals, TheAlternateStackHoldsTheRemovalOfADeepTree) {
    const TestUtil::WithoutSanitizerSignalStacks plain;
    TestUtil::inFreshProcess([] {
        TestUtil::TempDir folder;
        for (const bool onAThread : {false, true}) {
            const char *const where = onAThread ? "on a started thread" : "on the arming thread";
            const std::string tree = makeDeepTree(folder, 31);
            const TestUtil::ChildRun run =
                endWhileArmed(tree, true, onAThread, SIGTERM, &raiseTermination);
            EXPECT_EQ(SIGTERM, run.signal) << where << ": exit " << run.exitCode;
            EXPECT_FALSE(exists(tree)) << where;
            Common::removeTreeAt(AT_FDCWD, tree.c_str());
        }
    });
}

// A started thread's alternate signal stack, and the page that guards it,
// are unmapped when the thread ends (in a process started anew whose
// sanitizer gives threads no stack of its own).
TEST(EndingSignals, AThreadsAlternateStackIsFreedWhenItEnds) {
    const TestUtil::WithoutSanitizerSignalStacks plain;
    TestUtil::inFreshProcess([] {
        class Looking : public Common::Synchronization::Threadable {
        public:
            void operator()() override { sigaltstack(nullptr, &stack); }
            stack_t stack = {};
        } body;
        Common::Synchronization::ThreadHandle thread = nullptr;
        ASSERT_EQ(0, Common::Synchronization::createThread(thread, body));
        Common::Synchronization::joinThread(thread);
        ASSERT_EQ(0, body.stack.ss_flags & SS_DISABLE) << "the thread had no alternate stack";
        const long page = sysconf(_SC_PAGESIZE);
        char *const start = static_cast<char *>(body.stack.ss_sp);
        const int stack = msync(start, body.stack.ss_size, MS_ASYNC) == 0 ? 0 : errno;
        const int guard = msync(start - page, std::size_t(page), MS_ASYNC) == 0 ? 0 : errno;
        EXPECT_EQ(ENOMEM, stack) << "the stack is still mapped";
        EXPECT_EQ(ENOMEM, guard) << "the page that guards it is still mapped";
    });
}

// A removal a handler has begun, on a bystander thread, is held at its
// first moment while the rest goes on: the name's owner lets go of it or
// disarms it, and then ends the process, or a second bystander takes a
// second ending signal; or the removing thread itself takes a second one.
// None ends the process while the removal is half done: the owner and the
// second handler wait for it (the handlers stay installed until it is done),
// and the second signal on the removing thread waits until that handler
// returns (its handler would wait for its own removal for good). The child
// ends once the tree is wholly gone, by a signal sent or by the owner's end.
// The deadline only catches a hang, and is generous.
TEST(EndingSignals, ARemovalBegunIsNeverCutShort) {
    TestUtil::TempDir folder;
    enum Then { OWNER_ENDS, SECOND_BYSTANDER, SAME_THREAD };
    const struct {
        const char *name;
        OwnerStep step;
        Then then;
    } rows[] = {
        {"the owner lets go, then ends the process", LETS_GO, OWNER_ENDS},
        {"the owner disarms, then ends the process", DISARMS, OWNER_ENDS},
        {"the owner lets go and disarms, then a second bystander takes a signal",
         LETS_GO_AND_DISARMS, SECOND_BYSTANDER},
        {"the removing thread takes a second signal", LETS_GO_AND_DISARMS, SAME_THREAD},
    };
    // What went wrong in the child, by its exit code.
    enum { FINE, NOT_BEGUN_THERE, NO_OWNER_MOMENT, NO_SECOND_WAIT, WAITS_FOR_ITSELF };
    for (const auto &row : rows) {
        const std::string tree = makeTree(folder);
        const TestUtil::ChildRun run = TestUtil::runInChild(
            [&]() -> int {
                TestUtil::noCoreDump();
                TestUtil::defaultSignals({SIGTERM, SIGINT});
                // Each end here _exits: the name's own disarming would wait
                // for a removal held for good.
                if (pipe(s_told) != 0 || pipe(s_gate) != 0)
                    _exit(100);
                Common::setRemovalSeam(&holdTheRemoval);
                Common::RemovedAtEnding armed;
                armed.arm(AT_FDCWD, tree, true);
                Bystander removing, second;
                removing.send(SIGTERM);
                Told told;
                if (!nextTold(told) || told.moment != Common::REMOVAL_BEGUN ||
                    told.thread != removing.id())
                    _exit(NOT_BEGUN_THERE);
                Owning owning(armed, tree, row.step, row.then == OWNER_ENDS);
                if (row.then == SAME_THREAD) {
                    removing.send(SIGINT);
                } else {
                    Common::Synchronization::startThread(owning);
                    // It waits for the removal, or (wrongly) has gone on: then
                    // the gate stays shut until it has ended the process.
                    if (!nextTold(told))
                        _exit(NO_OWNER_MOMENT);
                    if (told.moment == OWNER_DONE && row.then == OWNER_ENDS)
                        Bystander::waitForTheEnd();
                    if (row.then == SECOND_BYSTANDER) {
                        second.send(SIGTERM);
                        if (!nextTold(told) || told.moment != Common::REMOVAL_WAITED_FOR ||
                            told.thread != second.id())
                            _exit(NO_SECOND_WAIT);
                    }
                }
                if (write(s_gate[1], "o", 1) != 1)
                    _exit(101);
                // Until the end; a handler on the removing thread that waits
                // for a removal can only wait for its own.
                while (nextTold(told))
                    if (told.moment == Common::REMOVAL_WAITED_FOR && told.thread == removing.id())
                        _exit(WAITS_FOR_ITSELF);
                _exit(102);
            },
            0, TestUtil::CHILD_LIMIT);
        const bool byASignalSent =
            run.signal == SIGTERM || (row.then == SAME_THREAD && run.signal == SIGINT);
        const bool byTheOwner = row.then == OWNER_ENDS && run.exited && run.exitCode == FINE;
        EXPECT_TRUE(byASignalSent || byTheOwner)
            << row.name << ": exit " << run.exitCode << ", signal " << run.signal;
        EXPECT_FALSE(exists(tree)) << row.name;
        Common::removeTreeAt(AT_FDCWD, tree.c_str());
    }
}
