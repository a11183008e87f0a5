#include "plreporthelper.h"

#include "controllerlogs.h"
#include "ostracommonservices.h"
#include "plnglobals.h"
#include "reportarchive.h"

#include "devicenode.h"

#include "endingsignals.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "threadnames.h"
#include "threads.h"
#include "timeseam.h"

#include <pthread.h>

namespace {

namespace ThreadStorage = Interface::StorageMod;

// Without a selection the report takes every controller and adapter at the
// top of the tree, found afresh (top level only), in child order.
std::string threadControllerIds() {
    const Common::shared_ptr<Core::Device> root = OSTRAPLN_PRIVATE::PLNGlobals.m_root;
    std::string ids;
    if (root.isNull())
        return ids;
    OSTRACOMMON::resetDeviceCaches(root);
    OSTRACOMMON::TopLevelReenumeratePredicate predicate(root);
    root->Reenumerate(predicate);
    for (Core::DeviceList::iterator child = root->ChildrenBegin(); child != root->ChildrenEnd();
         ++child) {
        const std::string type =
            (*child)->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_TYPE);
        if (type != ThreadStorage::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER &&
            type != ThreadStorage::FailedArrayController::ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER &&
            type != ThreadStorage::HostBusAdapter::ATTR_VALUE_TYPE_HBA)
            continue;
        if (!ids.empty())
            ids += ",";
        ids += (*child)->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID);
    }
    return ids;
}

} // namespace

namespace OSTRAPLN_PRIVATE {

// Guards the progress values and texts shared with the polling thread.
pthread_mutex_t progressMutex = PTHREAD_MUTEX_INITIALIZER;

PLReportHelper::PLReportHelper()
    : m_generator(), m_controllerOrdinal(0), m_deviceText(), m_detailText(), m_counter1(0),
      m_counter2(0), m_counter3(0), m_counter4(0), m_running(false), m_formatting(false),
      m_continue(true), m_zipFile(), m_zipHandle(nullptr), m_startFailed(false), m_thread(),
      m_threadPending(false) {}

// A report still running at exit is stopped at its next progress report and
// waited for, so that it never works on a library being torn down.
PLReportHelper::~PLReportHelper() { EndReport(); }

void PLReportHelper::EndReport() {
    if (m_running)
        Cancel();
    WaitForReport();
    m_generator.releaseDocuments();
}

PLReportHelper::ThreadStarter PLReportHelper::sm_threadStarter = &pthread_create;
PLReportHelper::ThreadJoiner PLReportHelper::sm_threadJoiner = &pthread_join;

namespace {

// The report thread's start: the thread named for what it runs, with an
// alternate signal stack (so that a stack overflow on it still removes the
// output file), then the report (an inline report runs on its caller's
// thread, which keeps its name).
void *reportThreadEntry(void *argument) {
    Common::ensureAlternateSignalStack();
    Common::Synchronization::nameThisThread(Common::ThreadNames::REPORT);
    return PLReportHelper::GenerateReportThreadFunc(argument);
}

} // namespace

void PLReportHelper::WaitForReport() {
    if (!m_threadPending || pthread_equal(pthread_self(), m_thread))
        return;
    sm_threadJoiner(m_thread, nullptr);
    m_threadPending = false;
}

// The report is marked running before its thread exists, so that a poll
// never sees it finished before it began, and the continue flag is set here
// rather than by the thread, so that a cancel made meanwhile holds. One
// report runs at a time: an asynchronous start while one runs is ignored,
// and an inline one waits for it to end.
void PLReportHelper::StartReport(const std::string &ids, bool console, bool ssd, bool zip,
                                 bool async, OSTRAPLN::ReportCallback callback, void *userData) {
    if (async && m_running)
        return;
    if (m_threadPending && pthread_equal(pthread_self(), m_thread)) {
        // Started from the report thread itself (its callback): that thread
        // cannot wait for itself, so it is let go and cleans up alone.
        pthread_detach(m_thread);
        m_threadPending = false;
    }
    WaitForReport();
    m_formatting = false;
    m_startFailed = false;
    ReportThreadArgument *argument =
        new ReportThreadArgument{this, ids, console, ssd, zip, callback, userData};
    pthread_mutex_lock(&progressMutex);
    m_controllerOrdinal = 0;
    m_counter1 = 0;
    m_counter2 = 0;
    m_counter3 = 0;
    m_counter4 = 0;
    m_deviceText.clear();
    m_detailText.clear();
    pthread_mutex_unlock(&progressMutex);
    m_continue = true;
    m_running = true;
    if (!async) {
        GenerateReportThreadFunc(argument);
        return;
    }
    if (sm_threadStarter(&m_thread, nullptr, &reportThreadEntry, argument) == 0) {
        m_threadPending = true;
        return;
    }
    // No thread, no report: the caller sees none running and the failure.
    delete argument;
    m_startFailed = true;
    m_running = false;
}

namespace {

// The report of one start, everything it makes for itself (its device node
// session, the adapter listing, the members kept) released before it
// returns.
void generateReportOfStart(PLReportHelper &helper, const ReportThreadArgument &argument) {
    pthread_mutex_lock(&progressMutex);
    helper.m_controllerOrdinal = 0;
    helper.m_counter3 = 0;
    helper.m_counter4 = 0;
    pthread_mutex_unlock(&progressMutex);

    // Each device node is opened once for all of this report's commands.
    Interface::SysMod::DeviceNodeSession nodes;
    std::string ids = argument.ids;
    if (ids.empty())
        ids = threadControllerIds();
    // One time stamp for every member of this report's archive.
    const std::time_t timeStamp = Common::now();
    // The archive's adapter listing opens volume nodes the report may not:
    // it is found before the walk, so that the report places the nodes the
    // system refuses it with the others.
    ListedAdapters listed;
    if (argument.zip)
        listed = findListedAdapters();
    // A diagnostic report bound for an archive is written during the walk.
    helper.m_generator.m_streamDocuments = argument.zip;
    // A report's archive members whose making reaches devices are made
    // during the report and kept, so that it names every node its archive was
    // refused: each array controller's crash dump and debug token (a
    // diagnostic report's) as the walk comes to the controller, before its
    // section takes its refusals; the tree dump, which re-enumerates every
    // controller and adapter (a selection's or not), after the walk, before
    // the report places the refusals no section took.
    KeptMembers deviceMembers;
    bool deviceMembersMade = false;
    const bool diagnostic = !argument.ssd;
    const auto makeControllerDump = [&deviceMembers](const Core::DevicePtr &device) {
        addControllerDump(deviceMembers, device);
    };
    const auto makeDeviceMembers = [&helper, &ids, &listed, &deviceMembers, &deviceMembersMade,
                                    diagnostic]() {
        helper.m_formatting = true;
        // A diagnostic report's tree dump starts from the top of the tree
        // refreshed, as its archive's members that reach devices always have.
        if (diagnostic)
            refreshTopOfTree();
        addDeviceMembers(deviceMembers, ids, false, &listed);
        deviceMembersMade = true;
    };
    const bool ok = helper.m_generator.GenerateReport(
        &helper, ids, argument.console, argument.ssd,
        argument.zip ? std::function<void()>(makeDeviceMembers) : std::function<void()>(),
        argument.zip && diagnostic
            ? std::function<void(const Core::DevicePtr &)>(makeControllerDump)
            : std::function<void(const Core::DevicePtr &)>());
    helper.m_generator.m_streamDocuments = false;
    helper.m_formatting = true;
    if (ok && argument.zip)
        helper.BuildReportArchive(ids, argument.ssd, timeStamp,
                                  deviceMembersMade ? &deviceMembers : nullptr, &listed);
    // Closed before the report is seen to end, also where the caller's own
    // session outlives this one.
    nodes.closeAll();
}

} // namespace

// The report is seen to end only once everything it made for itself is
// gone (its node session ended, which takes the sessions' lock; its listing
// and members freed): the caller that sees it end goes on with the
// process's state, and may tear it down, while the thread only returns.
void *PLReportHelper::GenerateReportThreadFunc(void *pointer) {
    ReportThreadArgument *argument = static_cast<ReportThreadArgument *>(pointer);
    PLReportHelper &helper = *argument->helper;
    helper.m_running = true;
    generateReportOfStart(helper, *argument);
    helper.m_running = false;
    if (argument->callback != nullptr)
        argument->callback(argument->userData);
    delete argument;
    return nullptr;
}

bool PLReportHelper::ReportState(uint32_t controllerOrdinal, uint32_t counter1, uint32_t counter2,
                                 const std::string &detailText, uint32_t counter3,
                                 uint32_t counter4, const std::string &deviceText) {
    pthread_mutex_lock(&progressMutex);
    m_controllerOrdinal = static_cast<int32_t>(controllerOrdinal);
    m_counter1 = static_cast<int32_t>(counter1);
    m_counter2 = static_cast<int32_t>(counter2);
    m_detailText = detailText;
    m_counter3 = static_cast<int32_t>(counter3);
    m_counter4 = static_cast<int32_t>(counter4);
    m_deviceText = deviceText;
    const bool goOn = m_continue;
    pthread_mutex_unlock(&progressMutex);
    return goOn;
}

// The counters come back widened with their sign; the controller ordinal is
// not handed out.
void PLReportHelper::GetProgress(std::string &deviceText, std::string &detailText,
                                 int64_t &counter1, int64_t &counter2, int64_t &counter3,
                                 int64_t &counter4) {
    pthread_mutex_lock(&progressMutex);
    deviceText = m_deviceText;
    detailText = m_detailText;
    counter1 = m_counter1;
    counter2 = m_counter2;
    counter3 = m_counter3;
    counter4 = m_counter4;
    pthread_mutex_unlock(&progressMutex);
}

void PLReportHelper::Cancel() { m_continue = false; }

} // namespace OSTRAPLN_PRIVATE
