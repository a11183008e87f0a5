#include "LIBOSTRAPLN/reportwalktestsupport.h"
#include "ostracommonservices.h"
#include "ostrapersonality.h"
#include "reportpresentation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace PLN = OSTRAPLN_PRIVATE;
namespace PS = OSTRAPERSONALITY;
using WalkTest::under;
using WalkTest::walkDevice;
using WalkTest::WalkDevicePtr;

// A server: two array controllers with their devices, a failed controller,
// host bus adapters with drives behind them (one behind an expander), a
// server device with a drive, and devices of no or another type.
struct NamesTree {
    Core::DevicePtr root = walkDevice("ATTR_VALUE_TYPE_MOD_ROOT", "R");
    WalkDevicePtr controller = under(root, walkDevice("ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "A"));
    WalkDevicePtr controllerExpander =
        under(controller, walkDevice("ATTR_VALUE_TYPE_EXPANDER", "A:E"));
    WalkDevicePtr cageOnPort = under(controller, walkDevice("ATTR_VALUE_TYPE_DRIVE_CAGE", "A:C1"));
    WalkDevicePtr cage = under(controller, walkDevice("ATTR_VALUE_TYPE_DRIVE_CAGE", "A:C2"));
    WalkDevicePtr enclosure =
        under(controller, walkDevice("ATTR_VALUE_TYPE_STORAGE_ENCLOSURE", "A:N"));
    WalkDevicePtr enclosureExpander =
        under(enclosure, walkDevice("ATTR_VALUE_TYPE_EXPANDER", "A:N:E"));
    WalkDevicePtr sep = under(enclosure, walkDevice("ATTR_VALUE_TYPE_SEP", "A:N:S"));
    WalkDevicePtr array = under(controller, walkDevice("ATTR_VALUE_TYPE_ARRAY", "A:Y"));
    WalkDevicePtr logicalDrive = under(array, walkDevice("ATTR_VALUE_TYPE_LOGICAL_DRIVE", "A:Y:L"));
    WalkDevicePtr drive = under(controller, walkDevice("ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "A:D"));
    WalkDevicePtr tape = under(controller, walkDevice("ATTR_VALUE_TYPE_TAPE_DRIVE", "A:T"));
    WalkDevicePtr otherController =
        under(root, walkDevice("ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "B"));
    WalkDevicePtr otherDrive =
        under(otherController, walkDevice("ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "B:D"));
    WalkDevicePtr failed = under(root, walkDevice("ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER", "F"));
    WalkDevicePtr adapter = under(root, walkDevice("ATTR_VALUE_TYPE_HBA", "H"));
    WalkDevicePtr adapterExpander = under(adapter, walkDevice("ATTR_VALUE_TYPE_EXPANDER", "H:E"));
    WalkDevicePtr sasDisk = under(
        adapterExpander, walkDevice("ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE", "H:E:1"));
    WalkDevicePtr sataSsd =
        under(adapter, walkDevice("ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE", "H:2"));
    WalkDevicePtr otherInterface =
        under(adapter, walkDevice("ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE", "H:3"));
    WalkDevicePtr nvme4k =
        under(adapter, walkDevice("ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE", "H:4"));
    WalkDevicePtr bareDisk =
        under(adapter, walkDevice("ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE", "H:5"));
    WalkDevicePtr nvmeAdapter = under(root, walkDevice("ATTR_VALUE_TYPE_HBA", "H2"));
    WalkDevicePtr unnamedAdapter = under(root, walkDevice("ATTR_VALUE_TYPE_HBA", "H3"));
    WalkDevicePtr plainAdapter = under(root, walkDevice("ATTR_VALUE_TYPE_HBA", "H4"));
    WalkDevicePtr server = under(root, walkDevice("ATTR_VALUE_TYPE_SERVER", "S"));
    WalkDevicePtr serverDrive = under(server, walkDevice("ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "S:D"));
    WalkDevicePtr untyped = under(root, walkDevice("", "U"));
    WalkDevicePtr port = under(root, walkDevice("ATTR_VALUE_TYPE_PORT", "P"));

    NamesTree() {
        cageOnPort->set("ATTR_NAME_PORT", "2");
        drive->set("ATTR_NAME_DEVICE_NUMBER", "5");
        otherDrive->set("ATTR_NAME_DEVICE_NUMBER", "6");
        serverDrive->set("ATTR_NAME_DEVICE_NUMBER", "7");
        adapter->set("ATTR_NAME_MARKETING_NAME", "Tessel 8i");
        sasDisk->set("ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_SAS")
            .set("ATTR_NAME_SERIAL_NUMBER", std::string(" ZSN21 \0", 8))
            .set("ATTR_NAME_TOTAL_BLOCKS", "585937500");
        sataSsd->set("ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_SATA_SSD")
            .set("ATTR_NAME_SERIAL_NUMBER", "S1");
        otherInterface->set("ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_PARALLEL")
            .set("ATTR_NAME_SERIAL_NUMBER", "P3")
            .set("ATTR_NAME_TOTAL_BLOCKS", "143374738");
        nvme4k->set("ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_NVME_SSD_4K")
            .set("ATTR_NAME_SERIAL_NUMBER", "N4")
            .set("ATTR_NAME_BLOCK_SIZE", "4096")
            .set("ATTR_NAME_TOTAL_BLOCKS", "244190646");
        nvmeAdapter->set("ATTR_NAME_ADAPTER_TYPE", "ATTR_VALUE_ADAPTER_TYPE_NVME")
            .set("ATTR_NAME_MARKETING_NAME", "Tessel NVMe");
        unnamedAdapter->set("ATTR_NAME_MARKETING_NAME", "");
    }
};

Core::AttributeMap namesCriteria(const std::string &name, const Core::AttributeValue &value) {
    Core::AttributeMap criteria;
    criteria[name] = value;
    return criteria;
}

} // namespace

// Every device type, the builders' types with the texts of their builders.
TEST(DeviceDisplayNames, EveryType) {
    NamesTree tree;
    const WalkDevicePtr loneExpander = walkDevice("ATTR_VALUE_TYPE_EXPANDER", "X");
    struct Case {
        const char *label;
        Core::DevicePtr device;
        std::string name;
    };
    const Case cases[] = {
        {"array controller", tree.controller, "Zenta RAID Controller"},
        {"failed controller", tree.failed, "Zenta RAID Controller"},
        {"physical drive", tree.drive, "Physical Drive (0 GB) "},
        {"tape drive", tree.tape, "Tape Drive "},
        {"enclosure", tree.enclosure, "Storage Enclosure"},
        {"logical drive", tree.logicalDrive, "Logical Drive 1"},
        {"array", tree.array, "Unknown Array "},
        {"SEP", tree.sep, "Enclosure SEP ()"},
        {"adapter", tree.adapter, "Tessel 8i"},
        {"NVMe adapter", tree.nvmeAdapter, "Standard NVM Express Controller"},
        {"adapter with an empty marketing name", tree.unnamedAdapter, "Host Bus Adapter"},
        {"adapter without a marketing name", tree.plainAdapter, "Host Bus Adapter"},
        {"cage on a port", tree.cageOnPort, "Drive Cage on Port 2"},
        {"cage", tree.cage, "Drive Cage"},
        {"expander of a controller", tree.controllerExpander, "Controller Expander"},
        {"expander of an enclosure", tree.enclosureExpander, "Enclosure Expander"},
        {"expander of an adapter", tree.adapterExpander, "Expander"},
        {"expander without a parent", loneExpander, "Expander"},
        {"SAS disk", tree.sasDisk, "300 GB SAS HDD (SN: ZSN21)"},
        {"SATA SSD without blocks", tree.sataSsd, " SATA SSD (SN: S1)"},
        {"interface outside the table", tree.otherInterface, "72 GB  (SN: P3)"},
        {"4Kn NVMe SSD", tree.nvme4k, "1 TB NVMe 4Kn SSD (SN: N4)"},
        {"drive without attributes", tree.bareDisk, " "},
        {"server", tree.server, ""},
        {"no type", tree.untyped, ""},
        {"a type not named", tree.port, ""},
        {"no device", Core::DevicePtr(), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.name, PLN::getDeviceDisplayName(c.device)) << c.label;
    EXPECT_STREQ("Standard NVM Express Controller", OSTRACOMMON::strCommonNVMeContainerName);
}

// The owning controller or adapter of a device, or the device itself.
TEST(DeviceDisplayNames, EnclosingController) {
    NamesTree tree;
    struct Case {
        const char *label;
        Core::DevicePtr device;
        Core::DevicePtr controller;
    };
    const Case cases[] = {
        {"a drive behind an expander", tree.sasDisk, tree.adapter},
        {"a SEP in an enclosure", tree.sep, tree.controller},
        {"a logical drive", tree.logicalDrive, tree.controller},
        {"a controller", tree.controller, tree.controller},
        {"a drive of the server", tree.serverDrive, tree.serverDrive},
        {"the root", tree.root, tree.root},
        {"no device", Core::DevicePtr(), Core::DevicePtr()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.controller.get(), PLN::findEnclosingController(c.device).get()) << c.label;
    EXPECT_TRUE(PLN::isControllerOrHBA(tree.controller));
    EXPECT_TRUE(PLN::isControllerOrHBA(tree.adapter));
    EXPECT_FALSE(PLN::isControllerOrHBA(tree.failed));
    EXPECT_FALSE(PLN::isControllerOrHBA(Core::DevicePtr()));
}

// An association's target is searched below the asking device's own
// controller, never elsewhere, and the module root names nothing.
TEST(DeviceDisplayNames, AssociatedDevices) {
    NamesTree tree;
    struct Case {
        const char *label;
        Core::AttributeMap criteria;
        Core::DevicePtr device;
        std::string name;
    };
    const Case cases[] = {
        {"a drive below the adapter",
         namesCriteria("ATTR_NAME_SERIAL_NUMBER", std::string(" ZSN21 \0", 8)), tree.sasDisk,
         "300 GB SAS HDD (SN: ZSN21)"},
        {"from the adapter's expander", namesCriteria("ATTR_NAME_UNIQUE_ID", "H:2"),
         tree.adapterExpander, " SATA SSD (SN: S1)"},
        {"a number matched by its text",
         namesCriteria("ATTR_NAME_DEVICE_NUMBER", Core::AttributeValue((unsigned short)5)),
         tree.logicalDrive, PS::getPhysicalDriveDisplayName(tree.drive)},
        {"a drive of another controller", namesCriteria("ATTR_NAME_DEVICE_NUMBER", "6"),
         tree.logicalDrive, ""},
        {"an adapter's drive from a controller", namesCriteria("ATTR_NAME_UNIQUE_ID", "H:2"),
         tree.sep, ""},
        {"below a device without a controller", namesCriteria("ATTR_NAME_DEVICE_NUMBER", "7"),
         tree.server, PS::getPhysicalDriveDisplayName(tree.serverDrive)},
        {"not above it", namesCriteria("ATTR_NAME_DEVICE_NUMBER", "5"), tree.serverDrive, ""},
        {"the module root", Core::AttributeMap(), tree.root, ""},
        {"no criteria: the controller itself", Core::AttributeMap(), tree.cage,
         PS::getControllerDisplayName(tree.controller)},
        {"no device", namesCriteria("ATTR_NAME_UNIQUE_ID", "H:2"), Core::DevicePtr(), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.name, PLN::findAssociatedDeviceName(c.criteria, c.device)) << c.label;
}
