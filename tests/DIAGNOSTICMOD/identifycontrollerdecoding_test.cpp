/*
 * Builds IDENTIFY_CONTROLLER replies byte by byte, decodes them and compares the resulting
 * attribute tree as text lines. The fixture first dumps a reply into a structure node, then has
 * ReadDeviceDiagnosticInfo annotate that node, while a stub transport supplies the physical drive
 * count and shows that no command is sent. A table of named bits gives the expected lines for flag
 * members, for single bits and for whole members alike. The remaining tests cover what decides
 * whether something is decoded: length gates, a drive count above 128, map offsets and the end of
 * the reply.
 */
#include "readdevicediagnosticinfo.h"

#include "interfacediagnosticmod.h"
#include "structureproxy.h"
#include "transport.h"

#include "DIAGNOSTICMOD/diagnostictreetestsupport.h"
#include "DIAGNOSTICMOD/statusdecodertestsupport.h"
#include "sim/sim_bmicreplies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

namespace Tree = Interface::DiagnosticMod::AttributeComposite;
using DiagnosticTreeTest::childrenOf;
using DiagnosticTreeTest::entryText;
using Operations::ReadDeviceDiagnosticInfo;
using Sim::Bytes;
using Sim::Bmic::putLe;
using StatusDecoderTest::linesOf;
using StatusDecoderTest::typed;

// A controller transport that tells its drive count and records what is
// asked of it; the decodings send nothing.
class IdentifyCountTransport : public BMICDevice {
public:
    // The count is fixed for the life of the transport, so a test that needs another controller
    // size builds another transport.
    explicit IdentifyCountTransport(uint16_t maxPhysical) : m_maxPhysical(maxPhysical) {}
    uint16_t getMaxLogicalDrives() override { return 64; }
    // Counts its calls so that decoded() can require exactly one query for one annotation pass.
    uint16_t getMaxPhysicalDrives() override {
        ++asked;
        return m_maxPhysical;
    }
    // A command is refused rather than simulated: the call is counted, false is returned and the
    // command object stays untouched. A decoding that began to send would therefore show up in the
    // counter instead of quietly getting data.
    bool sendBMIC(BmicCommand &) override {
        ++sent;
        return false;
    }
    uint32_t getOpcodeCounter(uint8_t) override { return 0; }
    void setOpcodeCounter(uint8_t, uint32_t) override {}

    // The counters start at 0 with each new transport and are public so the tests can read them
    // directly.
    int asked = 0;
    int sent = 0;

private:
    uint16_t m_maxPhysical;
};

// One flag bit of an identify member: the only bit set, it gives one bit
// node (bit, attribute = value, severity or none) under its member.
struct IdentifyBitCase {
    // WholeMembersInTableOrder selects rows by comparing this text and takes their sequence as the
    // expected node order. That is why the bit 31 row of dwEvenMoreControllerFlags must stay ahead
    // of that member's other rows.
    const char *member;
    // Byte offset of the member's first byte in the reply. The tests also use it to recognise
    // members with special rules: 106 for the redundant mode, 268 and 286 for the members behind
    // the length gates.
    size_t offset;
    // Counted from the least significant bit of the whole member, which is stored little-endian,
    // so it can exceed 7. Bit 20 of the member at 184 is in byte 184 + 20 / 8 = 186, as bit 20 % 8
    // = 4 of that byte.
    unsigned bit;
    const char *attribute;
    const char *value;
    // Null stands for a bit without a severity; identifyBitLine then leaves out the " !" part of
    // the line.
    const char *severity;
};

// Every single-state bit of the identify members, row for row as the
// tables list them.
const IdentifyBitCase IDENTIFY_BIT_CASES[] = {
    {"bSwappedCableFlags", 30, 0, "ATTR_NAME_SWAPPED_CABLE_FLAG",
     "ATTR_VALUE_SWAPPED_CABLE_FLAG_CABLES_INTERCHANGED", "ATTR_VALUE_STATUS_INFORMATIONAL"},
    {"bSwappedCableFlags", 30, 1, "ATTR_NAME_SWAPPED_CABLE_FLAG",
     "ATTR_VALUE_SWAPPED_CABLE_FLAG_DRIVE_MOVEMENT_DETECTED", "ATTR_VALUE_STATUS_INFORMATIONAL"},
    {"bSwappedCableFlags", 30, 2, "ATTR_NAME_SWAPPED_CABLE_FLAG",
     "ATTR_VALUE_SWAPPED_CABLE_FLAG_UNSUPPORTED_DRIVE_MOVEMENT", "ATTR_VALUE_STATUS_CRITICAL"},
    {"bSwappedCableFlags", 30, 3, "ATTR_NAME_SWAPPED_CABLE_FLAG",
     "ATTR_VALUE_SWAPPED_CABLE_FLAG_UNSUPPORTED_DRIVE_MOVEMENT_WHILE_EXPANDING",
     "ATTR_VALUE_STATUS_CRITICAL"},
    {"bSwappedCableFlags", 30, 4, "ATTR_NAME_SWAPPED_CABLE_FLAG",
     "ATTR_VALUE_SWAPPED_CABLE_FLAG_LOGICAL_DRIVE_ADDED_FROM_DRIVE_MOVEMENT",
     "ATTR_VALUE_STATUS_INFORMATIONAL"},
    {"bSwappedCableFlags", 30, 5, "ATTR_NAME_SWAPPED_CABLE_FLAG",
     "ATTR_VALUE_SWAPPED_CABLE_FLAG_MAXIMUM_LOGICAL_DRIVE_COUNT_EXCEEDED_FROM_DRIVE_MOVEMENT",
     "ATTR_VALUE_STATUS_CRITICAL"},
    {"bSwappedCableFlags", 30, 6, "ATTR_NAME_SWAPPED_CABLE_FLAG",
     "ATTR_VALUE_SWAPPED_CABLE_FLAG_DRIVE_MOVEMENT_TO_CONTROLLER_WITH_FEWER_DRIVES_SUPPORTED",
     "ATTR_VALUE_STATUS_WARNING"},
    {"bSwappedCableFlags", 30, 7, "ATTR_NAME_SWAPPED_CABLE_FLAG",
     "ATTR_VALUE_SWAPPED_CABLE_FLAG_DRIVE_MOVEMENT_OF_DRIVE_WITH_UNSUPPORTED_CONFIGURATION_"
     "INFORMATION_FORMAT",
     "ATTR_VALUE_STATUS_WARNING"},
    {"bControllerFlags", 41, 0, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_BOOT_BLOCK_INSTALLED", "ATTR_VALUE_STATUS_WARNING"},
    {"bControllerFlags", 41, 1, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_DIAGNOSTIC_MODE", "ATTR_VALUE_STATUS_WARNING"},
    {"bControllerFlags", 41, 2, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_EXPAND_32MB_FIX", nullptr},
    {"bControllerFlags", 41, 3, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_MORE_THAN_7_SUPPORTED", nullptr},
    {"bControllerFlags", 41, 4, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_DAISY_CHAIN_SUPPORTED", nullptr},
    {"bControllerFlags", 41, 5, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_SNAPSHOTS_SUPPORTED", nullptr},
    {"bControllerFlags", 41, 6, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_MDC_SUPPORTED", nullptr},
    {"bControllerFlags", 41, 7, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_BIG_MAPS_SUPPORTED", nullptr},
    {"bExpandDisableCode", 43, 0, "ATTR_NAME_EXPAND_DISABLE_CODE",
     "ATTR_VALUE_EXPAND_DISABLE_CODE_EXPAND_NOT_NEEDED", nullptr},
    {"bExpandDisableCode", 43, 1, "ATTR_NAME_EXPAND_DISABLE_CODE",
     "ATTR_VALUE_EXPAND_DISABLE_CODE_MISSING_CACHE_BOARD", nullptr},
    {"bExpandDisableCode", 43, 2, "ATTR_NAME_EXPAND_DISABLE_CODE",
     "ATTR_VALUE_EXPAND_DISABLE_CODE_WCXC_FATAL_CACHE_BITS", nullptr},
    {"bExpandDisableCode", 43, 3, "ATTR_NAME_EXPAND_DISABLE_CODE",
     "ATTR_VALUE_EXPAND_DISABLE_CODE_CACHE_PERMANENTLY_DISABLED", nullptr},
    {"bExpandDisableCode", 43, 4, "ATTR_NAME_EXPAND_DISABLE_CODE",
     "ATTR_VALUE_EXPAND_DISABLE_CODE_RAM_ALLOCATION_FAILED", nullptr},
    {"bExpandDisableCode", 43, 5, "ATTR_NAME_EXPAND_DISABLE_CODE",
     "ATTR_VALUE_EXPAND_DISABLE_CODE_BATTERIES_DISCHARGED", nullptr},
    {"bExpandDisableCode", 43, 6, "ATTR_NAME_EXPAND_DISABLE_CODE",
     "ATTR_VALUE_EXPAND_DISABLE_CODE_BATTERIES_REMOVED", nullptr},
    {"bExpandDisableCode", 43, 7, "ATTR_NAME_EXPAND_DISABLE_CODE",
     "ATTR_VALUE_EXPAND_DISABLE_CODE_REBUILD_RUNNING", nullptr},
    {"bSupportedRedundantControllerModes", 105, 0, "ATTR_NAME_REDUNDANCY_MODES_SUPPORTED",
     "ATTR_VALUE_REDUNDANCY_MODES_SUPPORTED_ACTIVE_STANDBY", nullptr},
    {"bSupportedRedundantControllerModes", 105, 1, "ATTR_NAME_REDUNDANCY_MODES_SUPPORTED",
     "ATTR_VALUE_REDUNDANCY_MODES_SUPPORTED_PRIMARY_SECONDARY", nullptr},
    {"bSupportedRedundantControllerModes", 105, 2, "ATTR_NAME_REDUNDANCY_MODES_SUPPORTED",
     "ATTR_VALUE_SUPPORTS_DISABLE_OTHER_CONTROLLER_TRUE", nullptr},
    {"bSupportedRedundantControllerModes", 105, 3, "ATTR_NAME_REDUNDANCY_MODES_SUPPORTED",
     "ATTR_VALUE_REDUNDANCY_MODES_SUPPORTED_ASYMMETRICAL_ACTIVE_ACTIVE", nullptr},
    {"bSupportedRedundantControllerModes", 105, 4, "ATTR_NAME_REDUNDANCY_MODES_SUPPORTED",
     "ATTR_VALUE_REDUNDANCY_MODES_SUPPORTED_SYMMETRICAL_ACTIVE_ACTIVE", nullptr},
    {"bCurrentRedundantControllerMode", 106, 0, "ATTR_NAME_REDUNDANCY_MODE",
     "ATTR_VALUE_REDUNDANCY_MODE_ACTIVE_STANDBY", nullptr},
    {"bCurrentRedundantControllerMode", 106, 1, "ATTR_NAME_REDUNDANCY_MODE",
     "ATTR_VALUE_REDUNDANCY_MODE_PRIMARY_SECONDARY", nullptr},
    {"bCurrentRedundantControllerMode", 106, 3, "ATTR_NAME_REDUNDANCY_MODE",
     "ATTR_VALUE_REDUNDANCY_MODE_ASYMMETRICAL_ACTIVE_ACTIVE", nullptr},
    {"bMoreSwappedCableFlags", 114, 0, "ATTR_NAME_SWAPPED_CABLE_FLAG",
     "ATTR_VALUE_SWAPPED_CABLE_FLAG_SPARE_DRIVE_SETTINGS_CLEARED", "ATTR_VALUE_STATUS_WARNING"},
    {"bMoreSwappedCableFlags", 114, 1, "ATTR_NAME_SWAPPED_CABLE_FLAG",
     "ATTR_VALUE_SWAPPED_CABLE_FLAG_ACL_DATA_LUN_CONFLICT", "ATTR_VALUE_STATUS_WARNING"},
    {"bMoreSwappedCableFlags", 114, 2, "ATTR_NAME_SWAPPED_CABLE_FLAG",
     "ATTR_VALUE_SWAPPED_CABLE_FLAG_INSUFFICIENT_ACL_RESOURCES", "ATTR_VALUE_STATUS_WARNING"},
    {"bMoreSwappedCableFlags", 114, 3, "ATTR_NAME_SWAPPED_CABLE_FLAG",
     "ATTR_VALUE_SWAPPED_CABLE_FLAG_UNSUPPORTED_RAID6_DRIVE_DETECTED", "ATTR_VALUE_STATUS_WARNING"},
    {"bMoreSwappedCableFlags", 114, 4, "ATTR_NAME_SWAPPED_CABLE_FLAG",
     "ATTR_VALUE_SWAPPED_CABLE_FLAG_PHYSICAL_DRIVE_WITH_UNSUPPORTED_RAID6_DRIVE_DETECTED",
     "ATTR_VALUE_STATUS_WARNING"},
    {"bMoreSwappedCableFlags", 114, 5, "ATTR_NAME_SWAPPED_CABLE_FLAG",
     "ATTR_VALUE_SWAPPED_CABLE_FLAG_DEVICE_TABLE_OVERFLOWED", "ATTR_VALUE_STATUS_CRITICAL"},
    {"bMoreSwappedCableFlags", 114, 6, "ATTR_NAME_SWAPPED_CABLE_FLAG",
     "ATTR_VALUE_SWAPPED_CABLE_FLAG_REDUNDANT_CABLING_ON_AN_UNSUPPORTED_CONTROLLER",
     "ATTR_VALUE_STATUS_CRITICAL"},
    {"bMoreSwappedCableFlags", 114, 7, "ATTR_NAME_SWAPPED_CABLE_FLAG",
     "ATTR_VALUE_SWAPPED_CABLE_FLAG_REDUNDANT_PATH_OVERFLOW_FROM_EXCESS_CABLING",
     "ATTR_VALUE_STATUS_CRITICAL"},
    {"bMoreControllerFlags", 145, 0, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_INTELLIGENT_DAUGHTER_BOARD_ATTACHED", nullptr},
    {"bMoreControllerFlags", 145, 1, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_INTELLIGENT_DAUGHTER_BOARD_FIRMWARE_MISMATCH",
     "ATTR_VALUE_STATUS_WARNING"},
    {"bMoreControllerFlags", 145, 2, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_INTELLIGENT_DAUGHTER_BOARD_FIRMWARE_MISMATCH_2",
     "ATTR_VALUE_STATUS_WARNING"},
    {"bMoreControllerFlags", 145, 3, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_DEFERRED_DRIVE_FW_UPDATES_SUPPORTED", nullptr},
    {"bMoreControllerFlags", 145, 4, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_SPLIT_MIRRORS_SUPPORTED", nullptr},
    {"bMoreControllerFlags", 145, 5, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_SAS_SUPPORTED", nullptr},
    {"bMoreControllerFlags", 145, 6, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_EXTENDED_PHYSICAL_DRIVE_MAPS_SUPPORTED", nullptr},
    {"bMoreControllerFlags", 145, 7, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_GREATER_THAN_2TB_VOLUMES_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 0, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_RAID_WITH_PARITY_NOT_SUPPORTED",
     "ATTR_VALUE_STATUS_INFORMATIONAL"},
    {"dwYetMoreControllerFlags", 184, 1, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_SAS_OBDR_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 2, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_SAS_REORDER_LUNS_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 3, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_CONTROLLER_LOCKUP_OCCURED", "ATTR_VALUE_STATUS_WARNING"},
    {"dwYetMoreControllerFlags", 184, 4, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_MULTIPLE_PARITY_GROUPS_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 5, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_MMR_CONTROLLER", nullptr},
    {"dwYetMoreControllerFlags", 184, 6, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_ONE_OR_MORE_DEVICES_ATTACHED_HAVE_REDUNDANT_CABLING", nullptr},
    {"dwYetMoreControllerFlags", 184, 7, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_ALL_DEVICES_ATTACHED_HAVE_REDUNDANT_CABLING", nullptr},
    {"dwYetMoreControllerFlags", 184, 8, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_CONTROLLER_PORT_CABLING_IS_FULLY_REDUNDANT", nullptr},
    {"dwYetMoreControllerFlags", 184, 9, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_NCQ_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 10, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_ALTERNATE_VTX_CACHE_ALGORITHM_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 11, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_ALTERNATE_VTX_SURFACE_DELAY_ALGORITHM_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 12, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_ALTERNATE_VTX_PREFERRED_PATH_ALGORITHM_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 13, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_PHY_TO_PHY_MAP_IS_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 14, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_DRIVE_WRITE_CACHE_ENABLE_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 15, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_SAT_PASS_THROUGH_READ_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 16, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_SAT_PASS_THROUGH_WRITE_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 17, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_MULTI_DOMAIN_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 18, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_SAS_ZONING_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 19, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_USING_DYNAMIC_DEVICE_NUMBERING_SCHEME", nullptr},
    {"dwYetMoreControllerFlags", 184, 20, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_FIXED_FIELDS_LENGTH_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 21, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_SET_PHY_LOSS_INFORMATION_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 22, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_SENSE_EXPANSION_ABILITY_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 23, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_EJECT_ACCEPT_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 25, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_HBA_MODE_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 26, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_CONTROLLER_IS_SOFTWARE_RAID", nullptr},
    {"dwYetMoreControllerFlags", 184, 27, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_CACHE_CONFIG_FLAGS_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 28, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_BOOT_VOLUME_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 29, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_PERIODIC_SAMPLING_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 30, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_STEP_INTERNAL_OPTION_ROM_SUPPORTED", nullptr},
    {"dwYetMoreControllerFlags", 184, 31, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_FLASH_BACKED_WRITE_CACHE_SUPPORTED", nullptr},
    {"wYetMoreSwappedCableFlags", 234, 0, "ATTR_NAME_SWAPPED_CABLE_FLAG",
     "ATTR_VALUE_SWAPPED_CABLE_FLAG_NOT_RECOMMENDED_CABLING_MIXED_IO_MODULES_CABLED",
     "ATTR_VALUE_STATUS_INFORMATIONAL"},
    {"wYetMoreSwappedCableFlags", 234, 1, "ATTR_NAME_SWAPPED_CABLE_FLAG",
     "ATTR_VALUE_SWAPPED_CABLE_FLAG_NOT_RECOMMENDED_CABLING_DIRECT_LOOPBACK",
     "ATTR_VALUE_STATUS_INFORMATIONAL"},
    {"dwEvenMoreControllerFlags", 268, 31, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_SENSE_FEATURES_COMMAND_SUPPORTED", nullptr},
    {"dwEvenMoreControllerFlags", 268, 16, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_RAPID_PARITY_INITIALIZATION_SUPPORTED", nullptr},
    {"dwEvenMoreControllerFlags", 268, 17, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_IO_BYPASS_FUNCTION_SUPPORTED", nullptr},
    {"dwEvenMoreControllerFlags", 268, 18, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_ROAMING_SPARES_SUPPORTED", nullptr},
    {"dwEvenMoreControllerFlags", 268, 22, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_RSYNC_ROLLBACK_SUPPORTED", nullptr},
    {"dwEvenMoreControllerFlags", 268, 23, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_ENHANCED_RAPID_PARITY_INITIALIZATION_SUPPORTED", nullptr},
    {"dwEvenMoreControllerFlags", 268, 26, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_READ_CACHE_ALLOCATED_BUT_NOT_MAPPED", nullptr},
    {"dwEvenMoreControllerFlags", 268, 27, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_HAS_DEGRADED_CACHE_AT_FAILSAFE_SPEED", nullptr},
    {"dwEvenMoreControllerFlags", 268, 28, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_IN_ZMR_DUE_TO_BAD_CACHE", nullptr},
    {"dwEvenMoreControllerFlags", 268, 29, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_RAPID_REBUILD_SUPPORTED", nullptr},
    {"dwEvenMoreControllerFlags", 268, 30, "ATTR_NAME_CONTROLLER_FLAG",
     "ATTR_VALUE_CONTROLLER_FLAG_FLS_ELEVATOR_SUPPORTED", nullptr},
    {"dwExtraControllerFlags", 286, 0, "ATTR_NAME_EXTRA_CONTROLLER_FLAGS",
     "ATTR_VALUE_EXTRA_CONTROLLER_FLAGS_SOME_LDRIVES_PLAINTEXT_SOME_ENCRYPTED", nullptr},
    {"dwExtraControllerFlags", 286, 1, "ATTR_NAME_EXTRA_CONTROLLER_FLAGS",
     "ATTR_VALUE_EXTRA_CONTROLLER_FLAGS_ALL_LDRIVES_ENCRYPTED", nullptr},
    {"dwExtraControllerFlags", 286, 2, "ATTR_NAME_EXTRA_CONTROLLER_FLAGS",
     "ATTR_VALUE_EXTRA_CONTROLLER_FLAGS_OPO_SUPPORTED", nullptr},
    {"dwExtraControllerFlags", 286, 3, "ATTR_NAME_EXTRA_CONTROLLER_FLAGS",
     "ATTR_VALUE_EXTRA_CONTROLLER_FLAGS_CLEAR_CONFIG_SUPPORTED", nullptr},
    {"dwExtraControllerFlags", 286, 4, "ATTR_NAME_EXTRA_CONTROLLER_FLAGS",
     "ATTR_VALUE_EXTRA_CONTROLLER_FLAGS_DISABLE_RIGHT_PHYS_SUPPORTED", nullptr},
    {"dwExtraControllerFlags", 286, 11, "ATTR_NAME_EXTRA_CONTROLLER_FLAGS",
     "ATTR_VALUE_EXTRA_CONTROLLER_FLAGS_SANITIZE_SUPPORTED", nullptr},
    {"dwExtraControllerFlags", 286, 12, "ATTR_NAME_EXTRA_CONTROLLER_FLAGS",
     "ATTR_VALUE_EXTRA_CONTROLLER_FLAGS_MIXED_MODE_SUPPORTED", nullptr},
    {"dwExtraControllerFlags", 286, 15, "ATTR_NAME_EXTRA_CONTROLLER_FLAGS",
     "ATTR_VALUE_EXTRA_CONTROLLER_FLAGS_LONG_CONNECTOR_NAMES_SUPPORTED", nullptr},
    {"dwExtraControllerFlags", 286, 24, "ATTR_NAME_EXTRA_CONTROLLER_FLAGS",
     "ATTR_VALUE_EXTRA_CONTROLLER_FLAGS_MIN_STRIP_SIZE_SUPPORTED", nullptr},
    {"dwExtraControllerFlags", 286, 25, "ATTR_NAME_EXTRA_CONTROLLER_FLAGS",
     "ATTR_VALUE_EXTRA_CONTROLLER_FLAGS_LONG_BOX_CONNECTOR_NAME_SUPPORTED", nullptr},
    {"dwEncryptionStatus", 282, 0, "ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS",
     "ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_ENCRYPTION_ENABLED", nullptr},
    {"dwEncryptionStatus", 282, 2, "ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS",
     "ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_LOCAL_KEY_MODE", nullptr},
    {"dwEncryptionStatus", 282, 3, "ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS",
     "ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_HAS_FAILED_ASIC", nullptr},
    {"dwEncryptionStatus", 282, 4, "ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS",
     "ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_FAILED_CSP_NVRAM", nullptr},
    {"dwEncryptionStatus", 282, 5, "ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS",
     "ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_FAILED_RTC_SRAM", nullptr},
    {"dwEncryptionStatus", 282, 8, "ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS",
     "ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_MASTER_KEY_RESET_IN_PROGRESS", nullptr},
    {"dwEncryptionStatus", 282, 10, "ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS",
     "ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_LOCAL_KEY_CACHE_ENABLED", nullptr},
    {"dwEncryptionStatus", 282, 11, "ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS",
     "ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_CRYPTO_PASSWORD_SET", nullptr},
    {"dwEncryptionStatus", 282, 12, "ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS",
     "ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_USER_PASSWORD_SET", nullptr},
    {"dwEncryptionStatus", 282, 14, "ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS",
     "ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_FW_LOCKED", nullptr},
    {"dwEncryptionStatus", 282, 16, "ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS",
     "ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_RECOVERY_PARAMS_SET", nullptr},
    {"dwEncryptionStatus", 282, 17, "ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS",
     "ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_LOCAL_KEY_NAME_SET", nullptr},
    {"dwEncryptionStatus", 282, 18, "ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS",
     "ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_HAS_DRIVES_LOCKED", nullptr},
    {"dwEncryptionStatus", 282, 19, "ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS",
     "ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_CAN_CREATE_PLAINTEXT", nullptr},
    {"dwEncryptionStatus", 282, 24, "ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS",
     "ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_CREATION_NOT_ALLOWED", nullptr},
    {"dwEncryptionStatus", 282, 25, "ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS",
     "ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_CONTROLLER_PASSWORD_ENABLED", nullptr},
    {"dwEncryptionStatus", 282, 26, "ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS",
     "ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_MASTER_KEY_MISMATCH", nullptr},
    {"dwEncryptionStatus", 282, 27, "ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS",
     "ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_REMOTE_KEY_NAME_SET", nullptr},
    {"dwRebootReasons", 527, 0, "ATTR_NAME_CONTROLLER_REBOOT_REASON",
     "ATTR_VALUE_CONTROLLER_REBOOT_REASON_FIRMWARE_UPDATE", nullptr},
    {"dwRebootReasons", 527, 1, "ATTR_NAME_CONTROLLER_REBOOT_REASON",
     "ATTR_VALUE_CONTROLLER_REBOOT_REASON_CPLD_UPDATE", nullptr},
    {"dwRebootReasons", 527, 2, "ATTR_NAME_CONTROLLER_REBOOT_REASON",
     "ATTR_VALUE_CONTROLLER_REBOOT_REASON_POWER_MODE_CHANGED", nullptr},
    {"dwRebootReasons", 527, 3, "ATTR_NAME_CONTROLLER_REBOOT_REASON",
     "ATTR_VALUE_CONTROLLER_REBOOT_REASON_BACKPLANE_DISCOVERY_PROTOCOL_CHANGED", nullptr},
    {"dwRebootReasons", 527, 4, "ATTR_NAME_CONTROLLER_REBOOT_REASON",
     "ATTR_VALUE_CONTROLLER_REBOOT_REASON_OUT_OF_BAND_MESSAGING_PROTOCOL_CHANGED", nullptr},
    {"dwRebootReasons", 527, 5, "ATTR_NAME_CONTROLLER_REBOOT_REASON",
     "ATTR_VALUE_CONTROLLER_REBOOT_REASON_UNLOCKED_SED_WITH_RIS_DISCOVERED", nullptr},
    {"dwRebootReasons", 527, 6, "ATTR_NAME_CONTROLLER_REBOOT_REASON",
     "ATTR_VALUE_CONTROLLER_REBOOT_REASON_PCIE_RELAXED_ORDERING_CHANGED", nullptr},
    {"dwRebootReasons", 527, 31, "ATTR_NAME_CONTROLLER_REBOOT_REASON",
     "ATTR_VALUE_CONTROLLER_REBOOT_REASON_COLD_REBOOT_REQUIRED", nullptr},
};

// The line linesOf gives for one bit node.
std::string identifyBitLine(unsigned bit, const std::string &attribute, const std::string &value,
                            const char *severity) {
    // The bit number carries the type prefix u8 here, while the drive maps give u16. Bit 2 of
    // bSwappedCableFlags, for example, gives "bit u8:2 ATTR_NAME_SWAPPED_CABLE_FLAG=" followed by
    // its value and " !ATTR_VALUE_STATUS_CRITICAL"; with a null severity the line ends after the
    // value.
    return "bit u8:" + std::to_string(bit) + " " + attribute + "=" + value +
           (severity != nullptr ? std::string(" !") + severity : std::string());
}

// The fixed part valid (bit 20 of dwYetMoreControllerFlags) and length.
void openIdentifyGates(Bytes &reply, uint32_t fixedLength) {
    // Bit 20 of the four bytes at 184 falls in byte 186 as 0x10. It is ORed in so flag bits set
    // earlier survive; a caller that writes the whole member at 184 afterwards decides this bit
    // anew. The bit has a name of its own, so opening the gates also adds a node under
    // dwYetMoreControllerFlags.
    reply[186] |= 0x10;
    putLe(reply, 240, fixedLength, 4);
}

// A map's drives, one bit each.
void putIdentifyDrives(Bytes &reply, size_t offset, std::initializer_list<unsigned> drives) {
    // Bits are ORed in, so repeated drives do no harm and earlier drives stay. Drive 127 of a map
    // at 54 sets bit 7 of byte 54 + 15 = 69. The caller must have made the reply long enough,
    // since the index is not checked.
    for (unsigned drive : drives)
        reply[offset + drive / 8] |= uint8_t(1u << (drive % 8));
}

// The value text of a map of count bytes that begins with first, zeros
// after: "0xHH" groups, one blank apart.
std::string identifyHexGroups(std::initializer_list<unsigned> first, size_t count) {
    // The listed bytes are copied first and then padded with zeros up to count. The list must not
    // be longer than count, because resize would cut it: {0x02} with 17 gives 0x02 and sixteen
    // zeros.
    std::vector<unsigned> bytes(first);
    bytes.resize(count, 0);
    std::string text;
    // A blank, "0x", two digits and the terminator take 6 of the 8 characters as long as the
    // values are single bytes.
    char group[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The blank goes before every group but the first, so n groups make 5 * n - 1 characters
        // with none trailing. The extended map test checks lengths by the same formula.
        std::snprintf(group, sizeof group, "%s0x%02X", i == 0 ? "" : " ", bytes[i]);
        text += group;
    }
    return text;
}

// Shared setup and helpers for the decoding tests. dumped() produces the plain structure members
// and decoded() adds the explanations to them. annotationsOf() and rawMembersOf() then flatten the
// tree into strings: the first shows what was explained, the second which map members were
// appended, even when a map has no drive in it.
class IdentifyControllerDecodingTest : public ::testing::Test {
protected:
    // Runs before each test body, so the structures are registered by the time dumped() asks for
    // IDENTIFY_CONTROLLER by name.
    void SetUp() override { registerControllerStructures(false); }

    // The reply dumped as IDENTIFY_CONTROLLER under a diagnostic node.
    Core::AttributeCompositePtr dumped(const Bytes &reply) {
        // A fresh parent for each dump keeps nodes of different replies apart, which matters
        // because several tests decode many replies in a loop.
        Core::AttributeCompositePtr parent(new Core::AttributeComposite(
            Tree::ATTR_NAME_DIAGNOSTIC_DATA, Core::AttributeValue(Core::AttributeMap())));
        // The structure node starts without members; the decodeStructure call below fills it from
        // the reply. MissingMembersTakeNothing uses the node in its unfilled state.
        Core::AttributeCompositePtr node =
            ReadDeviceDiagnosticInfo::appendStructureNode(parent, "IDENTIFY_CONTROLLER", nullptr);
        // The real size of the buffer is handed over, not the size of the structure, so a short
        // reply is dumped as far as it goes. The device pointer is empty: these tests have no
        // device object behind the reply.
        operation.decodeStructure("IDENTIFY_CONTROLLER", reply.data(), reply.size(), node,
                                  Common::shared_ptr<Core::Device>());
        return node;
    }
    // Dumped, then explained as the visit does for a controller of
    // maxPhysical drives.
    Core::AttributeCompositePtr decoded(const Bytes &reply, uint16_t maxPhysical = 128) {
        // The dump has to come first, because the annotation attaches its nodes to members that
        // are already in the structure node. On an unfilled node the flag members get nothing.
        Core::AttributeCompositePtr node = dumped(reply);
        // The transport lives only for this call, so its counters cover exactly one annotation
        // pass.
        IdentifyCountTransport transport(maxPhysical);
        operation.annotateIdentifyControllerMembers(reply.data(), reply.size(), node, transport);
        // EXPECT is used because this helper returns a value; the fatal ASSERT macros of
        // GoogleTest work only in functions returning void. One query is required whatever the
        // count is, even when it rules out the larger controller's members.
        EXPECT_EQ(1, transport.asked);
        EXPECT_EQ(0, transport.sent);
        return node;
    }
    // Everything the decodings added to the structure's members (the raw
    // map members included), as "member: line", in member order.
    static std::vector<std::string> annotationsOf(const Core::AttributeCompositePtr &structure) {
        // Collects strings in child order, so two results can be compared as vectors and a change
        // of order fails like a missing or extra line.
        std::vector<std::string> out;
        for (const Core::AttributeCompositePtr &child : childrenOf(structure)) {
            // Most members hold only their dump: looked up no further.
            if (child->childrenBegin() == child->childrenEnd() &&
                StatusDecoderTest::entryOf(child, Tree::ATTR_NAME_META_VALUE) == nullptr &&
                StatusDecoderTest::entryOf(child, Tree::ATTR_NAME_STATUS) == nullptr)
                continue;
            // The name serves twice: linesOf looks the member up by it, and it prefixes the line
            // so equal texts under different members stay distinguishable. A redundancy failure
            // thus reads "bRedundantFailureReason: = ATTR_NAME_REDUNDANCY_STATE=..." in the list.
            const std::string name = entryText(child, Tree::ATTR_NAME_NAME);
            for (const std::string &line : linesOf(structure, name.c_str()))
                out.push_back(name + ": " + line);
        }
        return out;
    }
    // The members the decodings appended (their offset a u16, where the
    // dump's are u64), as "name TYPE SIZE OFFSET" with the value types.
    static std::vector<std::string> rawMembersOf(const Core::AttributeCompositePtr &structure) {
        // Appended maps need this list of their own, since annotationsOf() skips a map without
        // drive nodes. Here such a map still appears.
        std::vector<std::string> out;
        for (const Core::AttributeCompositePtr &child : childrenOf(structure)) {
            // The type of the offset value, not the member's name, tells appended members from
            // dumped ones, so an unexpected appended member would be listed too.
            const Core::AttributeValue *offset =
                StatusDecoderTest::entryOf(child, Tree::ATTR_NAME_OFFSET);
            // get gives null when the value holds another type. A child without an offset entry is
            // passed over as well, so the pointer can be dereferenced below.
            if (offset == nullptr || offset->get<uint64_t>() != nullptr)
                continue; // a dumped member
            // A 17-byte map at 600 reads "bExtendedDrivePresentMap BYTE [] u64:136 u16:600": the
            // type text is "BYTE []" and the size counts bits, not bytes. An appended member must
            // carry a size entry, as it is dereferenced directly.
            out.push_back(entryText(child, Tree::ATTR_NAME_NAME) + " " +
                          entryText(child, Tree::ATTR_NAME_TYPE) + " " +
                          typed(*StatusDecoderTest::entryOf(child, Tree::ATTR_NAME_SIZE)) + " " +
                          typed(*offset));
        }
        return out;
    }

    // GoogleTest builds a new fixture object for each test, so this object is shared by the
    // decodings within one test but not between tests.
    ReadDeviceDiagnosticInfo operation;
};

} // namespace

// Each flag bit alone: one node under its own member, with the table's
// value and severity, and nothing anywhere else (the redundant mode in
// force loses its "not redundant" value once a bit of it is set).
TEST_F(IdentifyControllerDecodingTest, EachFlagBitAloneGivesItsOwnNode) {
    // Two baselines are prepared: one with the gates closed and one with them open. The setting of
    // a single bit is then judged by its difference from the matching baseline.
    Bytes closed(1024, 0);
    // The extended maps located where the reply is clear: read from offset
    // 0 they would show the flag bits of the reply's first bytes as drives.
    putLe(closed, 162, 900, 2);
    // At 256 drives a map takes 32 bytes, so maps at 900 cover 900 to 931. That range is inside
    // the 1024 bytes and no member in the bit table reaches it.
    putLe(closed, 164, 900, 2);
    putLe(closed, 166, 900, 2);
    // Copied after the map offsets are written, so the two replies differ in the gates alone.
    Bytes open = closed;
    // A length of 1000 exceeds both limits, 268 and 286.
    openIdentifyGates(open, 1000);
    // Even this reply yields answers: the mode that is not redundant and the external location.
    // The open one has in addition the node for bit 20 of dwYetMoreControllerFlags. Both lists are
    // taken from the decoder; ZeroReplyGivesOnlyTheClearStateAnswers pins the clear-state texts
    // themselves.
    const std::vector<std::string> closedAnswers = annotationsOf(decoded(closed, 256));
    const std::vector<std::string> openAnswers = annotationsOf(decoded(open, 256));
    for (const IdentifyBitCase &row : IDENTIFY_BIT_CASES) {
        // Names the failing row in the output, since the checks below are the same lines for the
        // whole table.
        SCOPED_TRACE(std::string(row.member) + " bit " + std::to_string(row.bit));
        // The open reply is kept to the members that need it. With it, the row for bit 20 of
        // dwYetMoreControllerFlags would find its bit already in the baseline, and the comparison
        // at the end of the loop would not hold.
        const bool gated = row.offset == 268 || row.offset == 286;
        Bytes reply = gated ? open : closed;
        // Bit 31 of the member at 268 becomes bit 7 of byte 271, that is 0x80. ORing is enough
        // because the reply is a fresh copy for each row.
        reply[row.offset + row.bit / 8] |= uint8_t(1u << (row.bit % 8));

        // 256 drives rather than the default 128, because the encryption status and the reboot
        // reasons are explained above 128 drives only.
        Core::AttributeCompositePtr node = decoded(reply, 256);
        const std::string line = identifyBitLine(row.bit, row.attribute, row.value, row.severity);
        // Compares the member's complete list of lines, so a second node under the same member
        // fails here too.
        EXPECT_EQ(std::vector<std::string>{line}, linesOf(node, row.member));

        // Starts from the baseline with the same gate state as this row's reply; otherwise the
        // node for bit 20 would count as a difference.
        std::vector<std::string> expected = gated ? openAnswers : closedAnswers;
        if (row.offset == 106)
            expected.erase(std::remove(expected.begin(), expected.end(),
                                       "bCurrentRedundantControllerMode: = "
                                       "ATTR_NAME_REDUNDANCY_MODE=ATTR_VALUE_REDUNDANCY_MODE_NOT_"
                                       "REDUNDANT"),
                           expected.end());
        std::vector<std::string> actual = annotationsOf(node);
        // Takes out the line checked above. What is left must equal the baseline in content and
        // order, which shows that the bit had no effect on other members.
        actual.erase(
            std::remove(actual.begin(), actual.end(), std::string(row.member) + ": " + line),
            actual.end());
        EXPECT_EQ(expected, actual);
    }
}

// A reply of zeros: the two answers that clear bytes still give (not
// redundant, an external controller); above 128 drives the three extended
// maps, read from offset 0, are there with no drive in them.
TEST_F(IdentifyControllerDecodingTest, ZeroReplyGivesOnlyTheClearStateAnswers) {
    // The two counts lie on either side of the rule that extended maps need more than 128 drives.
    // The casts give the list one element type that matches the parameter.
    for (uint16_t maxPhysical : {uint16_t(128), uint16_t(256)}) {
        SCOPED_TRACE(maxPhysical);
        // The zeros also keep the gates closed: bit 20 is clear and the fixed length is 0.
        Core::AttributeCompositePtr node = decoded(Bytes(1024, 0), maxPhysical);
        // The same two lines are expected for both counts. The maps at 256 drives do not appear
        // here because they hold no drive node, which is why the raw members are looked at
        // separately below.
        EXPECT_EQ((std::vector<std::string>{
                      "bCurrentRedundantControllerMode: = "
                      "ATTR_NAME_REDUNDANCY_MODE=ATTR_VALUE_REDUNDANCY_MODE_NOT_REDUNDANT",
                      "bRedundantControllerStatus: bit u8:0 "
                      "ATTR_NAME_CONTROLLER_STATUS=ATTR_VALUE_CONTROLLER_STATUS_LOCATION_EXTERNAL",
                  }),
                  annotationsOf(node));
        if (maxPhysical <= 128) {
            // 128 itself still belongs to the smaller controllers, so no map member is appended.
            EXPECT_TRUE(rawMembersOf(node).empty());
        } else {
            // 256 drives make 32 bytes, reported as 256 bits. The zoned-in map is missing from the
            // list because an offset of 0 means that it does not exist.
            EXPECT_EQ((std::vector<std::string>{"bExtendedDrivePresentMap BYTE [] u64:256 u16:0",
                                                "bExtendedExternalDriveMap BYTE [] u64:256 u16:0",
                                                "bExtendedNonDiskMap BYTE [] u64:256 u16:0"}),
                      rawMembersOf(node));
        }
    }
}

// Whole bytes of the first group: several bits in ascending order, bits
// that no table names, the redundant mode in force (a value when 0, else
// its bits 0, 1 and 3 only), the two-state location bit, and a failure
// reason of 0, which is not looked up.
TEST_F(IdentifyControllerDecodingTest, FirstGroupWholeBytes) {
    // The common start of both location lines; INTERNAL or EXTERNAL is appended. Unlike the other
    // flag bits, this one gives a line whether it is set or clear, so it has no row in the bit
    // table.
    const std::string location =
        "bit u8:0 ATTR_NAME_CONTROLLER_STATUS=ATTR_VALUE_CONTROLLER_STATUS_LOCATION_";
    const std::vector<std::string> otherStatusBits = {
        "bit u8:1 ATTR_NAME_CONTROLLER_STATUS=ATTR_VALUE_CONTROLLER_STATUS_REDUNDANT_CONTROLLER_"
        "DETECTED",
        "bit u8:2 ATTR_NAME_CONTROLLER_STATUS=ATTR_VALUE_CONTROLLER_STATUS_PREFERRED",
        "bit u8:3 ATTR_NAME_CONTROLLER_STATUS=ATTR_VALUE_CONTROLLER_STATUS_REALLY_ASYMMETRICAL_"
        "ACTIVE_ACTIVE"};
    // The location line must come first, as bit 0 precedes bits 1 to 3 in the expected order.
    std::vector<std::string> internalAll = {location + "INTERNAL"};
    internalAll.insert(internalAll.end(), otherStatusBits.begin(), otherStatusBits.end());
    std::vector<std::string> externalAll = {location + "EXTERNAL"};
    externalAll.insert(externalAll.end(), otherStatusBits.begin(), otherStatusBits.end());
    // Each row puts one value into one byte. 0x24 is bits 2 and 5, 0x81 bits 0 and 7. In the mode
    // byte at 106, 0x04 and 0xF4 are not zero yet have none of bits 0, 1 and 3, so neither the
    // "not redundant" value nor a bit node appears. In the status byte at 107, 0xF0 adds nothing
    // to the location line.
    const struct {
        size_t offset;
        uint8_t value;
        const char *member;
        // An empty list means that the member must get no line at all.
        std::vector<std::string> lines;
    } rows[] = {
        {30,
         0x24,
         "bSwappedCableFlags",
         {"bit u8:2 ATTR_NAME_SWAPPED_CABLE_FLAG=ATTR_VALUE_SWAPPED_CABLE_FLAG_UNSUPPORTED_DRIVE_"
          "MOVEMENT !ATTR_VALUE_STATUS_CRITICAL",
          "bit u8:5 ATTR_NAME_SWAPPED_CABLE_FLAG=ATTR_VALUE_SWAPPED_CABLE_FLAG_MAXIMUM_LOGICAL_"
          "DRIVE_COUNT_EXCEEDED_FROM_DRIVE_MOVEMENT !ATTR_VALUE_STATUS_CRITICAL"}},
        {41,
         0x81,
         "bControllerFlags",
         {"bit u8:0 ATTR_NAME_CONTROLLER_FLAG=ATTR_VALUE_CONTROLLER_FLAG_BOOT_BLOCK_INSTALLED "
          "!ATTR_VALUE_STATUS_WARNING",
          "bit u8:7 ATTR_NAME_CONTROLLER_FLAG=ATTR_VALUE_CONTROLLER_FLAG_BIG_MAPS_SUPPORTED"}},
        {105, 0xE0, "bSupportedRedundantControllerModes", {}},
        {106,
         0x00,
         "bCurrentRedundantControllerMode",
         {"= ATTR_NAME_REDUNDANCY_MODE=ATTR_VALUE_REDUNDANCY_MODE_NOT_REDUNDANT"}},
        {106, 0x04, "bCurrentRedundantControllerMode", {}},
        {106, 0xF4, "bCurrentRedundantControllerMode", {}},
        {106,
         0x09,
         "bCurrentRedundantControllerMode",
         {"bit u8:0 ATTR_NAME_REDUNDANCY_MODE=ATTR_VALUE_REDUNDANCY_MODE_ACTIVE_STANDBY",
          "bit u8:3 ATTR_NAME_REDUNDANCY_MODE=ATTR_VALUE_REDUNDANCY_MODE_ASYMMETRICAL_ACTIVE_"
          "ACTIVE"}},
        {107, 0x00, "bRedundantControllerStatus", {location + "EXTERNAL"}},
        {107, 0xF0, "bRedundantControllerStatus", {location + "EXTERNAL"}},
        {107, 0x01, "bRedundantControllerStatus", {location + "INTERNAL"}},
        {107, 0x0E, "bRedundantControllerStatus", externalAll},
        {107, 0x0F, "bRedundantControllerStatus", internalAll},
        {108, 0x00, "bRedundantFailureReason", {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.member) + " " + std::to_string(row.value));
        // A new zeroed reply for each row keeps the value of an earlier row from leaking into this
        // one.
        Bytes reply(1024, 0);
        reply[row.offset] = row.value;
        // Uses the default of 128 drives, so no extended maps are appended while the byte members
        // are checked.
        EXPECT_EQ(row.lines, linesOf(decoded(reply), row.member));
    }
}

// The failure reason's codes, each a value with the critical severity; the
// dumped keys stay beside it.
TEST_F(IdentifyControllerDecodingTest, RedundantFailureReasonCodes) {
    // Codes 1 to 10 have their own entries, 7 and 8 sharing one value. 11, 200 and 255 sample the
    // codes above them, which fall back to the unknown reason. Code 0 is left out because it gives
    // no line, as FirstGroupWholeBytes checks.
    const struct {
        uint8_t code;
        const char *value;
    } codes[] = {
        {1, "ATTR_VALUE_REDUNDANCY_STATE_FAIL_NOT_INSTALLED"},
        {2, "ATTR_VALUE_REDUNDANCY_STATE_FAIL_MODEL_MISMATCH"},
        {3, "ATTR_VALUE_REDUNDANCY_STATE_FAIL_ICL_NOT_ESTABLISHED"},
        {4, "ATTR_VALUE_REDUNDANCY_STATE_FAIL_FIRMWARE_MISMATCH"},
        {5, "ATTR_VALUE_REDUNDANCY_STATE_FAIL_CACHE_SIZE_MISMATCH"},
        {6, "ATTR_VALUE_REDUNDANCY_STATE_FAIL_CACHE_FAILURE"},
        {7, "ATTR_VALUE_REDUNDANCY_STATE_FAIL_DRIVE_DISPARITY"},
        {8, "ATTR_VALUE_REDUNDANCY_STATE_FAIL_DRIVE_DISPARITY"},
        {9, "ATTR_VALUE_REDUNDANCY_STATE_FAIL_INVALID_DRIVE_FOR_REDUNDANCY"},
        {10, "ATTR_VALUE_REDUNDANCY_STATE_FAIL_EXPANSION_IN_PROGRESS"},
        {11, "ATTR_VALUE_REDUNDANCY_STATE_FAIL_UNKNOWN_REASON"},
        {200, "ATTR_VALUE_REDUNDANCY_STATE_FAIL_UNKNOWN_REASON"},
        {255, "ATTR_VALUE_REDUNDANCY_STATE_FAIL_UNKNOWN_REASON"},
    };
    for (const auto &row : codes) {
        SCOPED_TRACE(int(row.code));
        Bytes reply(1024, 0);
        reply[108] = row.code;
        Core::AttributeCompositePtr node = decoded(reply);
        // The leading "=" marks a value set on the member itself, in contrast to the "bit" lines
        // that stand for child nodes.
        EXPECT_EQ(std::vector<std::string>{std::string("= ATTR_NAME_REDUNDANCY_STATE=") +
                                           row.value + " !ATTR_VALUE_STATUS_CRITICAL"},
                  linesOf(node, "bRedundantFailureReason"));
        // Fetches the member itself, because linesOf shows the explanation and not the keys the
        // dump wrote.
        Core::AttributeCompositePtr member =
            ReadDeviceDiagnosticInfo::findMember(node, "bRedundantFailureReason");
        // The dump's offset is a u64, the type by which rawMembersOf() recognises dumped members.
        // An annotation that replaced it with a u16 would make this member look like an appended
        // map.
        EXPECT_EQ("u64:108", typed(*StatusDecoderTest::entryOf(member, Tree::ATTR_NAME_OFFSET)));
        // The dump gives 1 for this one-byte member, so its size counts bytes, whereas the
        // appended maps count bits.
        EXPECT_EQ("u64:1", typed(*StatusDecoderTest::entryOf(member, Tree::ATTR_NAME_SIZE)));
        // Requires that a type is there without fixing its text.
        EXPECT_NE("<absent>", entryText(member, Tree::ATTR_NAME_TYPE));
        // Builds the two upper-case hex digits from the high and low half of the code: 200 is 12 *
        // 16 + 8, so the text is "0xC8". The raw value must survive beside the explained one.
        EXPECT_EQ("0x" + std::string(1, "0123456789ABCDEF"[row.code >> 4]) +
                      std::string(1, "0123456789ABCDEF"[row.code & 15]),
                  entryText(member, Tree::ATTR_NAME_VALUE));
    }
}

// The three 128-drive maps: a drive node per set bit, drive indices
// ascending, each linked to the device number of its index; an empty map
// gives none.
TEST_F(IdentifyControllerDecodingTest, FixedDriveMapsLinkTheirDrives) {
    // Three maps, three cases: the first gets just its two end drives, the second is full and the
    // third stays clear.
    Bytes reply(1024, 0);
    // Drives 0 and 127 set bit 0 of byte 54 and bit 7 of byte 69, the first and last bits of the
    // 16-byte map.
    putIdentifyDrives(reply, 54, {0, 127});
    // Bytes 70 to 85 are 16 bytes of 8 bits, hence 128 drives. This map starts right after the
    // previous one, so a map read one byte too long would show additional drives.
    for (size_t i = 70; i < 86; ++i)
        reply[i] = 0xFF;
    Core::AttributeCompositePtr node = decoded(reply);
    // The drive index appears twice, as the bit number and as the linked device number. Both are
    // u16, where flag bits are u8.
    EXPECT_EQ((std::vector<std::string>{"bit u16:0 assoc{ATTR_NAME_DEVICE_NUMBER=u16:0}",
                                        "bit u16:127 assoc{ATTR_NAME_DEVICE_NUMBER=u16:127}"}),
              linesOf(node, "pbBigDrivePresentMap"));
    const std::vector<std::string> external = linesOf(node, "pbBigExternalDriveMap");
    // Fatal on purpose: the loop below indexes up to 127 and must not run on a shorter list.
    ASSERT_EQ(128u, external.size());
    for (unsigned i = 0; i < 128; ++i)
        EXPECT_EQ("bit u16:" + std::to_string(i) +
                      " assoc{ATTR_NAME_DEVICE_NUMBER=u16:" + std::to_string(i) + "}",
                  external[i]);
    EXPECT_TRUE(linesOf(node, "pbBigNonDiskMap").empty());
}

// Every bit of a member set: the member's nodes stand in the order of its
// table, bits the table does not name add none (bit 24 of the yet-more
// flags, bits 2 to 15 of the yet-more cabling flags, ...); with bit 31 of
// the even-more flags set only that bit is told, without it the ten others.
TEST_F(IdentifyControllerDecodingTest, WholeMembersInTableOrder) {
    // Lists each member with all its bits set. dwEvenMoreControllerFlags comes a second time with
    // 0x7FFFFFFF, because bit 31 hides the rest and the other bits can be seen only without it.
    const struct {
        const char *member;
        size_t offset;
        // Number of bytes putLe writes, 1, 2 or 4, so that a member's value does not spill into
        // the bytes after it.
        size_t width;
        uint32_t value;
    } members[] = {
        {"bSwappedCableFlags", 30, 1, 0xFF},
        {"bControllerFlags", 41, 1, 0xFF},
        {"bExpandDisableCode", 43, 1, 0xFF},
        {"bSupportedRedundantControllerModes", 105, 1, 0xFF},
        {"bCurrentRedundantControllerMode", 106, 1, 0xFF},
        {"bMoreSwappedCableFlags", 114, 1, 0xFF},
        {"bMoreControllerFlags", 145, 1, 0xFF},
        {"dwYetMoreControllerFlags", 184, 4, 0xFFFFFFFF},
        {"wYetMoreSwappedCableFlags", 234, 2, 0xFFFF},
        {"dwEvenMoreControllerFlags", 268, 4, 0xFFFFFFFF},
        {"dwEvenMoreControllerFlags", 268, 4, 0x7FFFFFFF},
        {"dwExtraControllerFlags", 286, 4, 0xFFFFFFFF},
        {"dwEncryptionStatus", 282, 4, 0xFFFFFFFF},
        {"dwRebootReasons", 527, 4, 0xFFFFFFFF},
    };
    for (const auto &row : members) {
        SCOPED_TRACE(std::string(row.member) + " " + std::to_string(row.value));
        Bytes reply(1024, 0);
        // Opened before the member is written. For the row at 184 the value written next replaces
        // byte 186, but all ones keep bit 20 set, so the order does no harm here.
        openIdentifyGates(reply, 1000);
        // The value goes in little-endian, the order in which the bit table counts bits across
        // bytes.
        putLe(reply, row.offset, row.value, row.width);
        // The expectation is collected from the bit table, filtered by member name and set bits,
        // so its row order is the required node order. The mode byte with 0xFF, for instance,
        // gives bits 0, 1 and 3.
        std::vector<std::string> expected;
        for (const IdentifyBitCase &bit : IDENTIFY_BIT_CASES)
            if (std::string(bit.member) == row.member && (row.value & (1u << bit.bit)) != 0)
                expected.push_back(
                    identifyBitLine(bit.bit, bit.attribute, bit.value, bit.severity));
        // With bit 31 set the collected list has eleven rows, of which the first must remain
        // alone. This relies on the bit 31 row being the first of its member in the table.
        if (row.offset == 268 && (row.value & 0x80000000u) != 0)
            expected.resize(1); // bit 31 leads the table and ends the member
        EXPECT_EQ(expected, linesOf(decoded(reply, 256), row.member));
    }
    // Counts the tables give, as a check of the table rows themselves.
    Bytes all(1024, 0);
    // One reply can carry all five members because their bytes do not overlap: 184 to 187, 268 to
    // 271, 282 to 285, 286 to 289 and 527 to 530. The gate length at 240 is outside them as well.
    openIdentifyGates(all, 1000);
    putLe(all, 184, 0xFFFFFFFF, 4);
    // Bit 31 stays clear, as it would cut the list to one node.
    putLe(all, 268, 0x7FFFFFFF, 4);
    putLe(all, 282, 0xFFFFFFFF, 4);
    putLe(all, 286, 0xFFFFFFFF, 4);
    putLe(all, 527, 0xFFFFFFFF, 4);
    Core::AttributeCompositePtr node = decoded(all, 256);
    // Literal numbers, because the loop above takes its expectations from the bit table: a row
    // missing from both the table and the decoder would pass there and fail here. 31 is the 32
    // bits less bit 24.
    EXPECT_EQ(31u, linesOf(node, "dwYetMoreControllerFlags").size());
    EXPECT_EQ(10u, linesOf(node, "dwEvenMoreControllerFlags").size());
    EXPECT_EQ(10u, linesOf(node, "dwExtraControllerFlags").size());
    EXPECT_EQ(18u, linesOf(node, "dwEncryptionStatus").size());
    EXPECT_EQ(8u, linesOf(node, "dwRebootReasons").size());
}

// Bits that no table names give no node.
TEST_F(IdentifyControllerDecodingTest, UnnamedBitsGiveNoNode) {
    // The inverted masks are the named bits of the table turned round. 0x0300981F has bits 0 to 4,
    // 11, 12, 15, 24 and 25, the ten named extra flags, so its complement sets just the bits
    // without a name. A new named bit in the table must leave the matching mask here too.
    const struct {
        const char *member;
        size_t offset;
        size_t width;
        uint32_t value;
    } rows[] = {
        {"dwYetMoreControllerFlags", 184, 4, 1u << 24},
        {"wYetMoreSwappedCableFlags", 234, 2, 0xFFFC},
        {"dwEvenMoreControllerFlags", 268, 4, 0x0000FFFF},
        {"dwEvenMoreControllerFlags", 268, 4, 0x03380000}, // 19-21, 24, 25
        {"dwExtraControllerFlags", 286, 4, ~0x0300981Fu},
        {"dwEncryptionStatus", 282, 4, ~0x0F0F5D3Du},
        {"dwRebootReasons", 527, 4, ~0x8000007Fu},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.member);
        Bytes reply(1024, 0);
        // Without open gates the rows at 268 and 286 would be empty for the wrong reason. Here
        // they are empty because the bits have no name.
        openIdentifyGates(reply, 1000);
        putLe(reply, row.offset, row.value, row.width); // at 184 the gates close
        // 256 drives let the encryption status and the reboot reasons be decoded, so their empty
        // result also comes from the bits and not from the count.
        EXPECT_TRUE(linesOf(decoded(reply, 256), row.member).empty());
    }
}

// The even-more flags need bit 20 of the yet-more flags and a fixed length
// above 268, the extra flags one above 286; the length equal to the offset
// is not enough.
TEST_F(IdentifyControllerDecodingTest, LengthGates) {
    // A single named bit per member is enough to show whether its gate is open. Bit 16 is used for
    // the even-more flags because bit 31 would end that member.
    const std::string evenMore =
        "bit u8:16 ATTR_NAME_CONTROLLER_FLAG=ATTR_VALUE_CONTROLLER_FLAG_RAPID_PARITY_"
        "INITIALIZATION_SUPPORTED";
    const std::string extra = "bit u8:0 ATTR_NAME_EXTRA_CONTROLLER_FLAGS=ATTR_VALUE_EXTRA_"
                              "CONTROLLER_FLAGS_SOME_LDRIVES_PLAINTEXT_SOME_ENCRYPTED";
    // The lengths stand directly at and one above each limit. 268 opens nothing, 269 opens the
    // even-more flags, 286 adds nothing to that, and 287 opens the extra flags as well. The last
    // two rows break one condition at a time: a long length without the valid bit, and the valid
    // bit with length 0.
    const struct {
        bool valid;
        uint32_t length;
        bool evenMore;
        bool extra;
    } rows[] = {
        {true, 268, false, false}, {true, 269, true, false},    {true, 286, true, false},
        {true, 287, true, true},   {false, 1000, false, false}, {true, 0, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.valid) + " " + std::to_string(row.length));
        Bytes reply(1024, 0);
        // Written by hand instead of through openIdentifyGates, since the length and the valid bit
        // have to vary independently.
        putLe(reply, 240, row.length, 4);
        if (row.valid)
            reply[186] = 0x10;
        // The flag bits are present in the reply for every row, so an empty result can come from
        // the gate alone. Length 269 already opens this member although it extends to byte 271:
        // the limit is compared with the member's offset, not its end.
        putLe(reply, 268, 1u << 16, 4);
        putLe(reply, 286, 1u, 4);
        Core::AttributeCompositePtr node = decoded(reply, 256);
        EXPECT_EQ(row.evenMore ? std::vector<std::string>{evenMore} : std::vector<std::string>(),
                  linesOf(node, "dwEvenMoreControllerFlags"));
        EXPECT_EQ(row.extra ? std::vector<std::string>{extra} : std::vector<std::string>(),
                  linesOf(node, "dwExtraControllerFlags"));
    }
}

// At 128 drives or fewer nothing of the larger controllers is told: no
// extended map, no encryption status, no reboot reason, whatever the
// reply holds; from 129 on all three.
TEST_F(IdentifyControllerDecodingTest, LargerControllerMembersNeedMoreThan128Drives) {
    // The bytes at 186 and 240 stay 0, so the length gates are closed throughout. That the
    // encryption status and the reboot reasons still appear at 129 drives shows that they depend
    // on the drive count and not on those gates.
    Bytes reply(1024, 0);
    // The four maps are 40 bytes apart, more than the 17 bytes each takes at 129 drives, so the
    // drive set in the first cannot show up in another.
    putLe(reply, 162, 600, 2);
    putLe(reply, 164, 640, 2);
    putLe(reply, 166, 680, 2);
    // The offset must not be 0 here, or the zoned-in map would be missing at 129 drives as well.
    putLe(reply, 238, 720, 2);
    putIdentifyDrives(reply, 600, {1});
    putLe(reply, 282, 0xFFFFFFFF, 4);
    putLe(reply, 527, 0xFFFFFFFF, 4);
    // 128 is the last count without the additional members; 0 and 8 show that nothing special
    // happens below it.
    for (uint16_t maxPhysical : {uint16_t(0), uint16_t(8), uint16_t(128)}) {
        SCOPED_TRACE(maxPhysical);
        Core::AttributeCompositePtr node = decoded(reply, maxPhysical);
        EXPECT_TRUE(rawMembersOf(node).empty());
        EXPECT_TRUE(linesOf(node, "dwEncryptionStatus").empty());
        EXPECT_TRUE(linesOf(node, "dwRebootReasons").empty());
    }
    // 129 drives: maps of 17 bytes, 136 bits.
    Core::AttributeCompositePtr node = decoded(reply, 129);
    // 129 drives need one byte more than the 16 that hold 128, and the size tells the bits of
    // whole bytes: 17 * 8 = 136, not 129.
    EXPECT_EQ((std::vector<std::string>{"bExtendedDrivePresentMap BYTE [] u64:136 u16:600",
                                        "bExtendedExternalDriveMap BYTE [] u64:136 u16:640",
                                        "bExtendedNonDiskMap BYTE [] u64:136 u16:680",
                                        "bExtendedZonedInDriveMap BYTE [] u64:136 u16:720"}),
              rawMembersOf(node));
    // Drive 1 is bit 1 of the first byte, 0x02, followed by sixteen zero groups.
    EXPECT_EQ(identifyHexGroups({0x02}, 17),
              entryText(ReadDeviceDiagnosticInfo::findMember(node, "bExtendedDrivePresentMap"),
                        Tree::ATTR_NAME_VALUE));
    EXPECT_EQ(std::vector<std::string>{"bit u16:1 assoc{ATTR_NAME_DEVICE_NUMBER=u16:1}"},
              linesOf(node, "bExtendedDrivePresentMap"));
    EXPECT_EQ(18u, linesOf(node, "dwEncryptionStatus").size());
    EXPECT_EQ(8u, linesOf(node, "dwRebootReasons").size());
}

// 256 drives with the present map at 600: 32 bytes, 256 bits, at the
// offset its field holds; drives 0, 2 and 255 linked to their device
// numbers, in that order.
TEST_F(IdentifyControllerDecodingTest, ExtendedMapAt600For256Drives) {
    // The offsets at 164, 166 and 238 stay 0, so two maps are read from the start and the zoned-in
    // one is absent.
    Bytes reply(1024, 0);
    putLe(reply, 162, 600, 2);
    // 0x05 is bits 0 and 2, so drives 0 and 2.
    reply[600] = 0x05;
    // 631 is 600 + 31, the last byte of the map, and 0x80 is its bit 7: drive 31 * 8 + 7 = 255.
    // One byte too few in the size calculation would lose this drive.
    reply[631] = 0x80;
    Core::AttributeCompositePtr node = decoded(reply, 256);
    // The other two maps, at offset 0, are read from the reply's start.
    EXPECT_EQ((std::vector<std::string>{"bExtendedDrivePresentMap BYTE [] u64:256 u16:600",
                                        "bExtendedExternalDriveMap BYTE [] u64:256 u16:0",
                                        "bExtendedNonDiskMap BYTE [] u64:256 u16:0"}),
              rawMembersOf(node));
    Core::AttributeCompositePtr map =
        ReadDeviceDiagnosticInfo::findMember(node, "bExtendedDrivePresentMap");
    const std::string text = entryText(map, Tree::ATTR_NAME_VALUE);
    // 32 groups of four characters with 31 blanks between them: 159 characters.
    EXPECT_EQ(32u * 5 - 1, text.size());
    // Together with the last group this pins both ends of the text: the set bytes come first and
    // last, in the order of the reply.
    EXPECT_EQ("0x05 0x00 ", text.substr(0, 10));
    EXPECT_EQ(" 0x80", text.substr(text.size() - 5));
    EXPECT_EQ((std::vector<std::string>{"bit u16:0 assoc{ATTR_NAME_DEVICE_NUMBER=u16:0}",
                                        "bit u16:2 assoc{ATTR_NAME_DEVICE_NUMBER=u16:2}",
                                        "bit u16:255 assoc{ATTR_NAME_DEVICE_NUMBER=u16:255}"}),
              linesOf(node, "bExtendedDrivePresentMap"));
    // The raw members come after every dumped member.
    const std::vector<Core::AttributeCompositePtr> children = childrenOf(node);
    // Fatal, because the index below subtracts 3 from an unsigned size and would wrap on a shorter
    // list.
    ASSERT_LE(3u, children.size());
    // Compares the nodes themselves, not their names. With three appended maps the present map is
    // third from the end and the non-disk map last, so no dumped member can stand among or after
    // them.
    EXPECT_EQ(map, children[children.size() - 3]);
    EXPECT_EQ(ReadDeviceDiagnosticInfo::findMember(node, "bExtendedNonDiskMap"), children.back());
}

// An offset of 0 is an offset like any other for the first three maps: the
// map is read from the start of the reply. Only the zoned-in map takes 0 for
// no map; located, it comes last. A map whose bits are all clear still gets
// its member.
TEST_F(IdentifyControllerDecodingTest, OffsetZeroReadsFromTheStart) {
    // One reply is used for two decodings, first with the map offsets at 0 and then with two maps
    // moved elsewhere.
    Bytes reply(1024, 0);
    reply[0] = 0x05; // drives 0 and 2 of a map read from offset 0
    const std::vector<std::string> fromTheStart = {
        "bExtendedDrivePresentMap BYTE [] u64:256 u16:0",
        "bExtendedExternalDriveMap BYTE [] u64:256 u16:0",
        "bExtendedNonDiskMap BYTE [] u64:256 u16:0"};
    Core::AttributeCompositePtr node = decoded(reply, 256);
    EXPECT_EQ(fromTheStart, rawMembersOf(node));
    // The non-disk map is checked although the byte was not meant for one map in particular: with
    // offset 0 it reads the same 0x05 as the others do.
    EXPECT_EQ((std::vector<std::string>{"bit u16:0 assoc{ATTR_NAME_DEVICE_NUMBER=u16:0}",
                                        "bit u16:2 assoc{ATTR_NAME_DEVICE_NUMBER=u16:2}"}),
              linesOf(node, "bExtendedNonDiskMap"));

    // The offset fields at 166 and 238 are beyond the 32 bytes a map at offset 0 covers, so
    // writing them adds no drives to the maps read from the start.
    putLe(reply, 166, 700, 2);
    putLe(reply, 238, 800, 2);
    // Sets bit 7 of byte 800. The bytes at 700 remain clear, which gives one map with a drive and
    // one without in the same reply.
    putIdentifyDrives(reply, 800, {7});
    node = decoded(reply, 256);
    EXPECT_EQ((std::vector<std::string>{"bExtendedDrivePresentMap BYTE [] u64:256 u16:0",
                                        "bExtendedExternalDriveMap BYTE [] u64:256 u16:0",
                                        "bExtendedNonDiskMap BYTE [] u64:256 u16:700",
                                        "bExtendedZonedInDriveMap BYTE [] u64:256 u16:800"}),
              rawMembersOf(node));
    // The member for this map is in the list above, yet it holds no drive node: whether a map is
    // added depends on its location and not on its content.
    EXPECT_TRUE(linesOf(node, "bExtendedNonDiskMap").empty());
    EXPECT_EQ(std::vector<std::string>{"bit u16:7 assoc{ATTR_NAME_DEVICE_NUMBER=u16:7}"},
              linesOf(node, "bExtendedZonedInDriveMap"));
}

// The largest counts: 8192-byte maps of 65536 bits, counted without
// wrapping (65529 drives and more would wrap a 16-bit length to 0); the
// last drive is 65535 and the walk ends. Such a map lies past 1024 bytes,
// in a grown reply.
TEST_F(IdentifyControllerDecodingTest, LargestDriveCountsEnd) {
    // Both counts end at 8192 bytes: 65529 + 7 is 65536 and 65535 + 7 is 65542, and dividing by 8
    // gives 8192 each time. 65529 is the smallest count at which that sum no longer fits 16 bits.
    for (uint16_t maxPhysical : {uint16_t(65529), uint16_t(65535)}) {
        SCOPED_TRACE(maxPhysical);
        // 9216 bytes, so that a map starting at 1024 ends exactly with the reply.
        Bytes reply(1024 + 8192, 0);
        // The four bytes at 196 get the vector's own size, so the number in the reply and the
        // buffer agree.
        putLe(reply, 196, reply.size(), 4);
        putLe(reply, 162, 1024, 2);
        // The two drives sit in byte 1024 and in byte 1024 + 8191 = 9215, the first and last bytes
        // of the map.
        putIdentifyDrives(reply, 1024, {0, 65535});
        Core::AttributeCompositePtr node = decoded(reply, maxPhysical);
        // The two maps at offset 0 are read from the reply's start.
        EXPECT_EQ((std::vector<std::string>{"bExtendedDrivePresentMap BYTE [] u64:65536 u16:1024",
                                            "bExtendedExternalDriveMap BYTE [] u64:65536 u16:0",
                                            "bExtendedNonDiskMap BYTE [] u64:65536 u16:0"}),
                  rawMembersOf(node));
        // Drive 65535 is expected for the count of 65529 as well: the walk covers the whole bits
        // of the map, 65536 of them, and does not stop at the drive count.
        EXPECT_EQ(
            (std::vector<std::string>{"bit u16:0 assoc{ATTR_NAME_DEVICE_NUMBER=u16:0}",
                                      "bit u16:65535 assoc{ATTR_NAME_DEVICE_NUMBER=u16:65535}"}),
            linesOf(node, "bExtendedDrivePresentMap"));
        // 40959 characters, which shows that the text also covers the full map and is not cut at
        // some smaller size.
        EXPECT_EQ(8192u * 5 - 1,
                  entryText(ReadDeviceDiagnosticInfo::findMember(node, "bExtendedDrivePresentMap"),
                            Tree::ATTR_NAME_VALUE)
                      .size());
    }
}

// A map that would pass the end of the reply is not read at all; one that
// ends on the reply's last byte is. The reply is exactly as long as given,
// so a read past it would not go unseen.
TEST_F(IdentifyControllerDecodingTest, MapsPastTheReplyAreLeftOut) {
    // The four offset fields take one case each around the end of the reply; only the map that
    // fits completely may be added.
    Bytes reply(1024, 0);
    putLe(reply, 162, 993, 2);    // 993 + 32 passes 1024 by one byte
    putLe(reply, 164, 992, 2);    // ends on byte 1023
    putLe(reply, 166, 0xFFFF, 2); // far past
    putLe(reply, 238, 1024, 2);   // begins at the end
    // Byte 1023 is the last byte of the map at 992, so its top bit is drive 31 * 8 + 7 = 255. The
    // map at 993 would contain this byte too but must not appear, not even in part.
    reply[1023] = 0x80;
    Core::AttributeCompositePtr node = decoded(reply, 256);
    EXPECT_EQ(std::vector<std::string>{"bExtendedExternalDriveMap BYTE [] u64:256 u16:992"},
              rawMembersOf(node));
    EXPECT_EQ(std::vector<std::string>{"bit u16:255 assoc{ATTR_NAME_DEVICE_NUMBER=u16:255}"},
              linesOf(node, "bExtendedExternalDriveMap"));

    // 65535 drives need 8192 bytes: no map fits a reply of 1024.
    Bytes small(1024, 0);
    // Neither 600 nor 1 leaves room for 8192 bytes, and the third map, with its offset of 0, does
    // not fit either. The fourth is absent because 0 means no map there.
    putLe(small, 162, 600, 2);
    putLe(small, 164, 1, 2);
    EXPECT_TRUE(rawMembersOf(decoded(small, 65535)).empty());
}

// A reply shorter than the structure: what lies inside is explained,
// what does not is neither read nor shown (the dump leaves those members
// out, the gates read as closed).
TEST_F(IdentifyControllerDecodingTest, ShortReplyReadsOnlyItsBytes) {
    // All ones up to byte 199 set every flag in reach, so an empty result below has to come from
    // the reply's length. 256 drives rule out the count as a reason.
    Bytes reply(200, 0xFF);
    Core::AttributeCompositePtr node = decoded(reply, 256);
    EXPECT_EQ(8u, linesOf(node, "bSwappedCableFlags").size());
    EXPECT_EQ(128u, linesOf(node, "pbBigNonDiskMap").size());
    // This member ends at byte 187 and is complete, bit 20 included. The even-more flags
    // nevertheless stay closed, because the length field at 240 is outside the reply.
    EXPECT_EQ(31u, linesOf(node, "dwYetMoreControllerFlags").size());
    EXPECT_TRUE(linesOf(node, "wYetMoreSwappedCableFlags").empty());
    EXPECT_TRUE(linesOf(node, "dwEvenMoreControllerFlags").empty());
    // The encryption status needs no length gate, only the count, so it is empty here because its
    // bytes from 282 on do not exist.
    EXPECT_TRUE(linesOf(node, "dwEncryptionStatus").empty());
    // The offsets at 162 to 167 (0xFFFF) locate nothing inside 200 bytes.
    EXPECT_TRUE(rawMembersOf(node).empty());
}

// Members the structure node lacks take nothing; the extended maps need
// no member of the catalogue and are added all the same.
TEST_F(IdentifyControllerDecodingTest, MissingMembersTakeNothing) {
    // All ones make every flag byte worth a node, so anything attached to the bare structure by
    // mistake would be visible.
    Bytes reply(1024, 0xFF);
    putLe(reply, 162, 600, 2);
    putLe(reply, 164, 700, 2);
    putLe(reply, 166, 800, 2);
    // Cleared so that the zoned-in map is switched off and the expected result is the three other
    // maps.
    putLe(reply, 238, 0, 2);
    // Built like the node in dumped(), but without the decodeStructure step, so that no member
    // exists for the flags to attach to.
    Core::AttributeCompositePtr bare = ReadDeviceDiagnosticInfo::appendStructureNode(
        Core::AttributeCompositePtr(new Core::AttributeComposite(
            Tree::ATTR_NAME_DIAGNOSTIC_DATA, Core::AttributeValue(Core::AttributeMap()))),
        "IDENTIFY_CONTROLLER", nullptr);
    // The annotation is called directly, because decoded() would dump the reply first and fill in
    // the members.
    IdentifyCountTransport transport(256);
    operation.annotateIdentifyControllerMembers(reply.data(), reply.size(), bare, transport);
    EXPECT_EQ(0, transport.sent);
    EXPECT_EQ((std::vector<std::string>{"bExtendedDrivePresentMap BYTE [] u64:256 u16:600",
                                        "bExtendedExternalDriveMap BYTE [] u64:256 u16:700",
                                        "bExtendedNonDiskMap BYTE [] u64:256 u16:800"}),
              rawMembersOf(bare));
    // Counts all children, not just the appended maps, so a flag member created on the way would
    // fail here.
    EXPECT_EQ(3u, childrenOf(bare).size());
    // The 32 bytes from 600 are all ones, one node for each of the 256 bits. An appended map thus
    // gets its drives without the dump's help.
    EXPECT_EQ(256u, linesOf(bare, "bExtendedDrivePresentMap").size());
}
