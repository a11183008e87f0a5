// Association operations: the search-and-link worker, its three forms and
// linking without duplicates.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "associationoperation.h"
#include "deviceassociation.h"
#include "interfacekoralmod.h"
#include "standins.h"

namespace {

using Core::AttributePair;
using Core::AttributeValue;
using Core::DeviceAssociationOperation;
using Core::DevicePtr;
using Standin::Tree;

typedef DeviceAssociationOperation::AssociationPredicate Predicate;

const char *const ASSOCIATION_TYPE = Interface::KORALMod::Device::ATTR_NAME_TYPE;
const char *const GROUP = "ATTR_NAME_GROUP";

// Source and candidate belong together when their group texts are equal.
class SameGroup : public Predicate {
public:
    SameGroup(const std::string &name, int direction) : Predicate(name, direction) {}
    bool matches(DevicePtr source, DevicePtr candidate) override {
        ++asked;
        return source->getAttributeAsString(GROUP) == candidate->getAttributeAsString(GROUP);
    }
    int asked = 0;
};

// Links every device it visits with the drives of its group, on both sides.
class AssociationGroupDrive : public DeviceAssociationOperation {
public:
    AssociationGroupDrive() : DeviceAssociationOperation("DRIVE") {}
    std::string name() override { return "OPERATION_ASSOCIATION_GROUP_DRIVE"; }
    Core::OperationReturn visit(Core::Device &device) override {
        SameGroup predicate("ASSOCIATION_GROUP_DRIVE", Predicate::LINK_BOTH);
        links = createAssociations(device.GetSharedThis(), predicate, DevicePtr());
        return Core::OperationReturn();
    }
    int links = -1;
};

// Unique ids listed by the device's association of that name; "(none)" when
// it has none.
std::vector<std::string> listed(const DevicePtr &device, const std::string &name) {
    if (!device->HasAssociation(name))
        return {"(none)"};
    std::vector<std::string> ids;
    Common::shared_ptr<Core::DeviceAssociation> association = device->GetAssociation(name);
    for (Core::DeviceList::iterator it = association->devicesBegin();
         it != association->devicesEnd(); ++it)
        ids.push_back((*it)->UniqueId());
    return ids;
}

class AssociationTest : public ::testing::Test {
protected:
    AssociationTest() {
        tree.root->addAttribute(
            AttributePair(ASSOCIATION_TYPE,
                          AttributeValue(Interface::KORALMod::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT)));
        setGroup(tree.c1, "x");
        setGroup(tree.d1a, "x");
        setGroup(tree.d1b, "y");
        setGroup(tree.d2a, "x");
    }
    static void setGroup(const DevicePtr &device, const char *group) {
        device->addAttribute(AttributePair(GROUP, AttributeValue(group)));
    }

    Tree tree;
    AssociationGroupDrive operation;
    std::string c1 = tree.c1->UniqueId();
    std::string d1a = tree.d1a->UniqueId();
    std::string d1b = tree.d1b->UniqueId();
    std::string d2a = tree.d2a->UniqueId();
};

TEST_F(AssociationTest, IsAnAssociationOperationOfTheAssociationPass) {
    EXPECT_EQ(Core::DeviceOperation::TYPE_ASSOCIATION, operation.type());
    EXPECT_EQ(7, operation.flags());
}

TEST_F(AssociationTest, DirectionsDecideWhoHoldsTheAssociation) {
    struct Row {
        const char *what;
        int direction;
        int links;
        std::vector<std::string> onSource;
        std::vector<std::string> onD1a;
        std::vector<std::string> onD1b;
    } rows[] = {
        {"both", Predicate::LINK_BOTH, 4, {d1a, d2a}, {c1}, {"(none)"}},
        {"source only", Predicate::LINK_ON_SOURCE, 2, {d1a, d2a}, {"(none)"}, {"(none)"}},
        {"candidate only", Predicate::LINK_ON_CANDIDATE, 2, {"(none)"}, {c1}, {"(none)"}},
        {"neither", 0, 0, {"(none)"}, {"(none)"}, {"(none)"}},
    };
    for (const Row &row : rows) {
        Core::OperationReturnList unused;
        tree.root->RemoveAllAssociations(unused, true);
        SameGroup predicate("ASSOCIATION_X", row.direction);
        EXPECT_EQ(row.links, operation.createAssociations(tree.c1, predicate, DevicePtr()))
            << row.what;
        EXPECT_EQ(3, predicate.asked) << row.what; // every drive under the root
        EXPECT_EQ(row.onSource, listed(tree.c1, "ASSOCIATION_X")) << row.what;
        EXPECT_EQ(row.onD1a, listed(tree.d1a, "ASSOCIATION_X")) << row.what;
        EXPECT_EQ(row.onD1b, listed(tree.d1b, "ASSOCIATION_X")) << row.what;
    }
}

TEST_F(AssociationTest, RunningTwiceListsNoDeviceTwice) {
    Core::DeviceOperationPtr shared(new AssociationGroupDrive);
    AssociationGroupDrive &op = static_cast<AssociationGroupDrive &>(*shared);
    for (int run = 1; run <= 2; ++run) {
        Core::OperationReturn result = tree.c1->PerformOperation(shared);
        EXPECT_TRUE(result.isSuccess()) << "run " << run;
        // Each match and direction counts, whether or not it was linked before.
        EXPECT_EQ(4, op.links) << "run " << run;
        EXPECT_EQ((std::vector<std::string>{d1a, d2a}), listed(tree.c1, "ASSOCIATION_GROUP_DRIVE"))
            << "run " << run;
        EXPECT_EQ((std::vector<std::string>{c1}), listed(tree.d2a, "ASSOCIATION_GROUP_DRIVE"))
            << "run " << run;
    }
    // A drive run as source collects the same association it already holds.
    tree.d2a->PerformOperation(shared);
    EXPECT_EQ((std::vector<std::string>{c1, d1a, d2a}),
              listed(tree.d2a, "ASSOCIATION_GROUP_DRIVE"));
}

TEST_F(AssociationTest, SourceOfTheTargetTypeIsLinkedWithItself) {
    SameGroup predicate("ASSOCIATION_SELF", Predicate::LINK_BOTH);
    EXPECT_EQ(4, operation.createAssociations(tree.d1a, predicate, DevicePtr()));
    // Both directions hold d1a once; d2a holds d1a.
    EXPECT_EQ((std::vector<std::string>{d1a, d2a}), listed(tree.d1a, "ASSOCIATION_SELF"));
    EXPECT_EQ((std::vector<std::string>{d1a}), listed(tree.d2a, "ASSOCIATION_SELF"));
}

TEST_F(AssociationTest, ScopeFormsAndTheScopeHandedBack) {
    SameGroup predicate("ASSOCIATION_SCOPE", Predicate::LINK_ON_SOURCE);

    // A given scope limits the candidates to its subtree.
    EXPECT_EQ(1, operation.createAssociations(tree.c1, predicate, "DRIVE", tree.c2));
    EXPECT_EQ((std::vector<std::string>{d2a}), listed(tree.c1, "ASSOCIATION_SCOPE"));
    // Another target type: the controller matches its own group.
    EXPECT_EQ(1, operation.createAssociations(tree.c1, predicate, "CONTROLLER", DevicePtr()));
    EXPECT_EQ((std::vector<std::string>{d2a, c1}), listed(tree.c1, "ASSOCIATION_SCOPE"));

    // The worker hands a scope it found back; the forms on a copy do not.
    DevicePtr scope;
    operation.createAssociationsIn(tree.c2, predicate, "DRIVE", scope);
    EXPECT_EQ(tree.root.get(), scope.get());

    SameGroup second("ASSOCIATION_SECOND", Predicate::LINK_BOTH);
    DeviceAssociationOperation::PredicateList predicates;
    predicates.push_back(&predicate);
    predicates.push_back(&second);
    DevicePtr handedBack;
    EXPECT_EQ(3, operation.createAssociations(tree.d1b, predicates, handedBack));
    EXPECT_EQ(tree.root.get(), handedBack.get());
    EXPECT_EQ((std::vector<std::string>{d1b}), listed(tree.d1b, "ASSOCIATION_SCOPE"));
    EXPECT_EQ((std::vector<std::string>{d1b}), listed(tree.d1b, "ASSOCIATION_SECOND"));

    // A scope given to the list form is kept.
    DevicePtr given = tree.c2;
    EXPECT_EQ(0, operation.createAssociations(tree.d1b, predicates, given));
    EXPECT_EQ(tree.c2.get(), given.get());
}

TEST_F(AssociationTest, WithoutAModuleRootNothingIsLinked) {
    // The root's type is no longer the module root's.
    tree.root->addAttribute(AttributePair(ASSOCIATION_TYPE, AttributeValue("ROOT")));
    SameGroup predicate("ASSOCIATION_NONE", Predicate::LINK_BOTH);
    EXPECT_EQ(0, operation.createAssociations(tree.c1, predicate, DevicePtr()));
    EXPECT_EQ(0, predicate.asked);
    DeviceAssociationOperation::PredicateList predicates;
    predicates.push_back(&predicate);
    DevicePtr scope;
    EXPECT_EQ(0, operation.createAssociations(tree.c1, predicates, scope));
    EXPECT_TRUE(scope.isNull());
    EXPECT_FALSE(tree.c1->HasAssociation("ASSOCIATION_NONE"));
    EXPECT_FALSE(tree.d1a->HasAssociation("ASSOCIATION_NONE"));
}

TEST_F(AssociationTest, LinkDevicesAddsToTheExistingAssociationOnce) {
    DeviceAssociationOperation::linkDevices("ASSOCIATION_LINK", tree.c1, tree.d1a);
    Common::shared_ptr<Core::DeviceAssociation> first = tree.c1->GetAssociation("ASSOCIATION_LINK");
    DeviceAssociationOperation::linkDevices("ASSOCIATION_LINK", tree.c1, tree.d1b);
    DeviceAssociationOperation::linkDevices("ASSOCIATION_LINK", tree.c1, tree.d1a);
    DeviceAssociationOperation::linkDevices("ASSOCIATION_OTHER", tree.c1, tree.d1a);
    EXPECT_EQ(first.get(), tree.c1->GetAssociation("ASSOCIATION_LINK").get());
    EXPECT_EQ((std::vector<std::string>{d1a, d1b}), listed(tree.c1, "ASSOCIATION_LINK"));
    EXPECT_EQ((std::vector<std::string>{d1a}), listed(tree.c1, "ASSOCIATION_OTHER"));

    // A twin object with the same identity is another device.
    DevicePtr twin = tree.d1a->Clone();
    DeviceAssociationOperation::linkDevices("ASSOCIATION_LINK", tree.c1, twin);
    EXPECT_EQ(3u, first->deviceCount());

    // Nothing to link.
    DeviceAssociationOperation::linkDevices("ASSOCIATION_NULL", tree.c1, DevicePtr());
    DeviceAssociationOperation::linkDevices("ASSOCIATION_NULL", DevicePtr(), tree.c1);
    EXPECT_FALSE(tree.c1->HasAssociation("ASSOCIATION_NULL"));
}

} // namespace
