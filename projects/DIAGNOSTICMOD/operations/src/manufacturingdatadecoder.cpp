// The controller manufacturing data decoder: the OEM1 fields of the
// manufacturing-data read as a pseudo-structure.
#include "interfacediagnosticmod.h"
#include "readdevicediagnosticinfo.h"

#include <cstring>
#include <string>

namespace {

// The controller's manufacturing data format, published by the controller
// information read: no identifier of the storage model names it yet, so
// its texts are spelt here.
const char *const MANUFACTURING_FORMAT_ATTRIBUTE = "ATTR_NAME_CONTROLLER_MANUFACTURING_DATA_FORMAT";
const char *const MANUFACTURING_FORMAT_OEM1 =
    "ATTR_VALUE_CONTROLLER_MANUFACTURING_DATA_FORMAT_OEM1";

// The OEM1 fields of the read's result and their member labels, in the
// ascending order of the names. The names are compared as texts.
struct ManufacturingMember {
    const char *attribute;
    const char *label;
};
const ManufacturingMember MANUFACTURING_MEMBERS[] = {
    {"ATTR_NAME_MANUFACTURING_1_CARD_NAME", "Card Name"},
    {"ATTR_NAME_MANUFACTURING_1_CARD_SKU", "Card SKU"},
    {"ATTR_NAME_MANUFACTURING_1_DATA_WIDTH", "Data Width"},
    {"ATTR_NAME_MANUFACTURING_1_MANUFACTURER", "Manufacturer"},
    {"ATTR_NAME_MANUFACTURING_1_MODEL", "Model"},
    {"ATTR_NAME_MANUFACTURING_1_PART_NUMBER", "Part Number"},
    {"ATTR_NAME_MANUFACTURING_1_SERIAL_NUMBER", "Serial Number"},
    {"ATTR_NAME_MANUFACTURING_1_WWID", "WWID"},
};

const char *manufacturingLabelOf(const std::string &attribute) {
    for (const ManufacturingMember &member : MANUFACTURING_MEMBERS)
        if (attribute == member.attribute)
            return member.label;
    return nullptr;
}

} // namespace

namespace Operations {

void ReadDeviceDiagnosticInfo::decodeControllerManufacturingData(
    Core::Device &controller, Core::AttributeCompositePtr parent) {
    const std::string name = Interface::DiagnosticMod::ArrayController::
        OPERATION_READ_ARRAY_CONTROLLER_MANUFACTURING_DATA;
    if (parent.isNull() || !controller.HasOperation(name))
        return;
    Core::OperationReturn result = controller.PerformOperation(controller.GetOperation(name));
    // A failed read leaves nothing, not even a record: its status goes with
    // the result. The DEFAULT format is never shown here.
    if (!result.isSuccess() ||
        !controller.hasAttributeValue(MANUFACTURING_FORMAT_ATTRIBUTE, MANUFACTURING_FORMAT_OEM1))
        return;
    Core::AttributeCompositePtr structure =
        appendStructureNode(parent, "CONTROLLER_MANUFACTURING_DATA", nullptr);
    for (Core::AttributeSource::const_iterator it = result.attributesBegin();
         it != result.attributesEnd(); ++it) {
        const char *label = manufacturingLabelOf(it->first);
        if (label == nullptr)
            continue;
        std::string text = it->second.text();
        const std::string::size_type nul = text.find('\0');
        if (nul != std::string::npos)
            text.erase(nul);
        addTextMember(structure, label, text);
    }
}

} // namespace Operations
