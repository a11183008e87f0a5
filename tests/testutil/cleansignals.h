#ifndef VARDEX_TESTS_CLEANSIGNALS_H
#define VARDEX_TESTS_CLEANSIGNALS_H

#include <csignal>
#include <initializer_list>
#include <pthread.h>
#include <vector>

// A test of what a signal does starts from the state a process started from
// an interactive shell has: the signal at its default disposition and not
// blocked, whatever the test run inherited (nohup ignores the hang-up, a
// background job of a non-interactive shell the interrupt and the quit, a
// shell's trap may ignore a broken pipe). The tool keeps a signal it finds
// ignored ignored, so a test that took what it inherited would test that.
namespace TestUtil {

// The signals given back at their default dispositions and unblocked in the
// calling thread (and the threads it starts from now on): for a child that
// a death test forks.
inline void defaultSignals(std::initializer_list<int> signals) {
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    for (const int signal : signals) {
        sigaction(signal, &byDefault, nullptr);
        sigaddset(&unblocked, signal);
    }
    pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
}

// defaultSignals for as long as it lives, in a test's own process: the
// dispositions and the calling thread's signal mask from before come back
// when it goes.
class DefaultSignalsHere {
public:
    explicit DefaultSignalsHere(std::initializer_list<int> signals) {
        pthread_sigmask(SIG_SETMASK, nullptr, &m_mask);
        for (const int signal : signals) {
            m_saved.push_back(Saved{signal, {}});
            sigaction(signal, nullptr, &m_saved.back().action);
        }
        defaultSignals(signals);
    }
    ~DefaultSignalsHere() {
        for (const Saved &saved : m_saved)
            sigaction(saved.signal, &saved.action, nullptr);
        pthread_sigmask(SIG_SETMASK, &m_mask, nullptr);
    }

private:
    DefaultSignalsHere(const DefaultSignalsHere &) = delete;
    DefaultSignalsHere &operator=(const DefaultSignalsHere &) = delete;

    struct Saved {
        int signal;
        struct sigaction action;
    };
    std::vector<Saved> m_saved;
    sigset_t m_mask;
};

} // namespace TestUtil

#endif
