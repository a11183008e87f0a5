/*
 * Runs the association operation on a small controller tree. The filter, which judges availability
 * by the controller's status, and the visit, which links drives to the controller, are called
 * separately. Each test builds its own tree, so no status or link carries over.
 */
#include "STORAGEMOD/operations/grouptestsupport.h"

#include "associationarraycontrollerphysicaldrive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GroupTest::linked;
typedef std::vector<unsigned> Numbers;
namespace AC = Interface::StorageMod::ArrayController;
namespace Unavailable = Interface::KORALMod::UnavailableOperationReason;

const char *const UNASSIGNED = "ASSOCIATION_UNASSIGNED_PHYSICAL_DRIVE";

TEST(AssociationArrayControllerPhysicalDrive, ListsTheUnassignedDrivesOneWay) {
    GroupTest::Tree tree;
    SchemaTest::setText(*tree.controller, AC::ATTR_NAME_STATUS, AC::ATTR_VALUE_STATUS_OK);
    std::vector<Common::shared_ptr<Schema::PhysicalDrive>> drives;
    // The index is also the drive's number, so the unassigned code at 0 and 3 gives the expected
    // list {0, 3}; drives 1, 2 and 4 must stay out.
    const int32_t codes[] = {GroupTest::UNASSIGNED, GroupTest::DATA, GroupTest::SPARE,
                             GroupTest::UNASSIGNED, 3};
    for (uint16_t n = 0; n < 5; ++n)
        drives.push_back(tree.addDrive(n, codes[n]));
    Operations::AssociationArrayControllerPhysicalDrive op;
    EXPECT_EQ("OPERATION_ASSOCIATION_ARRAY_CONTROLLER_PHYSICAL_DRIVE", op.name());
    EXPECT_TRUE(op.pFilterImpl()->apply(tree.controller).available);
    EXPECT_TRUE(op.visit(*tree.controller).isSuccess());
    EXPECT_EQ((Numbers{0, 3}), linked(*tree.controller, UNASSIGNED));
    // The links sit on the controller only, so no drive, listed or not, may have an association
    // name.
    for (const Common::shared_ptr<Schema::PhysicalDrive> &drive : drives)
        EXPECT_TRUE(GroupTest::associationNames(*drive).empty());
}

TEST(AssociationArrayControllerPhysicalDrive, UnavailableUnlessTheControllerIsOk) {
    GroupTest::Tree tree;
    Operations::AssociationArrayControllerPhysicalDrive op;
    // The null entry skips setText, so the first pass tests the controller just as the tree built
    // it.
    const char *const states[] = {nullptr, "ATTR_VALUE_STATUS_FAILED"};
    for (const char *state : states) {
        if (state != nullptr)
            SchemaTest::setText(*tree.controller, AC::ATTR_NAME_STATUS, state);
        Core::FilterReturn verdict = op.pFilterImpl()->apply(tree.controller);
        EXPECT_FALSE(verdict.available);
        EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK",
                  verdict.getAttributeAsString(Unavailable::ATTR_NAME_UNAVAILABLE_REASON));
    }
}

} // namespace
