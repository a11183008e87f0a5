// The identify-controller members explained, group after group, once the
// reply has been dumped.
#include "readdevicediagnosticinfo.h"

namespace Operations {

void ReadDeviceDiagnosticInfo::annotateIdentifyControllerMembers(
    const unsigned char *reply, size_t size, const Core::AttributeCompositePtr &structure,
    BMICDevice &transport) {
    annotateFlagsMapsAndRedundancy(reply, size, structure);
    annotateMoreAndYetMoreFlags(reply, size, structure);
    annotateEvenMoreControllerFlags(reply, size, structure);
    annotateExtraControllerFlags(reply, size, structure);
    // The extended maps, the encryption status and the reboot reasons only
    // for a controller of more than 128 physical drives.
    const uint16_t maxPhysicalDrives = transport.getMaxPhysicalDrives();
    if (maxPhysicalDrives <= 128)
        return;
    annotateExtendedDriveMaps(reply, size, structure, maxPhysicalDrives);
    annotateEncryptionStatus(reply, size, structure);
    annotateRebootReasons(reply, size, structure);
}

} // namespace Operations
