// Controller-parameter, online firmware activation and SMR support of the
// controller information read: feature pages only, FALSE without them.
#include "readarraycontrollerinfo.h"
#include "readofastatus.h"

#include "controllerinforeads.h"
#include "interfaceidentifier.h"
#include "portattributes.h"

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_SMR_VIRTUALIZATION_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_NOTIFY_DRIVER_ON_EVENT_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_PCIE_RELAXED_ORDERING_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_EXPANDER_MINIMUM_SPINUP_TIME_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_CONTROLLER_OFA_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_CONTROLLER_OFA_ENABLED);
INTERFACE_IDENTIFIER(ATTR_NAME_CONTROLLER_OFA_SOFT_RESET_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_CONTROLLER_OFA_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_OFA_DELAY_TIME_SET);
INTERFACE_IDENTIFIER(ATTR_NAME_OFA_DELAY_TIME_REMAINING);
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

using namespace ControllerInfoReads;

namespace {

namespace OfaIds = Interface::StorageMod::ArrayController;

// Page E/6: bOFASupport at 5, bOFAVersion at 6 (both present from a page
// length of 3).
const size_t OFA_SUPPORT = 5;
const size_t OFA_VERSION = 6;

} // namespace

namespace Operations {

// Needs both a non-empty page B/1 and its lowest flag bit. The identify reply is accepted but
// unnamed because nothing in it is used.
void ReadArrayControllerInfo::publishSmrVirtualizationSupport(Schema::ArrayController &controller,
                                                              const Reply &,
                                                              const Reply &featurePages,
                                                              bool featurePagesAvailable) {
    Common::BoundedReader page;
    publishFlag(controller, OfaIds::ATTR_NAME_SMR_VIRTUALIZATION_SUPPORTED,
                nonEmptyPage(featurePages, featurePagesAvailable, 0xB, 0x1, page) &&
                    bit8(page, 4, 0));
}

void ReadArrayControllerInfo::publishControllerParameterFeatureSupport(
    Schema::ArrayController &controller, const Reply &, const Reply &featurePages,
    bool featurePagesAvailable) {
    Common::BoundedReader page;
    // The answer is not used here: the four flags rely on bit8 giving false for a byte that the
    // reader does not hold.
    nonEmptyPage(featurePages, featurePagesAvailable, 0xE, 0x5, page);
    // publishRebootRequiredStatus reads this flag later: a changed port mode counts as a reboot
    // reason only if this is false.
    publishFlag(controller, OfaIds::ATTR_NAME_CONNECTOR_MODE_RUNTIME_CHANGE_SUPPORTED,
                bit8(page, 4, 0));
    publishFlag(controller, OfaIds::ATTR_NAME_NOTIFY_DRIVER_ON_EVENT_SUPPORTED, bit8(page, 4, 1));
    publishFlag(controller, OfaIds::ATTR_NAME_PCIE_RELAXED_ORDERING_SUPPORTED, bit8(page, 4, 2));
    publishFlag(controller, OfaIds::ATTR_NAME_EXPANDER_MINIMUM_SPINUP_TIME_SUPPORTED,
                bit8(page, 4, 3));
}

// Bit 0 of the support byte decides whether the rest is published and whether the status is read.
// A byte of 0x05 gives supported, not enabled and soft reset supported; 0x06 has bit 0 clear, so
// only a false support flag is published.
void ReadArrayControllerInfo::publishOFASupport(Schema::ArrayController &controller, const Reply &,
                                                const Reply &featurePages,
                                                bool featurePagesAvailable) {
    // The status attributes go first, ahead of the early return, so a controller without support
    // does not keep those of an earlier read.
    controller.removeAttribute(OfaIds::ATTR_NAME_OFA_DELAY_TIME_SET);
    controller.removeAttribute(OfaIds::ATTR_NAME_OFA_DELAY_TIME_REMAINING);
    controller.removeAttribute(OfaIds::ATTR_NAME_OFA_STATUS);

    // Both stay 0 unless the page holds both bytes, so a page that is too short counts as no
    // support.
    uint8_t support = 0, version = 0;
    Common::BoundedReader page;
    // Testing for the version byte at 6 also covers the support byte at 5, so the two are taken
    // together or not at all.
    if (pageEntry(featurePages, featurePagesAvailable, 0xE, 0x6, page) &&
        page.contains(OFA_VERSION, 1)) {
        page.u8(OFA_SUPPORT, support);
        page.u8(OFA_VERSION, version);
    }
    publishFlag(controller, OfaIds::ATTR_NAME_CONTROLLER_OFA_SUPPORTED, (support & 0x01) != 0);
    // Returning here also spares the controller the status read at the end.
    if ((support & 0x01) == 0)
        return;
    publishFlag(controller, OfaIds::ATTR_NAME_CONTROLLER_OFA_ENABLED, (support & 0x02) != 0);
    publishFlag(controller, OfaIds::ATTR_NAME_CONTROLLER_OFA_SOFT_RESET_SUPPORTED,
                (support & 0x04) != 0);
    // The version goes out as a number, with no check against a list of known versions.
    publishNumber<unsigned char>(controller, OfaIds::ATTR_NAME_CONTROLLER_OFA_VERSION, version);

    // The status read's failure is not this read's.
    Core::OperationReturn own;
    // Runs last, after the support attributes are on the controller. Its result is a local one
    // that is dropped here, so a failed status read leaves those attributes in place.
    ReadOFAStatus::publishOFAStatus(controller, own);
}

} // namespace Operations
