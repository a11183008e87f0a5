#include "streameddocuments.h"

#include "htmlreportwriter.h"
#include "libostrapln.h"
#include "plnglobals.h"
#include "propertyrendering.h"
#include "reportarchive.h"
#include "reportpages.h"
#include "serialworker.h"

#include "LIBOSTRAPLN/reportarchivetestsupport.h"
#include "demo/demoserver.h"
#include "demo/demotreesupport.h"
#include "simtest/simmachinetest.h"
#include "testutil/faketime.h"
#include "testutil/freshprocess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using OSTRAPLN_PRIVATE::Property;
using OSTRAPLN_PRIVATE::PropertyComposite;
using OSTRAPLN_PRIVATE::StreamedDocuments;
typedef Common::shared_ptr<PropertyComposite> streamedNodePtr;

streamedNodePtr
streamedNode(const std::string &name,
             std::initializer_list<std::pair<std::string, std::string>> attributes) {
    streamedNodePtr made(new PropertyComposite(name));
    for (const auto &attribute : attributes)
        made->m_attributes[attribute.first] = attribute.second;
    return made;
}

streamedNodePtr streamedAdd(const streamedNodePtr &parent, const streamedNodePtr &child) {
    parent->AddChild(child);
    return child;
}

bool streamedIsDevice(Property &child) { return child.GetName() == "Device"; }

// The three documents as the whole tree renders them, the HTML fragment
// from the given alternating-row flag; the flag is left as the rendering
// leaves it.
struct streamedRendered {
    std::string fragment, member, text, xml;
};

streamedRendered streamedRenderWhole(PropertyComposite &root, bool rowsFrom) {
    streamedRendered rendered;
    OSTRAPLN_PRIVATE::htmlAlternateRow = rowsFrom;
    Common::OutputStreamToBuffer html, text, xml;
    OSTRAPLN_PRIVATE::writeHTMLDocument(html, root);
    OSTRAPLN_PRIVATE::writePlainTextDocument(text, root, false);
    xml.writeText(OSTRAPLN_PRIVATE::XML_DECLARATION);
    root.Generate(xml, OSTRAPLN::FORMAT_XML, false, 0);
    rendered.fragment = html.getBuffer();
    rendered.member =
        OSTRAPLN_PRIVATE::insertViewerReport(OSTRAPLN_PRIVATE::viewerPageText(), html.getBuffer());
    rendered.text = text.getBuffer();
    rendered.xml = xml.getBuffer();
    return rendered;
}

std::string streamedInflated(const Common::Compression::DeflateSegments &document) {
    Common::OutputStreamToBuffer out;
    return document.inflateTo(out) ? out.getBuffer() : "<not streamedInflated>";
}

// The node's last device child; null without one.
const Property *streamedLastDevice(Property &node) {
    const Property *last = nullptr;
    for (Property::ChildPosition at = node.ChildrenBegin(); at != node.ChildrenEnd(); ++at)
        if (streamedIsDevice(**at))
            last = at->get();
    return last;
}

// Walks a finished tree as the report's walk builds one: each device node
// (a copy with its attributes and its other children) is appended, told,
// then its devices, then it is told finished. The root's other children
// come where they stand. leaveOpen: the last device in walk order and
// those above it are never told finished (a walk that stopped there).
class StreamedReplay {
public:
    StreamedReplay(const streamedNodePtr &whole, bool leaveOpen = false)
        : m_root(new PropertyComposite(whole->GetName())), m_documents(), m_leaveOpen(leaveOpen) {
        m_root->m_attributes = whole->m_attributes;
        m_documents.reset(new StreamedDocuments(m_root));
        walk(whole, m_root, true);
    }
    const streamedNodePtr &root() const { return m_root; }
    StreamedDocuments &documents() { return *m_documents; }

private:
    void walk(const streamedNodePtr &from, const streamedNodePtr &into, bool lastPath) {
        const Property *const lastDevice = streamedLastDevice(*from);
        for (Property::ChildPosition at = from->ChildrenBegin(); at != from->ChildrenEnd(); ++at) {
            if (!streamedIsDevice(**at)) {
                if (into == m_root)
                    into->AddChild(*at);
                continue;
            }
            const streamedNodePtr original(static_cast<PropertyComposite *>(at->get()),
                                           at->countBlock());
            const streamedNodePtr copy(new PropertyComposite("Device"));
            copy->m_attributes = original->m_attributes;
            for (Property::ChildPosition own = original->ChildrenBegin();
                 own != original->ChildrenEnd(); ++own)
                if (!streamedIsDevice(**own))
                    copy->AddChild(*own);
            into->AddChild(copy);
            m_documents->deviceAdded(into, copy);
            const bool onLastPath = lastPath && at->get() == lastDevice;
            walk(original, copy, onLastPath);
            if (!(m_leaveOpen && onLastPath))
                m_documents->deviceFinished(copy.get());
        }
    }

    streamedNodePtr m_root;
    std::unique_ptr<StreamedDocuments> m_documents;
    bool m_leaveOpen;
};

// Drops every device after the first count in walk order (a walk that
// stopped adds no more).
std::set<Property *> streamedDropped;
bool streamedNotDropped(Property &child) { return streamedDropped.count(&child) == 0; }

void streamedTruncate(const streamedNodePtr &tree, std::size_t &count) {
    for (Property::ChildPosition at = tree->ChildrenBegin(); at != tree->ChildrenEnd(); ++at) {
        if (!streamedIsDevice(**at))
            continue;
        if (count == 0) {
            streamedDropped.insert(at->get());
            continue;
        }
        --count;
        streamedTruncate(
            streamedNodePtr(static_cast<PropertyComposite *>(at->get()), at->countBlock()), count);
    }
    tree->RetainChildren(0, &streamedNotDropped);
}

// The whole tree's renderings from both states of the alternating-row
// flag, each with the flag as it leaves it; made before the tree is walked
// again (the walk's copies take its nodes' children as their own).
struct streamedWholeRenderings {
    streamedRendered from[2];
    bool leavesAt[2];
};

streamedWholeRenderings streamedRenderBothWays(PropertyComposite &root) {
    streamedWholeRenderings renderings;
    for (const bool rows : {false, true}) {
        renderings.from[rows] = streamedRenderWhole(root, rows);
        renderings.leavesAt[rows] = OSTRAPLN_PRIVATE::htmlAlternateRow;
    }
    return renderings;
}

// What the documents give against the whole tree's renderings: the
// members, written from the flag as it was when the walk began, and text()
// as a rendering of the tree from the flag as it is, left as a rendering
// leaves it.
void streamedExpectSameAsWhole(const streamedWholeRenderings &whole, bool rowsFrom,
                               StreamedDocuments &documents, const std::string &name) {
    ASSERT_TRUE(documents.finish()) << name;
    EXPECT_TRUE(whole.from[rowsFrom].member == streamedInflated(documents.htmlMember())) << name;
    EXPECT_TRUE(whole.from[rowsFrom].text == streamedInflated(documents.textMember())) << name;
    EXPECT_TRUE(whole.from[rowsFrom].xml == streamedInflated(documents.xmlMember())) << name;
    for (const bool from : {rowsFrom, !rowsFrom}) {
        OSTRAPLN_PRIVATE::htmlAlternateRow = from;
        EXPECT_TRUE(whole.from[from].fragment == documents.text(OSTRAPLN::FORMAT_HTML))
            << name << " from " << from;
        EXPECT_EQ(whole.leavesAt[from], OSTRAPLN_PRIVATE::htmlAlternateRow) << name << from;
        EXPECT_TRUE(whole.from[from].text == documents.text(OSTRAPLN::FORMAT_TEXT)) << name;
        EXPECT_TRUE(whole.from[from].xml == documents.text(OSTRAPLN::FORMAT_XML)) << name;
    }
    EXPECT_EQ("", documents.text(OSTRAPLN::FORMAT_JSON)) << name;
    EXPECT_EQ("", documents.text(7)) << name;
}

// A streamedDrive with a property, a nested table and the metadata note.
streamedNodePtr streamedDrive(const std::string &id, const std::string &name) {
    streamedNodePtr made = streamedNode(
        "Device", {{"deviceType", "PhysicalDrive"}, {"id", id}, {"marketingName", name}});
    streamedAdd(made, streamedNode("Errors", {}));
    streamedNodePtr section = streamedAdd(
        made, streamedNode("MetaStructure", {{"id", "Drive Info"}, {"variation", "1"}}));
    streamedAdd(section,
                streamedNode("MetaProperty", {{"id", "Serial"}, {"value", name + " <&>"}}));
    streamedAdd(section, streamedNode("MetaProperty", {{"id", "RIS Hex Dump"}, {"value", "00FF"}}));
    streamedNodePtr table =
        streamedAdd(section, streamedNode("MetaPropertyStructure", {{"id", "Ports"}}));
    for (int row = 0; row < 2; ++row) {
        streamedNodePtr cells = streamedAdd(table, streamedNode("MetaPropertyStructure", {}));
        streamedAdd(cells,
                    streamedNode("MetaProperty", {{"id", "Port"}, {"value", std::to_string(row)}}));
    }
    return made;
}

streamedNodePtr streamedController(const std::string &id, const std::string &name, bool withArray) {
    streamedNodePtr made = streamedNode("Device", {{"deviceType", "ArrayController"},
                                                   {"id", id},
                                                   {"isEmbedded", "True"},
                                                   {"marketingName", name}});
    streamedNodePtr errors = streamedAdd(made, streamedNode("Errors", {}));
    streamedAdd(errors, streamedNode("Message", {{"id", id + ",PD:1"},
                                                 {"marketingName", "Drive 2"},
                                                 {"message", "Failed"},
                                                 {"severity", "Critical"}}));
    streamedNodePtr section = streamedAdd(made, streamedNode("MetaStructure", {{"id", "Cache"}}));
    streamedAdd(section, streamedNode("MetaProperty", {{"id", "Status"}, {"value", "OK"}}));
    if (withArray) {
        streamedNodePtr array =
            streamedAdd(made, streamedNode("Device", {{"deviceType", "Array"},
                                                      {"id", id + ",A:0"},
                                                      {"marketingName", "Array A"}}));
        streamedAdd(array, streamedNode("MetaStructure", {{"id", "Array"}}));
        streamedAdd(array, streamedDrive(id + ",LD:0", "Logical Drive 1"));
        streamedAdd(array, streamedDrive(id + ",LD:1", "Logical Drive 2"));
    }
    streamedAdd(made, streamedDrive(id + ",PD:0", "Drive 1"));
    streamedAdd(made, streamedDrive(id + ",PD:1", "Drive 2"));
    return made;
}

streamedNodePtr streamedHeader(const std::string &id, const std::string &value) {
    return streamedNode("MetaProperty", {{"id", id}, {"value", value}});
}

streamedNodePtr streamedNoChildren() { return streamedNode("KVRReport", {}); }

streamedNodePtr streamedHeadersOnly() {
    streamedNodePtr root = streamedNode("KVRReport", {});
    streamedAdd(root, streamedHeader("KVR Version", "1"));
    return root;
}

streamedNodePtr streamedEveryKind() {
    streamedNodePtr root = streamedNode("KVRReport", {});
    streamedAdd(root, streamedHeader("KVR Version", "1"));
    streamedAdd(root, streamedController("AC:1", "Controller One", true));
    // A streamedHeader after a streamedController, and a device without a marketing name,
    // which the heads show as a streamedHeader property, its subtree whole.
    streamedAdd(root, streamedHeader("Time Generated", "now"));
    streamedNodePtr unnamed =
        streamedAdd(root, streamedNode("Device", {{"id", "X:1"}, {"value", "unnamed"}}));
    streamedAdd(unnamed, streamedNode("MetaStructure", {{"id", "Unnamed"}}));
    streamedAdd(unnamed, streamedDrive("X:1,PD:0", "Drive below"));
    streamedAdd(root, streamedController("AC:2", "Controller Two", false));
    // A device with nothing at all: an empty element.
    streamedAdd(root, streamedNode("Device", {{"id", "E:1"}, {"marketingName", "Empty"}}));
    return root;
}

// Trees of every shape the documents meet; walks that stop before their
// end.
const std::size_t STREAMED_WHOLE = 1000;
const struct StreamedShape {
    const char *name;
    streamedNodePtr (*build)();
    // Devices added before the walk stops, and whether the nodes open then
    // are left for finish.
    std::size_t devices;
    bool leaveOpen;
} STREAMED_SHAPES[] = {
    {"no children", &streamedNoChildren, STREAMED_WHOLE, false},
    {"headers only", &streamedHeadersOnly, STREAMED_WHOLE, false},
    {"controllers, an unnamed device, an empty one", &streamedEveryKind, STREAMED_WHOLE, false},
    {"the last devices left open", &streamedEveryKind, STREAMED_WHOLE, true},
    {"stopped inside the first controller's array", &streamedEveryKind, 3, true},
    {"stopped after the first controller, finished", &streamedEveryKind, 6, false},
};

// A tree of its own each time (a walk takes its nodes over), cut where the
// shape's walk stops.
streamedNodePtr streamedShapeTree(const StreamedShape &shape) {
    const streamedNodePtr tree = shape.build();
    std::size_t devices = shape.devices;
    streamedTruncate(tree, devices);
    return tree;
}

// Each shape against the whole tree's renderings, from both states of the
// alternating-row flag.
TEST(StreamedDocuments, EveryShapeWritesWhatTheWholeTreeRenders) {
    for (const StreamedShape &test : STREAMED_SHAPES)
        for (const bool rowsFrom : {true, false}) {
            const streamedNodePtr tree = streamedShapeTree(test);
            const streamedWholeRenderings whole = streamedRenderBothWays(*tree);
            OSTRAPLN_PRIVATE::htmlAlternateRow = rowsFrom;
            StreamedReplay replay(tree, test.leaveOpen);
            streamedExpectSameAsWhole(whole, rowsFrom, replay.documents(), test.name);
        }
}

// Once written, a device keeps only what the heads read: a top-level
// streamedController its error section, anything below it nothing.
TEST(StreamedDocuments, WrittenDevicesLetGoOfTheirChildren) {
    streamedNodePtr tree = streamedHeadersOnly();
    streamedAdd(tree, streamedController("AC:1", "Controller One", true));
    StreamedReplay replay(tree);
    ASSERT_TRUE(replay.documents().finish());
    const streamedNodePtr &root = replay.root();
    ASSERT_EQ(2u, root->ChildCount());
    Property &written = **(root->ChildrenBegin() + 1);
    ASSERT_EQ(1u, static_cast<PropertyComposite &>(written).ChildCount());
    EXPECT_EQ("Errors", (*written.ChildrenBegin())->GetName());
    EXPECT_EQ(1, (*written.ChildrenBegin())->ChildrenEnd() -
                     (*written.ChildrenBegin())->ChildrenBegin());
}

// Events that do not fit the tree leave the documents failed, and an
// archive refuses them.
TEST(StreamedDocuments, EventsOutOfOrderFailTheDocuments) {
    const struct {
        const char *name;
        void (*events)(StreamedDocuments &, const streamedNodePtr &root);
    } cases[] = {
        {"finished, never added",
         [](StreamedDocuments &d, const streamedNodePtr &) {
             d.deviceFinished(streamedNode("Device", {{"marketingName", "A"}}).get());
         }},
        {"added under a streamedNode not open",
         [](StreamedDocuments &d, const streamedNodePtr &root) {
             streamedNodePtr other = streamedNode("Device", {{"marketingName", "B"}});
             streamedNodePtr child =
                 streamedAdd(other, streamedNode("Device", {{"marketingName", "C"}}));
             d.deviceAdded(other, child);
             (void)root;
         }},
        {"added but not the parent's last child",
         [](StreamedDocuments &d, const streamedNodePtr &root) {
             streamedNodePtr first =
                 streamedAdd(root, streamedNode("Device", {{"marketingName", "D"}}));
             streamedAdd(root, streamedHeader("Late", "1"));
             d.deviceAdded(root, first);
         }},
    };
    for (const auto &test : cases) {
        streamedNodePtr root = streamedNode("KVRReport", {});
        streamedAdd(root, streamedHeader("KVR Version", "1"));
        StreamedDocuments documents(root);
        test.events(documents, root);
        EXPECT_FALSE(documents.finish()) << test.name;
        EXPECT_FALSE(documents.good()) << test.name;
        EXPECT_EQ("", documents.text(OSTRAPLN::FORMAT_TEXT)) << test.name;
        ArchiveTest::ClosingHelper helper;
        OSTRAPLN_PRIVATE::ReportArchiveWriter archive(helper, 1709647629);
        archive.addDeflated("KVRReport.xml", documents.xmlMember(), documents.good());
        EXPECT_TRUE(archive.failed()) << test.name;
    }
}

// A copy of the subtree that shares no node with it, so that the copy can
// be handed to another thread whole.
streamedNodePtr streamedDeepCopy(const Property &from) {
    const streamedNodePtr copy(new PropertyComposite(from.GetName()));
    copy->m_attributes = from.m_attributes;
    Property &source = const_cast<Property &>(from);
    for (Property::ChildPosition at = source.ChildrenBegin(); at != source.ChildrenEnd(); ++at)
        copy->AddChild(streamedDeepCopy(**at));
    return copy;
}

// The walk as the report's walk runs it beside the writer: each device node
// (a copy with its other children, sharing nothing with the tree walked) is
// handed over to a job on the writer's thread, which appends and writes it;
// from then on the walk names it by address only, and a job tells when its
// walk is done. What the documents let go of is freed on the writer's
// thread. The root's other children are appended by jobs too, where they stand.
// leaveOpen: as StreamedReplay's. misfitAfter: after that many devices a
// device's end is told that is not the last one open (the writer's side
// fails there; the walk goes on).
class StreamedBesideReplay {
public:
    StreamedBesideReplay(const streamedNodePtr &whole, std::size_t bound, bool leaveOpen = false,
                         std::size_t misfitAfter = SIZE_MAX)
        : m_root(new PropertyComposite(whole->GetName())), m_documents(), m_leaveOpen(leaveOpen),
          m_misfitAfter(misfitAfter), m_devices(0) {
        m_root->m_attributes = whole->m_attributes;
        m_documents.reset(new StreamedDocuments(m_root));
        {
            Common::Synchronization::SerialWorker writer(bound, "test-writer");
            m_writer = &writer;
            walk(whole, m_root.get(), true);
            m_writer = nullptr;
        }
    }
    const streamedNodePtr &root() const { return m_root; }
    StreamedDocuments &documents() { return *m_documents; }

private:
    typedef std::shared_ptr<Common::shared_ptr<PropertyComposite>> Holder;

    // The event and what it holds move whole into the job.
    void post(std::function<void(StreamedDocuments &)> event) {
        StreamedDocuments *documents = m_documents.get();
        m_writer->post([documents, event = std::move(event)] { event(*documents); });
    }

    void walk(const streamedNodePtr &from, const PropertyComposite *into, bool lastPath) {
        const Property *const lastDevice = streamedLastDevice(*from);
        for (Property::ChildPosition at = from->ChildrenBegin(); at != from->ChildrenEnd(); ++at) {
            if (!streamedIsDevice(**at)) {
                if (into == m_root.get()) {
                    Holder header = std::make_shared<streamedNodePtr>(streamedDeepCopy(**at));
                    PropertyComposite *root = m_root.get();
                    post([root, header = std::move(header)](StreamedDocuments &) {
                        root->AddChild(*header);
                    });
                }
                continue;
            }
            Holder copy = std::make_shared<streamedNodePtr>(new PropertyComposite("Device"));
            (*copy)->m_attributes = (*at)->m_attributes;
            for (Property::ChildPosition own = (*at)->ChildrenBegin(); own != (*at)->ChildrenEnd();
                 ++own)
                if (!streamedIsDevice(**own))
                    (*copy)->AddChild(streamedDeepCopy(**own));
            const PropertyComposite *const node = copy->get();
            post([into, copy = std::move(copy)](StreamedDocuments &d) {
                d.appendDevice(into, *copy);
            });
            const bool onLastPath = lastPath && at->get() == lastDevice;
            const streamedNodePtr original(static_cast<PropertyComposite *>(at->get()),
                                           at->countBlock());
            walk(original, node, onLastPath);
            if (++m_devices == m_misfitAfter)
                post([into](StreamedDocuments &d) { d.deviceFinished(into); });
            if (!(m_leaveOpen && onLastPath))
                post([node](StreamedDocuments &d) { d.deviceFinished(node); });
        }
    }

    streamedNodePtr m_root;
    std::unique_ptr<StreamedDocuments> m_documents;
    Common::Synchronization::SerialWorker *m_writer;
    bool m_leaveOpen;
    std::size_t m_misfitAfter;
    std::size_t m_devices;
};

// Trees of every shape written on the writer's thread a few devices behind
// the walk (one job waiting, three, many), walks that stop before their end
// among them: the documents are those of the whole tree, in its order.
TEST(StreamedDocuments, WrittenBesideTheWalkEveryShapeKeepsItsOrder) {
    for (const StreamedShape &test : STREAMED_SHAPES)
        for (const std::size_t bound : {std::size_t(1), std::size_t(3), std::size_t(64)}) {
            const streamedNodePtr tree = streamedShapeTree(test);
            const streamedWholeRenderings whole = streamedRenderBothWays(*tree);
            OSTRAPLN_PRIVATE::htmlAlternateRow = true;
            StreamedBesideReplay replay(tree, bound, test.leaveOpen);
            const std::string name = std::string(test.name) + " bound " + std::to_string(bound);
            streamedExpectSameAsWhole(whole, true, replay.documents(), name);
        }
}

// A failure on the writer's side in the middle of the walk (an end told for
// a device that is not the last one open) fails the documents; the walk
// goes on to its end without waiting for the writer, the later events are
// ignored, and an archive refuses the documents.
TEST(StreamedDocuments, AWriterFailureInTheMiddleFailsTheDocumentsOnly) {
    for (const std::size_t misfitAfter : {std::size_t(1), std::size_t(4), std::size_t(7)})
        for (const std::size_t bound : {std::size_t(1), std::size_t(8)}) {
            const streamedNodePtr tree = streamedEveryKind();
            StreamedBesideReplay replay(tree, bound, false, misfitAfter);
            StreamedDocuments &documents = replay.documents();
            EXPECT_FALSE(documents.finish()) << misfitAfter << " " << bound;
            EXPECT_FALSE(documents.good());
            EXPECT_EQ("", documents.text(OSTRAPLN::FORMAT_XML));
            ArchiveTest::ClosingHelper helper;
            OSTRAPLN_PRIVATE::ReportArchiveWriter archive(helper, 1709647629);
            archive.addDeflated("KVRReport.htm", documents.htmlMember(), documents.good());
            EXPECT_TRUE(archive.failed());
        }
}

// The built-in viewer page takes a fragment written in pieces.
TEST(StreamedDocuments, TheViewerPageAllowsIt) { EXPECT_TRUE(StreamedDocuments::usable()); }

class StreamedReport : public Sim::SimMachineTest {};

// The demo server's report as the walk builds it, then walked again device
// by device: the documents are the whole tree's renderings. And a report of
// the report thread for an archive is written so: its tree keeps only the
// heads, and the report's texts are the documents'.
TEST_F(StreamedReport, TheDemoServersReportWrittenDeviceByDevice) {
    Demo::layOutDemoServer(*this);
    allowUnansweredRequests("the demo server answers what the report reads");
    allowUnconsumedSteps("the demo server answers what the report reads");
    TestUtil::inFreshProcess([] {
        TestUtil::FakeTime clock;
        Demo::discoverWholeTree();
        OSTRAPLN_PRIVATE::CReportGenerator &generator =
            OSTRAPLN_PRIVATE::PLNGlobals.m_reportHelper.m_generator;
        ASSERT_TRUE(generator.GenerateReport(nullptr, "", false, false));
        EXPECT_TRUE(generator.streamedDocuments() == nullptr) << "the tree kept whole";
        const streamedNodePtr whole = OSTRAPLN_PRIVATE::PropertyFactory::GetRoot(std::string());
        const streamedWholeRenderings renderings = streamedRenderBothWays(*whole);
        OSTRAPLN_PRIVATE::htmlAlternateRow = true;
        StreamedReplay replay(whole);
        streamedExpectSameAsWhole(renderings, true, replay.documents(), "demo server");

        generator.m_streamDocuments = true;
        ASSERT_TRUE(generator.GenerateReport(nullptr, "", false, false));
        generator.m_streamDocuments = false;
        const StreamedDocuments *written = generator.streamedDocuments();
        ASSERT_TRUE(written != nullptr);
        EXPECT_TRUE(written->good());
        const streamedNodePtr root = OSTRAPLN_PRIVATE::PropertyFactory::GetRoot(std::string());
        for (Property::ChildPosition at = root->ChildrenBegin(); at != root->ChildrenEnd(); ++at)
            for (Property::ChildPosition child = (*at)->ChildrenBegin();
                 child != (*at)->ChildrenEnd(); ++child)
                EXPECT_EQ("Errors", (*child)->GetName()) << (*at)->GetAttribute("marketingName");
        EXPECT_TRUE(streamedInflated(written->xmlMember()) ==
                    generator.formatReport(OSTRAPLN::FORMAT_XML));
        EXPECT_TRUE(streamedInflated(written->textMember()) ==
                    generator.formatReport(OSTRAPLN::FORMAT_TEXT));
        EXPECT_EQ(0u,
                  generator.formatReport(OSTRAPLN::FORMAT_HTML).find("<table id=\"KVRReportTop\""));
    });
}

// Answers go on to the first calls, then stop.
class StreamedStopAfter : public OSTRAPLN_PRIVATE::KVRStateReporter {
public:
    explicit StreamedStopAfter(unsigned goOnCalls) : m_left(goOnCalls), calls(0) {}
    bool ReportState(uint32_t, uint32_t, uint32_t, const std::string &, uint32_t, uint32_t,
                     const std::string &) override {
        ++calls;
        if (m_left == 0)
            return false;
        --m_left;
        return true;
    }

private:
    unsigned m_left;

public:
    unsigned calls;
};

// A report stopped in the middle of its walk (early, inside a controller,
// near the end) while its documents are written beside it: the documents
// are what the stopped walk's whole tree renders (the same stop, the tree
// kept whole), and the writer's thread is gone when the report returns.
TEST_F(StreamedReport, AReportStoppedInTheMiddleWritesWhatItsWalkBuilt) {
    Demo::layOutDemoServer(*this);
    allowUnansweredRequests("the demo server answers what the report reads");
    allowUnconsumedSteps("the demo server answers what the report reads");
    TestUtil::inFreshProcess([] {
        Demo::discoverWholeTree();
        OSTRAPLN_PRIVATE::CReportGenerator &generator =
            OSTRAPLN_PRIVATE::PLNGlobals.m_reportHelper.m_generator;
        unsigned total = 0;
        {
            TestUtil::FakeTime clock;
            StreamedStopAfter never(UINT32_MAX);
            ASSERT_TRUE(generator.GenerateReport(&never, "", false, false));
            total = never.calls;
        }
        ASSERT_LT(20u, total);
        for (const unsigned stop : {8u, total / 2, total - 6}) {
            streamedWholeRenderings whole;
            {
                TestUtil::FakeTime clock;
                StreamedStopAfter stopping(stop);
                EXPECT_FALSE(generator.GenerateReport(&stopping, "", false, false)) << stop;
                EXPECT_TRUE(generator.streamedDocuments() == nullptr);
                whole = streamedRenderBothWays(
                    *OSTRAPLN_PRIVATE::PropertyFactory::GetRoot(std::string()));
            }
            TestUtil::FakeTime clock;
            StreamedStopAfter stopping(stop);
            OSTRAPLN_PRIVATE::htmlAlternateRow = true;
            generator.m_streamDocuments = true;
            EXPECT_FALSE(generator.GenerateReport(&stopping, "", false, false)) << stop;
            generator.m_streamDocuments = false;
            const StreamedDocuments *written = generator.streamedDocuments();
            ASSERT_TRUE(written != nullptr);
            ASSERT_TRUE(written->good()) << stop;
            EXPECT_TRUE(whole.from[true].member == streamedInflated(written->htmlMember())) << stop;
            EXPECT_TRUE(whole.from[true].text == streamedInflated(written->textMember())) << stop;
            EXPECT_TRUE(whole.from[true].xml == streamedInflated(written->xmlMember())) << stop;
        }
    });
}

} // namespace
