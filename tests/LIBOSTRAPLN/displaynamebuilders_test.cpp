/*
 * Compares the display names built for controllers, arrays, drives, enclosures and volumes with
 * exact expected texts, blanks included. Each case puts attribute texts on a device with with(),
 * hangs the device below its parents with under() where the parents matter, and then calls the
 * builder. expectNames() does this for builders whose device sits directly below a controller,
 * whose own texts can change the result, and ends with a null device. Controllers, port modes and
 * enclosure processors have loops of their own, as they need no parent or a different one.
 */
#include "ostrapersonality.h"

#include "LIBOSTRAPLN/reportwalktestsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

namespace PS = OSTRAPERSONALITY;
using WalkTest::under;
using WalkTest::walkDevice;
using WalkTest::WalkDevicePtr;

// Attribute name and text pairs, set in the order listed. An attribute that is absent and one set
// to "" are different inputs: a controller with no marketing name gets a default label, one with
// an empty name gets " in slot 4".
typedef std::vector<std::pair<const char *, std::string>> NameTexts;

// Sets the texts on the very device passed in and returns the same handle, so the call can be
// nested between walkDevice() and under().
WalkDevicePtr with(WalkDevicePtr device, const NameTexts &texts) {
    for (const auto &text : texts)
        device->set(text.first, text.second);
    return device;
}

struct NameCase {
    const char *label;
    NameTexts texts;
    // The complete text, compared exactly. Several names end in a blank where a label or location
    // is absent, and that blank has to be kept here.
    std::string name;
};

// Each case on a fresh device of the type under a fresh controller (with
// the controller's own texts).
void expectNames(const char *type, const NameTexts &controllerTexts,
                 std::string (*build)(Common::shared_ptr<Core::Device>),
                 const std::vector<NameCase> &cases) {
    // The whole chain of root, controller and device is rebuilt for every case, so no text set for
    // one case is left over in the next.
    for (const NameCase &c : cases) {
        WalkDevicePtr root = walkDevice("ATTR_VALUE_TYPE_MOD_ROOT", "R");
        WalkDevicePtr controller =
            under(root, with(walkDevice("ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "C"), controllerTexts));
        // All texts are in place before the name is built, on the controller as well as on the
        // device.
        WalkDevicePtr device = under(controller, with(walkDevice(type, "D"), c.texts));
        EXPECT_EQ(c.name, build(device)) << c.label;
    }
    // Every builder that goes through this helper must answer a null device with an empty name
    // instead of reading it.
    EXPECT_EQ("", build(Core::DevicePtr()));
}

const char *const MARKETING = "ATTR_NAME_MARKETING_NAME";
const char *const SLOT = "ATTR_NAME_SLOT";
// The parts show in the order listed here, as (1,0,1,3,2), with the I/O bay before the I/O
// chassis. Their different values 3 and 2 would reveal a swap. One test drops the last pair to get
// an incomplete location.
const NameTexts LOCATION = {{"ATTR_NAME_CABINET", "1"},
                            {"ATTR_NAME_CELL", "0"},
                            {"ATTR_NAME_IO_CABINET", "1"},
                            {"ATTR_NAME_IO_BAY", "3"},
                            {"ATTR_NAME_IO_CHASSIS", "2"}};

// The first list is taken by value, so shared lists such as LOCATION or `box` stay unchanged for
// the cases that follow.
NameTexts plus(NameTexts texts, const NameTexts &more) {
    texts.insert(texts.end(), more.begin(), more.end());
    return texts;
}

} // namespace

TEST(DisplayNameBuilders, Controllers) {
    const NameTexts hbaMode = {{"ATTR_NAME_CONTROLLER_MODE", "ATTR_VALUE_CONTROLLER_MODE_HBA"},
                               {"ATTR_NAME_CONTROLLER_NAME", "x"}};
    // Support for switching without a current mode gives "(Unsupported Mode)"; adding the mode
    // ATTR_VALUE_CONTROLLER_MODE_ZENTAARRAY gives "(RAID Mode)". The same adapter type without the
    // support flag shows no mode.
    const NameTexts switchable = {
        {"ATTR_NAME_CONTROLLER_NAME", "x"},
        {"ATTR_NAME_HBA_MODE_SUPPORTED", "ATTR_VALUE_HBA_MODE_SUPPORTED_TRUE"},
        {"ATTR_NAME_ADAPTER_TYPE", "ATTR_VALUE_ADAPTER_TYPE_ZENTA_HBA"}};
    // Name, mode, slot and location follow one another, as in "M (HBA Mode) in Embedded Slot". The
    // slot is compared as text: "0" is the embedded slot, "00" is not. A location needs all five
    // parts and a slot as well; with four parts, or without a slot, it is left out entirely.
    const std::vector<NameCase> cases = {
        {"nothing known", {}, "Zenta RAID Controller"},
        {"marketing name, embedded slot", {{MARKETING, "M"}, {SLOT, "0"}}, "M in Embedded Slot"},
        {"slot 00 is not embedded", {{MARKETING, "M"}, {SLOT, "00"}}, "M in slot 00"},
        {"unknown slot",
         {{MARKETING, "M"}, {SLOT, "ATTR_VALUE_SLOT_UNKNOWN"}},
         "M in Unknown Slot"},
        {"empty marketing name", {{MARKETING, ""}, {SLOT, "4"}}, " in slot 4"},
        {"five-part location", plus({{MARKETING, "M"}, {SLOT, "2"}}, LOCATION),
         "M in slot 2 (1,0,1,3,2)"},
        {"four parts: no location",
         plus({{MARKETING, "M"}, {SLOT, "2"}}, NameTexts(LOCATION.begin(), LOCATION.end() - 1)),
         "M in slot 2"},
        {"location without a slot", plus({{MARKETING, "M"}}, LOCATION), "M"},
        {"generic kind",
         {{"ATTR_NAME_ADAPTER_TYPE", "ATTR_VALUE_ADAPTER_TYPE_GENERIC_ARRAY_CONTROLLER"}},
         "Generic Array Controller"},
        {"HBA mode without ports", plus(hbaMode, {{MARKETING, "M"}, {SLOT, "0"}}),
         "M (HBA Mode) in Embedded Slot"},
        {"mixed mode shows no mode",
         plus(hbaMode,
              {{MARKETING, "M"},
               {"ATTR_NAME_HBA_MIXED_MODE_SUPPORTED", "ATTR_VALUE_HBA_MIXED_MODE_SUPPORTED_TRUE"}}),
         "M"},
        {"switchable in RAID mode",
         plus(switchable, {{SLOT, "1"},
                           {"ATTR_NAME_CONTROLLER_MODE", "ATTR_VALUE_CONTROLLER_MODE_ZENTAARRAY"}}),
         "Zenta HBA Controller (RAID Mode) in slot 1"},
        {"switchable without a mode", switchable, "Zenta HBA Controller (Unsupported Mode)"},
        {"HBA mode not reported",
         {{"ATTR_NAME_ADAPTER_TYPE", "ATTR_VALUE_ADAPTER_TYPE_ZENTA_HBA"}},
         "Zenta HBA Controller"},
    };
    // Failed controllers must get the same names as working ones, so both types run through the
    // whole table.
    for (const char *type :
         {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER"}) {
        // The case labels repeat for both types, so the trace adds the type to a failure message.
        SCOPED_TRACE(type);
        for (const NameCase &c : cases) {
            // The controller stands alone, with no ports below it. For the HBA mode case this
            // means that having no ports does not hide the mode.
            WalkDevicePtr controller = with(walkDevice(type, "C"), c.texts);
            EXPECT_EQ(c.name, PS::getControllerDisplayName(controller)) << c.label;
        }
    }
    EXPECT_EQ("", PS::getControllerDisplayName(Core::DevicePtr()));

    // Host bus adapters: the marketing name or the label, the NVMe name
    // whatever the marketing name; never a slot.
    const std::vector<NameCase> adapters = {
        {"marketing name", {{MARKETING, "T"}, {SLOT, "0"}}, "T"},
        {"no marketing name", {{SLOT, "3"}}, "Host Bus Adapter"},
        {"NVMe",
         {{MARKETING, "T"}, {"ATTR_NAME_ADAPTER_TYPE", "ATTR_VALUE_ADAPTER_TYPE_NVME"}},
         "Standard NVM Express Controller"},
    };
    // The device type picks the default label: without a marketing name this type gives "Host Bus
    // Adapter", where the controllers above give "Zenta RAID Controller".
    for (const NameCase &c : adapters)
        EXPECT_EQ(c.name, PS::getControllerDisplayName(
                              with(walkDevice("ATTR_VALUE_TYPE_HBA", "H"), c.texts)))
            << c.label;
}

// The HBA mode shows only while every port below is in HBA port mode.
TEST(DisplayNameBuilders, ControllerModeFollowsThePorts) {
    // Every row uses the same controller texts, so a change in the result can come only from the
    // ports.
    const NameTexts hbaMode = {{"ATTR_NAME_CONTROLLER_MODE", "ATTR_VALUE_CONTROLLER_MODE_HBA"},
                               {"ATTR_NAME_CONTROLLER_NAME", "x"}};
    const struct {
        const char *label;
        // A null entry still creates a port; it merely leaves the mode attribute unset.
        std::vector<const char *> portModes; // null: no port mode
        // The bare mode text. The parentheses seen in "M (HBA Mode)" belong to the controller's
        // display name.
        std::string mode;
    } rows[] = {
        {"every port in HBA mode",
         {"ATTR_VALUE_PORT_MODE_HBA", "ATTR_VALUE_PORT_MODE_HBA"},
         "HBA Mode"},
        {"a port without a mode", {"ATTR_VALUE_PORT_MODE_HBA", nullptr}, ""},
        {"a port in another mode", {"ATTR_VALUE_PORT_MODE_RAID"}, ""},
    };
    for (const auto &row : rows) {
        WalkDevicePtr root = walkDevice("ATTR_VALUE_TYPE_MOD_ROOT", "R");
        WalkDevicePtr controller =
            under(root, with(walkDevice("ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "C"), hbaMode));
        // The ports hang in a drive cage, two levels below the controller, so looking at its
        // direct children alone would miss them.
        WalkDevicePtr cage = under(controller, walkDevice("ATTR_VALUE_TYPE_DRIVE_CAGE", "G"));
        // Counts up before use, giving the ids P1, P2 and so on, so two ports in one cage never
        // share an id.
        int ports = 0;
        for (const char *mode : row.portModes) {
            const std::string id = "P" + std::to_string(++ports);
            WalkDevicePtr port = under(cage, walkDevice("ATTR_VALUE_TYPE_PORT", id));
            if (mode != nullptr)
                port->set("ATTR_NAME_PORT_MODE", mode);
        }
        // One port without the mode is enough to hide it: with one HBA port and one port lacking a
        // mode the text is empty, although the controller itself reports HBA.
        EXPECT_EQ(row.mode, PS::getControllerModeText(controller)) << row.label;
        // The predicate can be derived from the text because the controller is in HBA mode in
        // every row. A row with another controller mode would need an expectation of its own.
        EXPECT_EQ(!row.mode.empty(), PS::allPortsInHBAMode(controller)) << row.label;
    }
}

TEST(DisplayNameBuilders, ArraysAndLogicalDrives) {
    // The vendor id is padded with blanks and still selects the ZentaCache name, so the padding
    // must not affect the match.
    const NameTexts own = {{"ATTR_NAME_CONTROLLER_NAME", "x"},
                           {"ATTR_NAME_CONTROLLER_VENDOR_ID", "Varnis  "}};
    // No interface is given, so these arrays also show that "Unknown" goes in front of the cache
    // name: "Unknown ZentaCache Array B".
    const NameTexts cache = {{"ATTR_NAME_ARRAY_TYPE", "ATTR_VALUE_ARRAY_TYPE_CACHE"},
                             {"ATTR_NAME_ARRAY_LABEL", "B"}};
    // Interface, cache name, the word Array and the label follow in this order. The blank before
    // the label stays when there is none, hence "NVMe HDD Array " and "Unknown Array ".
    expectNames(
        "ATTR_VALUE_TYPE_ARRAY", own, &PS::getArrayDisplayName,
        {{"SAS",
          {{"ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_SAS"}, {"ATTR_NAME_ARRAY_LABEL", "A"}},
          "SAS Array A"},
         {"SATA 4Kn SSD",
          {{"ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_SATA_SSD_4K"},
           {"ATTR_NAME_ARRAY_LABEL", "B"}},
          "SATA 4Kn SSD Array B"},
         {"NVMe hard drives carry the media word",
          {{"ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_NVME_HDD"}},
          "NVMe HDD Array "},
         {"unlisted interface",
          {{"ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_OTHER"}},
          "Unknown Array "},
         {"own cache array", cache, "Unknown ZentaCache Array B"}});
    // The same array under a controller that has no vendor id: this one attribute, read from the
    // parent, changes the cache name to Vorncache 4.0.
    expectNames("ATTR_VALUE_TYPE_ARRAY", {{"ATTR_NAME_CONTROLLER_NAME", "x"}},
                &PS::getArrayDisplayName,
                {{"chip vendor's cache array", cache, "Unknown Vorncache 4.0 Array B"}});

    // Both numbers are stored from zero and shown from one: drive number 2 reads as Logical Drive
    // 3, and primary 0 as Logical Drive 1.
    const NameTexts cacheDrive = {
        {"ATTR_NAME_LOGICAL_DRIVE_TYPE", "ATTR_VALUE_LOGICAL_DRIVE_TYPE_CACHE"},
        {"ATTR_NAME_DRIVE_NUMBER", "2"},
        {"ATTR_NAME_PRIMARY_LUN", "0"}};
    // The shown number is the stored one plus one, kept in 16 bits: 65535 + 1 = 65536 wraps to 0.
    // An absent number and the text "x7" both count as 0 and show as 1. The cache remark needs the
    // cache type and a primary together; either of them alone gives the plain name.
    expectNames(
        "ATTR_VALUE_TYPE_LOGICAL_DRIVE", own, &PS::getLogicalDriveDisplayName,
        {{"number 0", {{"ATTR_NAME_DRIVE_NUMBER", "0"}}, "Logical Drive 1"},
         {"16-bit wrap", {{"ATTR_NAME_DRIVE_NUMBER", "65535"}}, "Logical Drive 0"},
         {"no number", {}, "Logical Drive 1"},
         {"not a number", {{"ATTR_NAME_DRIVE_NUMBER", "x7"}}, "Logical Drive 1"},
         {"own cache drive", cacheDrive, "Logical Drive 3 (ZentaCache for Logical Drive 1)"},
         {"cache drive without a primary",
          {{"ATTR_NAME_LOGICAL_DRIVE_TYPE", "ATTR_VALUE_LOGICAL_DRIVE_TYPE_CACHE"}},
          "Logical Drive 1"},
         {"primary of a plain drive", {{"ATTR_NAME_PRIMARY_LUN", "0"}}, "Logical Drive 1"}});
    // As with the arrays, only the controller's vendor id is gone, and the drive's remark names
    // the other cache product.
    expectNames("ATTR_VALUE_TYPE_LOGICAL_DRIVE", {{"ATTR_NAME_CONTROLLER_NAME", "x"}},
                &PS::getLogicalDriveDisplayName,
                {{"chip vendor's cache drive", cacheDrive,
                  "Logical Drive 3 (Vorncache 4.0 for Logical Drive 1)"}});
}

TEST(DisplayNameBuilders, PhysicalAndTapeDrives) {
    // Units of 1024 bytes, shown in decimal units: 1171875000 x 1024 = 1,200,000,000,000 bytes, or
    // 1.2 TB, and 468750000 gives 480 GB. The value 71687369 would come to 73.4 GB by this sum,
    // yet has to show as 72 GB.
    const char *const KB = "ATTR_NAME_TOTAL_KB";
    const char *const BS = "ATTR_NAME_BLOCK_SIZE";
    // Matters only for blocks of 512: on a native size of 4096 the name says 512e, while a native
    // 512 or an absent size adds nothing. A block size of 4096 gives 4Kn even if the native size
    // says 512.
    const char *const NBS = "ATTR_NAME_NATIVE_BLOCK_SIZE";
    const NameTexts box = {
        {"ATTR_NAME_PORT", "1I"}, {"ATTR_NAME_BOX", "1"}, {"ATTR_NAME_BAY", "3"}};
    // Size, protocol, block format, SMR, SED and media stand in the parentheses in that order,
    // each left out when it has nothing to say. A blank follows the parentheses even without a
    // location. The box decides on the location: without one, port and bay are ignored; a box of 0
    // enables the location but is itself left out, so port 2I, box 0, bay 5 reads 2I:5. A missing
    // port or bay drops out along with its colon.
    expectNames("ATTR_VALUE_TYPE_PHYSICAL_DRIVE", {}, &PS::getPhysicalDriveDisplayName,
                {{"nothing known", {}, "Physical Drive (0 GB) "},
                 {"the 72 GB rule", {{KB, "71687369"}}, "Physical Drive (72 GB) "},
                 {"1.2 TB SAS HDD",
                  plus({{KB, "1171875000"},
                        {"ATTR_NAME_PROTOCOL", "ATTR_VALUE_PROTOCOL_SAS"},
                        {"ATTR_NAME_MEDIA_TYPE", "ATTR_VALUE_MEDIA_TYPE_HDD"}},
                       box),
                  "Physical Drive (1.2 TB SAS HDD) 1I:1:3"},
                 {"everything",
                  {{KB, "15625000000"},
                   {"ATTR_NAME_PROTOCOL", "ATTR_VALUE_PROTOCOL_SAS"},
                   {BS, "512"},
                   {NBS, "4096"},
                   {"ATTR_NAME_SHINGLED_MAGNETIC_RECORDING_SUPPORT",
                    "ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_HM"},
                   {"ATTR_NAME_DRIVE_FEATURE_SED", "ATTR_VALUE_DRIVE_FEATURE_SED_TRUE"},
                   {"ATTR_NAME_MEDIA_TYPE", "ATTR_VALUE_MEDIA_TYPE_HDD"},
                   {"ATTR_NAME_PORT", "CN1"},
                   {"ATTR_NAME_BOX", "2"},
                   {"ATTR_NAME_BAY", "7"}},
                  "Physical Drive (16 TB SAS 512e SMR-HM SED HDD) CN1:2:7"},
                 {"4Kn whatever the native size",
                  {{BS, "4096"}, {NBS, "512"}},
                  "Physical Drive (0 GB 4Kn) "},
                 {"512 without a native size", {{BS, "512"}}, "Physical Drive (0 GB) "},
                 {"512 on native 512", {{BS, "512"}, {NBS, "512"}}, "Physical Drive (0 GB) "},
                 {"no SMR, no SED",
                  {{"ATTR_NAME_SHINGLED_MAGNETIC_RECORDING_SUPPORT",
                    "ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_NONE"},
                   {"ATTR_NAME_DRIVE_FEATURE_SED", "ATTR_VALUE_DRIVE_FEATURE_SED_FALSE"}},
                  "Physical Drive (0 GB) "},
                 {"other media",
                  {{"ATTR_NAME_MEDIA_TYPE", "ATTR_VALUE_MEDIA_TYPE_TAPE"}},
                  "Physical Drive (0 GB Drive) "},
                 {"box 0 left out",
                  {{KB, "468750000"},
                   {"ATTR_NAME_PROTOCOL", "ATTR_VALUE_PROTOCOL_SATA"},
                   {"ATTR_NAME_MEDIA_TYPE", "ATTR_VALUE_MEDIA_TYPE_SSD"},
                   {"ATTR_NAME_PORT", "2I"},
                   {"ATTR_NAME_BOX", "0"},
                   {"ATTR_NAME_BAY", "5"}},
                  "Physical Drive (480 GB SATA SSD) 2I:5"},
                 {"no port, box 0",
                  {{"ATTR_NAME_BOX", "0"}, {"ATTR_NAME_BAY", "4"}},
                  "Physical Drive (0 GB) 4"},
                 {"no port, box 2",
                  {{"ATTR_NAME_BOX", "2"}, {"ATTR_NAME_BAY", "4"}},
                  "Physical Drive (0 GB) 2:4"},
                 {"no bay",
                  {{"ATTR_NAME_PORT", "1I"}, {"ATTR_NAME_BOX", "1"}},
                  "Physical Drive (0 GB) 1I:1"},
                 {"unknown parts",
                  {{"ATTR_NAME_PORT", "ATTR_VALUE_PORT_UNKNOWN"},
                   {"ATTR_NAME_BOX", "ATTR_VALUE_BOX_UNKNOWN"},
                   {"ATTR_NAME_BAY", "ATTR_VALUE_BAY_UNKNOWN"}},
                  "Physical Drive (0 GB) Unknown:Unknown:Unknown"},
                 {"no box: no location",
                  {{"ATTR_NAME_PORT", "1I"}, {"ATTR_NAME_BAY", "4"}},
                  "Physical Drive (0 GB) "}});
    // Tape drives use the same builder and location, but the capacity is not shown even when it is
    // set, as with the 9 here.
    expectNames(
        "ATTR_VALUE_TYPE_TAPE_DRIVE", {}, &PS::getPhysicalDriveDisplayName,
        {{"tape",
          {{"ATTR_NAME_PORT", "1E"}, {"ATTR_NAME_BOX", "3"}, {"ATTR_NAME_BAY", "2"}, {KB, "9"}},
          "Tape Drive 1E:3:2"},
         {"tape without a box", {}, "Tape Drive "}});
    // The builder does not refuse other device types: the fallback label is used, and box 1 and
    // bay 2 are still added as 1:2.
    expectNames("ATTR_VALUE_TYPE_LOGICAL_DRIVE", {}, &PS::getPhysicalDriveDisplayName,
                {{"another type",
                  {{"ATTR_NAME_BOX", "1"}, {"ATTR_NAME_BAY", "2"}},
                  "Unknown drive name1:2"}});
}

TEST(DisplayNameBuilders, EnclosureProcessors) {
    // Blanks at both ends, so the expected "V P" proves that each id is trimmed before the two are
    // joined.
    const NameTexts ids = {{"ATTR_NAME_VENDOR_ID", " V  "}, {"ATTR_NAME_PRODUCT_ID", " P "}};
    // A marketing name replaces the whole text, ids included, except for the name "SEP", which is
    // treated as if there were none. The blank between the ids comes with the vendor: a product
    // alone gives "(P)", a vendor alone gives "(V )".
    const std::vector<NameCase> cases = {
        {"marketing name", plus({{MARKETING, "Bay Board"}}, ids), "Bay Board"},
        {"marketing name SEP", plus({{MARKETING, "SEP"}}, ids), "Enclosure SEP (V P)"},
        {"no ids", {}, "Enclosure SEP ()"},
        {"product only", {{"ATTR_NAME_PRODUCT_ID", "P"}}, "Enclosure SEP (P)"},
        {"vendor only", {{"ATTR_NAME_VENDOR_ID", "V"}}, "Enclosure SEP (V )"},
    };
    // expectNames() would put the processor directly below a controller. Here it must sit in a
    // storage enclosure, since the parent's type brings in the word Enclosure.
    for (const NameCase &c : cases) {
        WalkDevicePtr root = walkDevice("ATTR_VALUE_TYPE_MOD_ROOT", "R");
        WalkDevicePtr controller = under(root, walkDevice("ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "C"));
        WalkDevicePtr enclosure =
            under(controller, walkDevice("ATTR_VALUE_TYPE_STORAGE_ENCLOSURE", "E"));
        EXPECT_EQ(c.name, PS::getSEPDisplayName(under(
                              enclosure, with(walkDevice("ATTR_VALUE_TYPE_SEP", "S"), c.texts))))
            << c.label;
    }
    WalkDevicePtr root = walkDevice("ATTR_VALUE_TYPE_MOD_ROOT", "R");
    WalkDevicePtr controller = under(root, walkDevice("ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "C"));
    // The same ids one level higher, directly below the controller: the name starts with "SEP"
    // alone.
    EXPECT_EQ("SEP (V P)", PS::getSEPDisplayName(under(
                               controller, with(walkDevice("ATTR_VALUE_TYPE_SEP", "S"), ids))));
    // Without a parent: named as one outside an enclosure.
    EXPECT_EQ("SEP (V P)",
              PS::getSEPDisplayName(with(walkDevice("ATTR_VALUE_TYPE_SEP", "S"), ids)));
    // A null device gives an empty name, unlike a device that merely has no parent, which is still
    // named.
    EXPECT_EQ("", PS::getSEPDisplayName(Core::DevicePtr()));
}

TEST(DisplayNameBuilders, StorageEnclosuresAndVolumes) {
    // Shared by the cases for internal enclosures, which follow a different choice of names from
    // the rest.
    const NameTexts internal = {{"ATTR_NAME_LOCATION", "ATTR_VALUE_LOCATION_INTERNAL"}};
    // Ordinarily the marketing name wins, but an empty one or the default "Storage Enclosure"
    // gives way to the product id, whose trailing blank is kept. An internal enclosure shows its
    // marketing name only along with a serial number that is not empty, otherwise "Internal Drive
    // Cage"; with such a serial, even an empty marketing name is taken, which gives "". Port and
    // box are added after any of these choices, and the " : " appears only when both have text.
    expectNames(
        "ATTR_VALUE_TYPE_STORAGE_ENCLOSURE", {}, &PS::getStorageEnclosureDisplayName,
        {{"nothing known", {}, "Storage Enclosure"},
         {"marketing name with port and box",
          {{MARKETING, "M"}, {"ATTR_NAME_PORT", "1E"}, {"ATTR_NAME_BOX", "1"}},
          "M at Port 1E : Box 1"},
         {"the default marketing name lets the product id in",
          {{MARKETING, "Storage Enclosure"}, {"ATTR_NAME_PRODUCT_ID", "X "}},
          "X "},
         {"marketing name over product id", {{MARKETING, "M"}, {"ATTR_NAME_PRODUCT_ID", "X"}}, "M"},
         {"empty marketing name", {{MARKETING, ""}, {"ATTR_NAME_PRODUCT_ID", "X"}}, "X"},
         {"internal with marketing name and serial",
          plus(internal, {{MARKETING, "M"}, {"ATTR_NAME_SERIAL_NUMBER", "S"}}), "M"},
         {"internal with an empty serial",
          plus(internal, {{MARKETING, "M"}, {"ATTR_NAME_SERIAL_NUMBER", ""}}),
          "Internal Drive Cage"},
         {"internal without marketing name",
          plus(
              internal,
              {{"ATTR_NAME_SERIAL_NUMBER", "S"}, {"ATTR_NAME_PORT", "1I"}, {"ATTR_NAME_BOX", "1"}}),
          "Internal Drive Cage at Port 1I : Box 1"},
         {"internal, empty marketing name and serial",
          plus(internal, {{MARKETING, ""}, {"ATTR_NAME_SERIAL_NUMBER", "S"}}), ""},
         {"box only",
          {{"ATTR_NAME_PORT", ""}, {"ATTR_NAME_BOX", "2"}},
          "Storage Enclosure at Box 2"},
         {"port only",
          {{"ATTR_NAME_PORT", "2E"}, {"ATTR_NAME_BOX", ""}},
          "Storage Enclosure at Port 2E"}});
    // The blank belongs to the access name, not to the identifier: an access name alone gives "
    // A", and with neither present the result is empty.
    expectNames(
        "ATTR_VALUE_TYPE_STORAGE_VOLUME", {}, &PS::getStorageVolumeDisplayName,
        {{"both",
          {{"ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER", "U"}, {"ATTR_NAME_DRIVE_ACCESS_NAME", "A"}},
          "U A"},
         {"access name only", {{"ATTR_NAME_DRIVE_ACCESS_NAME", "A"}}, " A"},
         {"neither", {}, ""}});
}
