#include "reportgenerator.h"

#include "libostrapln.h"
#include "plnglobals.h"
#include "propertyrendering.h"
#include "reportescaping.h"

#include "interfacekoralmod.h"
#include "interfacestoragemod.h"

namespace OSTRAPLN_PRIVATE {

namespace {

namespace SM = Interface::StorageMod;

} // namespace

CReportGenerator::CReportGenerator()
    : m_currentDevice(), m_reporter(nullptr), m_controllersSeen(0), m_controllerDeviceIndex(0),
      m_controllerDeviceCount(0), m_devicesTotal(0), m_devicesReported(0), m_consoleReport(false),
      m_ssdReport(false), m_streamDocuments(false), m_streamed(), m_streamWriter(),
      m_treeCounted(false), m_treeCountRoot(nullptr), m_treeCountSelection(), m_treeCountChanges(0),
      m_treeCount(0) {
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

namespace {

const std::string &countTypeName() {
    static const std::string name = Interface::KORALMod::Device::ATTR_NAME_TYPE;
    return name;
}

const std::string &countModRoot() {
    static const std::string type = Interface::KORALMod::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT;
    return type;
}

// What one device adds to the count by itself: whether it is reportable,
// whether it is a top-level controller outside a non-empty selection (then
// nothing below it counts either), whether it is of the module root's type,
// and whether it read its parent, and which.
struct CountRule {
    bool own;
    bool pruned;
    bool modRoot;
    bool readsParent;
    const Core::Device *parentRead;
};

CountRule countRuleOf(const Common::set<std::string> &reportTypes, Core::Device &device,
                      const std::string &selection) {
    // The types are read in place and compared with texts made once.
    static const std::string failedArrayController =
        SM::FailedArrayController::ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER;
    static const std::string arrayController =
        SM::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER;
    CountRule rule = {false, false, false, false, nullptr};
    std::string scratch;
    const std::string &type = device.getAttributeText(countTypeName(), scratch);
    rule.modRoot = type == countModRoot();
    if (reportTypes.find(type) == reportTypes.end())
        return rule;
    rule.own = true;
    bool topLevel = type == failedArrayController;
    if (type == arrayController) {
        Common::shared_ptr<Core::Device> parent = device.GetParent();
        std::string parentScratch;
        topLevel = !parent.isNull() &&
                   parent->getAttributeText(countTypeName(), parentScratch) == countModRoot();
        rule.readsParent = true;
        rule.parentRead = parent.get();
    }
    // Adapters and everything else always count.
    rule.pruned = !selection.empty() && topLevel &&
                  !selectionHolds(selection, device.getAttributeAsString(
                                                 Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID));
    return rule;
}

} // namespace

uint32_t CReportGenerator::countDevices(const Common::shared_ptr<Core::Device> &device,
                                        const std::string &selection) {
    if (device.isNull())
        return 0;
    const CountRule rule = countRuleOf(m_reportTypes, *device, selection);
    if (rule.pruned)
        return 0;
    uint32_t count = rule.own ? 1 : 0;
    Core::DeviceList::iterator child = device->ChildrenBegin();
    const Core::DeviceList::iterator end = device->ChildrenEnd();
    for (; child != end; ++child)
        count += countDevices(*child, selection);
    return count;
}

uint32_t CReportGenerator::countTree(const Common::shared_ptr<Core::Device> &root,
                                     const std::string &selection) {
    // The changes are read before the walk, so a change during it makes the
    // next call count it.
    const unsigned long long changes = Core::deviceTreeChanges();
    const bool sameTree =
        m_treeCounted && root.get() == m_treeCountRoot && selection == m_treeCountSelection;
    if (sameTree && changes == m_treeCountChanges)
        return m_treeCount;
    if (!sameTree)
        m_treeCountEntries.clear();
    if (root.isNull() || !Core::Device::ChangeStampsExact()) {
        m_treeCountEntries.clear();
        m_treeCount = countDevices(root, selection);
    } else {
        m_treeCountSelection = selection;
        m_treeCount = countChanged(*root, nullptr, changes, true);
    }
    m_treeCounted = true;
    m_treeCountChanges = changes;
    m_treeCountRoot = root.get();
    m_treeCountSelection = selection;
    return m_treeCount;
}

uint32_t CReportGenerator::countChanged(Core::Device &device, const Core::Device *holder,
                                        unsigned long long now, bool ownAgain) {
    // References to the entries stay valid while others are added.
    TreeCountEntry &entry = m_treeCountEntries[&device];
    const bool known = entry.seen != 0;
    const bool settled = known && !entry.unsettled && !entry.unsettledBelow;
    if (settled && !ownAgain && device.SubtreeChangedAt() <= entry.seen)
        return entry.count;

    bool parentChanged = false;
    if (!known || ownAgain || entry.unsettled || device.StateChangedAt() > entry.seen) {
        const CountRule rule = countRuleOf(m_reportTypes, device, m_treeCountSelection);
        entry.own = rule.own;
        entry.pruned = rule.pruned;
        entry.unsettled = rule.readsParent && rule.parentRead != holder;
        // A controller below takes this device for the module root through
        // the pointer its parent link gives.
        const bool parentOfTopLevel = rule.modRoot && !device.GetSharedThis().isNull();
        parentChanged = known && parentOfTopLevel != entry.parentOfTopLevel;
        entry.parentOfTopLevel = parentOfTopLevel;
    }

    if (entry.pruned) {
        entry.childrenKept = false;
        entry.unsettledBelow = false;
    } else if (!known || !entry.childrenKept || parentChanged || entry.unsettledBelow ||
               device.ChildrenChangedAt() > entry.seen || !device.ChangeOrderHoldsAllChildren()) {
        // The whole list: it changed, its sum was not kept, what its
        // controllers take their parent for changed, or one below is
        // unsettled.
        uint32_t sum = 0;
        bool unsettledBelow = false;
        const Core::DeviceList::iterator end = device.ChildrenEnd();
        for (Core::DeviceList::iterator child = device.ChildrenBegin(); child != end; ++child) {
            if (child->isNull())
                continue;
            sum += countChanged(**child, &device, now, parentChanged);
            const TreeCountEntry &counted = m_treeCountEntries[child->get()];
            unsettledBelow = unsettledBelow || counted.unsettled || counted.unsettledBelow;
        }
        entry.childrenSum = sum;
        entry.childrenKept = true;
        entry.unsettledBelow = unsettledBelow;
    } else {
        // The same children: only those whose subtree changed since are
        // counted again, found from the latest change backwards.
        for (Core::Device *child = device.LatestChangedChild();
             child != nullptr && child->SubtreeChangedAt() > entry.seen;
             child = child->EarlierChangedSibling()) {
            const TreeCountEntry &counted = m_treeCountEntries[child];
            const uint32_t before = counted.count;
            entry.childrenSum =
                entry.childrenSum - before + countChanged(*child, &device, now, false);
            entry.unsettledBelow =
                entry.unsettledBelow || counted.unsettled || counted.unsettledBelow;
        }
    }
    entry.count = entry.pruned ? 0 : entry.childrenSum + (entry.own ? 1 : 0);
    entry.seen = now;
    return entry.count;
}

} // namespace OSTRAPLN_PRIVATE

namespace OSTRAPLN_PRIVATE {

// Renders the current tree from scratch, so one finished tree serves every
// format in any order.
std::string CReportGenerator::formatReport(int format) {
    if (format < OSTRAPLN::FORMAT_HTML || format > OSTRAPLN::FORMAT_TEXT)
        return std::string();
    // A tree written device by device keeps only its heads: its documents
    // answer instead.
    if (streamedDocuments() != nullptr)
        return m_streamed->text(format);
    Common::OutputStreamToBuffer stream;
    writeReport(stream, format);
    return std::move(stream.getBuffer());
}

const StreamedDocuments *CReportGenerator::streamedDocuments() const {
    return m_streamed && m_streamed->root() == PropertyFactory::sm_pRoot.get() ? m_streamed.get()
                                                                               : nullptr;
}

void CReportGenerator::releaseDocuments() { m_streamed.reset(); }

void CReportGenerator::writeReport(Common::OutputStream &stream, int format) {
    if (format < OSTRAPLN::FORMAT_HTML || format > OSTRAPLN::FORMAT_TEXT)
        return;
    if (streamedDocuments() != nullptr) {
        writeReportText(stream, m_streamed->text(format));
        return;
    }
    if (format == OSTRAPLN::FORMAT_XML)
        stream.writeText(XML_DECLARATION);
    PropertyFactory::GetRoot(std::string())->Generate(stream, format, m_ssdReport, 0);
}

} // namespace OSTRAPLN_PRIVATE
