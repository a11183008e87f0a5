#include "readdevicediagnosticinfo.h"

#include "diagnosticplaceholders.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemaarray.h"
#include "schemaarraycontroller.h"
#include "schemadrivecage.h"
#include "schemaexpander.h"
#include "schemaexternalarraycontroller.h"
#include "schemafailedarraycontroller.h"
#include "schemahostbusadapter.h"
#include "schemalogicaldrive.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "schemaphysicaldrive.h"
#include "schemasep.h"
#include "schemastorageenclosure.h"
#include "schematapedrive.h"
#include "structureproxy.h"
#include "typeproxy.h"

#include "COMMANDMOD/structuretestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"
#include "testutil/freshprocess.h"

#include <gtest/gtest.h>

#include <string>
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

// The text of one entry of a node's map; "<absent>" when it has none.
std::string entryText(const Core::AttributeCompositePtr &node, const char *key) {
    const Core::AttributeMap *map = node->second.get<Core::AttributeMap>();
    if (map == nullptr)
        return "<no map>";
    Core::AttributeMap::const_iterator it = map->find(key);
    return it == map->end() ? "<absent>" : it->second.text();
}

std::vector<Core::AttributeCompositePtr> childrenOf(const Core::AttributeCompositePtr &node) {
    std::vector<Core::AttributeCompositePtr> children;
    for (Core::AttributeCompositeList::iterator it = node->childrenBegin();
         it != node->childrenEnd(); ++it)
        children.push_back(*it);
    return children;
}

// Each child as "kind name offset size type value" (value only for members).
std::vector<std::string> dumpOf(const Core::AttributeCompositePtr &node) {
    std::vector<std::string> lines;
    for (const Core::AttributeCompositePtr &child : childrenOf(node)) {
        std::string line = child->first + " " + entryText(child, Tree::ATTR_NAME_NAME) + " " +
                           entryText(child, Tree::ATTR_NAME_OFFSET) + " " +
                           entryText(child, Tree::ATTR_NAME_SIZE) + " " +
                           entryText(child, Tree::ATTR_NAME_TYPE);
        if (child->first == Tree::ATTR_NAME_MEMBER)
            line += " " + entryText(child, Tree::ATTR_NAME_VALUE);
        lines.push_back(line);
    }
    return lines;
}

Core::AttributeCompositePtr newStructureNode(const char *name) {
    Core::AttributeMap map;
    map[Tree::ATTR_NAME_NAME] = Core::AttributeValue(std::string(name));
    return Core::AttributeCompositePtr(
        new Core::AttributeComposite(Tree::ATTR_NAME_STRUCTURE, Core::AttributeValue(map)));
}

// The diagnostic node a result published; null when it holds none.
Core::AttributeCompositePtr publishedNode(Core::OperationReturn &result) {
    Core::AttributeValue value = result.getAttribute(Tree::ATTR_NAME_DIAGNOSTIC_DATA);
    const Core::AttributeCompositePtr *node = value.get<Core::AttributeCompositePtr>();
    return node != nullptr ? *node : Core::AttributeCompositePtr();
}

// --- devices of every visited class -----------------------------------------------------

template <class X> X *newVisited();
template <> Schema::ArrayController *newVisited() {
    return new Schema::ArrayController("address-1", 32, 128, "1");
}
template <> Schema::ExternalArrayController *newVisited() {
    return new Schema::ExternalArrayController("external");
}
template <> Schema::DriveCage *newVisited() {
    return new Schema::DriveCage(2, 0, "1I", SchemaTest::physicalMap({}));
}
template <> Schema::Expander *newVisited() { return new Schema::Expander("expander"); }
template <> Schema::HostBusAdapter *newVisited() { return new Schema::HostBusAdapter("hba"); }
template <> Schema::LogicalDrive *newVisited() { return new Schema::LogicalDrive(3, "logical"); }
template <> Schema::PhysicalDrive *newVisited() {
    return new Schema::PhysicalDrive("physical", 5, 0);
}
template <> Schema::NonZentaArrayPhysicalDrive *newVisited() {
    return new Schema::NonZentaArrayPhysicalDrive("disk", "");
}
template <> Schema::SEP *newVisited() { return new Schema::SEP("sep", 1, "500000E0"); }
template <> Schema::StorageEnclosure *newVisited() {
    return new Schema::StorageEnclosure(2, "SN", "ENC01");
}
template <> Schema::TapeDrive *newVisited() { return new Schema::TapeDrive("tape", 4); }

struct VisitRow {
    const char *className;
    const char *type;
    Core::DevicePtr (*attachTo)(const Core::DevicePtr &parent);
};

template <class X> Core::DevicePtr attachVisited(const Core::DevicePtr &parent) {
    return attach(parent, newVisited<X>());
}

template <> Core::DevicePtr attachVisited<Schema::Array>(const Core::DevicePtr &parent) {
    Common::shared_ptr<Schema::Array> array =
        SchemaTest::makeArray(1, SchemaTest::logicalMap({}), SchemaTest::physicalMap({}));
    parent->AddDevice(array);
    return array;
}

#define VARDEX_DIAGNOSTIC_VISIT_TEST_ROW(cls, typeIdentifier)                                      \
    VisitRow{#cls, Interface::StorageMod::cls::typeIdentifier, &attachVisited<Schema::cls>},

// The node every visit begins with: its type and association, published in a
// successful result.
void expectNodeOnly(const VisitRow &row) {
    SCOPED_TRACE(row.className);
    Core::DevicePtr root = makeRoot();
    Core::DevicePtr device = row.attachTo(root);
    ReadDeviceDiagnosticInfo operation;
    Core::OperationReturn result = device->Perform(&operation);
    EXPECT_TRUE(result.isSuccess());
    Core::AttributeCompositePtr node = publishedNode(result);
    ASSERT_FALSE(node.isNull());
    EXPECT_EQ(Tree::ATTR_NAME_DIAGNOSTIC_DATA, node->first);
    EXPECT_EQ(row.type, entryText(node, Tree::ATTR_NAME_TYPE));
    const Core::AttributeMap *map = node->second.get<Core::AttributeMap>();
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(2u, map->size());
    Core::AttributeMap::const_iterator association = map->find(Tree::ATTR_NAME_ASSOCIATION);
    ASSERT_NE(map->end(), association);
    const Core::AttributeMap *ids = association->second.get<Core::AttributeMap>();
    ASSERT_NE(nullptr, ids);
    EXPECT_EQ(1u, ids->size());
    EXPECT_FALSE(device->UniqueId().empty());
    EXPECT_EQ(device->UniqueId(),
              ids->find(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID)->second.text());
    EXPECT_TRUE(childrenOf(node).empty());
}

} // namespace

TEST(ReadDeviceDiagnosticInfo, IsAReadOfNoPassThatRegistersTheTypeProxiesOnce) {
    TestUtil::inFreshProcess([] {
        EXPECT_TRUE(TypeProxyFactory::m_typeProxyList.empty());
        Common::shared_ptr<ReadDeviceDiagnosticInfo> first(new ReadDeviceDiagnosticInfo());
        Common::shared_ptr<ReadDeviceDiagnosticInfo> second(new ReadDeviceDiagnosticInfo());
        EXPECT_EQ("OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", first->name());
        EXPECT_EQ(Core::DeviceOperation::TYPE_READ, first->type());
        EXPECT_EQ(0, first->flags());

        std::vector<std::string> types;
        for (Common::list<Common::shared_ptr<TypeProxy>>::iterator it =
                 TypeProxyFactory::m_typeProxyList.begin();
             it != TypeProxyFactory::m_typeProxyList.end(); ++it)
            types.push_back((*it)->typeName());
        const std::vector<std::string> expected = {"BYTE",    "WORD",    "DWORD",    "QWORD",
                                                   "BYTE []", "WORD []", "DWORD []", "QWORD []",
                                                   "char",    "char []", "RESERVED", "RESERVED []"};
        EXPECT_EQ(expected, types);
        TypeProxyFactory factory;
        EXPECT_FALSE(factory.getTypeProxy("RESERVED []").isNull());
        EXPECT_FALSE(factory.getTypeProxy("char").isNull());
        EXPECT_TRUE(factory.getTypeProxy("INT32").isNull());
        EXPECT_TRUE(factory.getTypeProxy("SENSE_FEATURE_PAGE_HEADER").isNull());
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
    Common::shared_ptr<Schema::ArrayController> extended =
        attach(root, new Schema::ArrayController("b", 32, 128, "2"));
    unsigned char identify[1024] = {};
    identify[145] = 0x40;
    setFeatureFlags(*extended, identify, sizeof(identify), nullptr, 0, false);
    Core::DevicePtr plainDrive = attach(plain, new Schema::PhysicalDrive("p", 1, 0));
    Core::DevicePtr hba = attach(root, new Schema::HostBusAdapter("h"));
    Core::DevicePtr hbaDrive = attach(hba, new Schema::NonZentaArrayPhysicalDrive("d", ""));
    Core::DevicePtr failed = attach(root, new Schema::FailedArrayController("f"));
    Core::DevicePtr failedDrive = attach(failed, new Schema::PhysicalDrive("q", 2, 0));
    failed->addAttribute(
        Core::AttributePair(Ctl::ATTR_NAME_OFA_STATUS,
                            Core::AttributeValue(std::string("ATTR_VALUE_OFA_STATUS_FLUSHING"))));

    struct Row {
        const char *ofaStatus; // of the plain controller; null: absent
        Core::DevicePtr device;
        bool available;
    };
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
        plain->removeAttribute(Ctl::ATTR_NAME_OFA_STATUS);
        if (row.ofaStatus != nullptr)
            plain->addAttribute(Core::AttributePair(
                Ctl::ATTR_NAME_OFA_STATUS, Core::AttributeValue(std::string(row.ofaStatus))));
        Core::FilterReturn verdict = operation.pFilterImpl()->apply(row.device);
        EXPECT_EQ(row.available, verdict.available);
        if (row.available) {
            EXPECT_EQ(verdict.attributesBegin(), verdict.attributesEnd());
        } else {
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
    attach(secondRoot, new Schema::HostBusAdapter("h2"));
    Common::shared_ptr<Schema::ArrayController> firstFound =
        attach(secondRoot, new Schema::ArrayController("c", 32, 128, "3"));
    attach(secondRoot, new Schema::ArrayController("d", 32, 128, "4"));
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
        EXPECT_EQ(row.available ? ""
                                : "ATTR_VALUE_UNAVAILABLE_REASON_EXTENDED_DRIVEMAP_NOT_SUPPORTED",
                  verdict.getAttributeAsString(Reason::ATTR_NAME_UNAVAILABLE_REASON));
        EXPECT_FALSE(verdict.hasAttribute(Reason::ATTR_NAME_UNAVAILABLE_REASON_COMMENT));
    }
}

// Every visit publishes the device's node; the array's is whole, the least
// forms of the list append nothing yet. Each row of the list is walked.
TEST(ReadDeviceDiagnosticInfo, EveryVisitPublishesTheDevicesNode) {
    const std::vector<VisitRow> leastForms = {
        VARDEX_DIAGNOSTIC_LEAST_FORM_VISITS(VARDEX_DIAGNOSTIC_VISIT_TEST_ROW)};
#undef VARDEX_DIAGNOSTIC_VISIT_TEST_ROW
    for (const VisitRow &row : leastForms)
        expectNodeOnly(row);
    expectNodeOnly(VisitRow{"Array", Interface::StorageMod::Array::ATTR_VALUE_TYPE_ARRAY,
                            &attachVisited<Schema::Array>});
}

// Two performs give two trees; a tree outlives the operation; a device
// without a unique id is associated with the empty text.
TEST(ReadDeviceDiagnosticInfo, EachPerformBuildsATreeOfItsOwn) {
    Core::DevicePtr root = makeRoot();
    Core::DevicePtr array = attachVisited<Schema::Array>(root);
    Core::AttributeCompositePtr kept;
    {
        ReadDeviceDiagnosticInfo operation;
        Core::OperationReturn first = array->Perform(&operation);
        Core::OperationReturn second = array->Perform(&operation);
        kept = publishedNode(first);
        ASSERT_FALSE(kept.isNull());
        ASSERT_FALSE(publishedNode(second).isNull());
        EXPECT_NE(kept.get(), publishedNode(second).get());
        publishedNode(second)->addComposite(newStructureNode("LATER"));
        EXPECT_TRUE(childrenOf(kept).empty());
        EXPECT_EQ(1u, childrenOf(publishedNode(second)).size()) << "seen through the result";
    }
    EXPECT_EQ("ATTR_VALUE_TYPE_ARRAY", entryText(kept, Tree::ATTR_NAME_TYPE));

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
    TestUtil::inFreshProcess([] {
        ReadDeviceDiagnosticInfo operation;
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
        registerTestStructure("CONTROLLER_PARAMETERS", 6,
                              {{"bFirst", 0, 1, "SA_BYTE"},
                               {"sNESKOPassword", 1, 4, "char []"},
                               {"cLast", 5, 1, "char"}});
        registerTestStructure("CONNECTOR_STRUCTURE", 6,
                              {{"bType", 0, 1, "SA_BYTE"}, {"reserved", 1, 5, "SA_RESERVED []"}});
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
        DiagBytes connectors(104, 0);
        connectors[1] = 0x11;
        connectors[91] = 0x99;
        connectors[102] = 0xAB;
        connectors[103] = 0x0C;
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
            operation.decodeStructure(row.structure, row.bytes.data(), row.bytes.size(), node,
                                      Common::shared_ptr<Core::Device>());
            EXPECT_EQ(row.dump, dumpOf(node));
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
        for (size_t i = 0; i < instances.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Tree::ATTR_NAME_MEMBER_STRUCTURE_INSTANCE, instances[i]->first);
            EXPECT_EQ(std::to_string(6 * i), entryText(instances[i], Tree::ATTR_NAME_OFFSET));
            EXPECT_EQ("6", entryText(instances[i], Tree::ATTR_NAME_SIZE));
            const std::string value = i == 0 ? "0x11" : i == 15 ? "0x99" : "0x00";
            EXPECT_EQ(std::vector<std::string>{"ATTR_NAME_MEMBER bType 0 1 BYTE " + value},
                      dumpOf(instances[i]));
        }
        EXPECT_TRUE(childrenOf(members[2]).empty()) << "smaller than one element";
        EXPECT_EQ("<absent>", entryText(members[1], Tree::ATTR_NAME_VALUE));

        // A second dump into the same node appends the members again.
        operation.decodeStructure("MNP_STATUS", rows[0].bytes.data(), 16, node,
                                  Common::shared_ptr<Core::Device>());
        EXPECT_EQ(8u, childrenOf(node).size());
        EXPECT_EQ("16", entryText(node, Tree::ATTR_NAME_SIZE));

        // findMember: direct children only, never a null node.
        EXPECT_EQ(members[3].get(), ReadDeviceDiagnosticInfo::findMember(node, "info").get());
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
    registerControllerStructures(false);
    ReadDeviceDiagnosticInfo operation;
    const char *const raid = "SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1";
    const unsigned char page[12] = {2, 1, 8, 0, 0x81, 0x82, 0x83, 0, 4, 3, 2, 1};
    struct Row {
        uint64_t available;
        std::vector<std::string> dump;
    };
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
        EXPECT_EQ("12", entryText(node, Tree::ATTR_NAME_SIZE));
        if (row.dump.empty())
            continue;
        EXPECT_EQ(std::vector<std::string>({"ATTR_NAME_MEMBER bPageCode 0 1 BYTE 0x02",
                                            "ATTR_NAME_MEMBER bSubPageCode 1 1 BYTE 0x01",
                                            "ATTR_NAME_MEMBER wPageLength 2 2 WORD 0x0008"}),
                  dumpOf(childrenOf(childrenOf(node)[0])[0]));
    }
}

// A structure typed by itself (a faulty layout) is followed eight levels
// deep and no further: the dump ends, every level with its plain member.
TEST(ReadDeviceDiagnosticInfo, StopsFollowingAStructureTypedByItself) {
    TestUtil::inFreshProcess([] {
        ReadDeviceDiagnosticInfo operation;
        registerTestStructure("LOOP", 2, {{"bCode", 0, 1, "SA_BYTE"}, {"Self", 0, 2, "LOOP"}});
        const unsigned char bytes[2] = {0x5A, 0};
        Core::AttributeCompositePtr level = newStructureNode("LOOP");
        operation.decodeStructure("LOOP", bytes, sizeof(bytes), level,
                                  Common::shared_ptr<Core::Device>());
        unsigned levels = 0;
        for (;;) {
            const std::vector<Core::AttributeCompositePtr> members = childrenOf(level);
            ASSERT_EQ(2u, members.size()) << levels;
            EXPECT_EQ("0x5A", entryText(members[0], Tree::ATTR_NAME_VALUE)) << levels;
            ++levels;
            const std::vector<Core::AttributeCompositePtr> instances = childrenOf(members[1]);
            if (instances.empty())
                break;
            ASSERT_EQ(1u, instances.size()) << levels;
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
    std::copy(product.begin(), product.end(), reply.begin() + 208);
    reply[365] = 0x34;
    reply[366] = 0x12;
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
    for (const std::string &line : dump)
        EXPECT_EQ(0u, line.find("ATTR_NAME_MEMBER ")) << line;
}

// The drive-status members the owning controller cannot support are hidden
// in each drive's dump by that drive's own controller, whichever drive was
// dumped before; a drive without an owning controller, and a dump without a
// device, hide nothing.
TEST(ReadDeviceDiagnosticInfo, HidesMembersByTheDumpedDevicesOwnController) {
    TestUtil::inFreshProcess([] {
        ReadDeviceDiagnosticInfo operation;
        const char *const status = "PHYSICAL_DRIVE_STATUS";
        const char *const members[] = {"bDriveAuthentication",
                                       "bZentaCarrierAuthentication",
                                       "bZentaCarrierApplicationVersion",
                                       "bZentaCarrierBootloaderVersion",
                                       "bVisible",
                                       "bEncryptionFlags",
                                       "sEncryptionKeyName",
                                       "wDriveEncryptionFlags"};
        registerStructure(status);
        for (uint64_t offset = 0; offset < 8; ++offset)
            registerMember(status, members[offset], offset, 1, "SA_BYTE");
        setStructureSize(status, 8);
        const DiagBytes reply(8, 0);

        Core::DevicePtr root = makeRoot();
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
            EXPECT_EQ(
                row.shown.size() < all.size(),
                operation.buildMemberBlacklist(status, "bEncryptionFlags", row.device) ||
                    operation.buildMemberBlacklist(status, "bDriveAuthentication", row.device));
            EXPECT_FALSE(operation.buildMemberBlacklist("IDENTIFY_CONTROLLER", "bEncryptionFlags",
                                                        row.device));
        }
    });
}
