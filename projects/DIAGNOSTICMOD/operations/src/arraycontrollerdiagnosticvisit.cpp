// The diagnostic data of an array controller: its identify dump, then every
// controller decoder in a fixed order under its gate. Each step records its
// own command failures and the visit goes on, so the result is always a
// success.
#include "readdevicediagnosticinfo.h"

#include "boundedreader.h"
#include "controllercommand.h"
#include "controllerinfocmds.h"
#include "discoversensors.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "productidnormalizer.h"
#include "readarraycontrollerinfo.h"
#include "readarraycontrollermanufacturingdata.h"
#include "schemaarraycontroller.h"
#include "schemalogicaldrive.h"

#include <string>

namespace {

namespace VisitController = Interface::StorageMod::ArrayController;

// dwBoardID of the identify reply.
const size_t IDENTIFY_BOARD_ID = 26;

// Whether the controller's yes/no attribute holds exactly its TRUE value.
bool holdsTrue(const Core::Device &controller, const char *name) {
    return controller.hasAttributeValue(name, flagValue(name, true));
}

} // namespace

namespace Operations {

Core::OperationReturn ReadDeviceDiagnosticInfo::visit(Schema::ArrayController &device) {
    Core::OperationReturn result;
    Core::AttributeCompositePtr node =
        publishDiagnosticNode(device, VisitController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER, result);
    BMICDevice &transport = device;

    uint32_t boardId = 0;
    bool featurePages = false;
    {
        SenseControllerCommand<IdentifyControllerTrait> identify;
        if (!identify.execute(transport)) {
            publishCommandError(identify, "IDENTIFY_CONTROLLER", node, nullptr);
        } else {
            Core::AttributeCompositePtr structure =
                appendStructureNode(node, "IDENTIFY_CONTROLLER", nullptr);
            decodeStructure("IDENTIFY_CONTROLLER", identify.buffer(), identify.bufferSize(),
                            structure, device.GetSharedThis());
            annotateIdentifyControllerMembers(identify.buffer(), identify.bufferSize(), structure,
                                              transport);
            Common::BoundedReader(identify.buffer(), identify.bufferSize())
                .littleEndian32(IDENTIFY_BOARD_ID, boardId);
            featurePages = supportsSenseFeaturePages(identify.buffer(), identify.bufferSize());
        }
    }
    if (featurePages)
        readSenseFeaturePages(device, transport, node);
    decodeCacheConfigStatus(transport, node);
    decodeControllerParameters(device, transport, node);
    decodeMaintenanceOperation(transport, node);
    if (device.getAttributeAsString(VisitController::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY) !=
        VisitController::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL)
        decodeMnpStatus(transport, node);
    decodeSubsystemParameters(transport, node);
    decodeSurfaceStatus(transport, node);
    decodeSenseExpansionAbility(
        transport, node,
        listDriveNumbers(findOwningController(device.GetSharedThis()),
                         Interface::StorageMod::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE,
                         Interface::StorageMod::LogicalDrive::ATTR_NAME_DRIVE_NUMBER));
    if (holdsTrue(device, VisitController::ATTR_NAME_DRIVE_ERASE_SUPPORTED) &&
        holdsTrue(device, VisitController::ATTR_NAME_LOGICAL_DRIVE_ERASE_SUPPORTED))
        decodeEraseState(transport, node);
    decodeVpdPage80(device, node);
    decodeVpdPage83(device, node);
    readLocalNvram(device, boardId, node);
    if (holdsTrue(device, VisitController::ATTR_NAME_POWER_MODE_SUPPORTED))
        decodePowerMode(transport, node);
    if (device.hasAttributeValue(VisitController::ATTR_NAME_BMIC_SENSOR_SUPPORTED,
                                 VisitController::ATTR_VALUE_BMIC_SENSOR_SUPPORTED_TRUE))
        decodeSensorInfo(&transport, node);
    if (device.isAttributeTrue(VisitController::ATTR_NAME_CONTROLLER_OFA_ENABLED)) {
        decodeOFAInitiateStatusData(device, node);
        decodeOFAResponseData(device, node);
    }
    if (device.isAttributeTrue(VisitController::ATTR_NAME_OOB_MESSAGING_INTERFACE_SUPPORTED))
        decodeOOBMessageInterface(device, node);
    if (holdsTrue(device,
                  VisitController::ATTR_NAME_CONTROLLER_SUPPORTS_BP_DISCOVERY_PROTOCOL_CONFIG))
        decodeBackplaneDiscoveryProtocolData(&device, node);
    if (device.hasAttributeValue(
            VisitController::ATTR_NAME_CONTROLLER_MANUFACTURING_DATA_FORMAT,
            VisitController::ATTR_VALUE_CONTROLLER_MANUFACTURING_DATA_FORMAT_OEM1))
        decodeControllerManufacturingData(device, node);
    return result;
}

} // namespace Operations
