#include "serialworker.h"

#include "blockpool.h"
#include "outputstream.h"
#include "sharedptr.h"

#include "testutil/namedthreads.h"
#include "testutil/recordedlist.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Common::Synchronization::SerialWorker;
using Common::Synchronization::WorkerOutputStream;

int workerNoThread(Common::Synchronization::ThreadHandle &, Common::Synchronization::Threadable &) {
    return EAGAIN;
}

// Holds a thread (the worker's, in a job) until opened; false when it was
// not opened within TestUtil::WAIT_LIMIT, which only catches a hang.
class WorkerGate {
public:
    bool wait() {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_opened.wait_for(hold, TestUtil::WAIT_LIMIT, [this] { return m_open; });
    }
    void open() {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_open = true;
        }
        m_opened.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_opened;
    bool m_open = false;
};

// Whether the flag is still down after a while (a post that waits stays
// waiting however long it is looked at).
bool workerStillDown(const std::atomic<bool> &flag) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !flag.load();
}

// Jobs run one after the other in the order posted, on a thread of the
// worker's own that carries the worker's name, and drain returns once the last has run; the poster
// gets no further ahead than the bound.
TEST(SerialWorker, JobsRunInTheirOrderOnTheWorkersThread) {
    for (const std::size_t bound : {std::size_t(1), std::size_t(3), std::size_t(64)}) {
        SerialWorker worker(bound, "test-worker");
        ASSERT_TRUE(worker.threaded());
        const std::thread::id poster = std::this_thread::get_id();
        std::vector<int> ran;
        std::atomic<int> posted{0};
        bool elsewhere = true, named = true, aheadAtMost = true;
        for (int job = 0; job < 2000; ++job) {
            posted.store(job + 1);
            worker.post([&, job, bound] {
                ran.push_back(job);
                elsewhere = elsewhere && std::this_thread::get_id() != poster;
                named = named && TestUtil::thisThreadName() == "test-worker";
                // This one taken: at most bound wait behind it, and one
                // more is being posted.
                aheadAtMost = aheadAtMost && posted.load() <= job + 2 + int(bound);
            });
        }
        worker.drain();
        ASSERT_EQ(2000u, ran.size()) << bound;
        for (int job = 0; job < 2000; ++job)
            ASSERT_EQ(job, ran[job]) << bound;
        EXPECT_TRUE(elsewhere) << bound;
        EXPECT_TRUE(named) << bound;
        EXPECT_TRUE(aheadAtMost) << bound;
    }
}

// With the worker held in a job, bound more are taken at once; the next
// post waits until the held job lets the worker go on.
TEST(SerialWorker, APostBeyondTheBoundWaitsForRoom) {
    SerialWorker worker(2, "test-worker");
    WorkerGate gate, taken;
    std::atomic<int> ran{0};
    worker.post([&] {
        taken.open();
        EXPECT_TRUE(gate.wait());
        ++ran;
    });
    ASSERT_TRUE(taken.wait()) << "the worker took no job";
    worker.post([&] { ++ran; });
    worker.post([&] { ++ran; });
    std::atomic<bool> thirdPosted{false};
    std::thread poster([&] {
        worker.post([&] { ++ran; });
        thirdPosted.store(true);
    });
    EXPECT_TRUE(workerStillDown(thirdPosted));
    EXPECT_EQ(0, ran.load());
    gate.open();
    poster.join();
    worker.drain();
    EXPECT_EQ(4, ran.load());
}

// What a job captured goes on the worker's thread when it has run; what it
// hands back goes on the posting thread, at the next post or drain, or when
// the worker goes. Shared objects made on the poster, handed over whole,
// copied on the worker and handed back: their counts are never touched by
// both threads at once.
TEST(SerialWorker, WhatAJobHoldsGoesThereAndWhatItHandsBackGoesHere) {
    struct Marker {
        std::thread::id *releasedOn;
        ~Marker() { *releasedOn = std::this_thread::get_id(); }
    };
    typedef std::vector<Common::shared_ptr<Marker>> Markers;
    const std::thread::id poster = std::this_thread::get_id();
    std::thread::id capturedReleasedOn, handedReleasedOn, lastReleasedOn;
    std::thread::id workerThread;
    {
        SerialWorker worker(4, "test-worker");
        {
            // A list moves whole: the count of what it holds stays as it is.
            Markers captured(1);
            captured[0] = Common::shared_ptr<Marker>(new Marker{&capturedReleasedOn});
            worker.post([&workerThread, held = std::move(captured)] {
                workerThread = std::this_thread::get_id();
            });
        }
        worker.drain();
        EXPECT_EQ(workerThread, capturedReleasedOn);
        EXPECT_NE(poster, capturedReleasedOn);

        Markers made(1);
        made[0] = Common::shared_ptr<Marker>(new Marker{&handedReleasedOn});
        worker.post([&worker, given = std::move(made)]() mutable {
            Markers copies(8, given[0]);
            Markers().swap(given);
            worker.handBack([copies = std::move(copies)] {});
        });
        worker.drain();
        EXPECT_EQ(poster, handedReleasedOn);

        // Many small shared objects to and fro, as a walk hands its nodes
        // over and gets them back.
        for (int round = 0; round < 200; ++round) {
            std::vector<Common::shared_ptr<std::string>> nodes;
            for (int n = 0; n < 50; ++n)
                nodes.push_back(Common::make_shared<std::string>(std::to_string(n)));
            worker.post([&worker, nodes = std::move(nodes)]() mutable {
                std::vector<Common::shared_ptr<std::string>> kept = nodes;
                for (Common::shared_ptr<std::string> &node : kept)
                    *node += "!";
                std::vector<Common::shared_ptr<std::string>>().swap(nodes);
                worker.handBack([kept = std::move(kept)] {});
            });
        }
        Markers last(1);
        last[0] = Common::shared_ptr<Marker>(new Marker{&lastReleasedOn});
        worker.post([&worker, last = std::move(last)]() mutable {
            worker.handBack([back = std::move(last)] {});
        });
    }
    EXPECT_EQ(poster, lastReleasedOn);
}

// A worker that goes runs every job still waiting first.
TEST(SerialWorker, GoingRunsWhatIsStillPosted) {
    std::vector<int> ran;
    WorkerGate gate;
    {
        SerialWorker worker(8, "test-worker");
        worker.post([&] { EXPECT_TRUE(gate.wait()); });
        for (int job = 0; job < 8; ++job)
            worker.post([&ran, job] { ran.push_back(job); });
        gate.open();
    }
    ASSERT_EQ(8u, ran.size());
    for (int job = 0; job < 8; ++job)
        EXPECT_EQ(job, ran[job]);
}

// Without a thread each job runs at once on the posting thread, in order,
// and what it hands back goes before the post returns.
TEST(SerialWorker, WithoutAThreadJobsRunAtOnce) {
    SerialWorker worker(2, "test-worker", &workerNoThread);
    EXPECT_FALSE(worker.threaded());
    std::string trace;
    const std::thread::id poster = std::this_thread::get_id();
    bool here = true;
    for (int job = 0; job < 5; ++job) {
        worker.post([&, job] {
            trace += std::to_string(job);
            here = here && std::this_thread::get_id() == poster;
            worker.handBack([&trace] { trace += "b"; });
        });
        trace += ";";
    }
    worker.drain();
    EXPECT_EQ("0b;1b;2b;3b;4b;", trace);
    EXPECT_TRUE(here);
}

// Takes what it is given, on the worker's thread, and fails when told to.
class WorkerTarget : public Common::OutputStream {
public:
    void write(const char *bytes, const size_t &length) override {
        text.append(bytes, length);
        pieces.push_back(length);
        threads.push_back(std::this_thread::get_id());
        names.push_back(TestUtil::thisThreadName());
        if (failAfter > 0 && text.size() >= failAfter)
            failed = true;
    }
    bool good() const override { return !failed; }
    std::string text;
    std::vector<size_t> pieces;
    std::vector<std::thread::id> threads;
    std::vector<std::string> names;
    size_t failAfter = 0;
    bool failed = false;
};

// Every byte reaches the target in order, in whole pieces but the last,
// written on the worker's thread, named as the stream asks (or on the
// writer's own without one);
// the target's failure shows once it took the piece that failed; nothing
// is written after finish.
TEST(WorkerOutputStream, BytesReachTheTargetInOrderInPieces) {
    const std::size_t PIECE = WorkerOutputStream::PieceSize;
    for (const bool threaded : {true, false}) {
        WorkerTarget target;
        std::string expected;
        {
            WorkerOutputStream stream(target, "test-stream", 2,
                                      threaded ? &Common::Synchronization::createThread
                                               : &workerNoThread);
            for (int n = 0; n < 5000; ++n) {
                const std::string line = "line " + std::to_string(n) + "\n";
                stream.write(line.data(), line.size());
                expected += line;
            }
            const std::string big(3 * PIECE + 17, 'x');
            stream.write(big.data(), big.size());
            expected += big;
            EXPECT_TRUE(stream.good());
            stream.finish();
            stream.write("late", 4);
            stream.finish();
        }
        EXPECT_TRUE(expected == target.text) << threaded;
        ASSERT_FALSE(target.pieces.empty());
        for (size_t at = 0; at + 1 < target.pieces.size(); ++at)
            EXPECT_EQ(PIECE, target.pieces[at]) << threaded << " piece " << at;
        EXPECT_EQ(expected.size() % PIECE, target.pieces.back());
        for (const std::thread::id &on : target.threads)
            EXPECT_EQ(threaded, on != std::this_thread::get_id());
        // The worker's thread carries the stream's name.
        const std::string name = threaded ? "test-stream" : TestUtil::thisThreadName();
        for (const std::string &seen : target.names)
            EXPECT_EQ(name, seen) << threaded;
    }

    WorkerTarget failing;
    failing.failAfter = 2 * PIECE;
    WorkerOutputStream stream(failing, "test-stream");
    const std::string piece(PIECE, 'y');
    stream.write(piece.data(), piece.size());
    stream.write(piece.data(), piece.size());
    stream.write(piece.data(), piece.size());
    stream.finish();
    EXPECT_FALSE(stream.good());
    EXPECT_EQ(3 * PIECE, failing.text.size());
}

} // namespace
