// The identify members of the first group: cabling, controller and
// expand-disable flags, the three 128-drive maps and the redundant-controller
// bytes.
#include "readdevicediagnosticinfo.h"

#include "boundedreader.h"
#include "identifycontrolleridentifiers.h"
#include "interfacediagnosticmod.h"
#include "logicaldrivediagnostic.h"
#include "schemaarraycontroller.h"

#include <iterator>

namespace {

namespace FirstTree = Interface::DiagnosticMod::AttributeComposite;
namespace FirstDiag = Interface::DiagnosticMod::ArrayController;
namespace FirstStorage = Interface::StorageMod::ArrayController;
using LogicalDriveDiagnostic::annotateFlagBits;
using LogicalDriveDiagnostic::FlagBit;
using LogicalDriveDiagnostic::replyByte;
using Operations::ReadDeviceDiagnosticInfo;

// The members, by their reply offsets.
enum : size_t {
    // Offsets count bytes from the start of the identify reply. They must agree with the layout
    // the dump used, because the bytes are read here from the raw reply while the explanations are
    // hung on members found by name.
    FIRST_SWAPPED_CABLE_FLAGS = 30,
    FIRST_CONTROLLER_FLAGS = 41,
    FIRST_EXPAND_DISABLE_CODE = 43,
    // Each map takes 16 bytes, so the three lie end to end: 54 to 69, 70 to 85 and 86 to 101. A
    // changed map size would shift the two that follow.
    FIRST_DRIVE_PRESENT_MAP = 54,
    FIRST_EXTERNAL_DRIVE_MAP = 70,
    FIRST_NON_DISK_MAP = 86,
    FIRST_REDUNDANT_MODES_SUPPORTED = 105,
    FIRST_REDUNDANT_MODE = 106,
    FIRST_REDUNDANT_STATUS = 107,
    FIRST_REDUNDANT_FAILURE_REASON = 108,
};

// A 128-drive map: its 16 bytes (zeros where the reply ends), then a drive
// node per set bit.
void annotateFirstDriveMap(const Common::BoundedReader &reply,
                           const Core::AttributeCompositePtr &structure, const char *memberName,
                           size_t offset) {
    unsigned char map[16] = {};
    reply.copyOut(offset, sizeof(map), map, sizeof(map));
    // The drive count must stay eight times the map size: 16 bytes give 128 bits. The map is a
    // local buffer, so the pointer handed over is good only for the duration of this call.
    ReadDeviceDiagnosticInfo::annotateDriveMapMember(
        ReadDeviceDiagnosticInfo::findMember(structure, memberName), map, sizeof(map), 128);
}

} // namespace

namespace Operations {

// Works on a structure that already holds the dumped members: each block reads its value from the
// raw reply, looks the member up by name and adds the meaning to it. The blocks do not depend on
// each other, so a member can be added or dropped without touching the rest, as long as its
// offset, name and table change together.
void ReadDeviceDiagnosticInfo::annotateFlagsMapsAndRedundancy(
    const unsigned char *data, size_t size, const Core::AttributeCompositePtr &structure) {
    // The reader carries the size along with the pointer, so every read below goes through it
    // instead of indexing data directly.
    const Common::BoundedReader reply(data, size);
    // These three serve as the severity column of the tables below. A null in that column means
    // the value is published with no severity.
    const char *informational = FirstTree::ATTR_VALUE_STATUS_INFORMATIONAL;
    const char *warning = FirstTree::ATTR_VALUE_STATUS_WARNING;
    const char *critical = FirstTree::ATTR_VALUE_STATUS_CRITICAL;

    // A row holds the bit number, the text when set, the text when clear, then the severity for
    // set and for clear. All rows here have a null clear text, so a clear bit adds nothing.
    const FlagBit cable[] = {
        {0, FirstDiag::ATTR_VALUE_SWAPPED_CABLE_FLAG_CABLES_INTERCHANGED, nullptr, informational,
         nullptr},
        {1, FirstDiag::ATTR_VALUE_SWAPPED_CABLE_FLAG_DRIVE_MOVEMENT_DETECTED, nullptr,
         informational, nullptr},
        {2, FirstDiag::ATTR_VALUE_SWAPPED_CABLE_FLAG_UNSUPPORTED_DRIVE_MOVEMENT, nullptr, critical,
         nullptr},
        {3, FirstDiag::ATTR_VALUE_SWAPPED_CABLE_FLAG_UNSUPPORTED_DRIVE_MOVEMENT_WHILE_EXPANDING,
         nullptr, critical, nullptr},
        {4, FirstDiag::ATTR_VALUE_SWAPPED_CABLE_FLAG_LOGICAL_DRIVE_ADDED_FROM_DRIVE_MOVEMENT,
         nullptr, informational, nullptr},
        {5,
         FirstDiag::
             ATTR_VALUE_SWAPPED_CABLE_FLAG_MAXIMUM_LOGICAL_DRIVE_COUNT_EXCEEDED_FROM_DRIVE_MOVEMENT,
         nullptr, critical, nullptr},
        {6,
         FirstDiag::
             ATTR_VALUE_SWAPPED_CABLE_FLAG_DRIVE_MOVEMENT_TO_CONTROLLER_WITH_FEWER_DRIVES_SUPPORTED,
         nullptr, warning, nullptr},
        {7,
         FirstDiag::
             ATTR_VALUE_SWAPPED_CABLE_FLAG_DRIVE_MOVEMENT_OF_DRIVE_WITH_UNSUPPORTED_CONFIGURATION_INFORMATION_FORMAT,
         nullptr, warning, nullptr},
    };
    // For example, a byte of 0x05 has bits 0 and 2 set, which gives the interchanged cables as
    // informational and the unsupported drive movement as critical.
    annotateFlagBits(structure, "bSwappedCableFlags", replyByte(reply, FIRST_SWAPPED_CABLE_FLAGS),
                     FirstDiag::ATTR_NAME_SWAPPED_CABLE_FLAG, cable, std::size(cable));

    // Only bits 0 and 1 report a condition worth a warning. The others state what the controller
    // supports and so carry no severity.
    const FlagBit controller[] = {
        {0, FirstDiag::ATTR_VALUE_CONTROLLER_FLAG_BOOT_BLOCK_INSTALLED, nullptr, warning, nullptr},
        {1, FirstDiag::ATTR_VALUE_CONTROLLER_FLAG_DIAGNOSTIC_MODE, nullptr, warning, nullptr},
        {2, FirstDiag::ATTR_VALUE_CONTROLLER_FLAG_EXPAND_32MB_FIX, nullptr, nullptr, nullptr},
        {3, FirstDiag::ATTR_VALUE_CONTROLLER_FLAG_MORE_THAN_7_SUPPORTED, nullptr, nullptr, nullptr},
        {4, FirstDiag::ATTR_VALUE_CONTROLLER_FLAG_DAISY_CHAIN_SUPPORTED, nullptr, nullptr, nullptr},
        {5, FirstDiag::ATTR_VALUE_CONTROLLER_FLAG_SNAPSHOTS_SUPPORTED, nullptr, nullptr, nullptr},
        {6, FirstDiag::ATTR_VALUE_CONTROLLER_FLAG_MDC_SUPPORTED, nullptr, nullptr, nullptr},
        {7, FirstDiag::ATTR_VALUE_CONTROLLER_FLAG_BIG_MAPS_SUPPORTED, nullptr, nullptr, nullptr},
    };
    // Taking the count from the table itself keeps the loop in annotateFlagBits in step when rows
    // are added or removed.
    annotateFlagBits(structure, "bControllerFlags", replyByte(reply, FIRST_CONTROLLER_FLAGS),
                     FirstDiag::ATTR_NAME_CONTROLLER_FLAG, controller, std::size(controller));

    // Named a code, but a set of reasons: decoded bit by bit.
    const FlagBit expand[] = {
        {0, FirstDiag::ATTR_VALUE_EXPAND_DISABLE_CODE_EXPAND_NOT_NEEDED, nullptr, nullptr, nullptr},
        {1, FirstDiag::ATTR_VALUE_EXPAND_DISABLE_CODE_MISSING_CACHE_BOARD, nullptr, nullptr,
         nullptr},
        {2, FirstDiag::ATTR_VALUE_EXPAND_DISABLE_CODE_WCXC_FATAL_CACHE_BITS, nullptr, nullptr,
         nullptr},
        {3, FirstDiag::ATTR_VALUE_EXPAND_DISABLE_CODE_CACHE_PERMANENTLY_DISABLED, nullptr, nullptr,
         nullptr},
        {4, FirstDiag::ATTR_VALUE_EXPAND_DISABLE_CODE_RAM_ALLOCATION_FAILED, nullptr, nullptr,
         nullptr},
        {5, FirstDiag::ATTR_VALUE_EXPAND_DISABLE_CODE_BATTERIES_DISCHARGED, nullptr, nullptr,
         nullptr},
        {6, FirstDiag::ATTR_VALUE_EXPAND_DISABLE_CODE_BATTERIES_REMOVED, nullptr, nullptr, nullptr},
        {7, FirstDiag::ATTR_VALUE_EXPAND_DISABLE_CODE_REBUILD_RUNNING, nullptr, nullptr, nullptr},
    };
    // Several reasons can hold at once: 0x60 sets bits 5 and 6 and publishes both the discharged
    // and the removed batteries.
    annotateFlagBits(structure, "bExpandDisableCode", replyByte(reply, FIRST_EXPAND_DISABLE_CODE),
                     FirstDiag::ATTR_NAME_EXPAND_DISABLE_CODE, expand, std::size(expand));

    // The three calls differ only in member name and offset. A name paired with the wrong offset
    // would still produce plausible drive nodes, so check the pair when editing.
    annotateFirstDriveMap(reply, structure, "pbBigDrivePresentMap", FIRST_DRIVE_PRESENT_MAP);
    annotateFirstDriveMap(reply, structure, "pbBigExternalDriveMap", FIRST_EXTERNAL_DRIVE_MAP);
    annotateFirstDriveMap(reply, structure, "pbBigNonDiskMap", FIRST_NON_DISK_MAP);

    // Bits 5 to 7 have no row, so they are passed over without a trace in the annotations. The raw
    // member still shows them.
    const FlagBit supported[] = {
        {0, FirstStorage::ATTR_VALUE_REDUNDANCY_MODES_SUPPORTED_ACTIVE_STANDBY, nullptr, nullptr,
         nullptr},
        {1, FirstStorage::ATTR_VALUE_REDUNDANCY_MODES_SUPPORTED_PRIMARY_SECONDARY, nullptr, nullptr,
         nullptr},
        {2, FirstStorage::ATTR_VALUE_SUPPORTS_DISABLE_OTHER_CONTROLLER_TRUE, nullptr, nullptr,
         nullptr},
        {3, FirstStorage::ATTR_VALUE_REDUNDANCY_MODES_SUPPORTED_ASYMMETRICAL_ACTIVE_ACTIVE, nullptr,
         nullptr, nullptr},
        {4, FirstStorage::ATTR_VALUE_REDUNDANCY_MODES_SUPPORTED_SYMMETRICAL_ACTIVE_ACTIVE, nullptr,
         nullptr, nullptr},
    };
    annotateFlagBits(structure, "bSupportedRedundantControllerModes",
                     replyByte(reply, FIRST_REDUNDANT_MODES_SUPPORTED),
                     FirstStorage::ATTR_NAME_REDUNDANCY_MODES_SUPPORTED, supported,
                     std::size(supported));

    // The mode in force: a value when there is none, else its bits (bits 2
    // and 4 to 7 name no mode).
    const uint8_t mode = replyByte(reply, FIRST_REDUNDANT_MODE);
    // Zero needs its own branch: no row of the table below has a text for a clear bit, so
    // annotateFlagBits would publish nothing for it.
    if (mode == 0) {
        annotateMemberValue(
            findMember(structure, "bCurrentRedundantControllerMode"),
            FirstStorage::ATTR_NAME_REDUNDANCY_MODE,
            Core::AttributeValue(FirstStorage::ATTR_VALUE_REDUNDANCY_MODE_NOT_REDUNDANT), nullptr);
    } else {
        // Bit numbers follow those of the supported modes above. A byte of 0x02 gives primary and
        // secondary, while 0x10 is not zero yet matches no row, so the member is left without an
        // explanation.
        const FlagBit modes[] = {
            {0, FirstStorage::ATTR_VALUE_REDUNDANCY_MODE_ACTIVE_STANDBY, nullptr, nullptr, nullptr},
            {1, FirstStorage::ATTR_VALUE_REDUNDANCY_MODE_PRIMARY_SECONDARY, nullptr, nullptr,
             nullptr},
            {3, FirstStorage::ATTR_VALUE_REDUNDANCY_MODE_ASYMMETRICAL_ACTIVE_ACTIVE, nullptr,
             nullptr, nullptr},
        };
        annotateFlagBits(structure, "bCurrentRedundantControllerMode", mode,
                         FirstStorage::ATTR_NAME_REDUNDANCY_MODE, modes, std::size(modes));
    }

    // The location bit tells either state.
    const FlagBit status[] = {
        {0, FirstDiag::ATTR_VALUE_CONTROLLER_STATUS_LOCATION_INTERNAL,
         FirstDiag::ATTR_VALUE_CONTROLLER_STATUS_LOCATION_EXTERNAL, nullptr, nullptr},
        {1, FirstDiag::ATTR_VALUE_CONTROLLER_STATUS_REDUNDANT_CONTROLLER_DETECTED, nullptr, nullptr,
         nullptr},
        {2, FirstDiag::ATTR_VALUE_CONTROLLER_STATUS_PREFERRED, nullptr, nullptr, nullptr},
        {3, FirstDiag::ATTR_VALUE_CONTROLLER_STATUS_REALLY_ASYMMETRICAL_ACTIVE_ACTIVE, nullptr,
         nullptr, nullptr},
    };
    // Bit 0 has a text for both states, so one location is published whatever the byte holds. A
    // value of 0x02 gives the external location and the detected redundant controller.
    annotateFlagBits(structure, "bRedundantControllerStatus",
                     replyByte(reply, FIRST_REDUNDANT_STATUS),
                     FirstDiag::ATTR_NAME_CONTROLLER_STATUS, status, std::size(status));

    // No failure, no lookup.
    const uint8_t reason = replyByte(reply, FIRST_REDUNDANT_FAILURE_REASON);
    // Any code other than zero is published as critical. The choice of text is left to
    // toRedundancyStateValue, so new codes belong there and not here.
    if (reason != 0)
        annotateMemberValue(
            findMember(structure, "bRedundantFailureReason"),
            FirstStorage::ATTR_NAME_REDUNDANCY_STATE,
            Core::AttributeValue(Schema::ArrayController::toRedundancyStateValue(reason)),
            critical);
}

} // namespace Operations
