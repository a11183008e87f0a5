// The controller's local NVRAM in its diagnostic data, in the layout of its
// board and firmware family.
#include "readdevicediagnosticinfo.h"

#include "cachelogcmds.h"
#include "controllercommand.h"
#include "drivesanitize.h"
#include "localnvramlayouts.h"
#include "productidnormalizer.h"
#include "readarraycontrollerinfo.h"
#include "schemaarraycontroller.h"

namespace {

namespace NvramController = Interface::StorageMod::ArrayController;

// Sends the layout's command once (the command's own retries apply) and
// dumps its reply, or records its failure.
template <class Trait>
void dumpLocalNvramAs(Operations::ReadDeviceDiagnosticInfo &operation, BMICDevice &transport,
                      const char *layout, const Core::AttributeCompositePtr &node) {
    SenseControllerCommand<Trait> command;
    if (!command.execute(transport)) {
        // A failed command leaves an error record under the layout's name and no structure, so a
        // reader of the tree can tell failure from an empty dump.
        Operations::ReadDeviceDiagnosticInfo::publishCommandError(command, layout, node, nullptr);
        return;
    }
    Core::AttributeCompositePtr structure =
        Operations::ReadDeviceDiagnosticInfo::appendStructureNode(node, layout, nullptr);
    // The reply is decoded straight from the command's own buffer, so the command has to stay
    // alive until this call returns.
    operation.decodeLocalNvram(layout, command.buffer(), command.bufferSize(), structure);
}

} // namespace

namespace Operations {

// The order of the tests decides the result. The family without a dump wins over any board number,
// then the board test wins over the remaining families. A family not named here, an empty text
// included, falls through to the last layout.
LocalNvramLayout localNvramLayoutFor(const std::string &family, uint32_t boardId) {
    if (family == NvramController::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL)
        return LOCAL_NVRAM_NONE;
    if (isFarnoskLocalNvramBoard(boardId))
        return LOCAL_NVRAM_FARNOSK;
    if (family == NvramController::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_GRELLOW ||
        family == NvramController::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO ||
        family == NvramController::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_PASKIVO)
        return LOCAL_NVRAM_GRELLOW;
    return LOCAL_NVRAM_JOSKAR;
}

void ReadDeviceDiagnosticInfo::readLocalNvram(Schema::ArrayController &controller, uint32_t boardId,
                                              Core::AttributeCompositePtr node) {
    const std::string family =
        controller.getAttributeAsString(NvramController::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY);
    // Each case ties a trait to a layout name. That name selects the decoding and labels the node,
    // so the two must be changed together.
    switch (localNvramLayoutFor(family, boardId)) {
    case LOCAL_NVRAM_FARNOSK:
        dumpLocalNvramAs<FarnoskLocalNVRAMTrait>(*this, controller, "FARNOSK_LOCAL_NVRAM", node);
        break;
    case LOCAL_NVRAM_GRELLOW:
        dumpLocalNvramAs<GrellowLocalNVRAMTrait>(*this, controller, "GRELLOW_LOCAL_NVRAM", node);
        break;
    case LOCAL_NVRAM_JOSKAR:
        dumpLocalNvramAs<JoskarLocalNVRAMTrait>(*this, controller, "JOSKAR_LOCAL_NVRAM", node);
        break;
    // No command is sent and no node is added for this layout.
    case LOCAL_NVRAM_NONE:
        break;
    }
}

} // namespace Operations
