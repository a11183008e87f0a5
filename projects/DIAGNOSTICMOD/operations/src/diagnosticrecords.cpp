#include "readdevicediagnosticinfo.h"

#include "devicefinder.h"
#include "diagnosticnodeshape.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "schemalogicaldrive.h"
#include "schemaphysicaldrive.h"
#include "stringutils.h"
#include "typeproxy.h"

namespace {

namespace RecordTree = Interface::DiagnosticMod::AttributeComposite;

// The controller's drives per port: no identifier of the storage model names
// it yet, so its text is spelt here.
const char *const RECORD_DRIVES_PER_PORT = "ATTR_NAME_DRIVES_PER_PORT";
const uint16_t RECORD_INDEX_DRIVES_PER_PORT = 7;

typedef Operations::DiagnosticNodeShape RecordShape;

void appendErrorNode(const Core::AttributeCompositePtr &record, const char *name, const char *type,
                     const std::string &value) {
    enum { ERROR_NAME, ERROR_TYPE, ERROR_VALUE };
    static const RecordShape shape(RecordTree::ATTR_NAME_ERROR,
                                   {{RecordTree::ATTR_NAME_NAME, RecordShape::TEXT},
                                    {RecordTree::ATTR_NAME_TYPE, RecordShape::TEXT},
                                    {RecordTree::ATTR_NAME_VALUE, RecordShape::TEXT}});
    RecordShape::Node error(shape, record);
    error.text(ERROR_NAME) = name;
    error.text(ERROR_TYPE) = type;
    error.text(ERROR_VALUE) = value;
}

std::string byteHexText(uint8_t value) {
    const unsigned char byte = value;
    return valueToHexString<unsigned char>(&byte);
}

} // namespace

namespace Operations {

Core::AttributeCompositePtr
ReadDeviceDiagnosticInfo::appendStructureNode(const Core::AttributeCompositePtr &parent,
                                              const char *structureName, const char *variation) {
    static const RecordShape shape(RecordTree::ATTR_NAME_STRUCTURE,
                                   {{RecordTree::ATTR_NAME_NAME, RecordShape::TEXT}});
    RecordShape::Node node(shape, parent);
    node.text(0) = structureName != nullptr ? structureName : "";
    if (variation != nullptr)
        node.map()[RecordTree::ATTR_NAME_VARIATION] = Core::AttributeValue(std::string(variation));
    return node.node();
}

void ReadDeviceDiagnosticInfo::appendStructureDump(const Core::AttributeCompositePtr &parent,
                                                   const char *structureName, const char *variation,
                                                   const unsigned char *data, uint64_t size,
                                                   const Common::shared_ptr<Core::Device> &device) {
    Core::AttributeCompositePtr node = appendStructureNode(parent, structureName, variation);
    decodeStructure(structureName, data, data != nullptr ? size : 0, node, device);
}

void ReadDeviceDiagnosticInfo::appendCommandErrorRecord(const SCSIStatus &status,
                                                        const char *structureName,
                                                        const Core::AttributeCompositePtr &parent,
                                                        const char *variation) {
    if (parent.isNull())
        return;
    Core::AttributeCompositePtr record = appendStructureNode(parent, structureName, variation);

    const int lowLevel = int(status.getLowLevelStatus());
    if (lowLevel != 0) {
        appendErrorNode(record, "i32LowLevelStatus", "INT32", valueToHexString<int>(&lowLevel));
        return;
    }
    const unsigned short commandStatus = status.getCommandStatus();
    appendErrorNode(record, "wCommandStatus", "WORD",
                    valueToHexString<unsigned short>(&commandStatus));
    appendErrorNode(record, "bScsiStatus", "BYTE", byteHexText(status.getScsiStatus()));
    appendErrorNode(record, "bSenseKey", "BYTE", byteHexText(status.getSenseKey()));
    appendErrorNode(record, "bASC", "BYTE", byteHexText(status.getASC()));
    appendErrorNode(record, "bASCQ", "BYTE", byteHexText(status.getASCQ()));
}

Core::AttributeMap
ReadDeviceDiagnosticInfo::makeDeviceNumberAssociation(const uint16_t &deviceNumber) {
    Core::AttributeMap association;
    association[Interface::StorageMod::PhysicalDrive::ATTR_NAME_DEVICE_NUMBER] =
        Core::AttributeValue(uint16_t(deviceNumber));
    return association;
}

Core::AttributeMap ReadDeviceDiagnosticInfo::makePhysicalDriveIndexAssociation(
    const uint16_t &index, Common::shared_ptr<Core::Device> device) {
    return makeDeviceNumberAssociation(mapDriveIndexByDrivesPerPort(index, device));
}

Core::AttributeMap
ReadDeviceDiagnosticInfo::makeLogicalDriveAssociation(const uint16_t &driveNumber) {
    Core::AttributeMap association;
    association[Interface::KORALMod::Device::ATTR_NAME_TYPE] =
        Core::AttributeValue(Interface::StorageMod::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE);
    association[Interface::StorageMod::LogicalDrive::ATTR_NAME_DRIVE_NUMBER] =
        Core::AttributeValue(uint16_t(driveNumber));
    return association;
}

uint16_t
ReadDeviceDiagnosticInfo::mapDriveIndexByDrivesPerPort(const uint16_t &index,
                                                       Common::shared_ptr<Core::Device> device) {
    Common::shared_ptr<Core::Device> owner = findOwningController(device);
    if (owner.isNull())
        return index;
    Core::DeviceFinder finder(owner);
    finder.addCriterion(
        Interface::KORALMod::Device::ATTR_NAME_TYPE,
        Core::AttributeValue(
            Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    Common::shared_ptr<Core::Device> controller =
        finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN);
    if (controller.isNull() || !controller->hasAttribute(RECORD_DRIVES_PER_PORT))
        return index;
    const uint16_t perPort =
        Common::toInteger<unsigned short>(controller->getAttributeAsString(RECORD_DRIVES_PER_PORT));
    return uint16_t((index / RECORD_INDEX_DRIVES_PER_PORT) * perPort +
                    index % RECORD_INDEX_DRIVES_PER_PORT);
}

void ReadDeviceDiagnosticInfo::addTextMember(const Core::AttributeCompositePtr &structure,
                                             const char *memberName, const std::string &text) {
    RecordShape::Node member(Operations::DiagnosticShapes::unplacedMember(), structure);
    member.text(Operations::DiagnosticShapes::UNPLACED_TYPE) = "char []";
    member.value(Operations::DiagnosticShapes::UNPLACED_SIZE) =
        Core::AttributeValue(uint64_t(text.size()));
    member.text(Operations::DiagnosticShapes::UNPLACED_NAME) = memberName;
    member.text(Operations::DiagnosticShapes::UNPLACED_VALUE) = text;
}

void ReadDeviceDiagnosticInfo::addAttributeMember(const Core::AttributeCompositePtr &structure,
                                                  Core::Device &device, const char *attributeName,
                                                  const char *memberName) {
    if (device.hasAttribute(attributeName))
        addTextMember(structure, memberName, device.getAttributeAsString(attributeName));
}

} // namespace Operations
