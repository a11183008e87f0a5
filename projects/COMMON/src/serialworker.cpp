#include "serialworker.h"

#include <utility>

namespace Common {
namespace Synchronization {

SerialWorker::SerialWorker(std::size_t bound, const char *name, ThreadStarter starter)
    : m_lock(), m_posted(), m_taken(), m_jobs(), m_handedBack(), m_bound(bound > 0 ? bound : 1),
      m_name(name), m_running(false), m_ending(false), m_thread(nullptr) {
    if (starter(m_thread, *this) != 0)
        m_thread = nullptr;
}

SerialWorker::~SerialWorker() {
    if (m_thread != nullptr) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_ending = true;
        }
        m_posted.notify_one();
        joinThread(m_thread);
    }
    releaseHandedBack();
}

void SerialWorker::post(Job job) {
    if (m_thread == nullptr) {
        job();
        job = nullptr;
    } else {
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_taken.wait(hold, [this] { return m_jobs.size() < m_bound; });
            m_jobs.push_back(std::move(job));
        }
        m_posted.notify_one();
    }
    releaseHandedBack();
}

void SerialWorker::drain() {
    if (m_thread != nullptr) {
        std::unique_lock<std::mutex> hold(m_lock);
        m_taken.wait(hold, [this] { return m_jobs.empty() && !m_running; });
    }
    releaseHandedBack();
}

void SerialWorker::handBack(Job release) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_handedBack.push_back(std::move(release));
}

void SerialWorker::releaseHandedBack() {
    std::vector<Job> releases;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_handedBack.empty())
            return;
        releases.swap(m_handedBack);
    }
    for (Job &release : releases) {
        release();
        release = nullptr;
    }
}

void SerialWorker::operator()() {
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        m_posted.wait(hold, [this] { return !m_jobs.empty() || m_ending; });
        if (m_jobs.empty())
            return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_running = true;
        hold.unlock();
        m_taken.notify_all();
        job();
        // What the job held goes here, on this thread, before it counts as
        // done.
        job = nullptr;
        hold.lock();
        m_running = false;
        m_taken.notify_all();
    }
}

WorkerOutputStream::WorkerOutputStream(OutputStream &target, const char *name, std::size_t pieces,
                                       SerialWorker::ThreadStarter starter)
    : m_target(target), m_piece(), m_targetGood(target.good()), m_finished(false),
      m_worker(pieces, name, starter) {}

WorkerOutputStream::~WorkerOutputStream() { finish(); }

void WorkerOutputStream::write(const char *bytes, const size_t &length) {
    if (m_finished)
        return;
    for (size_t at = 0; at < length;) {
        at += fillPiece(m_piece, PieceSize, bytes + at, length - at);
        if (m_piece.size() == PieceSize)
            handOver();
    }
}

void WorkerOutputStream::handOver() {
    if (m_piece.empty())
        return;
    OutputStream *target = &m_target;
    std::atomic<bool> *targetGood = &m_targetGood;
    m_worker.post([target, targetGood, piece = std::move(m_piece)]() {
        target->write(piece.data(), piece.size());
        targetGood->store(target->good());
    });
    m_piece = std::string();
}

void WorkerOutputStream::finish() {
    if (m_finished)
        return;
    m_finished = true;
    handOver();
    std::string().swap(m_piece);
    m_worker.drain();
}

} // namespace Synchronization
} // namespace Common
