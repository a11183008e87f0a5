// The RAID levels and stripe sizes a controller offers: the capability of
// the controller information read.
#include "readarraycontrollerinfo.h"

#include "devicefinder.h"
#include "discoverarray.h"
#include "discoverarraycontroller.h"
#include "drivesanitize.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "productidnormalizer.h"
#include "schemalogicaldrive.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace Interface {
namespace StorageMod {
namespace ArrayController {
// Builds the tree of RAID levels and stripe sizes that a controller in RAID mode offers.
// pCapabilityImpl checks the device and hands it to buildRaidLevelCapability, which picks a row of
// defaults from the controller's name and firmware family, settles the size limits and adds a node
// per supported level. addStripeSizeCapability then hangs the sizes under that node, once in
// blocks and once in KiB. Limits and several level switches come from attributes on the controller
// object, so these must be published before the capability is asked for; otherwise default limits
// apply and the levels that depend on them are left out.
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_NAME_DRUVANIS);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_NAME_HALVERA);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QUORIN);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_GRELLOW);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_TULVANE);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OEM1);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SEVRANTH);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_WENDIRAX);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OMBRETH);
INTERFACE_IDENTIFIER(ATTR_NAME_IS_QZV_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_RAID_50_ENABLED);
INTERFACE_IDENTIFIER(ATTR_NAME_RAID_60_ENABLED);
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

namespace {

namespace CapIds = Interface::StorageMod::ArrayController;
namespace CapLd = Interface::StorageMod::LogicalDrive;
namespace CapKm = Interface::KORALMod::Capability;

// The default stripe texts of one controller row, and the limits it takes
// without (mirror) or before (parity) reported sizes.
struct StripeDefaults {
    // The default texts are sizes in blocks, compared as text with the decimal sizes of the walk,
    // so they must be plain digits: "256" marks 256 blocks, which is also listed as 128 KiB.
    const char *raid0;
    const char *raid1;
    const char *raid10;
    const char *raid5;
    const char *raid50;
    const char *raid6;
    const char *raid60;
    // Caps a reported mirror size; when none is reported, CAP_UNREPORTED_MIRROR_MAXIMUM applies
    // instead.
    uint16_t mirrorLimit;
    // Serves RAID 5 and RAID 6 only while no mirror size is reported; otherwise the reported
    // parity sizes, capped at CAP_PARITY_LIMIT, take its place.
    uint16_t parityMaximum;
};

const StripeDefaults CAP_NARROW = {"256", "256", "256", "128", "32", "32", "32", 512, 512};
const StripeDefaults CAP_QUORIN = {"512", "512", "512", "128", "32", "128", "32", 512, 512};
const StripeDefaults CAP_GRELLOW = {"512", "512", "512", "512", "512", "512", "512", 512, 512};
// Differs from CAP_GRELLOW only in the mirror limit: a reported mirror size of 1024 stays 1024
// here and is cut to 512 there.
const StripeDefaults CAP_WIDE = {"512", "512", "512", "512", "512", "512", "512", 2048, 512};
const StripeDefaults CAP_OTHER = {"256", "256", "256", "32", "32", "32", "32", 512, 128};

const uint16_t CAP_DEFAULT_MINIMUM = 16;
const uint16_t CAP_UNREPORTED_MIRROR_MAXIMUM = 512;
const uint16_t CAP_PARITY_LIMIT = 2048;

bool capIsOneOf(const std::string &value, std::initializer_list<const char *> values) {
    for (const char *candidate : values)
        if (value == candidate)
            return true;
    return false;
}

// The order of the tests matters. The DRUVANIS name wins over any family, while the HALVERA name
// counts only when no listed family matched: a HALVERA controller of the GRELLOW family gets
// CAP_GRELLOW. The result refers to a namespace-level constant, so the caller may keep the
// reference.
const StripeDefaults &stripeDefaults(const std::string &name, const std::string &family) {
    if (name == CapIds::ATTR_VALUE_CONTROLLER_NAME_DRUVANIS)
        return CAP_NARROW;
    if (capIsOneOf(family, {CapIds::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QUORIN,
                            CapIds::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_BELTAK}))
        return CAP_QUORIN;
    if (family == CapIds::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_GRELLOW)
        return CAP_GRELLOW;
    if (capIsOneOf(family, {CapIds::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO,
                            CapIds::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_PASKIVO,
                            CapIds::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_TULVANE,
                            CapIds::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR,
                            CapIds::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OEM1,
                            CapIds::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SEVRANTH}))
        return CAP_WIDE;
    if (capIsOneOf(family, {CapIds::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_WENDIRAX,
                            CapIds::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL,
                            CapIds::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OMBRETH}))
        return CAP_NARROW;
    if (name == CapIds::ATTR_VALUE_CONTROLLER_NAME_HALVERA)
        return CAP_NARROW;
    return CAP_OTHER;
}

// The attribute when it holds an unsigned 16-bit value; 0 otherwise.
uint16_t u16Attribute(const Core::Device &device, const char *name) {
    const Core::AttributeValue value = device.getAttribute(name);
    const unsigned short *held = value.get<unsigned short>();
    return held != nullptr ? *held : 0;
}

// A minimum strip the controller reports, where it reports one of at least
// one block; else the default.
uint16_t minimumStrip(const Core::Device &device, const char *name) {
    const uint16_t value = u16Attribute(device, name);
    // A minimum of 0 would make addStripeSizeCapability return before its walk and leave the level
    // without sizes, so 0 is replaced here.
    return value != 0 ? value : CAP_DEFAULT_MINIMUM;
}

// Makes a class node that belongs to no tree yet; the caller attaches it and adds the instances.
Common::shared_ptr<Core::Capability> capClass(const char *attributeName) {
    return Common::shared_ptr<Core::Capability>(
        new CapabilityClass(Core::AttributeValue(attributeName),
                            Core::AttributeValue(CapKm::ATTR_VALUE_INSTANCE_TYPE_STRING),
                            Core::AttributeValue(CapKm::ATTR_VALUE_CARDINALITY_SINGLE),
                            Core::AttributeValue(CapKm::ATTR_VALUE_ACTION_NONE),
                            Core::AttributeValue(CapKm::ATTR_VALUE_INSTANCE_RANGE_CLOSED)));
}

} // namespace

namespace Operations {

// The owner must be typed as an array controller, and the device itself must be an ArrayController
// object in RAID mode. When either fails, the caller gets an empty capability, not a null pointer.
Common::shared_ptr<Core::Capability>
ReadArrayControllerInfo::pCapabilityImpl(Common::shared_ptr<Core::Device> device) {
    const Common::shared_ptr<Core::Device> owner = findOwningController(device);
    const Schema::ArrayController *controller =
        dynamic_cast<const Schema::ArrayController *>(device.get());
    if (!owner.isNull() &&
        owner->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_TYPE) ==
            CapIds::ATTR_VALUE_TYPE_ARRAY_CONTROLLER &&
        controller != nullptr && controller->isRaidMode())
        return buildRaidLevelCapability(device);
    return Common::shared_ptr<Core::Capability>(new Core::Capability());
}

Common::shared_ptr<Core::Capability>
ReadArrayControllerInfo::buildRaidLevelCapability(Common::shared_ptr<Core::Device> device) {
    Common::shared_ptr<Core::Capability> root(new Core::Capability());
    Core::DeviceFinder finder(findOwningController(device));
    finder.addCriterion(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                        Core::AttributeValue(CapIds::ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    // found has to stay in scope as long as controller is used, because controller is a bare
    // pointer to the object it holds.
    const Common::shared_ptr<Core::Device> found =
        finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN);
    const Schema::ArrayController *controller =
        dynamic_cast<const Schema::ArrayController *>(found.get());
    if (controller == nullptr)
        return root;

    const StripeDefaults &row = stripeDefaults(
        controller->getAttributeAsString(CapIds::ATTR_NAME_CONTROLLER_NAME),
        controller->getAttributeAsString(CapIds::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY));
    // The mirror size decides for all three maxima whether reported values are used. With 1024
    // reported, CAP_WIDE gives a mirror maximum of 1024 and CAP_QUORIN one of 512. Once it is
    // non-zero, a parity size that reads as 0 gives a maximum of 0, and that level is listed
    // without sizes.
    const uint16_t reported = u16Attribute(*controller, CapIds::ATTR_NAME_RAID_01_STRIPE_SIZE);
    uint16_t mirrorMaximum = CAP_UNREPORTED_MIRROR_MAXIMUM;
    uint16_t raid5Maximum = row.parityMaximum;
    uint16_t raid6Maximum = row.parityMaximum;
    if (reported != 0) {
        mirrorMaximum = std::min(reported, row.mirrorLimit);
        raid5Maximum = std::min(u16Attribute(*controller, CapIds::ATTR_NAME_RAID_45_STRIPE_SIZE),
                                CAP_PARITY_LIMIT);
        raid6Maximum = std::min(u16Attribute(*controller, CapIds::ATTR_NAME_RAID_6_STRIPE_SIZE),
                                CAP_PARITY_LIMIT);
    }
    uint16_t mirrorMinimum = CAP_DEFAULT_MINIMUM;
    uint16_t parityMinimum = CAP_DEFAULT_MINIMUM;
    if (controller->isAttributeTrue(CapIds::ATTR_NAME_MIN_STRIP_SIZE_SUPPORTED)) {
        mirrorMinimum = minimumStrip(*controller, CapIds::ATTR_NAME_MIN_RAID_0_1_STRIP_SIZE);
        parityMinimum = minimumStrip(*controller, CapIds::ATTR_NAME_MIN_PARITY_STRIP_SIZE);
    }

    const Common::shared_ptr<Core::Capability> raid = capClass(CapLd::ATTR_NAME_RAID);
    root->addCapability(raid);
    addStripeSizeCapability(raid, CapLd::ATTR_VALUE_RAID_0, mirrorMinimum, mirrorMaximum,
                            row.raid0);
    addStripeSizeCapability(raid, CapLd::ATTR_VALUE_RAID_1, mirrorMinimum, mirrorMaximum,
                            row.raid1);
    // The ADM levels have no columns of their own in the row: they take the default text of RAID 1
    // or RAID 10 and the same mirror limits.
    if (controller->isAdvancedDataMirroringSupported())
        addStripeSizeCapability(raid, CapLd::ATTR_VALUE_RAID_1ADM, mirrorMinimum, mirrorMaximum,
                                row.raid1);
    addStripeSizeCapability(raid, CapLd::ATTR_VALUE_RAID_10, mirrorMinimum, mirrorMaximum,
                            row.raid10);
    if (controller->isAdvancedDataMirroringSupported())
        addStripeSizeCapability(raid, CapLd::ATTR_VALUE_RAID_10ADM, mirrorMinimum, mirrorMaximum,
                                row.raid10);
    // The mirror levels are already attached at this point, so a controller without parity RAID
    // still returns them; the parity switches below are then not consulted.
    if (!controller->isParityRaidSupported())
        return root;
    if (controller->isRaid5Supported())
        addStripeSizeCapability(raid, CapLd::ATTR_VALUE_RAID_5, parityMinimum, raid5Maximum,
                                row.raid5);
    if (controller->isAttributeTrue(CapIds::ATTR_NAME_IS_QZV_SUPPORTED))
        addStripeSizeCapability(raid, CapLd::ATTR_VALUE_RAID_6, parityMinimum, raid6Maximum,
                                row.raid6);
    // RAID 50 shares the maximum of RAID 5, and RAID 60 that of RAID 6; the default texts come
    // from their own columns.
    if (controller->isAttributeTrue(CapIds::ATTR_NAME_RAID_50_ENABLED))
        addStripeSizeCapability(raid, CapLd::ATTR_VALUE_RAID_50, parityMinimum, raid5Maximum,
                                row.raid50);
    if (controller->isAttributeTrue(CapIds::ATTR_NAME_RAID_60_ENABLED))
        addStripeSizeCapability(raid, CapLd::ATTR_VALUE_RAID_60, parityMinimum, raid6Maximum,
                                row.raid60);
    return root;
}

// Attaches the level before any size is known, so a level whose maximum lies below its minimum
// still appears, with two empty size classes. From 16 to 512 the walk lists 16, 32, 64, 128, 256
// and 512 blocks, and 8 to 256 KiB beside them.
void ReadArrayControllerInfo::addStripeSizeCapability(
    const Common::shared_ptr<Core::Capability> &raidClass, const std::string &levelText,
    uint16_t minimum, uint16_t maximum, const std::string &defaultText) {
    const Common::shared_ptr<Core::Capability> level(
        new CapabilityInstance(Core::AttributeValue(levelText), false, false));
    raidClass->addCapability(level);
    const Common::shared_ptr<Core::Capability> blocks = capClass(CapLd::ATTR_NAME_STRIPE_SIZE);
    const Common::shared_ptr<Core::Capability> kib = capClass(CapLd::ATTR_NAME_STRIPE_SIZE_KB);
    level->addCapability(blocks);
    level->addCapability(kib);
    // The walk doubles from the minimum; it never starts at 0.
    if (minimum == 0)
        return;
    // The counter is wider than the 16-bit limits, so doubling 32768 gives 65536 and ends the loop
    // even for a maximum of 65535, where a 16-bit counter would wrap to 0 and never finish.
    for (unsigned long size = minimum; size <= maximum; size *= 2) {
        char text[24];
        std::snprintf(text, sizeof(text), "%lu", size);
        // The default is marked only if the walk lands on it. A default of "512" with a maximum of
        // 256 marks nothing, and so does a default of "256" on a walk from 24, which goes 24, 48,
        // 96, 192, 384.
        const bool isDefault = defaultText == text;
        blocks->addCapability(Common::shared_ptr<Core::Capability>(
            new CapabilityInstance(Core::AttributeValue(size), isDefault, false)));
        kib->addCapability(Common::shared_ptr<Core::Capability>(
            new CapabilityInstance(Core::AttributeValue(size / 2), isDefault, false)));
    }
}

} // namespace Operations
