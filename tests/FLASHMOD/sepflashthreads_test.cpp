#include "writeflashsepfirmware.h"

#include "FLASHMOD/sepflashtestsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace SEPFlashTest;

namespace {

// Watches the worker threads of a parallel flash: each records how many
// workers had finished when it started, then waits until every worker of
// its batch has started (so a batch that runs at once shows it) before it
// runs the flash object.
struct ThreadWatch {
    std::mutex mutex;
    std::condition_variable changed;
    size_t batch = 0; // workers that must run at once
    size_t total = 0;
    int started = 0;
    int finished = 0;
    std::vector<int> finishedAtStart;
    bool gateTimedOut = false;
    int failStart = -1; // this start (from 0) fails as if no thread could be made
};

ThreadWatch *g_watch = nullptr;

class WatchedBody : public Common::Synchronization::Threadable {
public:
    WatchedBody(Common::Synchronization::Threadable &inner, size_t index)
        : m_inner(inner), m_index(index) {}
    void operator()() override {
        ThreadWatch &w = *g_watch;
        {
            std::unique_lock<std::mutex> lock(w.mutex);
            w.finishedAtStart.push_back(w.finished);
            ++w.started;
            w.changed.notify_all();
            const size_t gate = std::min(w.total, (m_index / w.batch + 1) * w.batch);
            // The bound is reached only when the batch never all starts (a
            // smaller batch than asked), and is generous, so that a loaded
            // machine does not reach it; after one such wait no worker waits.
            if (!w.changed.wait_for(lock, std::chrono::minutes(1),
                                    [&] { return size_t(w.started) >= gate || w.gateTimedOut; }))
                w.gateTimedOut = true;
        }
        m_inner();
        m_inner.onThreadExit();
        std::lock_guard<std::mutex> lock(w.mutex);
        ++w.finished;
    }

private:
    Common::Synchronization::Threadable &m_inner;
    size_t m_index;
};

std::vector<std::unique_ptr<WatchedBody>> g_bodies;
size_t g_starts = 0;

int watchedStart(Common::Synchronization::ThreadHandle &handle,
                 Common::Synchronization::Threadable &body) {
    const size_t index = g_starts++;
    if (g_watch->failStart == int(index)) {
        handle = nullptr;
        return EAGAIN;
    }
    g_bodies.emplace_back(new WatchedBody(body, index));
    return Common::Synchronization::createThread(handle, *g_bodies.back());
}

class ParallelSEPFlashTest : public SEPFlashBench {
protected:
    void SetUp() override {
        SEPFlashBench::SetUp();
        g_watch = &watch;
        g_starts = 0;
        g_bodies.clear();
        m_before = Operations::WriteFlashSEPFirmware::setThreadStarter(&watchedStart);
        setOnController({{AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                          "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_WENDIRAX"}});
        ctrl->addRule(Sim::Bytes{0x02}, Sim::CissReply());
    }
    void TearDown() override {
        Operations::WriteFlashSEPFirmware::setThreadStarter(m_before);
        g_bodies.clear();
        g_watch = nullptr;
        SEPFlashBench::TearDown();
    }
    // n SEPs of the product below the controller, numbered from 10, each
    // answering its identify, all reported by the controller.
    void addSEPs(size_t n, const char *product, Core::Device *parent = nullptr) {
        std::vector<uint16_t> numbers;
        for (size_t i = 0; i < n; ++i) {
            const uint16_t number = uint16_t(10 + i);
            addSEP("P" + std::to_string(i), number, product, "1.00", parent);
            SEPIdentity id;
            id.product = product;
            id.wwid.back() = uint8_t(number);
            if (parent == nullptr)
                identifyAs(number, id);
            numbers.push_back(number);
        }
        if (parent == nullptr)
            reportSEPs(numbers);
        watch.total = n;
    }
    Core::OperationReturn flashInParallel(const char *product, const Arguments &more,
                                          Core::Device *on = nullptr) {
        Arguments arguments = bufferArguments(m_image);
        arguments.push_back({"ATTR_NAME_PRODUCT_ID", product});
        arguments.push_back({Sep::ATTR_NAME_FLASH_TYPE, "ATTR_VALUE_FLASH_TYPE_PARALLEL"});
        arguments.insert(arguments.end(), more.begin(), more.end());
        return performOn(on != nullptr ? *on : static_cast<Core::Device &>(*controllerDevice),
                         new Operations::WriteFlashSEPFirmware, arguments);
    }

    ThreadWatch watch;
    Sim::Bytes m_image = image(3 * 4096);

private:
    Operations::WriteFlashSEPFirmware::ThreadStarter m_before = nullptr;
};

} // namespace

// Workers run in batches of the parallel bound (0: all at once); without a
// bound a reset-capable product runs 8 at a time and any other all at once.
// However many run, their download pieces never overlap.
TEST_F(ParallelSEPFlashTest, BatchesOfTheParallelBound) {
    const struct {
        const char *name;
        const char *product;
        size_t seps;
        const char *bound; // null: not given
        size_t batch;
        std::vector<int> finishedAtStart;
    } rows[] = {
        {"bound 2", EF_ACCEPT, 5, "2", 2, {0, 0, 2, 2, 4}},
        {"bound 0", EF_ACCEPT, 5, "0", 5, {0, 0, 0, 0, 0}},
        {"reset-capable, no bound", EF_BINARY, 9, nullptr, 8, {0, 0, 0, 0, 0, 0, 0, 0, 8}},
        {"other product, no bound", EF_ACCEPT, 5, nullptr, 5, {0, 0, 0, 0, 0}},
    };
    for (const auto &row : rows) {
        renew(row.name);
        setOnController({{AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                          "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_WENDIRAX"}});
        ctrl->addRule(Sim::Bytes{0x02}, Sim::CissReply());
        {
            std::lock_guard<std::mutex> lock(watch.mutex);
            watch.started = watch.finished = 0;
            watch.finishedAtStart.clear();
            watch.batch = row.batch;
            watch.gateTimedOut = false;
        }
        g_starts = 0;
        sink.setProbe(true);
        addSEPs(row.seps, row.product);
        Arguments more;
        if (row.bound != nullptr)
            more.push_back({Sep::ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE, row.bound});
        more.push_back({Sep::ATTR_NAME_RESET_SEP, "ATTR_VALUE_RESET_SEP_FALSE"});
        const Core::OperationReturn result = flashInParallel(row.product, more);
        EXPECT_TRUE(result.isSuccess()) << row.name;
        std::vector<int> seen;
        {
            std::lock_guard<std::mutex> lock(watch.mutex);
            seen = watch.finishedAtStart;
            EXPECT_FALSE(watch.gateTimedOut) << row.name;
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(row.finishedAtStart, seen) << row.name;
        EXPECT_EQ(row.seps * 3, sink.piecesOf("").size()) << row.name;
        EXPECT_EQ(1, sink.mostInFlight()) << row.name;
        EXPECT_TRUE(log->contains("Parallel flash started")) << row.name;
        g_bodies.clear();
    }
}

// After all workers are joined, the reset phase on the operation's thread:
// 2 s for a reset-capable product, every SEP reset, one wait, one rescan,
// one ping each; a worker's flash error comes back in the list and, for a
// product that does not accept it, stops the whole reset phase.
TEST_F(ParallelSEPFlashTest, ResetPhaseAfterTheJoin) {
    watch.batch = 8;
    addSEPs(3, EF_BINARY);
    const Core::OperationReturn result = flashInParallel(EF_BINARY, {});
    EXPECT_TRUE(result.isSuccess());
    std::vector<std::string> resets;
    for (const std::string &piece : sink.piecesOf(""))
        if (piece.find("mode F") != std::string::npos)
            resets.push_back(piece);
    EXPECT_EQ((std::vector<std::string>{"P0 mode F at 0 len 0", "P1 mode F at 0 len 0",
                                        "P2 mode F at 0 len 0"}),
              resets);
    std::vector<int> waits;
    for (int s : sleeps.all())
        if (s != 50)
            waits.push_back(s);
    EXPECT_EQ((std::vector<int>{2000, 135000}), waits);
    EXPECT_EQ(1u, ctrl->commandsFor(0x02).size());
    EXPECT_EQ(0x99u, bmicOpcodes().back());

    renew("a flash error");
    setOnController({{AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                      "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_WENDIRAX"}});
    g_starts = 0;
    watch.started = watch.finished = 0;
    addSEPs(3, EF_BINARY);
    sink.script("P1", {Answer::flashError(4)});
    const Core::OperationReturn failed = flashInParallel(EF_BINARY, {});
    EXPECT_EQ("ATTR_VALUE_STATUS_OPERATION_RETURN_LIST",
              failed.getAttributeAsString(Result::ATTR_NAME_STATUS));
    for (const std::string &piece : sink.piecesOf(""))
        EXPECT_EQ(std::string::npos, piece.find("mode F")) << piece;
    EXPECT_EQ(0x99u, bmicOpcodes().back());
}

// A worker that cannot be started is that SEP's failure and is never
// joined; the others are flashed. Behind an adapter with no reset phase the
// workers' CSMI pauses are each resumed.
TEST_F(ParallelSEPFlashTest, AFailedStartAndTheResumeWithoutAReset) {
    watch.batch = 2;
    watch.failStart = 1;
    addSEPs(3, EF_BINARY);
    watch.total = 2; // the two that start
    const Core::OperationReturn result =
        flashInParallel(EF_BINARY, {{Sep::ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE, "0"},
                                    {Sep::ATTR_NAME_RESET_SEP, "ATTR_VALUE_RESET_SEP_FALSE"}});
    EXPECT_EQ("ATTR_VALUE_STATUS_OPERATION_RETURN_LIST",
              result.getAttributeAsString(Result::ATTR_NAME_STATUS));
    const Core::AttributeValue value = result.getAttribute(Result::ATTR_NAME_OPERATION_RETURN_LIST);
    const Core::OperationReturnList *list = value.get<Core::OperationReturnList>();
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(1u, list->size());
    EXPECT_EQ("AC:7,S:11", list->begin()->getAttributeAsString(Result::ATTR_NAME_UNIQUE_ID));
    EXPECT_TRUE(sink.piecesOf("P1").empty());
    EXPECT_EQ(3u, sink.piecesOf("P0").size());
    EXPECT_EQ(3u, sink.piecesOf("P2").size());

    renew("adapter");
    g_starts = 0;
    watch.failStart = -1;
    watch.started = watch.finished = 0;
    watch.batch = 2;
    const Common::shared_ptr<Core::Device> adapter = csmiAdapter();
    addSEPs(2, EF_BINARY, adapter.get());
    EXPECT_TRUE(flashInParallel(EF_BINARY,
                                {{Sep::ATTR_NAME_RESET_SEP, "ATTR_VALUE_RESET_SEP_FALSE"}},
                                adapter.get())
                    .isSuccess());
    std::vector<std::string> csmi = sink.csmi();
    std::sort(csmi.begin(), csmi.end());
    EXPECT_EQ((std::vector<std::string>{"P0 pause", "P0 resume", "P1 pause", "P1 resume"}), csmi);
    EXPECT_TRUE(bmicOpcodes().empty());
}
