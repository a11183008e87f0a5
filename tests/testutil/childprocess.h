#ifndef VARDEX_TESTS_CHILDPROCESS_H
#define VARDEX_TESTS_CHILDPROCESS_H

#include "testutil/recordedlist.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestUtil {

// No core file from this process (a child that a test ends with SIGQUIT or
// an abort on purpose).
inline void noCoreDump() {
    const struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

// Waits for the child to end and reaps it (wait4's status and processor use);
// past limit (zero: none), kills it first, so that a child that blocks or
// loops ends the test instead of hanging it: a generous limit, which a
// loaded machine does not reach (TestUtil::WAIT_LIMIT). A child that cannot
// be watched for its end is killed at once. False when it could not be
// reaped.
inline bool waitForChild(pid_t child, std::chrono::milliseconds limit, int &status,
                         struct rusage *usage) {
    if (limit.count() > 0) {
        // By the system call: Debian 12's header declares pidfd_open without
        // C linkage.
        const int watched = int(syscall(SYS_pidfd_open, child, 0));
        const auto until = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            struct pollfd ended = {watched, POLLIN, 0};
            const int got =
                watched < 0 ? 0 : poll(&ended, 1, left.count() > 0 ? int(left.count()) : 0);
            if (got > 0)
                break;
            if (got == 0 || errno != EINTR) {
                kill(child, SIGKILL);
                break;
            }
        }
        if (watched >= 0)
            close(watched);
    }
    for (;;) {
        if (wait4(child, &status, 0, usage) == child)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// The deadline (milliseconds) of a child run that only catches a hang:
// WAIT_LIMIT, which a loaded machine does not reach.
const int CHILD_LIMIT = int(std::chrono::milliseconds(WAIT_LIMIT).count());

// How a child run ended: its exit code, or the signal that ended it, and
// the processor time (user and system) it used.
struct ChildRun {
    bool exited;
    int exitCode;
    int signal;
    double cpuSeconds;
};

// Runs body (answering an exit code) in a child forked from this process and
// waits for it. With cpuBudgetMicroseconds, the child ends by SIGPROF once it
// has used that much processor time; with deadlineMilliseconds, it is killed
// once that much time has passed (waitForChild's limit). Zero leaves either
// limit out.
template <typename Body>
ChildRun runInChild(Body body, long cpuBudgetMicroseconds, int deadlineMilliseconds) {
    ChildRun run = {false, -1, 0, 0.0};
    const pid_t child = fork();
    if (child < 0)
        return run;
    if (child == 0) {
        if (cpuBudgetMicroseconds > 0) {
            struct itimerval budget = {
                {0, 0}, {cpuBudgetMicroseconds / 1000000, cpuBudgetMicroseconds % 1000000}};
            setitimer(ITIMER_PROF, &budget, nullptr);
        }
        _exit(body());
    }
    int status = 0;
    struct rusage usage = {};
    if (!waitForChild(child, std::chrono::milliseconds(deadlineMilliseconds), status, &usage))
        return run;
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

} // namespace TestUtil

#endif
