#include "reportgenerator.h"

#include "libostrapln.h"
#include "plnglobals.h"

#include "interfacekoralmod.h"
#include "interfacestoragemod.h"

namespace OSTRAPLN_PRIVATE {

namespace {

namespace SM = Interface::StorageMod;

} // namespace

CReportGenerator::CReportGenerator()
    : m_currentDevice(), m_reporter(nullptr), m_controllersSeen(0), m_controllerDeviceIndex(0),
      m_controllerDeviceCount(0), m_devicesTotal(0), m_devicesReported(0), m_consoleReport(false),
      m_ssdReport(false), m_treeCounted(false), m_treeCountRoot(nullptr), m_treeCountSelection(),
      m_treeCountChanges(0), m_treeCount(0) {
    const char *const controllers[] = {
        SM::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
        SM::FailedArrayController::ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER,
        SM::HostBusAdapter::ATTR_VALUE_TYPE_HBA,
    };
    const char *const drives[] = {
        SM::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
        SM::NonZentaArrayPhysicalDrive::ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE,
    };
    const char *const others[] = {
        SM::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE,
        SM::Array::ATTR_VALUE_TYPE_ARRAY,
        SM::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE,
        SM::TapeDrive::ATTR_VALUE_TYPE_TAPE_DRIVE,
        SM::SEP::ATTR_VALUE_TYPE_SEP,
        SM::Expander::ATTR_VALUE_TYPE_EXPANDER,
    };
    for (const char *type : controllers) {
        m_reportTypes.insert(type);
        m_ssdReportTypes.insert(type);
        m_ssdSectionTypes.insert(type);
    }
    for (const char *type : drives) {
        m_reportTypes.insert(type);
        m_ssdReportTypes.insert(type);
        m_ssdSectionTypes.insert(type);
    }
    for (const char *type : others)
        m_reportTypes.insert(type);
    m_ssdSectionTypes.insert(SM::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE);
}

CReportGenerator::~CReportGenerator() {}

uint32_t CReportGenerator::countDevices(const Common::shared_ptr<Core::Device> &device,
                                        const std::string &selection) {
    if (device.isNull())
        return 0;
    // The progress recounts the whole tree after every device: the types are
    // read in place and compared with texts made once.
    static const std::string failedArrayController =
        SM::FailedArrayController::ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER;
    static const std::string arrayController =
        SM::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER;
    static const std::string modRoot = Interface::KORALMod::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT;
    static const std::string typeName = Interface::KORALMod::Device::ATTR_NAME_TYPE;
    std::string scratch;
    const std::string &type = device->getAttributeText(typeName, scratch);
    uint32_t count = 0;
    if (m_reportTypes.find(type) != m_reportTypes.end()) {
        bool topLevel = type == failedArrayController;
        if (type == arrayController) {
            Common::shared_ptr<Core::Device> parent = device->GetParent();
            std::string parentScratch;
            topLevel =
                !parent.isNull() && parent->getAttributeText(typeName, parentScratch) == modRoot;
        }
        // A top-level controller outside the selection counts nothing below
        // it either; adapters and everything else always count.
        if (!selection.empty() && topLevel &&
            !selectionHolds(selection, device->getAttributeAsString(
                                           Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID)))
            return 0;
        count = 1;
    }
    Core::DeviceList::iterator child = device->ChildrenBegin();
    const Core::DeviceList::iterator end = device->ChildrenEnd();
    for (; child != end; ++child)
        count += countDevices(*child, selection);
    return count;
}

uint32_t CReportGenerator::countTree(const Common::shared_ptr<Core::Device> &root,
                                     const std::string &selection) {
    // The progress recounts after every device of every pass; the passes
    // after the first mostly change nothing. The changes are read before
    // the walk, so a change during it makes the next call walk again.
    const unsigned long long changes = Core::deviceTreeChanges();
    if (m_treeCounted && changes == m_treeCountChanges && root.get() == m_treeCountRoot &&
        selection == m_treeCountSelection)
        return m_treeCount;
    m_treeCount = countDevices(root, selection);
    m_treeCounted = true;
    m_treeCountChanges = changes;
    m_treeCountRoot = root.get();
    m_treeCountSelection = selection;
    return m_treeCount;
}

} // namespace OSTRAPLN_PRIVATE

namespace OSTRAPLN_PRIVATE {

// Renders the current tree from scratch, so one finished tree serves every
// format in any order.
std::string CReportGenerator::formatReport(int format) {
    if (format < OSTRAPLN::FORMAT_HTML || format > OSTRAPLN::FORMAT_TEXT)
        return std::string();
    Common::OutputStreamToBuffer stream;
    PropertyFactory::GetRoot(std::string())->Generate(stream, format, m_ssdReport, 0);
    std::string text = stream.getBuffer();
    if (format == OSTRAPLN::FORMAT_XML)
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + text;
    return text;
}

} // namespace OSTRAPLN_PRIVATE
