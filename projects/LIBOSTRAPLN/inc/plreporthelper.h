#ifndef VARDEX_LIBOSTRAPLN_PLREPORTHELPER_H
#define VARDEX_LIBOSTRAPLN_PLREPORTHELPER_H

#include "compressionzip.h"
#include "controllerinfolisting.h"
#include "libostrapln.h"
#include "outputstream.h"
#include "reportgenerator.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <pthread.h>
#include <string>

namespace OSTRAPLN_PRIVATE {

class PLReportHelper;
class KeptMembers;

// The contents of one archive member: its bytes, taken exactly.
struct MemberData {
    const char *data;
    std::size_t length;
};

// What one report start hands to the report thread, which owns and frees it.
struct ReportThreadArgument {
    PLReportHelper *helper;
    std::string ids;
    bool console;
    bool ssd;
    bool zip;
    OSTRAPLN::ReportCallback callback;
    void *userData;
};

// Runs one report at a time, on a worker thread or inline, keeps its
// progress for the caller's polls and builds its archive in memory.
class PLReportHelper : public KVRStateReporter {
public:
    PLReportHelper();
    ~PLReportHelper() override;

    // --- the report thread and its progress -----------------------------

    void StartReport(const std::string &ids, bool console, bool ssd, bool zip, bool async,
                     OSTRAPLN::ReportCallback callback, void *userData);
    bool ReportState(uint32_t controllerOrdinal, uint32_t counter1, uint32_t counter2,
                     const std::string &detailText, uint32_t counter3, uint32_t counter4,
                     const std::string &deviceText) override;
    void GetProgress(std::string &deviceText, std::string &detailText, int64_t &counter1,
                     int64_t &counter2, int64_t &counter3, int64_t &counter4);
    void Cancel();
    // Cancels a report still running, waits for its thread (WaitForReport)
    // and lets go of the last report's documents: no thread a report started
    // runs once it returns.
    void EndReport();
    // The thread body; also called directly for an inline report. Takes and
    // frees a ReportThreadArgument. The report is seen to end (m_running
    // cleared) once everything it made for itself is gone; the callback
    // comes after that.
    static void *GenerateReportThreadFunc(void *argument);

    // --- the report archive ---------------------------------------------

    // Builds the finished report's archive in m_zipFile: the rendered
    // members, the controllers' spool logs, crash dumps and debug tokens
    // (diagnostic report), the device tree dump (with the adapter listing
    // the report found, or found now) and the checksum file, every member
    // dated timeStamp. The members whose making reaches devices
    // (addDeviceMembers) are those given, made before, or else made now,
    // with the adapter listing given (found before the report's walk), or
    // else found now.
    void BuildReportArchive(const std::string &ids, bool ssd, std::time_t timeStamp,
                            const KeptMembers *deviceMembers = nullptr,
                            const ListedAdapters *listing = nullptr);
    // False when the member could not be written (no open archive, or an
    // error of the zip writer).
    bool AddZipMember(const std::string &name, const std::time_t *timeStamp, const MemberData &data,
                      zipFile handle);
    std::string AppendChecksumLine(const std::string &name, const MemberData &data);
    // Closes an open archive and writes its image; returns the stream.
    // Nothing is written when there is no whole archive.
    Common::OutputStream &WriteZip(Common::OutputStream &stream);

    // Takes the first id off a comma-joined list.
    static void TakeNextId(bool &more, std::string &list, std::string &id);

    // --- state ------------------------------------------------------------

    CReportGenerator m_generator;
    int32_t m_controllerOrdinal;
    std::string m_deviceText;
    std::string m_detailText;
    int32_t m_counter1;
    int32_t m_counter2;
    int32_t m_counter3;
    int32_t m_counter4;
    // Flags shared with the polling thread without a lock (atomic bytes).
    std::atomic<bool> m_running;
    std::atomic<bool> m_formatting;
    std::atomic<bool> m_continue;
    Common::Compression::_ZipInMemoryFile m_zipFile;
    zipFile m_zipHandle;

    // --- the report thread's own handling (role: frame) -----------------

    // Creates the report thread; pthread_create unless a test puts another
    // starter in (the same contract: 0 on success, the thread id in *thread).
    typedef int (*ThreadStarter)(pthread_t *thread, const pthread_attr_t *attributes,
                                 void *(*body)(void *), void *argument);
    static ThreadStarter sm_threadStarter;
    // Waits for the report thread to end; pthread_join unless a test puts
    // another waiter in (the same contract).
    typedef int (*ThreadJoiner)(pthread_t thread, void **result);
    static ThreadJoiner sm_threadJoiner;

    // Waits for the last report thread started to end and releases it; at
    // once when none is left or when called on that thread itself.
    void WaitForReport();

    // Set when the last asynchronous start could not create its thread: no
    // report ran (GetReportStatus says so); cleared by the next start.
    std::atomic<bool> m_startFailed;
    // The last report thread started and not yet waited for (only the
    // starting thread touches these).
    pthread_t m_thread;
    bool m_threadPending;

private:
    PLReportHelper(const PLReportHelper &) = delete;
    PLReportHelper &operator=(const PLReportHelper &) = delete;
};

// A 32-bit value as 8 upper-case hexadecimal digits, most significant first.
std::string formatHex32(uint32_t value);

} // namespace OSTRAPLN_PRIVATE

#endif
