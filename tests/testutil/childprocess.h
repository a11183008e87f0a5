#ifndef VARDEX_TESTS_CHILDPROCESS_H
#define VARDEX_TESTS_CHILDPROCESS_H

#include <csignal>
#include <ctime>
#include <sys/resource.h>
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
// once that much time has passed, so that a body that blocks or loops ends
// the test instead of hanging it: a generous deadline (minutes), which a
// loaded machine does not reach. Zero leaves either limit out.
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
    int waited = 0;
    for (;;) {
        const pid_t ended = wait4(child, &status, WNOHANG, &usage);
        if (ended == child)
            break;
        if (ended < 0)
            return run;
        if (deadlineMilliseconds > 0 && waited >= deadlineMilliseconds) {
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
            break;
        }
        const struct timespec pause = {0, 5000000};
        nanosleep(&pause, nullptr);
        waited += 5;
    }
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

} // namespace TestUtil

#endif
