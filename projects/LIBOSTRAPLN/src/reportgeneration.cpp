#include "reportgenerator.h"

#include "ostracommonservices.h"
#include "plnglobals.h"
#include "reportpresentation.h"
#include "reportreenumeratepredicate.h"

#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "koralversion.h"
#include "safec.h"
#include "threadnames.h"

#include <cstddef>
#include <vector>

namespace {

namespace GenerationIds = Interface::KORALMod::Device;

const char *const GENERATION_PALISKO_VERSION = "ATTR_NAME_PALISKO_VERSION";

// The documents' writer takes a device's node when it is appended and again
// when its walk is done: it runs at most four devices behind the walk, which
// holds their nodes meanwhile.
const std::size_t GENERATION_WRITER_JOBS = 2 * 4;

// A header property of the report: a "MetaProperty" with an id and a value.
Common::shared_ptr<OSTRAPLN_PRIVATE::Property> generationHeader(const std::string &id,
                                                                const std::string &value) {
    Common::shared_ptr<OSTRAPLN_PRIVATE::PropertyComposite> header(
        new OSTRAPLN_PRIVATE::PropertyComposite(OSTRAPLN_PRIVATE::CKVRPresenter::getDisplayName(
            Interface::DiagnosticMod::AttributeComposite::ATTR_NAME_MEMBER)));
    header->m_attributes["id"] = id;
    header->m_attributes["value"] = value;
    return Common::shared_ptr<OSTRAPLN_PRIVATE::Property>(header);
}

// The device-model library's version: the low byte of each number, then
// its build date.
std::string generationModuleVersion() {
    char text[128];
    sprintf_s(text, sizeof(text), "%u.%u.%u.%u %s", Interface::KORALMod::getVersionMajor() & 0xffu,
              Interface::KORALMod::getVersionMinor() & 0xffu,
              Interface::KORALMod::getVersionRevision() & 0xffu,
              Interface::KORALMod::getVersionBuild() & 0xffu, Interface::KORALMod::getBuildDate());
    return text;
}

// The root's children taken before the tree is walked, so that a
// re-enumeration below one of them cannot move the walk.
std::vector<Common::shared_ptr<Core::Device>>
generationSelectedChildren(const Common::shared_ptr<Core::Device> &root,
                           const std::string &selection) {
    std::vector<Common::shared_ptr<Core::Device>> children;
    for (Core::DeviceList::iterator child = root->ChildrenBegin(); child != root->ChildrenEnd();
         ++child)
        if (OSTRAPLN_PRIVATE::selectionHolds(
                selection, (*child)->getAttributeAsString(GenerationIds::ATTR_NAME_UNIQUE_ID)))
            children.push_back(*child);
    return children;
}

OSTRAPLN_PRIVATE::CReportGenerator &generationOf(void *userData) {
    return *static_cast<OSTRAPLN_PRIVATE::CReportGenerator *>(userData);
}

// The progress of the generator's fields with the device total recounted
// over the whole tree and no device reported yet (a callback's answer is
// not kept).
void generationRecount(OSTRAPLN_PRIVATE::CReportGenerator &generator,
                       const std::string &selection) {
    generator.m_devicesTotal = generator.countTree(OSTRAPLN_PRIVATE::PLNGlobals.m_root, selection);
    generator.m_reporter->ReportState(generator.m_controllersSeen,
                                      generator.m_controllerDeviceIndex,
                                      generator.m_controllerDeviceCount, generator.m_controllerText,
                                      0, generator.m_devicesTotal, generator.m_deviceText);
}

} // namespace

namespace OSTRAPLN_PRIVATE {

bool CReportGenerator::GenerateReport(
    KVRStateReporter *reporter, const std::string &selection, bool consoleReport, bool ssdReport,
    const std::function<void()> &afterWalk,
    const std::function<void(const Common::shared_ptr<Core::Device> &)> &beforeSection) {
    m_reporter = reporter;
    m_controllerDeviceIndex = 0;
    m_controllerDeviceCount = 0;
    m_devicesReported = 0;
    m_devicesTotal = 0;
    m_controllerText.clear();
    m_deviceText.clear();
    m_consoleReport = consoleReport;
    m_ssdReport = ssdReport;
    m_streamWriter.reset();
    m_streamed.reset();
    m_deniedNodes.reset();
    // Without a reporter the report always goes on.
    bool goOn = true;
    auto progress = [this, &goOn]() {
        if (m_reporter != nullptr)
            goOn = m_reporter->ReportState(m_controllersSeen, m_controllerDeviceIndex,
                                           m_controllerDeviceCount, m_controllerText,
                                           m_devicesReported, m_devicesTotal, m_deviceText);
    };
    if (m_reporter != nullptr)
        goOn = m_reporter->ReportState(0, 0, 0, std::string(), 0, 0, std::string());

    Common::shared_ptr<PropertyComposite> tree =
        PropertyFactory::GetRoot(ssdReport ? "SSDWearGaugeReport" : "KVRReport");
    tree->AddChild(generationHeader(m_versionLabel, m_versionText));
    tree->AddChild(generationHeader("Diagnostic Module Version", generationModuleVersion()));
    // The report's time is its start, before anything is re-enumerated.
    const std::string timeGenerated = currentTimeText();

    m_controllersSeen = 0;
    progress();

    const Common::shared_ptr<Core::Device> root = PLNGlobals.m_root;
    {
        ReportTopLevelControllerPredicate predicate(
            &DiscoverTopLevelController, &ReportTopLevelController, &ReportDevice, this, selection);
        if (root.isNull()) {
            // No tree: nothing to re-enumerate or report.
        } else if (selection.empty()) {
            OSTRACOMMON::resetDeviceCaches(root);
            root->Reenumerate(predicate);
            progress();
        } else {
            for (const Common::shared_ptr<Core::Device> &child :
                 generationSelectedChildren(root, selection)) {
                OSTRACOMMON::resetDeviceCaches(child);
                child->Reenumerate(predicate);
            }
        }
    }

    if (!root.isNull() && root->hasAttribute(GENERATION_PALISKO_VERSION))
        tree->AddChild(generationHeader("PALISKO Version",
                                        root->getAttributeAsString(GENERATION_PALISKO_VERSION)));
    tree->AddChild(generationHeader("Time Generated", timeGenerated));
    // The root the walk appends to, by address: while the writer runs, its
    // count is the writer's.
    PropertyComposite *const top = PropertyFactory::GetRoot(std::string()).get();
    if (m_streamDocuments && !consoleReport && !ssdReport && StreamedDocuments::usable()) {
        m_streamed.reset(new StreamedDocuments(tree));
        // The writer converts diagnostic trees with the presenter's tables:
        // they are filled here, before it starts.
        CKVRPresenter::getDisplayName(std::string());
        // From here on the tree is the writer's: the walk hands it each node.
        m_streamWriter.reset(new Common::Synchronization::SerialWorker(
            GENERATION_WRITER_JOBS, Common::ThreadNames::DOCUMENTS));
    }

    m_devicesTotal = countDevices(root, selection);
    m_devicesReported = 0;
    progress();

    // The walk stops by itself on a stop answer; every selected controller
    // is still handed to it.
    m_beforeSection = beforeSection;
    if (!root.isNull()) {
        if (selection.empty())
            reportSection(root, top, consoleReport, ssdReport);
        else
            for (const Common::shared_ptr<Core::Device> &child :
                 generationSelectedChildren(root, selection))
                reportSection(child, top, consoleReport, ssdReport);
    }
    m_beforeSection = nullptr;
    // Every device written, the writer's thread ends and the tree is this
    // thread's again.
    m_streamWriter.reset();
    if (afterWalk && goOn)
        afterWalk();
    // The nodes refused that no controller's or adapter's section took
    // stand at the report's top; the SSD wear-gauge report notes them all
    // after its controllers.
    if (ssdReport) {
        const Common::shared_ptr<PropertyComposite> note =
            deniedNodesNote(m_deniedNodes.takeRest());
        if (!note.isNull())
            tree->AddChild(note);
    } else {
        const Common::shared_ptr<PropertyComposite> holder =
            deniedNodesHolder(m_deniedNodes.takeRest());
        if (!holder.isNull() && m_streamed)
            m_streamed->placeTop(holder);
        else if (!holder.isNull())
            tree->InsertChild(deniedNodesHolderPosition(*tree), holder);
    }
    if (m_streamed)
        m_streamed->finish();
    progress();
    return goOn;
}

void CReportGenerator::DiscoverTopLevelController(Common::shared_ptr<Core::Device>, void *userData,
                                                  const std::string &idList) {
    CReportGenerator &generator = generationOf(userData);
    if (generator.m_reporter != nullptr)
        generationRecount(generator, idList);
}

void CReportGenerator::ReportTopLevelController(Common::shared_ptr<Core::Device> device,
                                                void *userData, const std::string &idList) {
    CReportGenerator &generator = generationOf(userData);
    ++generator.m_controllersSeen;
    if (generator.m_reporter == nullptr)
        return;
    generator.m_controllerText = getDeviceDisplayName(device);
    generationRecount(generator, idList);
}

void CReportGenerator::ReportDevice(Common::shared_ptr<Core::Device> device, void *userData,
                                    const std::string &idList) {
    DiscoverTopLevelController(device, userData, idList);
}

} // namespace OSTRAPLN_PRIVATE
