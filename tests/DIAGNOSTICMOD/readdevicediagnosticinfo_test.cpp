/*
 * Checks how one read operation turns raw reply bytes into a tree of named, typed attribute nodes,
 * using Google Test. Layouts are registered by name first, then bytes are decoded into a structure
 * node, and the resulting tree is flattened into text lines that are compared with expected ones.
 * Other tests cover the filters that decide whether the operation is offered, the node published
 * when a device performs it, member hiding by owning controller, and the memory the nodes live in.
 * Registered layouts and type proxies outlive the operation that uses them, so tests that need an
 * empty proxy list or register layouts of their own run in a fresh process. The rest call the
 * shared registration helpers before they decode.
 */
#include "readdevicediagnosticinfo.h"

#include "blockpool.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemaarray.h"
#include "schemaarraycontroller.h"
#include "schemaexpander.h"
#include "schemafailedarraycontroller.h"
#include "schemahostbusadapter.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "schemaphysicaldrive.h"
#include "structureproxy.h"
#include "typeproxy.h"

#include "COMMANDMOD/structuretestsupport.h"
#include "DIAGNOSTICMOD/diagnostictreetestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"
#include "testutil/freshprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace Tree = Interface::DiagnosticMod::AttributeComposite;
namespace Ctl = Interface::StorageMod::ArrayController;
namespace Reason = Interface::KORALMod::UnavailableOperationReason;
using Operations::ReadDeviceDiagnosticInfo;
using SchemaTest::attach;
using SchemaTest::makeRoot;
using StructureTest::registerTestStructure;

typedef std::vector<unsigned char> DiagBytes;

using DiagnosticTreeTest::childrenOf;
using DiagnosticTreeTest::entryText;

// Each child as "kind name offset size type value" (value only for members).
std::vector<std::string> dumpOf(const Core::AttributeCompositePtr &node) {
    // Lines follow the order of the children, so comparing two dumps checks the order of members
    // as well as their content. Just the direct children are listed; to see nested members, call
    // this again on an instance node.
    std::vector<std::string> lines;
    for (const Core::AttributeCompositePtr &child : childrenOf(node)) {
        std::string line = child->first + " " + entryText(child, Tree::ATTR_NAME_NAME) + " " +
                           entryText(child, Tree::ATTR_NAME_OFFSET) + " " +
                           entryText(child, Tree::ATTR_NAME_SIZE) + " " +
                           entryText(child, Tree::ATTR_NAME_TYPE);
        // Structure members carry no value entry, and entryText would give "<absent>" for them.
        // Leaving the value off keeps that word out of their lines, so such a line ends with the
        // type, as in "ATTR_NAME_MEMBER_STRUCTURE PageHeader 0 4 SENSE_FEATURE_PAGE_HEADER".
        if (child->first == Tree::ATTR_NAME_MEMBER)
            line += " " + entryText(child, Tree::ATTR_NAME_VALUE);
        lines.push_back(line);
    }
    return lines;
}

// Makes the bare target that decodeStructure fills. It starts with a name and no size, so a size
// read from it after a decode was put there by that decode, and any children it has then are the
// dumped members.
Core::AttributeCompositePtr newStructureNode(const char *name) {
    Core::AttributeMap map;
    map[Tree::ATTR_NAME_NAME] = Core::AttributeValue(std::string(name));
    return Core::AttributeCompositePtr(
        new Core::AttributeComposite(Tree::ATTR_NAME_STRUCTURE, Core::AttributeValue(map)));
}

// The diagnostic node a result published; null when it holds none.
Core::AttributeCompositePtr publishedNode(Core::OperationReturn &result) {
    Core::AttributeValue value = result.getAttribute(Tree::ATTR_NAME_DIAGNOSTIC_DATA);
    // The pointer refers into the local value, so the node pointer must be copied out before the
    // function returns. A missing attribute or one of another type shows up here as null, which
    // callers test with isNull.
    const Core::AttributeCompositePtr *node = value.get<Core::AttributeCompositePtr>();
    return node != nullptr ? *node : Core::AttributeCompositePtr();
}

// An array below the parent, with no logical or physical drive.
Core::DevicePtr attachArray(const Core::DevicePtr &parent) {
    // Both maps are empty on purpose: a visit of this array has no drives to go through, so
    // anything found under the published node would come from the array itself.
    Common::shared_ptr<Schema::Array> array =
        SchemaTest::makeArray(1, SchemaTest::logicalMap({}), SchemaTest::physicalMap({}));
    parent->AddDevice(array);
    return array;
}

// The node every visit begins with: its type and association, published in a
// successful result, and nothing below it.
void expectNodeOnly(Core::DevicePtr (*attachTo)(const Core::DevicePtr &parent),
                    const std::string &type) {
    // The root stays in a local variable for the whole check because the device hangs below it
    // while the operation runs.
    Core::DevicePtr root = makeRoot();
    Core::DevicePtr device = attachTo(root);
    ReadDeviceDiagnosticInfo operation;
    Core::OperationReturn result = device->Perform(&operation);
    EXPECT_TRUE(result.isSuccess());
    Core::AttributeCompositePtr node = publishedNode(result);
    // A failed ASSERT returns from this helper alone, and the calling test carries on. That does
    // no harm while the helper is the last thing its caller does; code added after the call would
    // still run.
    ASSERT_FALSE(node.isNull());
    EXPECT_EQ(Tree::ATTR_NAME_DIAGNOSTIC_DATA, node->first);
    EXPECT_EQ(type, entryText(node, Tree::ATTR_NAME_TYPE));
    const Core::AttributeMap *map = node->second.get<Core::AttributeMap>();
    ASSERT_NE(nullptr, map);
    // Exactly two entries, type and association. An entry added to the node at publication makes
    // this fail, even if both of the old ones are still right.
    EXPECT_EQ(2u, map->size());
    Core::AttributeMap::const_iterator association = map->find(Tree::ATTR_NAME_ASSOCIATION);
    ASSERT_NE(map->end(), association);
    const Core::AttributeMap *ids = association->second.get<Core::AttributeMap>();
    ASSERT_NE(nullptr, ids);
    EXPECT_EQ(1u, ids->size());
    // Checked before the comparison below, because two empty texts would be equal and the
    // association would then seem correct without holding an id.
    EXPECT_FALSE(device->UniqueId().empty());
    EXPECT_EQ(device->UniqueId(),
              ids->find(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID)->second.text());
    EXPECT_TRUE(childrenOf(node).empty());
}

} // namespace

TEST(ReadDeviceDiagnosticInfo, IsAReadOfNoPassThatRegistersTheTypeProxiesOnce) {
    // The proxy list is static and is filled by the first operation constructed, so the empty list
    // expected at the start exists just in a process where no operation has been made yet.
    TestUtil::inFreshProcess([] {
        EXPECT_TRUE(TypeProxyFactory::m_typeProxyList.empty());
        Common::shared_ptr<ReadDeviceDiagnosticInfo> first(new ReadDeviceDiagnosticInfo());
        // The second construction is the point of the pair: the list read below must still hold
        // twelve entries and not twenty-four, which shows that constructing again does not
        // register again.
        Common::shared_ptr<ReadDeviceDiagnosticInfo> second(new ReadDeviceDiagnosticInfo());
        EXPECT_EQ("OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", first->name());
        EXPECT_EQ(Core::DeviceOperation::TYPE_READ, first->type());
        EXPECT_EQ(0, first->flags());

        std::vector<std::string> types;
        for (Common::list<Common::shared_ptr<TypeProxy>>::iterator it =
                 TypeProxyFactory::m_typeProxyList.begin();
             it != TypeProxyFactory::m_typeProxyList.end(); ++it)
            types.push_back((*it)->typeName());
        // Compared as a vector, so the order of registration counts too. The names stand without
        // the "SA_" prefix that the layouts in the later tests use: a member registered as
        // "SA_WORD" is dumped with the type "WORD".
        const std::vector<std::string> expected = {"BYTE",    "WORD",    "DWORD",    "QWORD",
                                                   "BYTE []", "WORD []", "DWORD []", "QWORD []",
                                                   "char",    "char []", "RESERVED", "RESERVED []"};
        EXPECT_EQ(expected, types);
        // A factory made here finds the proxies that the operations registered, since the list is
        // shared by all factories and not held by one of them.
        TypeProxyFactory factory;
        EXPECT_FALSE(factory.getTypeProxy("RESERVED []").isNull());
        EXPECT_FALSE(factory.getTypeProxy("char").isNull());
        // A type name without a proxy gives a null pointer, so a caller has to test the result
        // before using it. The name of a structure is no exception: structures are not found
        // through this factory.
        EXPECT_TRUE(factory.getTypeProxy("INT32").isNull());
        EXPECT_TRUE(factory.getTypeProxy("SENSE_FEATURE_PAGE_HEADER").isNull());
        // Dropping both operations must leave the list as it was. The proxies belong to the static
        // list and not to the operation that added them, so operations made later can go on using
        // them.
        second = Common::shared_ptr<ReadDeviceDiagnosticInfo>();
        first = Common::shared_ptr<ReadDeviceDiagnosticInfo>();
        EXPECT_EQ(12u, TypeProxyFactory::m_typeProxyList.size());
    });
}

// The operation's filter refuses only below an array controller performing
// online firmware activation; the extended-drive-map filter offers only
// where the first array controller at or below reports extended maps.
TEST(ReadDeviceDiagnosticInfo, FiltersGiveTheirVerdicts) {
    const std::string ofaComment = "The controller is performing Online Firmware Activation or "
                                   "delay <= 1 minute, config changes are disabled.";
    Core::DevicePtr root = makeRoot();
    Common::shared_ptr<Schema::ArrayController> plain =
        attach(root, new Schema::ArrayController("a", 32, 128, "1"));
    // Attached after the plain controller. The order matters further down, where the extended-map
    // filter is applied to the root and takes the first controller it meets.
    Common::shared_ptr<Schema::ArrayController> extended =
        attach(root, new Schema::ArrayController("b", 32, 128, "2"));
    unsigned char identify[1024] = {};
    // The single nonzero byte of the identify data. It is what gives this controller extended
    // maps; the plain one never goes through setFeatureFlags and counts as a controller without
    // them.
    identify[145] = 0x40;
    setFeatureFlags(*extended, identify, sizeof(identify), nullptr, 0, false);
    Core::DevicePtr plainDrive = attach(plain, new Schema::PhysicalDrive("p", 1, 0));
    Core::DevicePtr hba = attach(root, new Schema::HostBusAdapter("h"));
    Core::DevicePtr hbaDrive = attach(hba, new Schema::NonZentaArrayPhysicalDrive("d", ""));
    Core::DevicePtr failed = attach(root, new Schema::FailedArrayController("f"));
    Core::DevicePtr failedDrive = attach(failed, new Schema::PhysicalDrive("q", 2, 0));
    // The failed controller is flushing during the whole test, and yet its drive is expected to be
    // available. So the filter does not treat a FailedArrayController as the array controller
    // whose status decides.
    failed->addAttribute(
        Core::AttributePair(Ctl::ATTR_NAME_OFA_STATUS,
                            Core::AttributeValue(std::string("ATTR_VALUE_OFA_STATUS_FLUSHING"))));

    struct Row {
        const char *ofaStatus; // of the plain controller; null: absent
        Core::DevicePtr device;
        bool available;
    };
    // The status is set on the plain controller alone, while the device is what the filter is
    // asked about. No status, not running, initiate pending and initiate delaying leave the
    // operation available; flushing, resetting and unknown refuse it, for the controller itself as
    // well as for its drive. The adapter, its drive and the root stay available during a flush
    // because none of them is that controller or lies below it.
    const Row rows[] = {
        {nullptr, plainDrive, true},
        {"ATTR_VALUE_OFA_STATUS_NOT_RUNNING", plainDrive, true},
        {"ATTR_VALUE_OFA_STATUS_INITIATE_PENDING", plainDrive, true},
        {"ATTR_VALUE_OFA_STATUS_INITIATE_DELAYING", plain, true},
        {"ATTR_VALUE_OFA_STATUS_FLUSHING", plainDrive, false},
        {"ATTR_VALUE_OFA_STATUS_RESETTING", plain, false},
        {"ATTR_VALUE_OFA_STATUS_UNKNOWN", plainDrive, false},
        {"ATTR_VALUE_OFA_STATUS_FLUSHING", hba, true},
        {"ATTR_VALUE_OFA_STATUS_FLUSHING", hbaDrive, true},
        {"ATTR_VALUE_OFA_STATUS_FLUSHING", root, true},
        {"ATTR_VALUE_OFA_STATUS_FLUSHING", failedDrive, true},
    };
    ReadDeviceDiagnosticInfo operation;
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.ofaStatus ? row.ofaStatus : "no status") + " on " +
                     row.device->UniqueId());
        // The rows share one controller, so the status left by the row before is removed first.
        // Without this the "no status" case would depend on its place in the table, and
        // addAttribute would meet an existing entry.
        plain->removeAttribute(Ctl::ATTR_NAME_OFA_STATUS);
        if (row.ofaStatus != nullptr)
            plain->addAttribute(Core::AttributePair(
                Ctl::ATTR_NAME_OFA_STATUS, Core::AttributeValue(std::string(row.ofaStatus))));
        Core::FilterReturn verdict = operation.pFilterImpl()->apply(row.device);
        EXPECT_EQ(row.available, verdict.available);
        if (row.available) {
            // An available verdict must be entirely bare. A leftover reason or comment on it fails
            // here even though the availability flag is right.
            EXPECT_EQ(verdict.attributesBegin(), verdict.attributesEnd());
        } else {
            // A refusal gives both a reason code and a comment text. The comment is compared word
            // for word, so changing the wording in the filter means changing ofaComment as well.
            EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE",
                      verdict.getAttributeAsString(Reason::ATTR_NAME_UNAVAILABLE_REASON));
            EXPECT_EQ(ofaComment,
                      verdict.getAttributeAsString(Reason::ATTR_NAME_UNAVAILABLE_REASON_COMMENT));
        }
    }

    struct MapRow {
        const char *what;
        Core::DevicePtr device;
        bool available;
    };
    Core::DevicePtr lonely = makeRoot();
    Core::DevicePtr secondRoot = makeRoot();
    // The adapter comes first under this root and has to be passed over: the search is for an
    // array controller and not for the first child.
    attach(secondRoot, new Schema::HostBusAdapter("h2"));
    Common::shared_ptr<Schema::ArrayController> firstFound =
        attach(secondRoot, new Schema::ArrayController("c", 32, 128, "3"));
    attach(secondRoot, new Schema::ArrayController("d", 32, 128, "4"));
    // Same identify bytes as above, now on the first of two controllers. With "c" extended and "d"
    // plain this root is accepted, while the other root has the plain controller first and is
    // refused. The two rows together show that position decides, and that having an extended
    // controller somewhere below is not enough.
    setFeatureFlags(*firstFound, identify, sizeof(identify), nullptr, 0, false);
    const MapRow mapRows[] = {
        {"controller with extended maps", extended, true},
        {"controller without", plain, false},
        {"drive below a controller", plainDrive, false},
        {"root: the first controller decides", root, false},
        {"root of another order", secondRoot, true},
        {"no controller at all", lonely, false},
        {"adapter", hba, false},
    };
    for (const MapRow &row : mapRows) {
        SCOPED_TRACE(row.what);
        Operations::FilterExtendedDrivemapController filter;
        Core::FilterReturn verdict = filter.apply(row.device);
        EXPECT_EQ(row.available, verdict.available);
        // For an available row the reason is expected to read as empty text, so one comparison
        // serves both outcomes.
        EXPECT_EQ(row.available ? ""
                                : "ATTR_VALUE_UNAVAILABLE_REASON_EXTENDED_DRIVEMAP_NOT_SUPPORTED",
                  verdict.getAttributeAsString(Reason::ATTR_NAME_UNAVAILABLE_REASON));
        // This filter gives a reason code without a comment, unlike the activation filter above.
        // The check is made for refused and available rows alike.
        EXPECT_FALSE(verdict.hasAttribute(Reason::ATTR_NAME_UNAVAILABLE_REASON_COMMENT));
    }
}

// The array's visit publishes the device's node, and that node is whole.
TEST(ReadDeviceDiagnosticInfo, TheArraysVisitPublishesItsNodeAlone) {
    expectNodeOnly(&attachArray, Interface::StorageMod::Array::ATTR_VALUE_TYPE_ARRAY);
}

// Two performs give two trees; a tree outlives the operation; a device
// without a unique id is associated with the empty text.
TEST(ReadDeviceDiagnosticInfo, EachPerformBuildsATreeOfItsOwn) {
    Core::DevicePtr root = makeRoot();
    Core::DevicePtr array = attachArray(root);
    Core::AttributeCompositePtr kept;
    {
        // The inner scope destroys the operation and both results before the kept node is read
        // again below. The tree must therefore live through its own pointer and not through the
        // operation that built it.
        ReadDeviceDiagnosticInfo operation;
        Core::OperationReturn first = array->Perform(&operation);
        Core::OperationReturn second = array->Perform(&operation);
        kept = publishedNode(first);
        ASSERT_FALSE(kept.isNull());
        ASSERT_FALSE(publishedNode(second).isNull());
        EXPECT_NE(kept.get(), publishedNode(second).get());
        // publishedNode is called anew each time and still reaches the same node, so a child added
        // through one call is seen through the next. That shows the result hands out a shared
        // pointer and not a copy of the tree. The first tree must stay empty, since the two
        // performs share no nodes.
        publishedNode(second)->addComposite(newStructureNode("LATER"));
        EXPECT_TRUE(childrenOf(kept).empty());
        EXPECT_EQ(1u, childrenOf(publishedNode(second)).size()) << "seen through the result";
    }
    EXPECT_EQ("ATTR_VALUE_TYPE_ARRAY", entryText(kept, Tree::ATTR_NAME_TYPE));

    // This expander is never attached to a parent, and its unique id is empty. The association
    // still has its one entry, with empty text, so readers can count on the key being there. The
    // perform succeeds as well.
    Common::shared_ptr<Schema::Expander> alone(new Schema::Expander("alone"));
    ReadDeviceDiagnosticInfo operation;
    Core::OperationReturn result = alone->Perform(&operation);
    Core::AttributeMap association = ReadDeviceDiagnosticInfo::makeUniqueIdAssociation(*alone);
    ASSERT_EQ(1u, association.size());
    EXPECT_EQ("", association.begin()->second.text());
    EXPECT_EQ(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID, association.begin()->first);
    EXPECT_TRUE(result.isSuccess());
}

// The dump of structures registered here: plain members with their five
// keys, nested structures with one instance per whole element, reserved and
// secret members left out, unknown types byte by byte, an unregistered name
// with nothing but its size 0.
TEST(ReadDeviceDiagnosticInfo, DumpsRegisteredStructuresMemberByMember) {
    // Several names registered here, such as CONTROLLER_PARAMETERS, also exist in the shared
    // helpers' layouts with other sizes and members. A process of its own keeps these short
    // versions from mixing with those of the other tests.
    TestUtil::inFreshProcess([] {
        ReadDeviceDiagnosticInfo operation;
        // Arguments are the structure's name and its size in bytes, then for each member its name,
        // offset, size and type. The offsets count from the start of the structure.
        registerTestStructure("MNP_STATUS", 16,
                              {{"wCurrentDrive", 0, 2, "SA_WORD"},
                               {"wTimerRemaining", 2, 2, "SA_WORD"},
                               {"wMNPDelay", 4, 2, "SA_WORD"},
                               {"wMNPStatus", 6, 2, "SA_WORD"},
                               {"reserved", 8, 8, "SA_RESERVED []"}});
        registerTestStructure("SENSE_FEATURE_PAGE_HEADER", 4,
                              {{"bPageCode", 0, 1, "SA_BYTE"},
                               {"bSubPageCode", 1, 1, "SA_BYTE"},
                               {"wPageLength", 2, 2, "SA_WORD"}});
        registerTestStructure(
            "SENSE_FEATURE_PAGE_3_BACKUP_SUB_PAGE_1", 5,
            {{"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"}, {"bFlags", 4, 1, "SA_BYTE"}});
        // The middle member has an ordinary text type that could be printed like any other. It is
        // left out because of its name, and the bytes 'pass' given to it below must not appear in
        // the dump.
        registerTestStructure("CONTROLLER_PARAMETERS", 6,
                              {{"bFirst", 0, 1, "SA_BYTE"},
                               {"sNESKOPassword", 1, 4, "char []"},
                               {"cLast", 5, 1, "char"}});
        registerTestStructure("CONNECTOR_STRUCTURE", 6,
                              {{"bType", 0, 1, "SA_BYTE"}, {"reserved", 1, 5, "SA_RESERVED []"}});
        // The members fill 104 bytes: 1 for the count, 96 for sixteen connectors of 6 bytes, 5 for
        // an array too short for one connector, and 2 for a member whose type is neither
        // registered as a structure nor known to a proxy.
        registerTestStructure("BP_DISCOVERY_PROTOCOL_DATA", 104,
                              {{"bCount", 0, 1, "SA_BYTE"},
                               {"connectors", 1, 96, "CONNECTOR_STRUCTURE []"},
                               {"short", 97, 5, "CONNECTOR_STRUCTURE []"},
                               {"info", 102, 2, "SCSI_DEVICE_INFO"}});

        struct Row {
            const char *structure;
            DiagBytes bytes;
            std::vector<std::string> dump;
        };
        // Marks the ends of the connector array. Byte 1 is the first byte of element 0, and byte
        // 91 = 1 + 15 * 6 is the first byte of element 15. Bytes 102 and 103 belong to the member
        // of unknown type and must come out one by one as "0xAB 0x0C".
        DiagBytes connectors(104, 0);
        connectors[1] = 0x11;
        connectors[91] = 0x99;
        connectors[102] = 0xAB;
        connectors[103] = 0x0C;
        // Numbers in the reply are little-endian: the bytes 0x10, 0 at offset 2 read as 0x0010.
        // The trailing nines fill the reserved member of MNP_STATUS, so they would show if it were
        // dumped. The last row has bytes but no registered layout, and nothing may be guessed from
        // them.
        const Row rows[] = {
            {"MNP_STATUS",
             {3, 0, 0x10, 0, 0, 0, 1, 0, 9, 9, 9, 9, 9, 9, 9, 9},
             {"ATTR_NAME_MEMBER wCurrentDrive 0 2 WORD 0x0003",
              "ATTR_NAME_MEMBER wTimerRemaining 2 2 WORD 0x0010",
              "ATTR_NAME_MEMBER wMNPDelay 4 2 WORD 0x0000",
              "ATTR_NAME_MEMBER wMNPStatus 6 2 WORD 0x0001"}},
            {"SENSE_FEATURE_PAGE_3_BACKUP_SUB_PAGE_1",
             {3, 1, 1, 0, 5},
             {"ATTR_NAME_MEMBER_STRUCTURE PageHeader 0 4 SENSE_FEATURE_PAGE_HEADER",
              "ATTR_NAME_MEMBER bFlags 4 1 BYTE 0x05"}},
            {"CONTROLLER_PARAMETERS",
             {7, 'p', 'a', 's', 's', 'Z'},
             {"ATTR_NAME_MEMBER bFirst 0 1 BYTE 0x07", "ATTR_NAME_MEMBER cLast 5 1 char Z"}},
            {"BP_DISCOVERY_PROTOCOL_DATA",
             connectors,
             {"ATTR_NAME_MEMBER bCount 0 1 BYTE 0x00",
              "ATTR_NAME_MEMBER_STRUCTURE connectors 1 96 CONNECTOR_STRUCTURE []",
              "ATTR_NAME_MEMBER_STRUCTURE short 97 5 CONNECTOR_STRUCTURE []",
              "ATTR_NAME_MEMBER info 102 2 [unknown] 0xAB 0x0C"}},
            {"NO_SUCH_STRUCTURE", {1, 2, 3}, {}},
        };
        for (const Row &row : rows) {
            SCOPED_TRACE(row.structure);
            Core::AttributeCompositePtr node = newStructureNode(row.structure);
            // The null device means that no controller is there to hide members, so what is
            // missing from a dump is missing because of its type or name.
            operation.decodeStructure(row.structure, row.bytes.data(), row.bytes.size(), node,
                                      Common::shared_ptr<Core::Device>());
            EXPECT_EQ(row.dump, dumpOf(node));
            // The size entry comes from the registered layout. A StructureProxy made with a null
            // data pointer is enough to ask for it, as no bytes are read. An unregistered name
            // still gets the entry, with the text "0", so readers need not handle a missing size.
            EXPECT_EQ(std::string(row.structure) == "NO_SUCH_STRUCTURE"
                          ? "0"
                          : std::to_string(StructureProxy(row.structure, nullptr).size()),
                      entryText(node, Tree::ATTR_NAME_SIZE));
            EXPECT_EQ(row.structure, entryText(node, Tree::ATTR_NAME_NAME));
        }

        // Nested elements: an instance per whole element, each holding the
        // element's members at offsets inside the element.
        Core::AttributeCompositePtr node = newStructureNode("BP_DISCOVERY_PROTOCOL_DATA");
        operation.decodeStructure("BP_DISCOVERY_PROTOCOL_DATA", connectors.data(),
                                  connectors.size(), node, Common::shared_ptr<Core::Device>());
        std::vector<Core::AttributeCompositePtr> members = childrenOf(node);
        ASSERT_EQ(4u, members.size());
        std::vector<Core::AttributeCompositePtr> instances = childrenOf(members[1]);
        ASSERT_EQ(16u, instances.size());
        // Instance offsets count from the start of the array member, not of the whole structure:
        // instance 15 says 90, though its bytes begin at 91 of the reply. Inside an instance the
        // count starts again at 0, which is why bType reads "0 1" in all sixteen.
        for (size_t i = 0; i < instances.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Tree::ATTR_NAME_MEMBER_STRUCTURE_INSTANCE, instances[i]->first);
            EXPECT_EQ(std::to_string(6 * i), entryText(instances[i], Tree::ATTR_NAME_OFFSET));
            EXPECT_EQ("6", entryText(instances[i], Tree::ATTR_NAME_SIZE));
            const std::string value = i == 0 ? "0x11" : i == 15 ? "0x99" : "0x00";
            EXPECT_EQ(std::vector<std::string>{"ATTR_NAME_MEMBER bType 0 1 BYTE " + value},
                      dumpOf(instances[i]));
        }
        // The member's own node is kept although 5 / 6 gives no whole element. Readers can tell an
        // array without elements from a member that the layout does not have.
        EXPECT_TRUE(childrenOf(members[2]).empty()) << "smaller than one element";
        EXPECT_EQ("<absent>", entryText(members[1], Tree::ATTR_NAME_VALUE));

        // A second dump into the same node appends the members again.
        operation.decodeStructure("MNP_STATUS", rows[0].bytes.data(), 16, node,
                                  Common::shared_ptr<Core::Device>());
        // Four members from the first dump and four from this one. Children are added while the
        // size entry is replaced, so it now says 16 instead of 104. Callers who want a single dump
        // must pass a new node.
        EXPECT_EQ(8u, childrenOf(node).size());
        EXPECT_EQ("16", entryText(node, Tree::ATTR_NAME_SIZE));

        // findMember: direct children only, never a null node.
        EXPECT_EQ(members[3].get(), ReadDeviceDiagnosticInfo::findMember(node, "info").get());
        // "bType" exists, but inside the connector instances and not directly under the node;
        // "INFO" differs from a real member in case alone. In these cases the search gives an
        // empty node and not null, so callers can go on to its children without a check and have
        // to look at the content to learn that nothing was found.
        for (const char *missing : {"bType", "INFO", "nothing"}) {
            Core::AttributeCompositePtr found = ReadDeviceDiagnosticInfo::findMember(node, missing);
            ASSERT_FALSE(found.isNull()) << missing;
            EXPECT_TRUE(found->first.empty()) << missing;
            EXPECT_TRUE(childrenOf(found).empty()) << missing;
        }
    });
}

// Only what lies wholly inside the bytes available is dumped: a page that
// runs past the end of its reply loses its last members, never reads on.
TEST(ReadDeviceDiagnosticInfo, DumpsNothingPastTheReply) {
    // Registers the layouts itself, so the test does not lean on another one having run before it
    // in the same process.
    registerControllerStructures(false);
    ReadDeviceDiagnosticInfo operation;
    const char *const raid = "SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1";
    // The first four bytes are the page header: page code 2, subpage 1 and length 0x0008 in
    // little-endian order. Three flag bytes follow, the byte at offset 7 belongs to no dumped
    // member, and the bitmap fills offsets 8 to 11, where 4, 3, 2, 1 read as 0x01020304.
    const unsigned char page[12] = {2, 1, 8, 0, 0x81, 0x82, 0x83, 0, 4, 3, 2, 1};
    struct Row {
        uint64_t available;
        std::vector<std::string> dump;
    };
    // A member is dumped when its offset plus its size is at most the bytes available. With 11
    // bytes the bitmap is dropped whole, since 8 + 4 = 12, although three of its bytes arrived.
    // With 5 the first flag just fits. With 3 the 4-byte header does not fit, and its one-byte
    // page code is not shown separately either.
    const Row rows[] = {
        {12,
         {"ATTR_NAME_MEMBER_STRUCTURE PageHeader 0 4 SENSE_FEATURE_PAGE_HEADER",
          "ATTR_NAME_MEMBER bFlags 4 1 BYTE 0x81", "ATTR_NAME_MEMBER bFlags2 5 1 BYTE 0x82",
          "ATTR_NAME_MEMBER bFlagsForSpares 6 1 BYTE 0x83",
          "ATTR_NAME_MEMBER dwRAIDLevelSupportBitmap 8 4 DWORD 0x01020304"}},
        {11,
         {"ATTR_NAME_MEMBER_STRUCTURE PageHeader 0 4 SENSE_FEATURE_PAGE_HEADER",
          "ATTR_NAME_MEMBER bFlags 4 1 BYTE 0x81", "ATTR_NAME_MEMBER bFlags2 5 1 BYTE 0x82",
          "ATTR_NAME_MEMBER bFlagsForSpares 6 1 BYTE 0x83"}},
        {5,
         {"ATTR_NAME_MEMBER_STRUCTURE PageHeader 0 4 SENSE_FEATURE_PAGE_HEADER",
          "ATTR_NAME_MEMBER bFlags 4 1 BYTE 0x81"}},
        {3, {}},
        {0, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.available);
        // The reply ends where the bytes available end.
        std::vector<unsigned char> reply(page, page + row.available);
        Core::AttributeCompositePtr node = newStructureNode(raid);
        operation.decodeStructure(raid, reply.data(), reply.size(), node,
                                  Common::shared_ptr<Core::Device>());
        EXPECT_EQ(row.dump, dumpOf(node));
        // The size stays 12 for the shortened replies too: it is the size of the layout, not the
        // number of bytes that were decoded. A short reply can be recognised by its missing
        // members.
        EXPECT_EQ("12", entryText(node, Tree::ATTR_NAME_SIZE));
        // Where the header did not fit there is no first child, and indexing the empty list below
        // would be undefined behaviour.
        if (row.dump.empty())
            continue;
        // The inner index picks the PageHeader member, and the outer one its single instance. A
        // nested structure that is no array gets an instance node as well, so both kinds are
        // walked in the same way.
        EXPECT_EQ(std::vector<std::string>({"ATTR_NAME_MEMBER bPageCode 0 1 BYTE 0x02",
                                            "ATTR_NAME_MEMBER bSubPageCode 1 1 BYTE 0x01",
                                            "ATTR_NAME_MEMBER wPageLength 2 2 WORD 0x0008"}),
                  dumpOf(childrenOf(childrenOf(node)[0])[0]));
    }
}

// A perform whose context says its reader shows only the logged entries of a
// drive error log leaves the other entries without members; every entry
// keeps its instance node. Without that word every entry is dumped.
TEST(ReadDeviceDiagnosticInfo, LeavesUnloggedDriveErrorLogEntriesEmptyWhenAsked) {
    registerControllerStructures(false);
    const char *const log = "SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG";
    struct Row {
        bool loggedOnly;
        unsigned char errorsLogged;
        std::vector<size_t> filled; // empty: every entry
    };
    // An empty list stands for every entry, so "none" needs a value of its own: size_t(-1) matches
    // no index from 0 to 63. A count of 66 is more than the 64 places of the log, so it no longer
    // names a leading part of it and all entries are shown. The last row has a count of 2 but no
    // request, and all entries are dumped.
    const Row rows[] = {
        {true, 2, {0, 1}},
        {true, 0, {size_t(-1)}}, // none
        {true, 66, {}},          // a wrapped ring shows them all
        {false, 2, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.loggedOnly) + " " + std::to_string(row.errorsLogged));
        // A new operation for each row, because a context set on one would still be there for the
        // next and the last row needs an operation without one.
        ReadDeviceDiagnosticInfo operation;
        if (row.loggedOnly) {
            Core::OperationContextPtr context(
                new Core::OperationContext(Core::OperationContext::MODE_ON_DEMAND));
            // The request travels as a text attribute of the context. It is set before the node is
            // published and before the decode, so both steps run with it in place.
            context->setAttribute(
                Interface::DiagnosticMod::ArrayController::ATTR_NAME_LOGGED_ENTRIES_ONLY, "true");
            operation.setContext(context);
        }
        Core::DevicePtr array = attachArray(makeRoot());
        Core::OperationReturn result;
        // Stands for the start of a visit, which publishes its node before it decodes anything.
        // The result is not examined here; the entries are read from the separate node decoded
        // below.
        operation.publishDiagnosticNode(*array, "ATTR_VALUE_TYPE_ARRAY", result);
        DiagBytes bytes(StructureProxy(log, nullptr).size(), 0);
        // Entry size 20 and entry count 64 describe the table that begins at offset 8; the byte at
        // offset 4 is the number of logged errors that the row varies.
        bytes[0] = 20;
        bytes[1] = 64;
        bytes[4] = row.errorsLogged;
        // The first byte of every entry gets its index plus one, logged or not. No entry is all
        // zeros, so an instance without members is due to the logged count and cannot be explained
        // by blank data.
        for (size_t i = 0; i < 64; ++i)
            bytes[8 + i * 20] = static_cast<unsigned char>(i + 1);
        Core::AttributeCompositePtr node = newStructureNode(log);
        operation.decodeStructure(log, bytes.data(), bytes.size(), node, array);
        const std::vector<Core::AttributeCompositePtr> instances =
            childrenOf(ReadDeviceDiagnosticInfo::findMember(node, "PhysicalDriveErrorLogEntries"));
        // All 64 instances must be there even when none is filled. Leaving out the node itself
        // would move the following entries, and a reader could no longer take the position as the
        // entry number.
        ASSERT_EQ(64u, instances.size());
        for (size_t i = 0; i < instances.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(std::to_string(20 * i), entryText(instances[i], Tree::ATTR_NAME_OFFSET));
            const bool filled =
                row.filled.empty() ||
                std::find(row.filled.begin(), row.filled.end(), i) != row.filled.end();
            const std::vector<std::string> dump = dumpOf(instances[i]);
            if (!filled) {
                EXPECT_TRUE(dump.empty());
                continue;
            }
            ASSERT_EQ(11u, dump.size());
            char value[8];
            // Builds the expected byte text with two upper-case digits: entry 9 holds 10 and reads
            // "0x0A", entry 63 holds 64 and reads "0x40". That is four characters and the
            // terminator, which fits the buffer of eight.
            std::snprintf(value, sizeof value, "0x%02zX", i + 1);
            EXPECT_EQ(std::string("ATTR_NAME_MEMBER bErrorType 0 1 BYTE ") + value, dump[0]);
        }
    }
}

// A structure typed by itself (a faulty layout) is followed eight levels
// deep and no further: the dump ends, every level with its plain member.
TEST(ReadDeviceDiagnosticInfo, StopsFollowingAStructureTypedByItself) {
    TestUtil::inFreshProcess([] {
        ReadDeviceDiagnosticInfo operation;
        // Self begins at offset 0 with the full size of LOOP, so it always fits the bytes
        // available and the bounds check can never end the descent. The limit on depth is what
        // ends it; without one the decode would call itself until the stack ran out.
        registerTestStructure("LOOP", 2, {{"bCode", 0, 1, "SA_BYTE"}, {"Self", 0, 2, "LOOP"}});
        const unsigned char bytes[2] = {0x5A, 0};
        Core::AttributeCompositePtr level = newStructureNode("LOOP");
        operation.decodeStructure("LOOP", bytes, sizeof(bytes), level,
                                  Common::shared_ptr<Core::Device>());
        unsigned levels = 0;
        // Goes down one instance per round. At levels 1 to 7 the Self member has one instance; at
        // level 8 the member is still listed, next to bCode, but has no instance, and the loop
        // ends with levels equal to 8.
        for (;;) {
            const std::vector<Core::AttributeCompositePtr> members = childrenOf(level);
            ASSERT_EQ(2u, members.size()) << levels;
            EXPECT_EQ("0x5A", entryText(members[0], Tree::ATTR_NAME_VALUE)) << levels;
            ++levels;
            const std::vector<Core::AttributeCompositePtr> instances = childrenOf(members[1]);
            if (instances.empty())
                break;
            ASSERT_EQ(1u, instances.size()) << levels;
            // Keeps the walk finite if the limit is ever lost or raised: the ninth level fails
            // here when it still has an instance below it.
            ASSERT_LT(levels, 9u);
            level = instances[0];
        }
        EXPECT_EQ(8u, levels);
    });
}

// The identify reply dumps every member but the reserved one.
TEST(ReadDeviceDiagnosticInfo, DumpsTheIdentifyReply) {
    registerControllerStructures(false);
    ReadDeviceDiagnosticInfo operation;
    DiagBytes reply(1024, 0);
    reply[0] = 2;
    const std::string product = "Karbisto E208i";
    // Fourteen characters go into a field of sixteen, and the two bytes after them stay zero. The
    // value expected below includes both, so text members are shown at their full registered
    // length and are not cut at the first zero.
    std::copy(product.begin(), product.end(), reply.begin() + 208);
    // A two-byte number at an odd offset, low byte first: 0x34 at 365 and 0x12 at 366 read as
    // 0x1234. The decode must cope with numbers that are not aligned.
    reply[365] = 0x34;
    reply[366] = 0x12;
    // The last byte of the reply is nonzero but in no dumped member: the last line is expected to
    // be dwRebootReasons, which ends at 531.
    reply[1023] = 0xEE;
    Core::AttributeCompositePtr node = newStructureNode("IDENTIFY_CONTROLLER");
    operation.decodeStructure("IDENTIFY_CONTROLLER", reply.data(), reply.size(), node,
                              Common::shared_ptr<Core::Device>());
    const std::vector<std::string> dump = dumpOf(node);
    ASSERT_EQ(114u, dump.size());
    EXPECT_EQ("ATTR_NAME_MEMBER bConfiguredLogicalDrives 0 1 BYTE 0x02", dump.front());
    EXPECT_EQ("ATTR_NAME_MEMBER dwRebootReasons 527 4 DWORD 0x00000000", dump.back());
    EXPECT_EQ("1024", entryText(node, Tree::ATTR_NAME_SIZE));
    EXPECT_EQ("0x1234", entryText(ReadDeviceDiagnosticInfo::findMember(node, "wPCIDeviceID"),
                                  Tree::ATTR_NAME_VALUE));
    EXPECT_EQ(
        product + std::string(2, '\0'),
        entryText(ReadDeviceDiagnosticInfo::findMember(node, "sProductID"), Tree::ATTR_NAME_VALUE));
    // The space after the word matters. Without it the prefix would also match
    // "ATTR_NAME_MEMBER_STRUCTURE", and a nested structure in this flat layout would go unnoticed.
    for (const std::string &line : dump)
        EXPECT_EQ(0u, line.find("ATTR_NAME_MEMBER ")) << line;
}

// A dump's member nodes are taken in runs of memory that go back whole with
// the tree, whichever thread drops it.
TEST(ReadDeviceDiagnosticInfo, TakesTheDumpsNodesInRunsThatGoBackWithTheTree) {
    registerControllerStructures(false);
    DiagBytes reply(1024, 0);
    reply[0] = 2;
    // A first dump of the same layout, kept alive to the end of the test. Its memory is part of
    // the count taken next, so that count is a steady base, and its text is the reference for the
    // dump made in the other thread.
    Core::AttributeCompositePtr warm = newStructureNode("IDENTIFY_CONTROLLER");
    ReadDeviceDiagnosticInfo operation;
    operation.decodeStructure("IDENTIFY_CONTROLLER", reply.data(), reply.size(), warm,
                              Common::shared_ptr<Core::Device>());
    const std::size_t before = Common::poolArenaChunksInUse();
    Core::AttributeCompositePtr node;
    // The tree is built in a thread that has ended, and by an operation that is gone, before this
    // thread reads and drops it. The join comes first, so the two threads never touch the node at
    // the same time.
    std::thread([&node, &reply] {
        ReadDeviceDiagnosticInfo reader;
        node = newStructureNode("IDENTIFY_CONTROLLER");
        reader.decodeStructure("IDENTIFY_CONTROLLER", reply.data(), reply.size(), node,
                               Common::shared_ptr<Core::Device>());
    }).join();
    EXPECT_EQ(dumpOf(warm), dumpOf(node));
    std::size_t members = 0, inRuns = 0;
    for (const Core::AttributeCompositePtr &member : childrenOf(node)) {
        ++members;
        // Asks for each member node whether its address lies in a pooled run. Comparing the two
        // counts afterwards demands it of all 114, so a single node allocated in another way fails
        // the test.
        inRuns += Common::poolArenaHolds(member.get()) ? 1 : 0;
    }
    EXPECT_EQ(114u, members);
    EXPECT_EQ(members, inRuns);
    EXPECT_FALSE(Common::poolArenaHolds(node.get())); // made before the dump
    // Drops the last pointer to the tree, here in a thread other than the one that allocated it.
    // The number of chunks must fall back to the earlier value exactly; a run held back by the
    // finished thread would leave it higher.
    node = Core::AttributeCompositePtr();
    EXPECT_EQ(before, Common::poolArenaChunksInUse());
}

// The drive-status members the owning controller cannot support are hidden
// in each drive's dump by that drive's own controller, whichever drive was
// dumped before; a drive without an owning controller, and a dump without a
// device, hide nothing.
TEST(ReadDeviceDiagnosticInfo, HidesMembersByTheDumpedDevicesOwnController) {
    // Registers a version of PHYSICAL_DRIVE_STATUS with eight one-byte members. The shared layouts
    // have a far larger one under the same name, so this has to stay in a process of its own.
    TestUtil::inFreshProcess([] {
        ReadDeviceDiagnosticInfo operation;
        const char *const status = "PHYSICAL_DRIVE_STATUS";
        // Four names depend on authentication support and three on encryption support; bVisible
        // depends on neither and must be shown in every row. All get the same type below, so a
        // member can be hidden by its name alone.
        const char *const members[] = {"bDriveAuthentication",
                                       "bZentaCarrierAuthentication",
                                       "bZentaCarrierApplicationVersion",
                                       "bZentaCarrierBootloaderVersion",
                                       "bVisible",
                                       "bEncryptionFlags",
                                       "sEncryptionKeyName",
                                       "wDriveEncryptionFlags"};
        // The structure is registered first, then its members, then its size. The loop gives
        // member n the offset n, so eight members of one byte make up the size of 8.
        registerStructure(status);
        for (uint64_t offset = 0; offset < 8; ++offset)
            registerMember(status, members[offset], offset, 1, "SA_BYTE");
        setStructureSize(status, 8);
        const DiagBytes reply(8, 0);

        Core::DevicePtr root = makeRoot();
        // Support is given by adding an attribute with the matching TRUE value. A controller
        // without the attribute counts as one without the support, which is how the first
        // controller gets its members hidden.
        auto controllerWith = [&](const char *key, bool encryption, bool authentication) {
            Common::shared_ptr<Schema::ArrayController> controller =
                attach(root, new Schema::ArrayController(key, 32, 128, key));
            if (encryption)
                controller->addAttribute(Core::AttributePair(
                    Ctl::ATTR_NAME_ENCRYPTION_SUPPORTED,
                    Core::AttributeValue(std::string("ATTR_VALUE_ENCRYPTION_SUPPORTED_TRUE"))));
            if (authentication)
                controller->addAttribute(Core::AttributePair(
                    Ctl::ATTR_NAME_DRIVE_AND_CARRIER_AUTHENTICATION_SUPPORT,
                    Core::AttributeValue(
                        std::string("ATTR_VALUE_DRIVE_AND_CARRIER_AUTHENTICATION_SUPPORT_TRUE"))));
            return controller;
        };
        Core::DevicePtr without =
            attach(controllerWith("1", false, false), new Schema::PhysicalDrive("p1", 1, 0));
        Core::DevicePtr with =
            attach(controllerWith("2", true, true), new Schema::PhysicalDrive("p2", 1, 0));
        Core::DevicePtr encryptionOnly =
            attach(controllerWith("3", true, false), new Schema::PhysicalDrive("p3", 1, 0));
        Core::DevicePtr hba = attach(root, new Schema::HostBusAdapter("h"));
        Core::DevicePtr adapterDrive = attach(hba, new Schema::NonZentaArrayPhysicalDrive("d", ""));

        struct Row {
            const char *what;
            Core::DevicePtr device;
            std::vector<std::string> shown;
        };
        const std::vector<std::string> all(members, members + 8);
        // One operation serves all rows, and the order is deliberate: the first controller's drive
        // comes back after the second's, and the second's once more at the end. An answer
        // remembered from an earlier drive would show up as a wrong list in one of them. The row
        // with encryption alone proves that the two groups are decided separately.
        const Row rows[] = {
            {"controller without either support", without, {"bVisible"}},
            {"controller with both", with, all},
            {"the first controller's drive again", without, {"bVisible"}},
            {"encryption only",
             encryptionOnly,
             {"bVisible", "bEncryptionFlags", "sEncryptionKeyName", "wDriveEncryptionFlags"}},
            {"no owning controller", adapterDrive, all},
            {"no device", Core::DevicePtr(), all},
            {"the second controller's drive after the rest", with, all},
        };
        for (const Row &row : rows) {
            SCOPED_TRACE(row.what);
            Core::AttributeCompositePtr node = newStructureNode(status);
            operation.decodeStructure(status, reply.data(), reply.size(), node, row.device);
            std::vector<std::string> shown;
            for (const Core::AttributeCompositePtr &child : childrenOf(node))
                shown.push_back(entryText(child, Tree::ATTR_NAME_NAME));
            EXPECT_EQ(row.shown, shown);
            // Asks the predicate behind the dump directly. One member of each group is enough:
            // with encryption alone the first call gives false and the second true, which agrees
            // with four of eight members being shown.
            EXPECT_EQ(
                row.shown.size() < all.size(),
                operation.buildMemberBlacklist(status, "bEncryptionFlags", row.device) ||
                    operation.buildMemberBlacklist(status, "bDriveAuthentication", row.device));
            // The same member name in another structure is never hidden, whichever device is
            // given. The rule needs structure and member to match together.
            EXPECT_FALSE(operation.buildMemberBlacklist("IDENTIFY_CONTROLLER", "bEncryptionFlags",
                                                        row.device));
        }
    });
}

// --- the catalogue's replies ------------------------------------------------------------

namespace {

// Bytes written into a reply before its dump.
struct Sentinel {
    uint64_t offset;
    DiagBytes bytes;
};

// What one member structure of a dump holds: its instances, the members of
// each, and a line that begins one member line of the instance named.
struct NestedDump {
    const char *member;
    size_t instances;
    size_t membersPerInstance;
    size_t instance;
    const char *linePrefix;
};

// Every entry text of node and of every node under it.
void collectTexts(const Core::AttributeCompositePtr &node, std::vector<std::string> &texts) {
    // A node whose value is no map adds no text of its own, but its children are still visited, so
    // the search reaches every level below the starting node.
    const Core::AttributeMap *map = node->second.get<Core::AttributeMap>();
    if (map != nullptr)
        for (Core::AttributeMap::const_iterator it = map->begin(); it != map->end(); ++it)
            texts.push_back(it->second.text());
    for (const Core::AttributeCompositePtr &child : childrenOf(node))
        collectTexts(child, texts);
}

// Comparing a prefix lets a test name the start of a long value without writing it all out. A line
// shorter than the prefix does not match. Many prefixes end in a space after a value or type, so
// that a longer word beginning in the same way is not accepted.
bool hasLineStarting(const std::vector<std::string> &lines, const std::string &prefix) {
    for (const std::string &line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

} // namespace

// Byte-exact replies of the catalogue's drive, logical-drive, controller,
// cache, interface, subsystem, bus, inquiry and monitoring structures, and of
// its payload, surface, deferred-update, parameter, encryption, power,
// maintenance, local NVRAM, performance, activation and backplane records, with
// sentinels at their first, last and odd-offset members: each dump holds
// one node per shown member, nested records expanded instance by instance,
// reserved members, the hidden groups and the password left out.
TEST(ReadDeviceDiagnosticInfo, DumpsTheCataloguesReplies) {
    registerControllerStructures(false);
    registerCatalogueTypeProxies();
    ReadDeviceDiagnosticInfo operation;
    Core::DevicePtr root = makeRoot();
    // Its controller is given no support attributes, so seven drive-status members are hidden.
    // That is the difference between the two PHYSICAL_DRIVE_STATUS rows below: 83 nodes without a
    // device and 76 with this drive.
    Core::DevicePtr hidingDrive =
        attach(attach(root, new Schema::ArrayController("c", 32, 128, "c")),
               new Schema::PhysicalDrive("p", 1, 0));
    // Planted at offsets 136 to 139 of CONTROLLER_PARAMETERS, between the delay that ends at 136
    // and the access id that begins at 140. The text is unusual enough to be found by searching
    // the whole tree.
    const std::string password = "PWD!";

    // A null device hides nothing. The node count covers the direct children of the dump, nested
    // structures counting as one each; what they contain is described by the nested entries.
    struct Row {
        const char *structure;
        Core::DevicePtr device;
        std::vector<Sentinel> sentinels;
        size_t nodes;
        std::vector<std::string> linePrefixes;
        std::vector<NestedDump> nested;
    };
    const DiagBytes multiPath = {0x31, 0x45};
    // The field is 16 bytes long and its type has no proxy, so the two planted bytes are followed
    // by fourteen zeros, each written out. The same text serves the drive status and the bus
    // parameters.
    const std::string multiPathText =
        "0x31 0x45 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00";
    // Sentinels sit where a wrong offset or element size would show. The eight bytes 8 down to 1
    // at offset 122 read as 0x0102030405060708. The error log has 1280 / 20 = 64 entries, so its
    // last begins at 8 + 63 * 20 = 1268. The volume profiles are 24360 / 1740 = 14 records, and
    // the byte at 13 * 1740 + 4 is the first read counter of the last one. In
    // LOGICAL_DRIVE_CONFIG, byte 45 is offset 15 of the table that begins at 30, its checksum.
    const Row rows[] = {
        {"PHYSICAL_DRIVE_STATUS",
         Core::DevicePtr(),
         {{0, {0x11}}, {122, {8, 7, 6, 5, 4, 3, 2, 1}}, {1739, multiPath}, {2608, {0xEE}}},
         83,
         {"ATTR_NAME_MEMBER bSCSIBus 0 1 BYTE 0x11",
          "ATTR_NAME_MEMBER qwBIGTotalBlockCount 122 8 QWORD 0x0102030405060708",
          "ATTR_NAME_MEMBER bMultiPathPort 1739 16 [unknown] " + multiPathText,
          "ATTR_NAME_MEMBER bLongConnectorName 1951 64 [unknown] 0x00 ",
          "ATTR_NAME_MEMBER sEncryptionKeyName 1868 64 char [] ",
          "ATTR_NAME_MEMBER bExtendedDriveDataOEMID 2608 1 BYTE 0xEE"},
         {}},
        {"PHYSICAL_DRIVE_STATUS",
         hidingDrive,
         {{0, {0x11}}, {2608, {0xEE}}},
         76,
         {"ATTR_NAME_MEMBER bSCSIBus 0 1 BYTE 0x11",
          "ATTR_NAME_MEMBER bSanitizeEraseSupport 1866 1 BYTE",
          "ATTR_NAME_MEMBER bExtendedDriveDataOEMID 2608 1 BYTE 0xEE"},
         {}},
        {"LOGICAL_DRIVE_CONFIG",
         Core::DevicePtr(),
         {{0, {0x78, 0x56, 0x34, 0x12}}, {45, {0xC5}}, {271, {0xEF, 0xBE}}, {299, {0x99}}},
         66,
         {"ATTR_NAME_MEMBER dwSignature 0 4 DWORD 0x12345678",
          "ATTR_NAME_MEMBER_STRUCTURE logicalDriveParamTable 30 16 DRIVE_PARAM_TABLE",
          "ATTR_NAME_MEMBER wLUCacheOtherUnitNumber 271 2 WORD 0xBEEF",
          "ATTR_NAME_MEMBER bLUCacheAlgorithmDetails 288 12 BYTE [] 0x00 0x00 0x00 0x00 0x00 "
          "0x00 0x00 0x00 0x00 0x00 0x00 0x99"},
         {{"logicalDriveParamTable", 1, 12, 0, "ATTR_NAME_MEMBER bChecksum 15 1 BYTE 0xC5"}}},
        {"IDENTIFY_LOGICAL_DRIVE",
         Core::DevicePtr(),
         {{0, {0x00, 0x02}}, {2, {0x44, 0x33, 0x22, 0x11}}, {117, {0x83}}},
         9,
         {"ATTR_NAME_MEMBER wBlockSize 0 2 WORD 0x0200",
          "ATTR_NAME_MEMBER dwBlocksOnVolume 2 4 DWORD 0x11223344",
          "ATTR_NAME_MEMBER_STRUCTURE logicalDriveParamTable 6 16 DRIVE_PARAM_TABLE",
          "ATTR_NAME_MEMBER bPage83Identifier 102 16 BYTE [] 0x00 "},
         {{"logicalDriveParamTable", 1, 12, 0, "ATTR_NAME_MEMBER wMaxCylinders 0 2 WORD"}}},
        {"LOGICAL_DRIVE_STATUS",
         Core::DevicePtr(),
         {{0, {0x02}}, {1, {0xD4, 0xC3, 0xB2, 0xA1}}, {1052, {4, 3, 2, 1}}},
         49,
         {"ATTR_NAME_MEMBER bUnitStatus 0 1 BYTE 0x02",
          "ATTR_NAME_MEMBER dwDriveFailureMap 1 4 DWORD 0xA1B2C3D4",
          "ATTR_NAME_MEMBER reserved99 7 126 BYTE [] ",
          "ATTR_NAME_MEMBER dwLogicalDriveStateBitField 1052 4 DWORD 0x01020304"},
         {}},
        {"CONTROLLER_PARAMETERS",
         Core::DevicePtr(),
         {{0, {0x01}},
          {3, {0x34, 0x12}},
          {136, DiagBytes(password.begin(), password.end())},
          {291, {0x7F}}},
         64,
         {"ATTR_NAME_MEMBER bLEDFlag 0 1 BYTE 0x01",
          "ATTR_NAME_MEMBER wParityStripes 3 2 WORD 0x1234",
          "ATTR_NAME_MEMBER dwMaxCoalesceDelay 132 4 DWORD",
          "ATTR_NAME_MEMBER sAccessID 140 16 char []",
          "ATTR_NAME_MEMBER bPCIeRelaxedOrderingPending 291 1 BYTE 0x7F"},
         {}},
        {"CACHE_CONFIG_STATUS",
         Core::DevicePtr(),
         {{0, {0x0F}}, {9, {0x00, 0x01}}, {231, {0x5A}}, {261, {0x04, 0x03, 0x02, 0x01}}},
         50,
         {"ATTR_NAME_MEMBER dwCacheDisabledMap 0 4 DWORD 0x0000000F",
          "ATTR_NAME_MEMBER wOffsetToExtendedCacheDisabledMap 9 2 WORD 0x0100",
          "ATTR_NAME_MEMBER reserved2 231 1 BYTE 0x5A",
          "ATTR_NAME_MEMBER dwCacheBackupTimeNeeded 261 4 DWORD 0x01020304"},
         {}},
        {"OOB_MESSAGE_INTERFACE",
         Core::DevicePtr(),
         {{0, {0x02}}, {3, {0xA3}}, {7, {0xA7}}, {255, {0xFF}}},
         9,
         {"ATTR_NAME_MEMBER bActiveInterface 0 1 BYTE 0x02",
          "ATTR_NAME_MEMBER bActiveReserved 3 1 BYTE 0xA3",
          "ATTR_NAME_MEMBER bPendingReserved 7 1 BYTE 0xA7",
          "ATTR_NAME_MEMBER bData 8 248 BYTE [] 0x00 "},
         {}},
        {"SUBSYSTEM_PARAMETERS",
         Core::DevicePtr(),
         {{0, {0x03}}, {493, {0x01}}, {588, {'2', 'I'}}, {1260 + 7 * 40, {0x01}}, {1712, {'v'}}},
         39,
         {"ATTR_NAME_MEMBER bControllerSlotNumber 0 1 BYTE 0x03",
          "ATTR_NAME_MEMBER bExternalPortCount 493 1 BYTE 0x01",
          "ATTR_NAME_MEMBER sHBAModeOptionROMRev 1240 16 BYTE [] 0x00 ",
          "ATTR_NAME_MEMBER sDriverVersion 1712 32 char [] v"},
         {{"internalPortInfo", 8, 2, 7, "ATTR_NAME_MEMBER sPhysicalPort 8 2 char [] 2I"},
          {"externalPortInfo", 8, 2, 0, "ATTR_NAME_MEMBER qwControllerPhyMap 0 8 QWORD"},
          {"additionalInternalPortInfo", 8, 6, 0, "ATTR_NAME_MEMBER bSASAddress 0 8 BYTE []"},
          {"additionalExternalPortInfo", 8, 6, 7, "ATTR_NAME_MEMBER bConnectorFlags 12 1 BYTE"},
          {"managedCableInfo", 8, 5, 7, "ATTR_NAME_MEMBER dwCableState 0 4 DWORD 0x00000001"},
          {"longConnectorNameInternal", 8, 1, 0, "ATTR_NAME_MEMBER bConnectorName 0 8 BYTE []"},
          {"longConnectorNameExternal", 8, 1, 7, "ATTR_NAME_MEMBER bConnectorName 0 8 BYTE []"}}},
        {"SENSE_BUS_PARAMETERS",
         Core::DevicePtr(),
         {{8, {'K', 'A', 'R', 'B', 'I', 'S', 'T', 'O'}},
          {37, {0x0F, 0, 0, 0x80}},
          {112, {0x34, 0x12}},
          {426, multiPath},
          {1276, {0x02}},
          {1275, {0x3C}}},
         68,
         {"ATTR_NAME_MEMBER_STRUCTURE boxInquiryData 0 36 BOX_INQUIRY_DATA",
          "ATTR_NAME_MEMBER dwInstalledDriveMap 37 4 DWORD 0x8000000F",
          "ATTR_NAME_MEMBER_STRUCTURE alarmData 107 21 ALARM_STRUCTURE",
          "ATTR_NAME_MEMBER bMultiPathPort 426 16 [unknown] " + multiPathText,
          "ATTR_NAME_MEMBER pbExpanderErrorInfo 1062 128 QWORD [] 0x0000000000000000 ",
          "ATTR_NAME_MEMBER_STRUCTURE prundelBackplaneInfo 1190 20 PRUNDEL_BACKPLANE_INFO",
          "ATTR_NAME_MEMBER bConnectorMap 1275 1 BYTE 0x3C",
          "ATTR_NAME_MEMBER_STRUCTURE ubmBackplaneInfo 1276 72 UBM_BACKPLANE_INFO"},
         {{"boxInquiryData", 1, 9, 0, "ATTR_NAME_MEMBER sVendorID 8 8 char [] KARBISTO"},
          {"alarmData", 1, 5, 0,
           "ATTR_NAME_MEMBER wSpecificAlarmCounts 5 16 WORD [] 0x1234 0x0000 "},
          {"prundelBackplaneInfo", 1, 5, 0, "ATTR_NAME_MEMBER sProductString 4 16 char []"},
          {"ubmBackplaneInfo", 1, 6, 0, "ATTR_NAME_MEMBER bImageVersionMajor 0 1 BYTE 0x02"}}},
        {"PASS_THROUGH_SPECIAL_INQUIRY",
         Core::DevicePtr(),
         {{0, {3}},
          {14, {0x0C, 1, 2, 3, 4, 5, 6, 0xF7}},
          {22, {'K', 'A', 'R', 'B', 'I', 'S', 'T', 'O'}},
          {271, {0x02}},
          {284, {'S', 'N', '0', '1'}},
          {801, {0x5E}}},
         25,
         {"ATTR_NAME_MEMBER dwNumberInquiryCommands 0 4 DWORD 0x00000003",
          "ATTR_NAME_MEMBER_STRUCTURE standardInquiryResponse 14 256 SCSI_STANDARD_INQUIRY_DATA",
          "ATTR_NAME_MEMBER bDeviceInformationPageSCSIStatus 271 1 BYTE 0x02",
          "ATTR_NAME_MEMBER_STRUCTURE deviceInformationResponse 280 256 SCSI_DEVICE_INFORMATION",
          "ATTR_NAME_MEMBER_STRUCTURE vendorInquiryResponse 546 256 SCSI_VENDOR_INQUIRY_DATA"},
         {{"standardInquiryResponse", 1, 6, 0,
           "ATTR_NAME_MEMBER deviceInfo 0 8 [unknown] 0x0C 0x01 0x02 0x03 0x04 0x05 0x06 0xF7"},
          {"standardInquiryResponse", 1, 6, 0, "ATTR_NAME_MEMBER sVendorID 8 8 char [] KARBISTO"},
          {"deviceInformationResponse", 1, 4, 0,
           "ATTR_NAME_MEMBER sSerialNumber 4 64 char [] SN01"},
          {"vendorInquiryResponse", 1, 4, 0,
           "ATTR_NAME_MEMBER deviceInfo 0 8 [unknown] 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00"}}},
        {"SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG",
         Core::DevicePtr(),
         {{0, {20}}, {1, {64, 0}}, {8 + 63 * 20, {0x3F}}, {1288, {0x10, 0x0E, 0, 0}}},
         6,
         {"ATTR_NAME_MEMBER bEntrySize 0 1 BYTE 0x14",
          "ATTR_NAME_MEMBER wEntryCount 1 2 WORD 0x0040",
          "ATTR_NAME_MEMBER_STRUCTURE PhysicalDriveErrorLogEntries 8 1280 "
          "PHYSICAL_DRIVE_ERROR_LOG_ENTRY []",
          "ATTR_NAME_MEMBER dwReferenceTime 1288 4 DWORD 0x00000E10"},
         {{"PhysicalDriveErrorLogEntries", 64, 11, 63, "ATTR_NAME_MEMBER bErrorType 0 1 BYTE 0x3F"},
          {"PhysicalDriveErrorLogEntries", 64, 11, 0,
           "ATTR_NAME_MEMBER bErrorType 0 1 BYTE 0x00"}}},
        {"MNP_STATUS",
         Core::DevicePtr(),
         {{0, {0x05, 0x00}}, {6, {0x01, 0x80}}, {15, {0xFF}}},
         4,
         {"ATTR_NAME_MEMBER wCurrentDrive 0 2 WORD 0x0005",
          "ATTR_NAME_MEMBER wMNPStatus 6 2 WORD 0x8001"},
         {}},
        {"NO_PAYLOAD",
         Core::DevicePtr(),
         {{511, {0x5A}}},
         1,
         {"ATTR_NAME_MEMBER EMPTY 0 512 BYTE [] 0x00 "},
         {}},
        {"SURFACE_STATUS",
         Core::DevicePtr(),
         {{100, {0x0A, 0x00}}, {1393, {0xEE}}, {1446, {0x04, 0x02}}},
         33,
         {"ATTR_NAME_MEMBER wSurfaceDelay 100 2 WORD 0x000A",
          "ATTR_NAME_MEMBER bMaxParallelScanLimit 1446 1 BYTE 0x04",
          "ATTR_NAME_MEMBER bCurrentParallelScanLimit 1447 1 BYTE 0x02"},
         {}},
        {"MIREL_DDFF_FIXED",
         Core::DevicePtr(),
         {{0, {0x72, 0x42, 0x6C, 0x43}}, {48 + 39, {0xEE}}, {92 + 104, {2, 0, 0, 0}}},
         3,
         {"ATTR_NAME_MEMBER_STRUCTURE DDFFHeader 0 48 DDFF_HEADER",
          "ATTR_NAME_MEMBER_STRUCTURE DDFFStatus 48 44 DDFF_STATUS",
          "ATTR_NAME_MEMBER_STRUCTURE DDFFRequest 92 112 DDFF_REQUEST"},
         {{"DDFFHeader", 1, 12, 0, "ATTR_NAME_MEMBER dwSignature 0 4 DWORD 0x436C4272"},
          {"DDFFStatus", 1, 16, 0, "ATTR_NAME_MEMBER bCamStatus 40 1 BYTE 0x00"},
          {"DDFFRequest", 1, 13, 0, "ATTR_NAME_MEMBER dwInstructionCount 104 4 DWORD 0x00000002"}}},
        {"SENSE_DEFERRED_UPDATE_STATUS",
         Core::DevicePtr(),
         {{44 + 80, {'S', 'N'}}},
         2,
         {"ATTR_NAME_MEMBER_STRUCTURE DDFFREquest 44 112 DDFF_REQUEST"},
         {{"DDFFREquest", 1, 13, 0, "ATTR_NAME_MEMBER sDeviceSerialNumber 80 20 char [] SN"}}},
        {"DDFF_CTRL_INST",
         Core::DevicePtr(),
         {{4, {0x01}}, {22, {0x03}}},
         12,
         {"ATTR_NAME_MEMBER dwReserved004 4 4 DWORD 0x00000001",
          "ATTR_NAME_MEMBER bReserved020 20 3 BYTE [] 0x00 0x00 0x03"},
         {}},
        {"REDUNDANT_CONTROLLER_PARAMETERS",
         Core::DevicePtr(),
         {{146, {0x96, 0, 0, 0}}},
         29,
         {"ATTR_NAME_MEMBER dwFixedStructureLength 146 4 DWORD 0x00000096"},
         {}},
        {"ENCRYPTION_ROLE_ATTRIBUTES",
         Core::DevicePtr(),
         {{0, {0x0A}}, {185, {0x42}}, {511, {0xA5}}},
         32,
         {"ATTR_NAME_MEMBER dwNumberOfROles 0 4 DWORD 0x0000000A",
          "ATTR_NAME_MEMBER bRoleType9 185 15 BYTE [] 0x42 0x00 ",
          "ATTR_NAME_MEMBER reserved1 204 308 BYTE [] 0x00 "},
         {}},
        {"ENCRYPTION_UNLOCK_VOLUMES",
         Core::DevicePtr(),
         {{0, {0x02}}, {3969, {0x7E}}},
         3,
         {"ATTR_NAME_MEMBER bCount 0 1 BYTE 0x02",
          "ATTR_NAME_MEMBER reserved1 3969 127 BYTE [] 0x7E 0x00 "},
         {}},
        {"GET_POWER_MODE",
         Core::DevicePtr(),
         {{0, {0x02}}, {16, {0x03}}},
         5,
         {"ATTR_NAME_MEMBER dwPowerModeOperational 0 4 DWORD 0x00000002",
          "ATTR_NAME_MEMBER bSelectedSurvivalMode 16 1 BYTE 0x03"},
         {}},
        {"MAINTENANCE_OPERATION",
         Core::DevicePtr(),
         {{8, {0x01, 0x06}}, {276, {0xEE}}},
         7,
         {"ATTR_NAME_MEMBER pbMaintenanceFlags 8 256 BYTE [] 0x01 0x06 0x00 "},
         {}},
        {"FAIL_PHYSICAL_DRIVE_OPERATION",
         Core::DevicePtr(),
         {{0, {0x05, 0x00}}},
         1,
         {"ATTR_NAME_MEMBER wPhysicalDrive 0 2 WORD 0x0005"},
         {}},
        {"RESET_SCSI_DEVICE_OPERATION",
         Core::DevicePtr(),
         {{1, {0x07}}},
         2,
         {"ATTR_NAME_MEMBER bSCSIID 1 1 BYTE 0x07"},
         {}},
        {"FARNOSK_LOCAL_NVRAM",
         Core::DevicePtr(),
         {{2, {0x11, 0x00, 0x4E, 0x0A}}, {138 + 15 * 12 + 10, {0x34, 0x12}}, {1022, {0xCD, 0xAB}}},
         23,
         {"ATTR_NAME_MEMBER dwBoardID 2 4 DWORD 0x0A4E0011",
          "ATTR_NAME_MEMBER_STRUCTURE ErrorLog 138 192 LOCAL_NVRAM_ERROR []",
          "ATTR_NAME_MEMBER wChecksum 1022 2 WORD 0xABCD"},
         {{"ErrorLog", 16, 5, 15, "ATTR_NAME_MEMBER wTrapAddressLow 10 2 WORD 0x1234"}}},
        {"GRELLOW_LOCAL_NVRAM",
         Core::DevicePtr(),
         {{1022, {0x01, 0x00}}, {8190, {0xCD, 0xAB}}},
         24,
         {"ATTR_NAME_MEMBER dwConfigurationSignature1 10 128 DWORD [] 0x00000000 ",
          "ATTR_NAME_MEMBER wChecksum1 1022 2 WORD 0x0001",
          "ATTR_NAME_MEMBER wChecksum2 8190 2 WORD 0xABCD"},
         {{"ErrorLog", 16, 5, 0, "ATTR_NAME_MEMBER wFirmwareVersion 8 2 WORD"}}},
        {"JOSKAR_LOCAL_NVRAM",
         Core::DevicePtr(),
         {{0, {0x4A}}},
         1,
         {"ATTR_NAME_MEMBER bRawNVRAM 0 4096 BYTE [] 0x4A 0x00 "},
         {}},
        {"VOLUME_PROFILE_DATA_TOTAL",
         Core::DevicePtr(),
         {{13 * 1740 + 4, {0x01}}, {24364, {0x59, 0x04}}},
         3,
         {"ATTR_NAME_MEMBER_STRUCTURE volumeProfileData 0 24360 VOLUME_PROFILE_DATA []",
          "ATTR_NAME_MEMBER dwStartTime 24364 4 DWORD 0x00000459"},
         {{"volumeProfileData", 14, 8, 13,
           "ATTR_NAME_MEMBER qwReadRequest 4 192 QWORD [] 0x0000000000000001 "}}},
        {"PMS_RECORD",
         Core::DevicePtr(),
         {{4, {0x6E}}, {102, {0x34, 0x00}}, {104, {0xEE}}},
         28,
         {"ATTR_NAME_MEMBER dwStructureVersion 4 4 DWORD 0x0000006E",
          "ATTR_NAME_MEMBER wSizeOfStructurePhysicalData 102 2 WORD 0x0034"},
         {}},
        {"OFA_RESPONSE_DATA",
         Core::DevicePtr(),
         {{1, {0x81}}, {15, {0x0F}}},
         3,
         {"ATTR_NAME_MEMBER bFailureReason 1 8 BYTE [] 0x81 ",
          "ATTR_NAME_MEMBER bReserved 9 7 BYTE [] 0x00 0x00 0x00 0x00 0x00 0x00 0x0F"},
         {}},
        {"OFA_INITIATE_DATA",
         Core::DevicePtr(),
         {{0, {0x1E, 0x00}}},
         2,
         {"ATTR_NAME_MEMBER wDelayTimeMinutes 0 2 WORD 0x001E"},
         {}},
        {"BP_DISCOVERY_PROTOCOL_DATA",
         Core::DevicePtr(),
         {{0, {0x04}}, {1, {0x06}}, {2 + 15 * 6, {0x02, 0x06, 0x04, 0x01, 0x00, 0xB2}}},
         3,
         {"ATTR_NAME_MEMBER bConnectorCount 0 1 BYTE 0x04",
          "ATTR_NAME_MEMBER_STRUCTURE sConnectorStructure 2 96 CONNECTOR_STRUCTURE []"},
         {{"sConnectorStructure", 16, 6, 15, "ATTR_NAME_MEMBER bReserved2 5 1 BYTE 0xB2"},
          {"sConnectorStructure", 16, 6, 0, "ATTR_NAME_MEMBER bDiscoveryProtocol 0 1 BYTE 0x00"}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.structure) + (row.device.isNull() ? "" : " on a drive"));
        DiagBytes reply(StructureProxy(row.structure, nullptr).size(), 0);
        // An empty reply would have no room for sentinels and nothing to dump, so a layout that is
        // not registered stops the test here with the structure's name in the trace.
        ASSERT_FALSE(reply.empty());
        for (const Sentinel &sentinel : row.sentinels) {
            // Keeps the copy below inside the buffer. A sentinel may end exactly at the end of the
            // reply, as the one at 1022 of the FARNOSK record does with its two bytes. If a layout
            // shrinks, the row fails here instead of writing past the vector.
            ASSERT_LE(sentinel.offset + sentinel.bytes.size(), reply.size());
            std::copy(sentinel.bytes.begin(), sentinel.bytes.end(),
                      reply.begin() + sentinel.offset);
        }
        Core::AttributeCompositePtr node = newStructureNode(row.structure);
        operation.decodeStructure(row.structure, reply.data(), reply.size(), node, row.device);
        const std::vector<std::string> dump = dumpOf(node);
        EXPECT_EQ(row.nodes, dump.size());
        for (const std::string &prefix : row.linePrefixes)
            EXPECT_TRUE(hasLineStarting(dump, prefix)) << prefix;
        // The spaces on both sides limit this to a member named exactly "reserved". Names such as
        // reserved99, reserved1 or bReserved020 are ordinary members with a plain type and are
        // expected in the dumps above.
        for (const std::string &line : dump)
            EXPECT_EQ(std::string::npos, line.find(" reserved ")) << line;
        for (const NestedDump &nested : row.nested) {
            SCOPED_TRACE(nested.member);
            // findMember gives an empty node for a name it does not find, so a misspelt or missing
            // member ends in the count check below with 0 instances and not in a null pointer.
            const std::vector<Core::AttributeCompositePtr> instances =
                childrenOf(ReadDeviceDiagnosticInfo::findMember(node, nested.member));
            // Has to stop the test on failure, because the row's instance number is used as an
            // index into this list a few lines further on.
            ASSERT_EQ(nested.instances, instances.size());
            for (const Core::AttributeCompositePtr &instance : instances)
                EXPECT_EQ(nested.membersPerInstance, childrenOf(instance).size());
            EXPECT_TRUE(hasLineStarting(dumpOf(instances[nested.instance]), nested.linePrefix))
                << nested.linePrefix;
        }

        // The password reaches no node, neither as a value nor as a name.
        std::vector<std::string> texts;
        // Searches the whole tree, names and sizes included, for all structures and not just for
        // the one that has the password planted, since the check costs little and needs no special
        // case.
        collectTexts(node, texts);
        for (const std::string &text : texts) {
            EXPECT_EQ(std::string::npos, text.find(password)) << text;
            EXPECT_NE("sNESKOPassword", text);
        }
    }
}

// A local NVRAM reply under its layout: the FARNOSK and GRELLOW dumps end in
// the raw member that the catalogue lacks, the whole reply as bytes; the
// JOSKAR dump is its one member.
TEST(ReadDeviceDiagnosticInfo, DumpsTheLocalNvramWithItsRawBytes) {
    registerControllerStructures(false);
    registerCatalogueTypeProxies();
    ReadDeviceDiagnosticInfo operation;
    struct Row {
        const char *layout;
        size_t members; // layout nodes, the raw member not counted
        bool raw;
    };
    // FARNOSK and GRELLOW describe the reply by fields, so their raw bytes are added as one more
    // member. JOSKAR's sole member already shows its 4096 bytes, and a raw member beside it would
    // repeat them.
    const Row rows[] = {
        {"FARNOSK_LOCAL_NVRAM", 23, true},
        {"GRELLOW_LOCAL_NVRAM", 24, true},
        {"JOSKAR_LOCAL_NVRAM", 1, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.layout);
        DiagBytes reply(StructureProxy(row.layout, nullptr).size(), 0);
        ASSERT_FALSE(reply.empty());
        // Marks both ends of the reply. The first byte is looked for at the start of the raw text
        // and the last byte at its end, so a raw member that starts late or stops early is found.
        reply.front() = 0x3C;
        reply.back() = 0xC3;
        Core::AttributeCompositePtr node = newStructureNode(row.layout);
        operation.decodeLocalNvram(row.layout, reply.data(), reply.size(), node);
        const std::vector<std::string> dump = dumpOf(node);
        ASSERT_EQ(row.members + (row.raw ? 1 : 0), dump.size());
        // For a 1024-byte reply this is "ATTR_NAME_MEMBER bNVRAMRawHexDump 0 1024 BYTE [] 0x3C ":
        // offset 0 and the size of the whole reply, not of what the named fields leave over.
        const std::string rawPrefix = "ATTR_NAME_MEMBER bNVRAMRawHexDump 0 " +
                                      std::to_string(reply.size()) + " BYTE [] 0x3C ";
        EXPECT_EQ(row.raw, hasLineStarting(dump, rawPrefix));
        if (!row.raw)
            continue;
        const std::string raw = entryText(
            ReadDeviceDiagnosticInfo::findMember(node, "bNVRAMRawHexDump"), Tree::ATTR_NAME_VALUE);
        // Bytes are separated by single spaces with none at the end, so the number of bytes is the
        // number of spaces plus one: 1024 bytes have 1023 spaces. The last four characters are
        // then the last byte.
        EXPECT_EQ(reply.size(), size_t(1 + std::count(raw.begin(), raw.end(), ' ')));
        EXPECT_EQ("0xC3", raw.substr(raw.size() - 4));
        EXPECT_EQ(dump.back().compare(0, rawPrefix.size(), rawPrefix), 0) << "the raw member last";
    }

    // Nothing to show: the layout's size alone, and an empty raw member.
    Core::AttributeCompositePtr empty = newStructureNode("FARNOSK_LOCAL_NVRAM");
    // A null pointer must be accepted even with a length of 1024: the data decides, not the
    // length. No field of the layout is shown, and the raw member is still added with size 0.
    operation.decodeLocalNvram("FARNOSK_LOCAL_NVRAM", nullptr, 1024, empty);
    // The expected line ends in a space because dumpOf puts one before the value, and the value
    // here is empty.
    EXPECT_EQ(std::vector<std::string>{"ATTR_NAME_MEMBER bNVRAMRawHexDump 0 0 BYTE [] "},
              dumpOf(empty));
}
