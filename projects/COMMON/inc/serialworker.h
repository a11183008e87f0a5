#ifndef VARDEX_COMMON_SERIALWORKER_H
#define VARDEX_COMMON_SERIALWORKER_H

#include "outputstream.h"
#include "threads.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Common {
namespace Synchronization {

// Jobs run one after the other, in the order they were posted, on a thread
// of the worker's own, while the thread that posts them goes on with its
// work. At most `bound` jobs wait at a time: a post beyond that waits until
// the thread has taken one, so the poster never runs further ahead than
// that, and what the waiting jobs hold stays bounded.
//
// A job owns what it captures: what the poster hands over in it belongs to
// the worker's thread from the post on, and is released there once the job
// has run. The poster keeps no share of it (shared pointers' counts are not
// atomic). Where no thread can be started, each job runs at once on the
// posting thread, in the same order.
//
// One thread posts and drains; a job never posts to its own worker, and
// must not throw. The worker's thread takes the name given (threads.h).
class SerialWorker final : private Threadable {
public:
    typedef std::function<void()> Job;
    // Starts the worker's thread (createThread; tests put in another).
    typedef int (*ThreadStarter)(ThreadHandle &handle, Threadable &body);

    SerialWorker(std::size_t bound, const char *name, ThreadStarter starter = &createThread);
    // Runs every job still posted, then ends the thread.
    ~SerialWorker() override;

    // Runs, before it returns, what the jobs handed back so far.
    void post(Job job);
    // Returns once every job posted before has run (and released what it
    // held), after running what they handed back.
    void drain();
    // For a job: what it lets go of that the posting thread made, handed
    // back to be released there (by running the release) at the next post
    // or drain, or when the worker goes. Memory is freed where it was made:
    // into that thread's pools, which its next allocations take from. The
    // job keeps no share of it: a capture of a Common::shared_ptr is a copy
    // (it has no move), so hand it back in a holder that moves.
    void handBack(Job release);
    // Whether the jobs run on a thread of their own.
    bool threaded() const { return m_thread != nullptr; }

private:
    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    // The worker's thread: takes the jobs in order until told to end.
    void operator()() override;
    const char *threadName() const override { return m_name.c_str(); }
    // Runs what was handed back, on the calling (posting) thread.
    void releaseHandedBack();

    std::mutex m_lock;
    // A job posted, or the end: the worker's thread waits for it.
    std::condition_variable m_posted;
    // A job taken or done: a post waits for room, a drain for the last.
    std::condition_variable m_taken;
    std::deque<Job> m_jobs;
    std::vector<Job> m_handedBack;
    const std::size_t m_bound;
    const std::string m_name;
    // A job taken and not yet done.
    bool m_running;
    bool m_ending;
    ThreadHandle m_thread;
};

// An output stream whose bytes go on to the target on a worker thread of
// its own, in order, gathered in pieces of PieceSize bytes: the writer goes
// on while the target takes them (a zip member deflating them). The target
// is the worker's until finish, which hands it the rest and waits for it.
// At most `pieces` pieces wait for the worker, whose thread is named name.
class WorkerOutputStream : public OutputStream {
public:
    enum { PieceSize = 65536 };

    WorkerOutputStream(OutputStream &target, const char *name, std::size_t pieces = 4,
                       SerialWorker::ThreadStarter starter = &createThread);
    // Finishes as finish does.
    ~WorkerOutputStream() override;

    // Nothing once finished.
    void write(const char *bytes, const size_t &length) override;
    // The target's good() as of the last piece it took.
    bool good() const override { return m_targetGood.load(); }
    // Hands the target what is still gathered and waits until it has taken
    // every piece; the target is the caller's again.
    void finish();

private:
    WorkerOutputStream(const WorkerOutputStream &) = delete;
    WorkerOutputStream &operator=(const WorkerOutputStream &) = delete;

    void handOver();

    OutputStream &m_target;
    std::string m_piece;
    std::atomic<bool> m_targetGood;
    bool m_finished;
    SerialWorker m_worker;
};

} // namespace Synchronization
} // namespace Common

#endif
