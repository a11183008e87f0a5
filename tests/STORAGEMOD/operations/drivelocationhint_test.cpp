/*
 * Checks that a drive gets a location hint only behind one controller model, with box text "0" and
 * bay text "6" or "7", and the NONE value otherwise. Each row sets attributes on a fresh
 * controller and drive and hands both to getDriveLocationHint, so no row sees what another left
 * behind.
 */
#include "drivelocationhint.h"

#include "schemaarraycontroller.h"
#include "schemaphysicaldrive.h"

#include "STORAGEMOD/schema/schematestsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace AC = Interface::StorageMod::ArrayController;
namespace PD = Interface::StorageMod::PhysicalDrive;

// The hint over the controller model, box and bay (null: absent), each row a
// new controller and drive; a drive read sends nothing, so no machine.
TEST(DriveLocationHint, BaysSixAndSevenOfBoxZeroOnTheOneModel) {
    struct Row {
        const char *name;
        const char *controllerName;
        const char *box;
        const char *bay;
        const char *expected;
    };
    // Taken from the code under test, so the rows follow it if the name changes; OTHER must stay a
    // different name.
    const char *const MODEL = Operations::LOCATION_HINT_CONTROLLER_NAME;
    const char *const OTHER = "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1";
    // The last two rows pin a comparison of texts: read as numbers, "00" and "06" would become 0
    // and 6 and give the bay 6 hint.
    const Row rows[] = {
        {"bay 6", MODEL, "0", "6", PD::ATTR_VALUE_LOCATION_HINT_FARTHEST_FROM_MEMORY},
        {"bay 7", MODEL, "0", "7", PD::ATTR_VALUE_LOCATION_HINT_CLOSEST_TO_MEMORY},
        {"bay 5", MODEL, "0", "5", PD::ATTR_VALUE_LOCATION_HINT_NONE},
        {"another model", OTHER, "0", "7", PD::ATTR_VALUE_LOCATION_HINT_NONE},
        {"no controller name", nullptr, "0", "6", PD::ATTR_VALUE_LOCATION_HINT_NONE},
        {"box 1", MODEL, "1", "7", PD::ATTR_VALUE_LOCATION_HINT_NONE},
        {"bay without box", MODEL, nullptr, "6", PD::ATTR_VALUE_LOCATION_HINT_NONE},
        {"box without bay", MODEL, "0", nullptr, PD::ATTR_VALUE_LOCATION_HINT_NONE},
        {"box 00 is not box 0", MODEL, "00", "6", PD::ATTR_VALUE_LOCATION_HINT_NONE},
        {"bay 06 is not bay 6", MODEL, "0", "06", PD::ATTR_VALUE_LOCATION_HINT_NONE},
    };
    for (const Row &row : rows) {
        Common::shared_ptr<Schema::ArrayController> controller = SchemaTest::newArrayController();
        // A null leaves the attribute unset, which is a different case from an empty text.
        if (row.controllerName != nullptr)
            SchemaTest::setText(*controller, AC::ATTR_NAME_CONTROLLER_NAME, row.controllerName);
        Schema::PhysicalDrive drive("drive-address", 3, 0);
        if (row.box != nullptr)
            SchemaTest::setText(drive, PD::ATTR_NAME_BOX, row.box);
        if (row.bay != nullptr)
            SchemaTest::setText(drive, PD::ATTR_NAME_BAY, row.bay);
        EXPECT_EQ(row.expected, Operations::getDriveLocationHint(controller, drive)) << row.name;
    }
    // The loop always builds a controller, so the null controller pointer is checked here on its
    // own.
    EXPECT_EQ(
        PD::ATTR_VALUE_LOCATION_HINT_NONE,
        Operations::getDriveLocationHint(Core::DevicePtr(), Schema::PhysicalDrive("a", 1, 0)));
}
