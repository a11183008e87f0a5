#include "readdevicediagnosticinfo.h"

#include "boundedreader.h"
#include "controllerinfocmds.h"
#include "controllerstructuredecoding.h"
#include "interfacediagnosticmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "schemalogicaldrive.h"
#include "schemaphysicaldrive.h"

#include <cstddef>
#include <cstdint>

namespace {

using ControllerStructureDecoding::DriveNumberLookup;

const char *const SURFACE_STRUCTURE = "SURFACE_STATUS";
const size_t SURFACE_CURRENT_VOLUME = 1390;
const size_t SURFACE_MAX_LOGICAL = 1426;
const size_t SURFACE_MAX_PHYSICAL = 1428;
const size_t SURFACE_FIXED_LENGTH = 1430;

// Whom the elements of an array describe.
enum SurfaceIndexKind {
    SURFACE_NO_INDEX,
    SURFACE_LOGICAL,         // logical drive number i
    SURFACE_PHYSICAL,        // physical device number i
    SURFACE_PHYSICAL_BY_PORT // index i counted at 7 drives per port
};

// The fixed arrays with index nodes, pass by pass.
struct SurfaceLegacyPass {
    const char *member;
    unsigned entries;
    SurfaceIndexKind kind;
};
const SurfaceLegacyPass SURFACE_LEGACY_PASSES[] = {
    {"pdwCurrentBlock", 32, SURFACE_PHYSICAL_BY_PORT},
    {"pdwInconsistentBlock", 8, SURFACE_LOGICAL},
    {"pdwSurfaceAnalysisPassTime", 32, SURFACE_LOGICAL},
    {"pdwSurfaceAnalysisPassCount", 32, SURFACE_LOGICAL},
    {"pwControllerResets", 32, SURFACE_LOGICAL},
    {"pdwBlocksReassigned", 32, SURFACE_LOGICAL},
    {"pdwBigCurrentBlock", 128, SURFACE_PHYSICAL},
    {"pdwBigInconsistentBlock", 32, SURFACE_LOGICAL},
};

// Where an extended array's entry count comes from.
enum SurfaceEntryCount {
    SURFACE_COUNT_LOGICAL,  // wMaximumLogicalDevicesSupported
    SURFACE_COUNT_PHYSICAL, // wMaximumPhysicalDevicesSupported
    SURFACE_COUNT_TRANSPORT // the transport's maximum logical drive count
};

// The extended arrays: each exists when dwFixedStructureLength is greater
// than the place of its offset field (the gate).
struct SurfaceExtendedArray {
    size_t gate;
    const char *member;
    const char *type;
    unsigned elementSize;
    SurfaceEntryCount count;
    SurfaceIndexKind kind;
};
const SurfaceExtendedArray SURFACE_EXTENDED_ARRAYS[] = {
    {1394, "wExtendedSurfaceAnalysisStatus", "WORD []", 2, SURFACE_COUNT_LOGICAL, SURFACE_NO_INDEX},
    {1398, "dwExtendedSurfaceAnalysisPassTime", "DWORD []", 4, SURFACE_COUNT_LOGICAL,
     SURFACE_LOGICAL},
    {1402, "dwExtendedSurfaceAnalysisPassCount", "DWORD []", 4, SURFACE_COUNT_LOGICAL,
     SURFACE_LOGICAL},
    {1406, "wExtendedControllerResets", "WORD []", 2, SURFACE_COUNT_LOGICAL, SURFACE_LOGICAL},
    {1410, "dwExtendedBlocksReassigned", "DWORD []", 4, SURFACE_COUNT_LOGICAL, SURFACE_LOGICAL},
    {1414, "qwExtendedInconsistentBlock", "QWORD []", 8, SURFACE_COUNT_LOGICAL, SURFACE_LOGICAL},
    {1418, "qwExtendedCurrentBlock", "QWORD []", 8, SURFACE_COUNT_PHYSICAL, SURFACE_PHYSICAL},
    {1434, "dwVolumeParityInconsistenciesRepaired", "DWORD []", 4, SURFACE_COUNT_LOGICAL,
     SURFACE_LOGICAL},
    {1438, "dwDriveParityInconsistenciesRepaired", "DWORD []", 4, SURFACE_COUNT_PHYSICAL,
     SURFACE_PHYSICAL},
    // One byte per logical drive, whatever the name's prefix says.
    {1442, "dwExtendedInitializationPercentComplete", "BYTE []", 1, SURFACE_COUNT_TRANSPORT,
     SURFACE_LOGICAL},
};

// The drives the elements can describe, and the controller that owns them.
struct SurfaceDrives {
    Common::shared_ptr<Core::Device> owner;
    DriveNumberLookup logical;
    DriveNumberLookup physical;
};

// Element i's index node under member, when the drive it describes exists.
void appendSurfaceIndex(const Core::AttributeCompositePtr &member, SurfaceIndexKind kind,
                        uint16_t i, const SurfaceDrives &drives) {
    typedef Operations::ReadDeviceDiagnosticInfo Diagnostic;
    switch (kind) {
    case SURFACE_LOGICAL:
        if (drives.logical.holds(i))
            ControllerStructureDecoding::appendIndexNode(
                member, i, Diagnostic::makeLogicalDriveAssociation(i));
        return;
    case SURFACE_PHYSICAL:
        if (drives.physical.holds(i))
            ControllerStructureDecoding::appendIndexNode(
                member, i, Diagnostic::makeDeviceNumberAssociation(i));
        return;
    case SURFACE_PHYSICAL_BY_PORT:
        if (drives.physical.holds(Diagnostic::mapDriveIndexByDrivesPerPort(i, drives.owner)))
            ControllerStructureDecoding::appendIndexNode(
                member, i, Diagnostic::makePhysicalDriveIndexAssociation(i, drives.owner));
        return;
    case SURFACE_NO_INDEX:
        return;
    }
}

uint32_t surfaceU32(const Common::BoundedReader &reply, size_t offset) {
    uint32_t value = 0;
    reply.littleEndian32(offset, value);
    return value;
}

uint16_t surfaceU16(const Common::BoundedReader &reply, size_t offset) {
    uint16_t value = 0;
    reply.littleEndian16(offset, value);
    return value;
}

} // namespace

namespace Operations {

void ReadDeviceDiagnosticInfo::decodeSurfaceStatus(BMICDevice &transport,
                                                   Core::AttributeCompositePtr parent) {
    const Common::shared_ptr<Core::Device> controller =
        ControllerStructureDecoding::deviceOfTransport(transport);
    const Common::shared_ptr<Core::Device> owner = findOwningController(controller);
    const SurfaceDrives drives = {
        owner,
        DriveNumberLookup(listDriveNumbers(
            owner, Interface::StorageMod::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE,
            Interface::StorageMod::LogicalDrive::ATTR_NAME_DRIVE_NUMBER)),
        DriveNumberLookup(listDriveNumbers(
            owner, Interface::StorageMod::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
            Interface::StorageMod::PhysicalDrive::ATTR_NAME_DEVICE_NUMBER))};

    SenseControllerCommand<SenseSurfaceStatusTrait> command;
    Core::AttributeCompositePtr structure = ControllerStructureDecoding::dumpControllerReply(
        *this, command, transport, SURFACE_STRUCTURE, parent);
    if (structure.isNull())
        return;
    const Common::BoundedReader reply(command.buffer(), command.bufferSize());

    for (const SurfaceLegacyPass &pass : SURFACE_LEGACY_PASSES) {
        Core::AttributeCompositePtr member = findMember(structure, pass.member);
        for (unsigned i = 0; i < pass.entries; ++i)
            appendSurfaceIndex(member, pass.kind, uint16_t(i), drives);
    }

    FilterExtendedDrivemapController extendedMaps;
    if (extendedMaps.apply(owner).available)
        ControllerStructureDecoding::setNodeEntry(
            findMember(structure, "wCurrentVolume"),
            Interface::DiagnosticMod::AttributeComposite::ATTR_NAME_ASSOCIATION,
            Core::AttributeValue(
                makeLogicalDriveAssociation(surfaceU16(reply, SURFACE_CURRENT_VOLUME))));

    const uint32_t fixedLength = surfaceU32(reply, SURFACE_FIXED_LENGTH);
    for (const SurfaceExtendedArray &row : SURFACE_EXTENDED_ARRAYS) {
        if (fixedLength <= row.gate)
            continue;
        const uint32_t offset = surfaceU32(reply, row.gate);
        const uint16_t entries =
            row.count == SURFACE_COUNT_LOGICAL    ? surfaceU16(reply, SURFACE_MAX_LOGICAL)
            : row.count == SURFACE_COUNT_PHYSICAL ? surfaceU16(reply, SURFACE_MAX_PHYSICAL)
                                                  : transport.getMaxLogicalDrives();
        Common::BoundedReader array;
        if (!ControllerStructureDecoding::replyArray(reply, offset, entries, row.elementSize,
                                                     array))
            continue;
        ControllerStructureDecoding::appendExtraMember(
            structure, row.type, array.size(), Core::AttributeValue(uint32_t(offset)), row.member,
            ControllerStructureDecoding::elementsHexText(array, row.elementSize));
        if (row.kind == SURFACE_NO_INDEX)
            continue;
        Core::AttributeCompositePtr member = findMember(structure, row.member);
        for (unsigned i = 0; i < entries; ++i)
            appendSurfaceIndex(member, row.kind, uint16_t(i), drives);
    }
}

} // namespace Operations
