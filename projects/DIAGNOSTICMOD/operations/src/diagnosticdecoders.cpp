#include "readdevicediagnosticinfo.h"

#include "drivecmds.h"
#include "enclosureversionmodels.h"
#include "owningdevice.h"
#include "productidnormalizer.h"
#include "stringutils.h"

namespace {

// Whether the controller offers extended drive data: no identifier of the
// storage model names it yet, so its text is spelt here.
const char *const DECODER_EXTENDED_DRIVE_DATA_SUPPORTED = "ATTR_NAME_EXTENDED_DRIVE_DATA_SUPPORTED";
// The drive-status byte that tells the drive keeps extended data.
const uint32_t DECODER_EXTENDED_DATA_FLAG_OFFSET = 2608;

} // namespace

namespace Operations {

EnclosureVersionModels builtInEnclosureVersionModels() {
    EnclosureVersionModels models;
    models.readBufferModels = {
        Common::trim(PRODUCT_ID_FAMILY_A), Common::trim(PRODUCT_ID_FAMILY_B),
        Common::trim(Interface::StorageMod::SEP::ATTR_VALUE_PRODUCT_ID_FAMILY_D)};
    models.diagnosticPageModel = Common::trim(PRODUCT_ID_FAMILY_C);
    return models;
}

EnclosureVersionModels &enclosureVersionModels() {
    static EnclosureVersionModels models = builtInEnclosureVersionModels();
    return models;
}

EnclosureVersionReader enclosureVersionReaderFor(const std::string &productId) {
    if (productId.empty())
        return ENCLOSURE_VERSIONS_NONE;
    const EnclosureVersionModels &models = enclosureVersionModels();
    for (const std::string &model : models.readBufferModels)
        if (model == productId)
            return ENCLOSURE_VERSIONS_READ_BUFFER;
    if (models.diagnosticPageModel == productId)
        return ENCLOSURE_VERSIONS_DIAGNOSTIC_PAGES;
    return ENCLOSURE_VERSIONS_NONE;
}

void ReadDeviceDiagnosticInfo::decodeExtendedDriveData(Core::Device &drive, BMICDevice &transport,
                                                       Core::AttributeCompositePtr node,
                                                       uint16_t deviceNumber) {
    Common::shared_ptr<Core::Device> controller = findOwningArrayController(drive.GetSharedThis());
    if (controller.isNull() || !controller->isAttributeTrue(DECODER_EXTENDED_DRIVE_DATA_SUPPORTED))
        return;
    SensePhysicalDriveCommand<IdentifyPhysicalDriveTrait, true> status(deviceNumber);
    // Without the drive status the data is never asked for, so no record
    // stands for it either.
    if (!status.execute(transport) || status.bufferSize() <= DECODER_EXTENDED_DATA_FLAG_OFFSET ||
        status.buffer()[DECODER_EXTENDED_DATA_FLAG_OFFSET] != 1)
        return;
    GetExtendedDriveData command(deviceNumber);
    readStructure(command, transport, "EXTENDED_DRIVE_DATA", node, drive.GetSharedThis());
}

} // namespace Operations
