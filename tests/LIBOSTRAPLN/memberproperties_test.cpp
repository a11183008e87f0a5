// Members decoded element by element: the member structure header, the rows
// of an instance, bit-field and indexed members, and the device an index
// names, looked up in a small hand-built library tree. Names and values show
// as the display lookups give them; drives are named by their builders,
// which answer their type identifiers until they are written.

#include "ostrapersonality.h"
#include "plnglobals.h"
#include "reportgenerator.h"

#include "diagnosticcompositebuilder.h"

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "devicefinder.h"
#include "interfacekoralmod.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DiagnosticBuild;
using OSTRAPLN_PRIVATE::CReportGenerator;
using OSTRAPLN_PRIVATE::PropertyComposite;
typedef std::vector<std::string> MemberLines;

const char *const MEMBER_TYPE = Interface::KORALMod::Device::ATTR_NAME_TYPE;
const char *const MEMBER_ROOT_TYPE = Interface::KORALMod::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT;
const std::string MEMBER_DEFAULT_STATUS = row("Status", "Informational", "13");
// The name of a physical drive that reports no description and no box.
const std::string MEMBER_DRIVE_NAME = "Physical Drive (0 GB) ";

// A device with the attributes the test gives it; its unique id is its key.
class MemberTestDevice
    : public Common::CloneableInherit<Core::DeviceComposite, Core::DevicePtr, MemberTestDevice> {
public:
    // Only the attributes passed in are added, so a test can leave out the type or the box to
    // reach the cases where they are missing.
    MemberTestDevice(const std::string &key, const CompositeAttributes &attributes) : m_key(key) {
        for (const std::pair<std::string, Core::AttributeValue> &attribute : attributes)
            addAttribute(Core::AttributePair(attribute.first, attribute.second));
    }
    std::string BuildUniqueId() override { return m_key; }
    // Equal keys make equal devices, even for two separate objects. The cast gives null for a null
    // pointer or another class, and the answer is then false.
    bool IsSameDevice(const Core::Device *other) override {
        const MemberTestDevice *same = dynamic_cast<const MemberTestDevice *>(other);
        return same != nullptr && same->m_key == m_key;
    }
    Core::OperationReturn Perform(Core::VisitorDevice *) override {
        return Core::OperationReturn();
    }

private:
    std::string m_key;
};

Core::DevicePtr memberDevice(const std::string &key, const CompositeAttributes &attributes) {
    return Core::DevicePtr(new MemberTestDevice(key, attributes));
}

// The library tree for the test: a root, a controller with two drives (bays
// 1 and 2) and a device without a type (bay 9). The library's own tree is
// put back afterwards.
class MemberPropertiesTest : public ::testing::Test {
protected:
    // The order of the children matters to the tests: the controller is the first child of the
    // root, and pd1 is the first child of the controller. Add further devices after these.
    void SetUp() override {
        Core::DevicePtr root = memberDevice("root", {{MEMBER_TYPE, MEMBER_ROOT_TYPE}});
        Core::DevicePtr controller =
            memberDevice("ctrl", {{MEMBER_TYPE, "ATTR_VALUE_TYPE_ARRAY_CONTROLLER"}});
        root->AddDevice(controller);
        controller->AddDevice(memberDevice(
            "pd1", {{MEMBER_TYPE, "ATTR_VALUE_TYPE_PHYSICAL_DRIVE"}, {"ATTR_NAME_BAY", "1"}}));
        // The type and box set this drive apart from pd1: it is shown as "Tape Drive 7:2", box
        // before bay.
        controller->AddDevice(memberDevice("pd2", {{MEMBER_TYPE, "ATTR_VALUE_TYPE_TAPE_DRIVE"},
                                                   {"ATTR_NAME_BAY", "2"},
                                                   {"ATTR_NAME_BOX", "7"}}));
        // Can be found by its bay, but has no type, so it must not count as a named device.
        controller->AddDevice(memberDevice("untyped", {{"ATTR_NAME_BAY", "9"}}));
        // m_saved starts out null, so the swap stores the library's tree and leaves the global
        // empty for the next line to fill.
        m_saved.swap(OSTRAPLN_PRIVATE::PLNGlobals.m_root);
        OSTRAPLN_PRIVATE::PLNGlobals.m_root = root;
    }
    // The second swap returns the library's tree and leaves the test tree in m_saved, where it is
    // released together with the fixture.
    void TearDown() override { m_saved.swap(OSTRAPLN_PRIVATE::PLNGlobals.m_root); }

    // Each test gets its own fixture and so a new generator, with no current device set.
    CReportGenerator generator;

private:
    Common::shared_ptr<Core::Device> m_saved;
};

// Packs the name and value pairs into one map-valued attribute, the form in which an association
// states what its device must match.
Core::AttributeValue criteria(const CompositeAttributes &attributes) {
    Core::AttributeMap map;
    for (const std::pair<std::string, Core::AttributeValue> &attribute : attributes)
        map[attribute.first] = attribute.second;
    return Core::AttributeValue(map);
}

TEST_F(MemberPropertiesTest, HeaderShowsTheMemberNameAndItsValue) {
    // The id is the name without its lower-case type letter, so "bFlags" becomes "Flags". The size
    // counts the characters of the value text and not the bytes it stands for: "0x0102" gives 6. A
    // missing name or value gives an empty text and size 0.
    const std::vector<std::pair<CompositeNode, std::string>> cases = {
        {member("bFlags", "0x0102"),
         "MetaPropertyStructure {id=Flags, size=6, type=char [], value=0x0102}"},
        {node("ATTR_NAME_MEMBER", {{"ATTR_NAME_NAME", "wMap"}}),
         "MetaPropertyStructure {id=Map, size=0, type=char [], value=}"},
        {CompositeNode(new Core::AttributeComposite("ATTR_NAME_MEMBER", Core::AttributeValue("x"))),
         "MetaPropertyStructure {id=, size=0, type=char [], value=}"},
    };
    for (const auto &c : cases) {
        Common::shared_ptr<PropertyComposite> header =
            generator.createMemberStructureProperty(c.first);
        EXPECT_EQ(c.second, describeNode(*header));
        // The header comes back unattached; placing it under a parent is left to the caller.
        EXPECT_FALSE(header->HasParent());
    }
}

// One set of instance attributes and the rows it should produce. withDefaultStatus is passed on as
// the last argument of addInstanceProperties.
struct InstanceCase {
    const char *what;
    CompositeAttributes values;
    bool withDefaultStatus;
    MemberLines expected;
};

TEST_F(MemberPropertiesTest, InstanceRowsFollowTheMapOrder) {
    const Core::AttributeValue flag = metaValue("ATTR_NAME_CACHE_FLAGS", "ATTR_VALUE_FLAG_ON");
    // A position is shown only if the instance has something else to tell, such as a bit value, a
    // meta value or an association. A parity group or an association given as a meta value hides
    // both position and bit value. A status of its own replaces the default one. Without
    // ATTR_NAME_VALUE the Position row is still written, with an empty text.
    const std::vector<InstanceCase> cases = {
        {"a position alone shows only the default status",
         {{"ATTR_NAME_VALUE", "3"}},
         true,
         {MEMBER_DEFAULT_STATUS}},
        {"position, value, flag and status",
         {{"ATTR_NAME_VALUE", "3"},
          {"ATTR_NAME_BIT_VALUE", "1"},
          {"ATTR_NAME_META_VALUE", flag},
          {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_WARNING"}},
         true,
         {row("Position", "3"), row("Value", "1"), row("Cache Flags", "Attr Value Flag On"),
          row("Status", "Warning")}},
        {"a flag without a bit value",
         {{"ATTR_NAME_VALUE", "12"}, {"ATTR_NAME_META_VALUE", flag}},
         true,
         {row("Position", "12"), row("Cache Flags", "Attr Value Flag On"), MEMBER_DEFAULT_STATUS}},
        {"a parity group shows alone",
         {{"ATTR_NAME_VALUE", "3"},
          {"ATTR_NAME_BIT_VALUE", "1"},
          {"ATTR_NAME_META_VALUE", metaValue("ATTR_NAME_PARITY_GROUP", "2")}},
         true,
         {row("Parity Group", "2"), MEMBER_DEFAULT_STATUS}},
        {"a device meta value shows alone",
         {{"ATTR_NAME_VALUE", "3"},
          {"ATTR_NAME_META_VALUE", metaValue("ATTR_NAME_ASSOCIATION", "pd1")}},
         true,
         {row("Association", "pd1"), MEMBER_DEFAULT_STATUS}},
        {"an association shows the position (no device to search from)",
         {{"ATTR_NAME_VALUE", "4"},
          {"ATTR_NAME_ASSOCIATION", criteria({{"ATTR_NAME_BAY", "1"}})},
          {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_CRITICAL"}},
         true,
         {row("Position", "4"), row("Status", "Critical")}},
        {"a meta value that holds no pair",
         {{"ATTR_NAME_VALUE", "5"}, {"ATTR_NAME_META_VALUE", "text"}},
         true,
         {row("Position", "5"), row("", ""), MEMBER_DEFAULT_STATUS}},
        {"no default status when not asked", {{"ATTR_NAME_VALUE", "3"}}, false, {}},
        {"no position without a value attribute",
         {{"ATTR_NAME_META_VALUE", flag}},
         false,
         {row("Position", ""), row("Cache Flags", "Attr Value Flag On")}},
    };
    for (const InstanceCase &c : cases) {
        Core::AttributeMap values;
        for (const std::pair<std::string, Core::AttributeValue> &value : c.values)
            values[value.first] = value.second;
        // A new parent for each case, so that rows of an earlier case cannot appear in the
        // comparison.
        PropertyComposite instance("MetaStructure");
        generator.addInstanceProperties(values, instance, c.withDefaultStatus);
        EXPECT_EQ(c.expected, describeChildren(instance)) << c.what;
    }
}

// An association, as an instance's own criteria or as a meta value, names
// the device it points to below the controller of the device reported.
TEST_F(MemberPropertiesTest, AssociationsNameTheDeviceBelowTheReportedController) {
    // The controller is the first child of the root, as SetUp builds it.
    Core::DevicePtr controller = *OSTRAPLN_PRIVATE::PLNGlobals.m_root->ChildrenBegin();
    Core::DeviceFinder finder(controller);
    finder.addCriterion("ATTR_NAME_BAY", Core::AttributeValue("2"));
    // The expected name comes from the same display function the library offers, applied to the
    // drive in bay 2.
    const std::string tape = OSTRAPERSONALITY::getPhysicalDriveDisplayName(
        finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN));
    // Pins the name to a literal. Otherwise a search that found nothing could give the same wrong
    // name on both sides and the comparisons below would still pass.
    ASSERT_EQ("Tape Drive 7:2", tape);
    const Core::AttributeValue toTape = criteria({{"ATTR_NAME_BAY", "2"}, {"ATTR_NAME_BOX", "7"}});
    // The device reported is pd1 while the criteria describe pd2, its sibling. The search
    // therefore has to go up to the controller before it goes down.
    generator.m_currentDevice = (*controller->ChildrenBegin());

    Core::AttributeMap own;
    // As an attribute of the instance, the association adds a Device row after the position.
    own["ATTR_NAME_VALUE"] = Core::AttributeValue("4");
    own["ATTR_NAME_ASSOCIATION"] = toTape;
    PropertyComposite ownInstance("MetaStructure");
    generator.addInstanceProperties(own, ownInstance, false);
    EXPECT_EQ((MemberLines{row("Position", "4"), row("Device", tape)}),
              describeChildren(ownInstance));

    Core::AttributeMap meta;
    // As a meta value, the same criteria are the second half of a pair, and the result is a single
    // row labelled Association with no position.
    meta["ATTR_NAME_META_VALUE"] =
        Core::AttributeValue(Core::AttributePair("ATTR_NAME_ASSOCIATION", toTape));
    PropertyComposite metaInstance("MetaStructure");
    generator.addInstanceProperties(meta, metaInstance, false);
    EXPECT_EQ((MemberLines{row("Association", tape)}), describeChildren(metaInstance));
    // Drops the reference to the test drive before the tree is exchanged in TearDown.
    generator.m_currentDevice = Core::DevicePtr();
}

TEST_F(MemberPropertiesTest, BitFieldMemberMakesOneInstancePerChild) {
    // The middle child is an index and not a bit position, to show that each child gets an
    // instance whatever its kind. It has a position alone, so only the default status appears for
    // it.
    const CompositeNode flags =
        member("bFlags", "0x05",
               {bitPosition({{"ATTR_NAME_VALUE", "0"},
                             {"ATTR_NAME_META_VALUE", metaValue("ATTR_NAME_FLAGS", "A")}}),
                indexNode({{"ATTR_NAME_VALUE", "1"}}),
                bitPosition({{"ATTR_NAME_VALUE", "2"},
                             {"ATTR_NAME_META_VALUE", metaValue("ATTR_NAME_FLAGS", "C")},
                             {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_WARNING"}})});
    // The parent already has one child, so the comparison also shows that the conversion appends
    // and does not replace.
    Common::shared_ptr<PropertyComposite> parent = deviceNode();
    // The header goes after the siblings already there.
    parent->AddChild(Common::shared_ptr<PropertyComposite>(new PropertyComposite("MetaProperty")));
    generator.convertBitFieldMember(flags, parent);
    // Indentation stands for depth: the header is a child of the parent, the instances are
    // children of the header, and the rows belong to the instances. The third instance shows its
    // own warning in place of the default status.
    const MemberLines expected = {
        "MetaProperty {}",
        "MetaPropertyStructure {id=Flags, size=4, type=char [], value=0x05}",
        "  MetaStructure {}",
        "    " + row("Position", "0"),
        "    " + row("Flags", "A"),
        "    " + MEMBER_DEFAULT_STATUS,
        "  MetaStructure {}",
        "    " + MEMBER_DEFAULT_STATUS,
        "  MetaStructure {}",
        "    " + row("Position", "2"),
        "    " + row("Flags", "C"),
        "    " + row("Status", "Warning"),
    };
    EXPECT_EQ(expected, describeChildren(*parent));
}

TEST_F(MemberPropertiesTest, FindIndexedDeviceSearchesTheLibraryTree) {
    // No current device is set in this test, so the search starts at the root of the library tree
    // and can return the controller itself.
    const std::vector<std::pair<CompositeNode, std::string>> cases = {
        {indexNode({{"ATTR_NAME_ASSOCIATION", criteria({{"ATTR_NAME_BAY", "1"}})}}), "pd1"},
        // every criterion must hold; a number matches its text
        {indexNode({{"ATTR_NAME_ASSOCIATION", criteria({{"ATTR_NAME_BAY", Core::AttributeValue(2u)},
                                                        {"ATTR_NAME_BOX", "7"}})}}),
         "pd2"},
        {indexNode({{"ATTR_NAME_ASSOCIATION",
                     criteria({{"ATTR_NAME_BAY", "2"}, {"ATTR_NAME_BOX", "8"}})}}),
         ""},
        {indexNode({{"ATTR_NAME_ASSOCIATION",
                     criteria({{MEMBER_TYPE, "ATTR_VALUE_TYPE_ARRAY_CONTROLLER"}})}}),
         "ctrl"},
        // the root and a device without a type name no device
        {indexNode({{"ATTR_NAME_ASSOCIATION", criteria({})}}), ""},
        {indexNode({{"ATTR_NAME_ASSOCIATION", criteria({{MEMBER_TYPE, MEMBER_ROOT_TYPE}})}}), ""},
        {indexNode({{"ATTR_NAME_ASSOCIATION", criteria({{"ATTR_NAME_BAY", "9"}})}}), ""},
        // no association, or one that holds no map
        {indexNode({{"ATTR_NAME_VALUE", "1"}}), ""},
        {indexNode({{"ATTR_NAME_ASSOCIATION", "ATTR_NAME_BAY"}}), ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Common::shared_ptr<Core::Device> found = generator.findIndexedDevice(cases[i].first);
        // A null result is turned into an empty text so that found and not found share one
        // comparison; the case number tells the rows apart.
        EXPECT_EQ(cases[i].second, found.isNull() ? std::string() : found->UniqueId())
            << "case " << i;
    }

    // Nothing is found without a library tree.
    Common::shared_ptr<Core::Device> root;
    // Swapping with an empty pointer takes the tree away, and the second swap puts it back. The
    // check between them is not fatal, so the tree is returned even if it fails. The first case is
    // used because it found pd1 while the tree was there.
    root.swap(OSTRAPLN_PRIVATE::PLNGlobals.m_root);
    EXPECT_TRUE(generator.findIndexedDevice(cases[0].first).isNull());
    root.swap(OSTRAPLN_PRIVATE::PLNGlobals.m_root);
}

TEST_F(MemberPropertiesTest, IndexedMemberNamesTheDeviceOfEachIndex) {
    // bit0 carries a meta value and so shows its position and state. bit1 has a position alone and
    // adds only the default status.
    const CompositeNode bit0 = bitPosition(
        {{"ATTR_NAME_VALUE", "0"}, {"ATTR_NAME_META_VALUE", metaValue("ATTR_NAME_STATE", "OK")}});
    const CompositeNode bit1 = bitPosition({{"ATTR_NAME_VALUE", "1"}});
    // Each bit position below an index makes its own instance, which repeats the index and the
    // device. Index 0 has two bits and gives two instances. Index 2 has neither bits nor an
    // association and gives none. The others find no device that can be named: nothing is in bay
    // 5, empty criteria name no device, and the device in bay 9 has no type.
    const CompositeNode map = member(
        "bDriveMap", "0x03",
        {indexNode({{"ATTR_NAME_VALUE", "0"},
                    {"ATTR_NAME_ASSOCIATION", criteria({{"ATTR_NAME_BAY", "1"}})}},
                   {bit0, bit1}),
         indexNode({{"ATTR_NAME_VALUE", "1"},
                    {"ATTR_NAME_ASSOCIATION", criteria({{"ATTR_NAME_BAY", "5"}})}},
                   {bit1}),
         indexNode({{"ATTR_NAME_VALUE", "2"}}),
         indexNode({{"ATTR_NAME_VALUE", "3"}, {"ATTR_NAME_ASSOCIATION", criteria({})}}, {bit1}),
         indexNode({{"ATTR_NAME_VALUE", "4"},
                    {"ATTR_NAME_ASSOCIATION", criteria({{"ATTR_NAME_BAY", "9"}})}},
                   {bit0})});
    // The row for an index whose device cannot be named. Its third argument differs from that of
    // the default status row.
    const std::string none = row("Device", "None", "4");
    // Five instances for five indexes, but not one each: index 0 appears twice and index 2 not at
    // all.
    const MemberLines expected = {
        "MetaPropertyStructure {id=Drive Map, size=4, type=char [], value=0x03}",
        "  MetaStructure {}",
        "    " + row("Index", "0"),
        "    " + row("Device", MEMBER_DRIVE_NAME),
        "    " + row("Position", "0"),
        "    " + row("State", "OK"),
        "    " + MEMBER_DEFAULT_STATUS,
        "  MetaStructure {}",
        "    " + row("Index", "0"),
        "    " + row("Device", MEMBER_DRIVE_NAME),
        "    " + MEMBER_DEFAULT_STATUS,
        "  MetaStructure {}",
        "    " + row("Index", "1"),
        "    " + none,
        "    " + MEMBER_DEFAULT_STATUS,
        "  MetaStructure {}",
        "    " + row("Index", "3"),
        "    " + none,
        "    " + MEMBER_DEFAULT_STATUS,
        "  MetaStructure {}",
        "    " + row("Index", "4"),
        "    " + none,
        "    " + row("Position", "0"),
        "    " + row("State", "OK"),
        "    " + MEMBER_DEFAULT_STATUS,
    };
    // The member goes in through dispatched instead of a direct call to a conversion method, as
    // the bit-field test makes.
    EXPECT_EQ(expected, dispatched(generator, map));
}

} // namespace
