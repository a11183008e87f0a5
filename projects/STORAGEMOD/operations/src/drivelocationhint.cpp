/*
 * Tells whether a drive sits closest to or farthest from memory, for one controller model only.
 * Each check that fails returns the initial "none" hint, so callers get a usable value even for a
 * null controller.
 */
#include "drivelocationhint.h"

#include "interfaceidentifier.h"
#include "schemaarraycontroller.h"

namespace Interface {
namespace StorageMod {
namespace PhysicalDrive {
INTERFACE_IDENTIFIER(ATTR_NAME_LOCATION_HINT);
INTERFACE_IDENTIFIER(ATTR_VALUE_LOCATION_HINT_NONE);
INTERFACE_IDENTIFIER(ATTR_VALUE_LOCATION_HINT_CLOSEST_TO_MEMORY);
INTERFACE_IDENTIFIER(ATTR_VALUE_LOCATION_HINT_FARTHEST_FROM_MEMORY);
INTERFACE_IDENTIFIER(ATTR_NAME_BOX);
INTERFACE_IDENTIFIER(ATTR_NAME_BAY);
} // namespace PhysicalDrive
} // namespace StorageMod
} // namespace Interface

namespace Operations {

namespace PD = Interface::StorageMod::PhysicalDrive;

const char *const LOCATION_HINT_CONTROLLER_NAME = "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E3";

std::string getDriveLocationHint(const Common::shared_ptr<Core::Device> &controller,
                                 const Core::Device &drive) {
    std::string hint = PD::ATTR_VALUE_LOCATION_HINT_NONE;
    if (controller.isNull() ||
        !controller->hasAttributeValue(
            Interface::StorageMod::ArrayController::ATTR_NAME_CONTROLLER_NAME,
            LOCATION_HINT_CONTROLLER_NAME))
        return hint;
    // Both attributes must exist before their text is compared; a drive with an incomplete
    // location gets no hint.
    if (!drive.hasAttribute(PD::ATTR_NAME_BOX) || !drive.hasAttribute(PD::ATTR_NAME_BAY))
        return hint;
    if (drive.getAttributeAsString(PD::ATTR_NAME_BOX) != "0")
        return hint;
    const std::string bay = drive.getAttributeAsString(PD::ATTR_NAME_BAY);
    // Values are compared as text, so "06" would not match. In box 0, bay 6 is the farthest and
    // bay 7 the closest; other bays keep "none".
    if (bay == "6")
        hint = PD::ATTR_VALUE_LOCATION_HINT_FARTHEST_FROM_MEMORY;
    else if (bay == "7")
        hint = PD::ATTR_VALUE_LOCATION_HINT_CLOSEST_TO_MEMORY;
    return hint;
}

} // namespace Operations
