// The running and pending firmware versions of the controller information
// read.
#include "readarraycontrollerinfo.h"

#include "controlleridentification.h"
#include "controllerinforeads.h"
#include "controllerstructures.h"
#include "discoverarraycontroller.h"
#include "interfaceidentifier.h"
#include "productidnormalizer.h"
#include "stringutils.h"

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_FIRMWARE_VERSION_PENDING);
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

using namespace ControllerInfoReads;

namespace {

namespace FirmwareIds = Interface::StorageMod::ArrayController;

const size_t FIRMWARE_RAM_REVISION = 5; // sRAMFirmwareRev, 4 characters
const size_t FIRMWARE_ROM_REVISION = 9; // sROMFirmwareRev, 4 characters
const size_t FIRMWARE_REVISION_WIDTH = 4;
const size_t FIRMWARE_EXTRA_FLAGS = 286; // dwExtraControllerFlags
// This is a bit number within the 32-bit word at FIRMWARE_EXTRA_FLAGS, not a mask.
const unsigned FIRMWARE_TAG_HOLDS_VERSION = 29;
const size_t FIRMWARE_TAG = 325;             // sFWTag, 32 characters
const size_t FIRMWARE_PENDING_VERSION = 455; // sPendingFirmwareVersion, 32 characters
const size_t FIRMWARE_TEXT_WIDTH = 32;

} // namespace

namespace Operations {

// Each version starts from a four-character revision and is replaced when the reply offers a
// longer text, so the later steps must stay behind the earlier ones.
void ReadArrayControllerInfo::publishFirmwareVersion(Schema::ArrayController &controller,
                                                     const std::string &controllerName,
                                                     const Reply &identify) {
    // Revisions end at their first NUL: a zero reply gives no version.
    std::string pending = fieldText(identify, FIRMWARE_ROM_REVISION, FIRMWARE_REVISION_WIDTH);
    std::string active = fieldText(identify, FIRMWARE_RAM_REVISION, FIRMWARE_REVISION_WIDTH);
    if (bit32(identify, FIRMWARE_EXTRA_FLAGS, FIRMWARE_TAG_HOLDS_VERSION))
        active = Common::trim(fieldText(identify, FIRMWARE_TAG, FIRMWARE_TEXT_WIDTH));
    // Runs after the tag has had its chance to replace the revision, so the conversion sees
    // whichever text won. The pending version is not converted.
    if (lookupControllerFirmwareFamily(controllerName) ==
        FirmwareIds::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL) {
        active = modularVersionText(active);
    }
    // Zero keeps the ROM revision as the pending version unless the reply supplies its length.
    uint32_t fixedLength = 0;
    readerOf(identify).littleEndian32(
        ControllerStructures::IdentifyController::FIXED_STRUCTURE_LENGTH, fixedLength);
    // A declared length of 455 keeps the ROM revision; 456 is the smallest that switches to the
    // pending field.
    if (fixedLength > FIRMWARE_PENDING_VERSION)
        pending = Common::trim(fieldText(identify, FIRMWARE_PENDING_VERSION, FIRMWARE_TEXT_WIDTH));

    publishText(controller, FirmwareIds::ATTR_NAME_FIRMWARE_VERSION, active);
    // Removed before publishing, so no pending version of an earlier read remains, whatever
    // publishText does with an empty text.
    controller.removeAttribute(FirmwareIds::ATTR_NAME_FIRMWARE_VERSION_PENDING);
    // The ROM revision has not been trimmed before this point; for the longer field the second
    // trim changes nothing.
    publishText(controller, FirmwareIds::ATTR_NAME_FIRMWARE_VERSION_PENDING, Common::trim(pending));
}

} // namespace Operations
