#ifndef VARDEX_LIBOSTRAPLN_REPORTGENERATOR_H
#define VARDEX_LIBOSTRAPLN_REPORTGENERATOR_H

#include "attributecomposite.h"
#include "attributevalue.h"
#include "deniednodeentries.h"
#include "device.h"
#include "map.h"
#include "pair.h"
#include "propertytree.h"
#include "reportpresentation.h"
#include "serialworker.h"
#include "set.h"
#include "sharedptr.h"
#include "streameddocuments.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace OSTRAPLN_PRIVATE {

// Where a running report publishes its progress and learns whether to go on.
// Arguments in order: controllers seen, device index within the controller,
// device count of the controller, controller text, devices reported, devices
// total, device text. True: go on; false: stop.
class KVRStateReporter {
public:
    virtual ~KVRStateReporter() {}
    virtual bool ReportState(uint32_t controllersSeen, uint32_t controllerDeviceIndex,
                             uint32_t controllerDeviceCount, const std::string &controllerText,
                             uint32_t devicesReported, uint32_t devicesTotal,
                             const std::string &deviceText) = 0;
};

// Turns the selected controllers of the library's device tree into the
// report's property tree, and renders that tree on request. One per process
// (inside the report helper); every member runs on the report thread while a
// report is generated, but for convertApart, which the documents' writer
// runs beside the walk.
class CReportGenerator {
public:
    CReportGenerator();
    virtual ~CReportGenerator();

    // --- the frame --------------------------------------------------------

    // Re-enumerates the selection (comma-joined unique ids; empty: the whole
    // tree), builds a fresh tree under the root and returns the reporter's
    // last answer (true without a reporter). afterWalk, when given, runs once
    // the walk is done and the reporter said to go on (the device tree is
    // this thread's alone again), before the refusals that no section took
    // are placed and the documents finished: the nodes it is refused stand
    // in the report too. beforeSection, when given, runs for each top-level
    // controller or adapter the walk comes to, before its section is built
    // and takes the entries of the nodes refused so far: the nodes it is
    // refused stand in that section.
    bool GenerateReport(
        KVRStateReporter *reporter, const std::string &selection, bool consoleReport,
        bool ssdReport, const std::function<void()> &afterWalk = std::function<void()>(),
        const std::function<void(const Common::shared_ptr<Core::Device> &)> &beforeSection =
            std::function<void(const Common::shared_ptr<Core::Device> &)>());
    // The current tree in a format (OSTRAPLN::FORMAT_*); empty for others.
    std::string formatReport(int format);
    // The same bytes written to the stream in pieces as they are rendered;
    // nothing for other formats.
    void writeReport(Common::OutputStream &stream, int format);
    // Reportable devices of the subtree; a top-level array controller outside
    // a non-empty selection counts nothing, children included.
    uint32_t countDevices(const Common::shared_ptr<Core::Device> &device,
                          const std::string &selection);
    // countDevices of the whole tree under the root. The progress asks after
    // every device of every pass: each device's count is kept with the
    // reading taken before it was counted, and only the devices whose
    // subtree changed since (Core::Device's change stamps) are counted again,
    // the children of one found from its change order, not by walking its
    // list; the last answer again while no device tree has changed at all.
    uint32_t countTree(const Common::shared_ptr<Core::Device> &root, const std::string &selection);

    // The report predicate's callbacks (user data: the generator).
    static void DiscoverTopLevelController(Common::shared_ptr<Core::Device> device, void *userData,
                                           const std::string &idList);
    static void ReportTopLevelController(Common::shared_ptr<Core::Device> device, void *userData,
                                         const std::string &idList);
    static void ReportDevice(Common::shared_ptr<Core::Device> device, void *userData,
                             const std::string &idList);

    // --- the controller section walk and the device nodes ----------------

    // Appends the device's node (when it gets one) and its descendants'
    // nodes under the parent.
    void ReportControllerSection(Common::shared_ptr<Core::Device> device,
                                 Common::shared_ptr<PropertyComposite> parent, bool consoleReport,
                                 bool ssdReport);

    // --- the consolidated error analysis ---------------------------------

    void AnalyzeDeviceTree(Common::shared_ptr<Core::Device> device,
                           Common::shared_ptr<PropertyComposite> errorSection);
    Common::shared_ptr<PropertyComposite>
    AddErrorEntry(Common::shared_ptr<Core::Device> device,
                  Common::shared_ptr<PropertyComposite> errorSection, const std::string &message,
                  const std::string &severity);

    // --- attribute composites and diagnostic data to properties ----------

    Common::pair<std::string, Core::AttributeValue>
    findCompositeAttribute(const Common::shared_ptr<Core::AttributeComposite> &composite,
                           const std::string &name);
    Common::shared_ptr<PropertyComposite>
    convertComposite(const Common::shared_ptr<Core::AttributeComposite> &composite,
                     bool withDeviceType);

    void convertDiagnosticComposite(const Common::shared_ptr<Core::AttributeComposite> &node,
                                    const Common::shared_ptr<PropertyComposite> &parent);
    Common::shared_ptr<PropertyComposite>
    convertCompositeTree(const Common::shared_ptr<Core::AttributeComposite> &node,
                         const Common::shared_ptr<PropertyComposite> &parent);
    static bool hasBitPositions(const Common::shared_ptr<Core::AttributeComposite> &node);
    static bool hasIndexedBitPositions(const Common::shared_ptr<Core::AttributeComposite> &node);
    bool isErrorStructure(const Common::shared_ptr<Core::AttributeComposite> &node);
    void convertHexDumpMember(const Common::shared_ptr<Core::AttributeComposite> &node,
                              const Common::shared_ptr<PropertyComposite> &parent);

    Common::shared_ptr<PropertyComposite>
    createMemberStructureProperty(const Common::shared_ptr<Core::AttributeComposite> &node);
    void addInstanceProperties(const Core::AttributeMap &values, PropertyComposite &instance,
                               bool withDefaultStatus);
    void convertBitFieldMember(const Common::shared_ptr<Core::AttributeComposite> &node,
                               const Common::shared_ptr<PropertyComposite> &parent);
    void convertIndexedMember(const Common::shared_ptr<Core::AttributeComposite> &node,
                              const Common::shared_ptr<PropertyComposite> &parent);
    Common::shared_ptr<Core::Device>
    findIndexedDevice(const Common::shared_ptr<Core::AttributeComposite> &node);

    // Whether converting the tree's children reads nothing of the devices
    // but the facts of the one they belong to (DisplayDeviceFacts): no
    // association of it names a device in the converted report, and no node
    // of it is shared, nor holds a tree as a value. Such a tree converts
    // apart from the device tree, on another thread.
    static bool convertsApart(const Common::shared_ptr<Core::AttributeComposite> &tree);
    // Converts every child of such a tree under the node, as the device node
    // builder does, with the device's facts taken before: on a thread that
    // must not touch the device tree (the documents' writer).
    void convertApart(const Common::shared_ptr<Core::AttributeComposite> &tree,
                      const Common::shared_ptr<PropertyComposite> &node,
                      const DisplayDeviceFacts &facts);

    void convertDriveErrorLog(const Common::shared_ptr<Core::AttributeComposite> &node,
                              const Common::shared_ptr<PropertyComposite> &parent);
    void convertPortInfo(const Common::shared_ptr<Core::AttributeComposite> &node,
                         const Common::shared_ptr<PropertyComposite> &parent);
    void inlineFirstInstance(const Common::shared_ptr<Core::AttributeComposite> &node,
                             const Common::shared_ptr<PropertyComposite> &parent);

    // --- state ------------------------------------------------------------

    // The device whose node is being built.
    Common::shared_ptr<Core::Device> m_currentDevice;
    // The nodes the system refused, and which of them have their entries.
    DeniedNodeEntries m_deniedNodes;
    // Progress sink of the running report; not owned, may be null.
    KVRStateReporter *m_reporter;
    uint32_t m_controllersSeen;
    uint32_t m_controllerDeviceIndex;
    uint32_t m_controllerDeviceCount;
    uint32_t m_devicesTotal;
    uint32_t m_devicesReported;
    std::string m_controllerText;
    std::string m_deviceText;
    // The first header property; set by the library's initialisation only.
    std::string m_versionLabel;
    std::string m_versionText;
    bool m_consoleReport;
    bool m_ssdReport;
    // Set by the report thread for a diagnostic report bound for an archive:
    // its documents are then written device by device during the walk
    // (StreamedDocuments), and the tree keeps only what their heads read.
    bool m_streamDocuments;
    // The documents of the current root when it was written so; null
    // otherwise.
    const StreamedDocuments *streamedDocuments() const;
    // Lets go of the documents of the last walk, and so of their deflating
    // threads, which wait beside them while they are kept; the tree then
    // holds only their heads.
    void releaseDocuments();

    // Device types the diagnostic report covers, the SSD wear-gauge report
    // diagnoses, and the SSD wear-gauge report lists.
    Common::set<std::string> m_reportTypes;
    Common::set<std::string> m_ssdReportTypes;
    Common::set<std::string> m_ssdSectionTypes;

private:
    // getAttributeDisplayValue of the pair for the device being converted:
    // the current device, or, in convertApart, the facts it was given.
    std::string deviceAttributeDisplayValue(const Core::AttributePair &attribute);
    // Whether convertApart runs on this thread (where nothing may search the
    // device tree).
    static bool convertingApart();

    // What countTree keeps of one device it counted.
    struct TreeCountEntry {
        // The reading taken before it was counted; 0: never counted.
        unsigned long long seen;
        // countDevices of its subtree: itself (own) and its children's.
        uint32_t count;
        uint32_t childrenSum;
        bool own;
        // A top-level controller outside the selection: nothing below it
        // counts, and childrenSum is not kept (childrenKept false).
        bool pruned;
        bool childrenKept;
        // What a controller below it takes its parent for: the module root.
        bool parentOfTopLevel;
        // A controller whose parent is not the device whose list holds it
        // (nothing here does that): its count hangs on a device the change
        // order does not lead to, so it is made again at every count, and
        // so is the way down to it.
        bool unsettled;
        bool unsettledBelow;
    };
    // The device's count, holder the device whose children list holds it
    // (null for the counted root); ownAgain: its own part is made again even
    // if its state did not change.
    uint32_t countChanged(Core::Device &device, const Core::Device *holder, unsigned long long now,
                          bool ownAgain);

    // ReportControllerSection with the parent not owned: the walk passes on
    // its nodes by address, since the writer's thread owns them while the
    // documents are written beside the walk.
    void reportSection(const Common::shared_ptr<Core::Device> &device, PropertyComposite *parent,
                       bool consoleReport, bool ssdReport);

    // GenerateReport's beforeSection, during its walk.
    std::function<void(const Common::shared_ptr<Core::Device> &)> m_beforeSection;
    // The documents written during the last walk, for the root they belong to.
    std::unique_ptr<StreamedDocuments> m_streamed;
    // Writes them on a thread of its own while the walk goes on, a few
    // devices behind it (converting the trees that convert apart, and
    // freeing the nodes once written); only during the walk.
    std::unique_ptr<Common::Synchronization::SerialWorker> m_streamWriter;

    // What countTree answered last and what it counted.
    bool m_treeCounted;
    const Core::Device *m_treeCountRoot;
    std::string m_treeCountSelection;
    unsigned long long m_treeCountChanges;
    uint32_t m_treeCount;
    std::unordered_map<const Core::Device *, TreeCountEntry> m_treeCountEntries;

    CReportGenerator(const CReportGenerator &) = delete;
    CReportGenerator &operator=(const CReportGenerator &) = delete;
};

} // namespace OSTRAPLN_PRIVATE

#endif
