// A whole report ("-kvr -f <dir>/report.zip") through the tool's own front end
// on simulated servers of growing size, with the simulated kernel adding a
// fixed latency to every command. The device time of a run is that latency
// and the waits the tool asks the time seam for (the pauses before SMP
// DISCOVERs, back-offs), which the simulated sleeper records instead of
// passing. The report library keeps process-wide state, so each case runs in
// a child process of its own, which sends its figures back through a pipe;
// the parent takes the child's peak memory and processor time from wait4.

#include "demo/demoserver.h"
#include "demo/demotreesupport.h"
#include "demo/scaledserver.h"

#include "checked.h"
#include "commandcache.h"
#include "compressionzip.h"
#include "csmistructures.h"
#include "frontend.h"
#include "libostrapln.h"
#include "outputstream.h"
#include "sim/sim_ciss.h"
#include "sysmodseams.h"
#include "timeseam.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The whole report through the front end; the discovery of the whole tree
// alone; each of them with the command cache switched on by hand (what the
// library's start-up will do once its cache setting is built).
enum BenchMode { BENCH_REPORT, BENCH_DISCOVERY, BENCH_DISCOVERY_CACHED, BENCH_REPORT_CACHED };

// A scaled server (controllers x drives, enclosures behind the SAS adapter),
// or with no controllers the built-in demo server, whose SAS adapter has the
// expander with two disks and its enclosure processor.
struct BenchCase {
    BenchMode mode;
    const char *name;
    unsigned controllers;
    unsigned drives;
    unsigned enclosures;
    unsigned latencyMicroseconds;
    int runs; // 0: benchRuns
};

const char *benchModeName(BenchMode mode);

// The devices of the demo server the tool addresses: two array controllers
// with four drives each and the first one's enclosure processor, the SAS
// adapter with its expander, enclosure processor and three disks, the SATA
// and the NVMe drive.
const unsigned BENCH_DEMO_DEVICES = 2 + 8 + 1 + 1 + 1 + 1 + 3 + 2;

// What a child sends back (plain bytes through the pipe).
struct BenchFigures {
    int exitCode = -1;
    unsigned devices = 0;
    unsigned long long commands = 0;
    unsigned long long repeats = 0;       // commands whose bytes one device had already been sent
    unsigned long long servedRepeats = 0; // of those, to the nodes the command cache serves
    double wallSeconds = 0;
    double simulatedSeconds = 0; // the latency added
    double waitSeconds = 0;      // the waits recorded by the simulated sleeper
    unsigned long long waits = 0;
    double simulatorSeconds = 0; // all the time in the simulated kernel, latency included
    long long archiveBytes = -1;
    char lastOutput[160] = {};
    char topRepeats[1024] = {}; // the most repeated commands, one a line
    char topServed[1024] = {};  // the repeats to the served controllers by command
};

struct BenchResult {
    BenchCase benchCase;
    BenchFigures figures;
    long peakKilobytes = 0;
    double processorSeconds = 0; // the child's user and system time
    double floorSeconds = -1;    // zlib's time for the archive's members; -1: none
};

std::vector<BenchResult> benchResults;

// The console of the front end: keeps the last line for the figures.
class BenchConsole : public Common::OutputStream {
public:
    void write(const char *bytes, const size_t &length) override {
        text.append(bytes, length);
        if (text.size() > 4096)
            text.erase(0, text.size() - 1024);
    }
    std::string lastLine() const {
        std::string trimmed = text;
        while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r'))
            trimmed.pop_back();
        const size_t line = trimmed.rfind('\n');
        return line == std::string::npos ? trimmed : trimmed.substr(line + 1);
    }
    std::string text;
};

// The time spent in the simulated kernel (its decoders and the added
// latency), measured around the ioctl seam in front of it.
Interface::SysMod::RawIoctlFunction benchSimulatedIoctl = nullptr;
std::chrono::nanoseconds benchTimeInKernel{0};

int benchTimedIoctl(int fd, unsigned long request, void *arg) {
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    const int result = benchSimulatedIoctl(fd, request, arg);
    const int error = errno;
    benchTimeInKernel += std::chrono::steady_clock::now() - start;
    errno = error;
    return result;
}

// A number as printf writes it.
std::string benchFormat(const char *format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string benchHex(const Sim::Bytes &bytes, size_t from, size_t count) {
    std::string text;
    for (size_t i = from; i < bytes.size() && i < from + count; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        text += hex;
    }
    return text;
}

// Counts commands whose bytes were sent to the same node before: the node,
// the request code and what the decoders kept of the command (CDB, data out,
// CSMI buffer with its SAS address), without the headers that hold the
// program's buffer addresses.
class BenchRepeats {
public:
    void observe(const Sim::SimCall &call) {
        std::string key = call.path;
        key += '\0';
        key.append(reinterpret_cast<const char *>(&call.request), sizeof call.request);
        // Requests without a decoder's records (driver information) count by
        // their argument bytes.
        if (call.records.empty())
            key.append(call.argBytes.begin(), call.argBytes.end());
        if (call.records.count("cissRequest") != 0) {
            // The LUN, the CDB and the buffer size of a CISS pass-through.
            const Sim::CissSent sent = Sim::decodeCiss(call);
            key.append(sent.lun.begin(), sent.lun.end());
            key.append(sent.cdb.begin(), sent.cdb.end());
            key.append(reinterpret_cast<const char *>(&sent.bufferSize), sizeof sent.bufferSize);
        }
        for (const auto &record : call.records) {
            if (record.first == "header" || record.first == "cissRequest")
                continue;
            key += '\0';
            key += record.first;
            key += '\0';
            key.append(record.second.begin(), record.second.end());
        }
        const size_t hash = std::hash<std::string>()(key);
        const unsigned seen = ++m_counts[hash];
        if (seen < 2)
            return;
        ++repeats;
        if (servedNodes.count(call.path) != 0) {
            ++servedRepeats;
            // By command alone, the LUN left out: the same read repeated to
            // every drive counts as one kind.
            std::string kind = describe(call);
            const size_t lun = kind.find(" lun:");
            if (lun != std::string::npos)
                kind.erase(lun, 5 + 16);
            ++m_servedKinds[kind.substr(kind.find(' ') + 1)];
        }
        std::string &text = m_described[hash].second;
        ++m_described[hash].first;
        if (text.empty())
            text = describe(call);
    }

    // The most repeated commands, "count x node cdb", one a line.
    std::string top(size_t lines) const {
        ByCount byCount;
        for (const auto &entry : m_described)
            byCount.emplace(entry.second.first + 1, entry.second.second);
        return mostFirst(byCount, lines);
    }

    // The repeats to the served nodes by command, the most first.
    std::string topServed(size_t lines) const {
        ByCount byCount;
        for (const auto &entry : m_servedKinds)
            byCount.emplace(entry.second, entry.first);
        return mostFirst(byCount, lines);
    }

    unsigned long long repeats = 0;
    // The array controllers' nodes: the command cache keeps a state for
    // each controller (the devices behind it share it) and for no other
    // adapter, so only their repeats are the cache's to answer.
    std::set<std::string> servedNodes;
    unsigned long long servedRepeats = 0;

private:
    typedef std::multimap<unsigned, std::string, std::greater<unsigned>> ByCount;

    // The first lines, "count x text" each.
    static std::string mostFirst(const ByCount &byCount, size_t lines) {
        std::string out;
        for (const auto &entry : byCount) {
            if (lines-- == 0)
                break;
            out += "    " + std::to_string(entry.first) + "x " + entry.second + "\n";
        }
        return out;
    }

    static std::string describe(const Sim::SimCall &call) {
        char code[32];
        std::snprintf(code, sizeof code, " 0x%lX", call.request);
        std::string text = call.path + code;
        if (call.records.count("cissRequest") != 0) {
            const Sim::CissSent sent = Sim::decodeCiss(call);
            text += " lun:" + benchHex(sent.lun, 0, 8) + " cdb:" + benchHex(sent.cdb, 0, 16);
        }
        for (const char *name : {"cdb", "csmiBuffer", "command"}) {
            auto found = call.records.find(name);
            if (found == call.records.end())
                continue;
            text += std::string(" ") + name + ":";
            const Sim::Bytes &bytes = found->second;
            // The CSMI buffer's request follows its header.
            const size_t from =
                std::string(name) == "csmiBuffer" ? sizeof(Interface::SysMod::IOCTL_HEADER) : 0;
            text += benchHex(bytes, from, 24);
        }
        return text;
    }

    std::unordered_map<size_t, unsigned> m_counts;
    std::map<size_t, std::pair<unsigned, std::string>> m_described;
    std::map<std::string, unsigned> m_servedKinds;
};

// The front end polls the report's state every 500 ms. The simulated
// machine's sleeper returns at once and records every wait, so under it that
// poll would spin, take the report's lock millions of times and grow the
// record by tens of megabytes. This sleeper lets the thread that made it wait
// 100 us for real instead, which finds the report's end as soon, and hands
// every other thread's waits on to the sleeper installed before.
class BenchPollSleeper : public Common::Sleeper {
public:
    BenchPollSleeper()
        : m_pollingThread(std::this_thread::get_id()), m_previous(Common::setSleeper(this)) {}
    ~BenchPollSleeper() override { Common::setSleeper(m_previous); }
    BenchPollSleeper(const BenchPollSleeper &) = delete;
    BenchPollSleeper &operator=(const BenchPollSleeper &) = delete;

    void sleepMilliseconds(int milliseconds) override {
        if (std::this_thread::get_id() == m_pollingThread)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        else if (m_previous != nullptr)
            m_previous->sleepMilliseconds(milliseconds);
        else
            Common::systemSleeper().sleepMilliseconds(milliseconds);
    }

private:
    const std::thread::id m_pollingThread;
    Common::Sleeper *const m_previous;
};

long long benchFileSize(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

void benchCopy(char *to, size_t size, const std::string &text) {
    std::strncpy(to, text.c_str(), size - 1);
    to[size - 1] = '\0';
}

// The child's run: the server, the report, the figures.
BenchFigures benchRunReport(const BenchCase &benchCase, const std::string &directory) {
    BenchFigures figures;
    Common::ensureConstraintHandler();
    const std::string archive = directory + "/report.zip";
    {
        Sim::SimMachine sim;
        sim.allowUnansweredRequests("the simulated server answers what a report reads");
        sim.allowUnconsumedSteps("the simulated server answers what a report reads");
        BenchRepeats repeats;
        if (benchCase.controllers == 0) {
            Demo::layOutDemoServer(sim);
            figures.devices = BENCH_DEMO_DEVICES;
            repeats.servedNodes = {"/dev/sg1", "/dev/sg2"};
        } else {
            figures.devices = Demo::layOutScaledServer(sim, benchCase.controllers, benchCase.drives,
                                                       benchCase.enclosures)
                                  .devices;
            for (unsigned i = 0; i < benchCase.controllers; ++i)
                repeats.servedNodes.insert(Demo::scaledControllerNode(i));
        }
        sim.kernel.keepCalls(false);
        sim.kernel.setCallObserver([&repeats](const Sim::SimCall &call) { repeats.observe(call); });
        sim.kernel.setCommandLatency(std::chrono::microseconds(benchCase.latencyMicroseconds));
        benchSimulatedIoctl = Interface::SysMod::setRawIoctl(&benchTimedIoctl);

        const long long waitedBefore = sim.sleeps.elapsedMilliseconds();
        const size_t waitsBefore = sim.sleeps.count();
        // Only the front end polls; a discovery's waits (on this thread) are
        // all recorded.
        const bool report = benchCase.mode == BENCH_REPORT || benchCase.mode == BENCH_REPORT_CACHED;
        std::unique_ptr<BenchPollSleeper> pollSleeper(report ? new BenchPollSleeper : nullptr);
        BenchConsole console;
        const char *argv[] = {"vardex", "-kvr", "-f", archive.c_str()};
        const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        if (report) {
            // Switched on before the front end runs, so the library's
            // start-up already goes through the cache.
            if (benchCase.mode == BENCH_REPORT_CACHED) {
                setCommandCacheEnabled(true);
                setDefaultCacheFlag(true);
            }
            figures.exitCode = ZSDIAGCLI_PRIVATE::runFrontEnd(4, argv, console);
        } else {
            // The whole tree discovered, as the report's walk finds it.
            if (benchCase.mode == BENCH_DISCOVERY_CACHED) {
                OSTRAPLN::Initialize(false, false, true, nullptr);
                setCommandCacheEnabled(true);
                setDefaultCacheFlag(true);
            }
            Demo::discoverWholeTree();
            figures.exitCode = 0;
        }
        const std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now();
        Interface::SysMod::setRawIoctl(benchSimulatedIoctl);
        figures.simulatorSeconds = std::chrono::duration<double>(benchTimeInKernel).count();

        figures.waitSeconds = double(sim.sleeps.elapsedMilliseconds() - waitedBefore) / 1000.0;
        figures.waits = sim.sleeps.count() - waitsBefore;
        figures.commands = sim.kernel.commandCount();
        figures.repeats = repeats.repeats;
        figures.servedRepeats = repeats.servedRepeats;
        figures.wallSeconds = std::chrono::duration<double>(end - start).count();
        figures.simulatedSeconds =
            std::chrono::duration<double>(sim.kernel.simulatedLatency()).count();
        benchCopy(figures.lastOutput, sizeof figures.lastOutput, console.lastLine());
        benchCopy(figures.topRepeats, sizeof figures.topRepeats, repeats.top(5));
        benchCopy(figures.topServed, sizeof figures.topServed, repeats.topServed(10));
        sim.kernel.setCallObserver(nullptr);
    }
    figures.archiveBytes = benchFileSize(archive);
    return figures;
}

double benchThreadSeconds() {
    struct timespec now;
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The physical floor of a report: zlib deflating the bytes of the archive's
// members at the archive's level (raw deflate, the default level, window,
// memory level and strategy), in pieces of 64 KiB as the tool hands them
// over, with the CRC-32 and the Adler-32 that the archive and its checksum
// file carry. The members are read back from the archive (not timed); the
// time is this thread's processor time for zlib's work alone. -1 when the
// archive cannot be read.
double benchFloorSeconds(const std::string &archive) {
    unzFile zip = Common::Compression::openUnzipFile(archive.c_str());
    if (zip == nullptr)
        return -1;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        Common::Compression::closeUnzipFile(zip);
        return -1;
    }
    std::vector<char> piece(65536), deflated(65536);
    double seconds = 0;
    bool whole = unzGoToFirstFile(zip) == UNZ_OK;
    for (bool more = whole; more; more = unzGoToNextFile(zip) == UNZ_OK) {
        if (unzOpenCurrentFile(zip) != UNZ_OK) {
            whole = false;
            break;
        }
        const double start = benchThreadSeconds();
        deflateReset(&z);
        unsigned long crc = crc32(0L, Z_NULL, 0), adler = adler32(0L, Z_NULL, 0);
        seconds += benchThreadSeconds() - start;
        for (;;) {
            const int got = unzReadCurrentFile(zip, piece.data(), unsigned(piece.size()));
            if (got < 0)
                whole = false;
            const unsigned length = got > 0 ? unsigned(got) : 0;
            const double from = benchThreadSeconds();
            crc = crc32(crc, reinterpret_cast<const Bytef *>(piece.data()), length);
            adler = adler32(adler, reinterpret_cast<const Bytef *>(piece.data()), length);
            z.next_in = reinterpret_cast<Bytef *>(piece.data());
            z.avail_in = length;
            const int flush = got > 0 ? Z_NO_FLUSH : Z_FINISH;
            do {
                z.next_out = reinterpret_cast<Bytef *>(deflated.data());
                z.avail_out = unsigned(deflated.size());
                if (deflate(&z, flush) == Z_STREAM_ERROR)
                    whole = false;
            } while (z.avail_out == 0 && whole);
            seconds += benchThreadSeconds() - from;
            if (got <= 0)
                break;
        }
        unzCloseCurrentFile(zip);
    }
    deflateEnd(&z);
    Common::Compression::closeUnzipFile(zip);
    return whole ? seconds : -1;
}

// Runs one case in a child process; false when the child failed.
bool benchRunChild(const BenchCase &benchCase, BenchResult &result, std::string &error) {
    char pattern[] = "/tmp/vardex-bench-XXXXXX";
    const char *directory = ::mkdtemp(pattern);
    if (directory == nullptr) {
        error = "no temporary directory";
        return false;
    }
    int channel[2];
    if (::pipe(channel) != 0) {
        error = "no pipe";
        return false;
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        error = "no child process";
        return false;
    }
    if (child == 0) {
        ::close(channel[0]);
        const BenchFigures figures = benchRunReport(benchCase, directory);
        const char *bytes = reinterpret_cast<const char *>(&figures);
        size_t left = sizeof figures;
        while (left > 0) {
            const ssize_t written = ::write(channel[1], bytes, left);
            if (written <= 0)
                ::_exit(2);
            bytes += written;
            left -= size_t(written);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    BenchFigures figures;
    char *bytes = reinterpret_cast<char *>(&figures);
    size_t got = 0;
    while (got < sizeof figures) {
        const ssize_t n = ::read(channel[0], bytes + got, sizeof figures - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(channel[0]);
    int status = 0;
    struct rusage usage;
    std::memset(&usage, 0, sizeof usage);
    ::wait4(child, &status, 0, &usage);
    // VARDEX_BENCH_KEEP=DIR keeps each case's archive there, to compare builds
    // (a discovery writes none): <system>-<latency>us.zip, a ReportCached
    // case's with its mode in front.
    const char *keep = std::getenv("VARDEX_BENCH_KEEP");
    if (keep != nullptr && got == sizeof figures && figures.archiveBytes >= 0) {
        const std::string prefix =
            benchCase.mode == BENCH_REPORT ? "" : std::string(benchModeName(benchCase.mode)) + "-";
        const std::string name = prefix + benchCase.name + "-" +
                                 std::to_string(benchCase.latencyMicroseconds) + "us.zip";
        std::error_code failure;
        std::filesystem::copy_file(std::string(directory) + "/report.zip",
                                   std::filesystem::path(keep) / name,
                                   std::filesystem::copy_options::overwrite_existing, failure);
        if (failure)
            std::fprintf(stderr, "could not keep the archive in %s: %s\n", keep,
                         failure.message().c_str());
    }
    // Measured here, in the parent, so that the child's processor time is
    // the tool's alone.
    if (got == sizeof figures && figures.archiveBytes >= 0)
        result.floorSeconds = benchFloorSeconds(std::string(directory) + "/report.zip");
    const std::string removal = std::string("rm -rf '") + directory + "'";
    if (std::system(removal.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", directory);
    if (got != sizeof figures || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "the child process failed (status " + std::to_string(status) + ")";
        return false;
    }
    result.benchCase = benchCase;
    result.figures = figures;
    result.peakKilobytes = usage.ru_maxrss;
    result.processorSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                              double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return true;
}

// Runs per case (--bench_runs=N); the best is kept.
int benchRuns = 3;

void benchReport(benchmark::State &state, BenchCase benchCase) {
    for (auto _ : state) {
        // The best of a few runs: other work on the machine only ever adds.
        BenchResult result;
        // The floor's best as well, measured after each run.
        double floorSeconds = -1;
        const int runs = benchCase.runs > 0 ? std::min(benchCase.runs, benchRuns) : benchRuns;
        for (int run = 0; run < runs; ++run) {
            BenchResult attempt;
            std::string error;
            if (!benchRunChild(benchCase, attempt, error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            if (run == 0 || attempt.figures.wallSeconds < result.figures.wallSeconds)
                result = attempt;
            if (attempt.floorSeconds >= 0 &&
                (floorSeconds < 0 || attempt.floorSeconds < floorSeconds))
                floorSeconds = attempt.floorSeconds;
        }
        result.floorSeconds = floorSeconds;
        const BenchFigures &f = result.figures;
        state.SetIterationTime(f.wallSeconds);
        state.counters["commands"] = double(f.commands);
        state.counters["devices"] = double(f.devices);
        state.counters["cmd/dev"] = f.devices ? double(f.commands) / f.devices : 0;
        state.counters["host_s"] = f.wallSeconds - f.simulatedSeconds;
        state.counters["wait_s"] = f.waitSeconds;
        state.counters["peak_MB"] = result.peakKilobytes / 1024.0;
        state.counters["archive_KB"] = f.archiveBytes > 0 ? f.archiveBytes / 1024.0 : 0;
        state.counters["repeats"] = double(f.repeats);
        benchResults.push_back(result);
    }
}

// The systems, smallest first: the demo server, then scaled servers up to the
// largest the scaled server lays out (16 controllers, 16 enclosures). One
// controller with 512 drives shows what grows with a device's children.
struct BenchSystem {
    const char *name;
    unsigned controllers;
    unsigned drives;
    unsigned enclosures;
    bool large; // run once, without the ReportCached and 0 us rows
};

const BenchSystem BENCH_SYSTEMS[] = {
    {"demo", 0, 0, 0, false},
    {"1x8", 1, 8, 1, false},
    {"8x64", 8, 64, 2, false},
    {"1x512", 1, 512, 0, false},
    {"8x256+enc", 8, 256, 8, false},
    {"16x512+enc", 16, 512, 16, true},
    {"16x1024+enc", 16, 1024, 16, true},
};

// The system the per-device figures of the largest are compared with.
const char *const BENCH_REFERENCE_SYSTEM = "8x64";

// Every system with the whole report at 100 us and, but for the large
// systems, at 0 us (the run's processor work alone, which callgrind counts);
// both discoveries at 100 us; the cached report at 100 us but for the large
// systems.
std::vector<BenchCase> benchCases() {
    std::vector<BenchCase> cases;
    for (BenchMode mode :
         {BENCH_REPORT, BENCH_DISCOVERY, BENCH_DISCOVERY_CACHED, BENCH_REPORT_CACHED})
        for (const BenchSystem &system : BENCH_SYSTEMS)
            for (unsigned latency : {0u, 100u}) {
                const bool wanted = latency == 100 ? !(system.large && mode == BENCH_REPORT_CACHED)
                                                   : mode == BENCH_REPORT && !system.large;
                if (wanted)
                    cases.push_back({mode, system.name, system.controllers, system.drives,
                                     system.enclosures, latency, system.large ? 1 : 0});
            }
    return cases;
}

const char *benchModeName(BenchMode mode) {
    return mode == BENCH_REPORT             ? "Report"
           : mode == BENCH_DISCOVERY        ? "Discovery"
           : mode == BENCH_DISCOVERY_CACHED ? "DiscoveryCached"
                                            : "ReportCached";
}

// The systems the stretch target holds for: those of the reference
// system's size (8x64) and up.
const unsigned BENCH_STRETCH_DEVICES = 500;

// Peak memory allowed: a fixed part and a part per device.
const double BENCH_PEAK_BASE_KILOBYTES = 14 * 1024;
const double BENCH_PEAK_DEVICE_KILOBYTES = 60;
long benchPeakLimitKilobytes(unsigned devices) {
    return long(BENCH_PEAK_BASE_KILOBYTES + BENCH_PEAK_DEVICE_KILOBYTES * devices);
}

// The systems whose processor time per device at 0 us is compared with a
// baseline's, and the factor it is to be lower by; and the multiple of the
// physical floor their processor time is to stay within.
const char *const BENCH_SPEEDUP_SYSTEMS[] = {"8x64", "8x256+enc"};
const double BENCH_SPEEDUP_TARGET = 1.4;
const double BENCH_FLOOR_TARGET = 2.5;

double benchCpuPerDevice(const BenchResult &r) {
    return r.figures.devices ? r.processorSeconds * 1000.0 / r.figures.devices : 0.0;
}

// The processor ms per device of an earlier run, by "mode system latency".
std::map<std::string, double> benchBaseline;

std::string benchBaselineKey(const std::string &mode, const std::string &system, unsigned latency) {
    return mode + " " + system + " " + std::to_string(latency);
}
std::string benchBaselineKey(const char *mode, const BenchResult &r) {
    return benchBaselineKey(mode, r.benchCase.name, r.benchCase.latencyMicroseconds);
}

// Reads the tables an earlier run printed (this benchmark's output, saved):
// after a line that names a mode, each row's system, latency and ms/dev
// (the fifteenth column).
bool benchReadBaseline(const char *path) {
    FILE *file = std::fopen(path, "r");
    if (file == nullptr)
        return false;
    char line[4096];
    std::string mode;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        std::vector<std::string> words;
        for (char *word = std::strtok(line, " \t\r\n"); word != nullptr;
             word = std::strtok(nullptr, " \t\r\n"))
            words.push_back(word);
        if (words.size() == 1) {
            mode = words[0];
            continue;
        }
        if (mode.empty() || words.size() < 15 || words[0] == "system")
            continue;
        char *end = nullptr;
        const unsigned long latency = std::strtoul(words[1].c_str(), &end, 10);
        if (end == nullptr || *end != '\0')
            continue;
        const double perDevice = std::strtod(words[14].c_str(), &end);
        if (end != nullptr && *end == '\0')
            benchBaseline[benchBaselineKey(mode, words[0], unsigned(latency))] = perDevice;
    }
    std::fclose(file);
    return true;
}

// The table of the figures of one mode and its targets, after the
// benchmark's own lines. Device time: the latency added to the commands and
// the waits; host time: wall time less the latency (the waits take none).
void benchPrintTable(BenchMode mode) {
    std::printf("\n%s\n%-11s %6s %7s %8s %7s %6s %7s %7s %7s %7s %7s %7s %7s %7s %8s %7s %9s "
                "%7s %7s %8s %7s %s\n",
                benchModeName(mode), "system", "us/cmd", "devices", "commands", "cmd/dev", "waits",
                "cmd s", "wait s", "wall s", "host s", "host %", "sim s", "tool %", "cpu ms",
                "ms/dev", "peak MB", "KB/dev", "archiveKB", "repeats", "floor ms", "x floor",
                "exit");
    const BenchResult *reference = nullptr, *largest = nullptr;
    bool hostMet = true;
    double worstHostShare = 0;
    std::string worstHostSystem;
    // The stretch: host time within half the device time on every system of
    // the reference's size and up.
    bool halfMet = true;
    double worstHalfShare = 0;
    std::string worstHalfSystem;
    unsigned long long repeats = 0, servedRepeats = 0;
    std::vector<const BenchResult *> atLatency;
    const BenchResult *worstPeak = nullptr;
    bool peakMet = true;
    std::vector<const BenchResult *> atZero;
    for (const BenchResult &r : benchResults) {
        if (r.benchCase.mode != mode)
            continue;
        const BenchFigures &f = r.figures;
        // host: wall less the added latency; sim: the simulated kernel's own
        // work; the tool's share leaves that out as well.
        const double host = f.wallSeconds - f.simulatedSeconds;
        const double simulator = f.simulatorSeconds - f.simulatedSeconds;
        const double deviceSeconds = f.simulatedSeconds + f.waitSeconds;
        const double perDevice = f.devices ? double(f.commands) / f.devices : 0;
        const double hostShare = deviceSeconds > 0 ? 100.0 * host / deviceSeconds : 0;
        const double toolShare = deviceSeconds > 0 ? 100.0 * (host - simulator) / deviceSeconds : 0;
        const auto percent = [deviceSeconds](double share) {
            return deviceSeconds > 0 ? std::to_string(int(share + 0.5)) + "%" : std::string("-");
        };
        const std::string floorText =
            r.floorSeconds > 0 ? benchFormat("%.0f", r.floorSeconds * 1000.0) : "-";
        const std::string floorMultiple =
            r.floorSeconds > 0 ? benchFormat("%.2fx", r.processorSeconds / r.floorSeconds) : "-";
        std::printf("%-11s %6u %7u %8llu %7.2f %6llu %7.3f %7.3f %7.3f %7.3f %7s %7.3f %7s %7.0f "
                    "%8.4f %7.1f %7.1f %9.1f %7llu %8s %7s %d %s\n",
                    r.benchCase.name, r.benchCase.latencyMicroseconds, f.devices, f.commands,
                    perDevice, f.waits, f.simulatedSeconds, f.waitSeconds, f.wallSeconds, host,
                    percent(hostShare).c_str(), simulator, percent(toolShare).c_str(),
                    r.processorSeconds * 1000.0, benchCpuPerDevice(r), r.peakKilobytes / 1024.0,
                    f.devices ? double(r.peakKilobytes) / f.devices : 0.0,
                    f.archiveBytes > 0 ? f.archiveBytes / 1024.0 : 0.0, f.repeats,
                    floorText.c_str(), floorMultiple.c_str(), f.exitCode, f.lastOutput);
        // The case with the least room left under its limit (or the most over).
        const long peakLimit = benchPeakLimitKilobytes(f.devices);
        if (worstPeak == nullptr ||
            r.peakKilobytes - peakLimit >
                worstPeak->peakKilobytes - benchPeakLimitKilobytes(worstPeak->figures.devices))
            worstPeak = &r;
        peakMet = peakMet && r.peakKilobytes <= peakLimit;
        if (r.benchCase.latencyMicroseconds == 0)
            for (const char *system : BENCH_SPEEDUP_SYSTEMS)
                if (std::strcmp(r.benchCase.name, system) == 0)
                    atZero.push_back(&r);
        if (r.benchCase.latencyMicroseconds > 0) {
            hostMet = hostMet && hostShare <= 10.0;
            if (hostShare >= worstHostShare) {
                worstHostShare = hostShare;
                worstHostSystem = r.benchCase.name;
            }
            if (f.devices >= BENCH_STRETCH_DEVICES) {
                halfMet = halfMet && hostShare <= 50.0;
                if (hostShare >= worstHalfShare) {
                    worstHalfShare = hostShare;
                    worstHalfSystem = r.benchCase.name;
                }
            }
            if (std::strcmp(r.benchCase.name, BENCH_REFERENCE_SYSTEM) == 0)
                reference = &r;
            largest = &r;
            atLatency.push_back(&r);
            repeats += f.repeats;
            servedRepeats += f.servedRepeats;
        }
    }
    if (worstPeak != nullptr)
        std::printf("targets (%s, every case):\n  peak memory <= %.0f MB + %.0f KB per device: %s "
                    "(nearest its limit: %s at %u us: %.1f MB of %.1f MB)\n",
                    benchModeName(mode), BENCH_PEAK_BASE_KILOBYTES / 1024.0,
                    BENCH_PEAK_DEVICE_KILOBYTES, peakMet ? "met" : "MISSED",
                    worstPeak->benchCase.name, worstPeak->benchCase.latencyMicroseconds,
                    worstPeak->peakKilobytes / 1024.0,
                    benchPeakLimitKilobytes(worstPeak->figures.devices) / 1024.0);
    // Against an earlier run's table (--bench_baseline=FILE).
    for (const BenchResult *r : atZero) {
        const auto old = benchBaseline.find(benchBaselineKey(benchModeName(mode), *r));
        if (old == benchBaseline.end() || benchCpuPerDevice(*r) <= 0)
            continue;
        const double speedup = old->second / benchCpuPerDevice(*r);
        std::printf("  processor time per device, %s at 0 us: %.4f ms against %.4f ms of the "
                    "baseline, %.2fx lower (>= %.1fx): %s\n",
                    r->benchCase.name, benchCpuPerDevice(*r), old->second, speedup,
                    BENCH_SPEEDUP_TARGET, speedup >= BENCH_SPEEDUP_TARGET ? "met" : "MISSED");
    }
    // Against the physical floor measured in this run.
    for (const BenchResult *r : atZero) {
        if (r->floorSeconds <= 0)
            continue;
        const double multiple = r->processorSeconds / r->floorSeconds;
        std::printf("  processor time, %s at 0 us: %.0f ms, %.2fx the physical floor of %.0f ms "
                    "(zlib deflating the members at the archive's level) (<= %.1fx): %s\n",
                    r->benchCase.name, r->processorSeconds * 1000.0, multiple,
                    r->floorSeconds * 1000.0, BENCH_FLOOR_TARGET,
                    multiple <= BENCH_FLOOR_TARGET ? "met" : "MISSED");
    }
    if (largest == nullptr)
        return;
    std::printf("targets (%s, at 100 us):\n", benchModeName(mode));
    std::printf("  host time <= 10%% of the device time (commands x latency + waits) on every "
                "system: %s (worst %.0f%%, %s)\n",
                hostMet ? "met" : "MISSED", worstHostShare, worstHostSystem.c_str());
    if (!worstHalfSystem.empty())
        std::printf("  host time <= 50%% of the device time on every system of %u devices and "
                    "more: %s (worst %.0f%%, %s)\n",
                    BENCH_STRETCH_DEVICES, halfMet ? "met" : "MISSED", worstHalfShare,
                    worstHalfSystem.c_str());
    if (reference != nullptr && reference != largest && reference->figures.devices > 0 &&
        largest->figures.devices > 0) {
        // Processor time stands in for the instruction count, which the
        // machine's counters may not give (callgrind measures it).
        const double growth = (largest->processorSeconds / largest->figures.devices) /
                              (reference->processorSeconds / reference->figures.devices);
        std::printf("  processor time per device, %s / %s: %.2fx (<= 1.2x): %s\n",
                    largest->benchCase.name, reference->benchCase.name, growth,
                    growth <= 1.2 ? "met" : "MISSED");
    }
    // Peak memory between successive systems: bytes per added device.
    std::printf("  peak memory per added device:");
    for (size_t i = 1; i < atLatency.size(); ++i) {
        const BenchResult &a = *atLatency[i - 1], &b = *atLatency[i];
        if (b.figures.devices <= a.figures.devices)
            continue;
        std::printf(" %s %.0f KB", b.benchCase.name,
                    double(b.peakKilobytes - a.peakKilobytes) /
                        double(b.figures.devices - a.figures.devices));
    }
    std::printf("\n");
    std::printf("  commands sent twice with the same bytes to one device: %llu, to the array "
                "controllers the command cache serves: %llu (0): %s\n",
                repeats, servedRepeats, servedRepeats == 0 ? "met" : "MISSED");
    // Once per system: the latency does not change what is sent.
    std::string shown;
    for (const BenchResult &r : benchResults)
        if (r.benchCase.mode == mode && r.figures.repeats > 0 && shown != r.benchCase.name) {
            shown = r.benchCase.name;
            std::printf("  most repeated commands, %s (times, node, request, bytes):\n%s",
                        r.benchCase.name, r.figures.topRepeats);
            if (r.figures.servedRepeats > 0)
                std::printf("  repeats to the served controllers by command, %s (repeats, "
                            "request, bytes):\n%s",
                            r.benchCase.name, r.figures.topServed);
        }
}

} // namespace

int main(int argc, char **argv) {
    // --bench_runs=N: the runs per case, before the benchmark's own options.
    const std::string runsOption = "--bench_runs=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], runsOption.c_str(), runsOption.size()) == 0) {
            benchRuns = std::max(1, std::atoi(argv[i] + runsOption.size()));
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            --i;
        }
    // --bench_baseline=FILE: an earlier run's output to compare with.
    const std::string baselineOption = "--bench_baseline=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], baselineOption.c_str(), baselineOption.size()) == 0) {
            if (!benchReadBaseline(argv[i] + baselineOption.size())) {
                std::fprintf(stderr, "cannot read %s\n", argv[i] + baselineOption.size());
                return 1;
            }
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            --i;
        }
    static const std::vector<BenchCase> cases = benchCases();
    for (const BenchCase &benchCase : cases) {
        const std::string name = std::string(benchModeName(benchCase.mode)) + "/" + benchCase.name +
                                 "/" + std::to_string(benchCase.latencyMicroseconds) + "us";
        benchmark::RegisterBenchmark(name.c_str(), benchReport, benchCase)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchPrintTable(BENCH_REPORT);
    benchPrintTable(BENCH_DISCOVERY);
    benchPrintTable(BENCH_DISCOVERY_CACHED);
    benchPrintTable(BENCH_REPORT_CACHED);
    return 0;
}
