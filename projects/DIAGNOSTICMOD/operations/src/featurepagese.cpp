// The decoders of feature page E, subpages 8 down to 2: one layout each.
#include "featurepagedecoding.h"
#include "featurepageidentifiers.h"
#include "readdevicediagnosticinfo.h"

namespace {

namespace PageE = Interface::DiagnosticMod::ArrayController;
using FeaturePageDecoding::EnumeratedCode;
using FeaturePageDecoding::KnownBit;
using FeaturePageDecoding::PageLayout;

// E/8: the OEM identifier, one code.
const EnumeratedCode PAGE_E8_OEM_IDS[] = {
    {0, &PageE::ATTR_VALUE_MANUFACTURING_DATA_OEM_ID_DEFAULT},
    {1, &PageE::ATTR_VALUE_MANUFACTURING_DATA_OEM_ID_1},
};
// The member at offset 4 is matched as a whole code, not bit by bit: 0 gives the DEFAULT value, 1
// gives ID_1, and a code without a row, such as 2, falls to the UNKNOWN value passed last. A
// further identifier needs just a row in PAGE_E8_OEM_IDS.
const FeaturePageDecoding::DecodedMember PAGE_E8_MEMBERS[] = {
    FeaturePageDecoding::enumeratedMember(
        "bOEMID", 4, 0, &PageE::ATTR_NAME_MANUFACTURING_DATA_OEM_ID, PAGE_E8_OEM_IDS,
        &PageE::ATTR_VALUE_MANUFACTURING_DATA_OEM_ID_UNKNOWN),
};
// Objects of one source file are initialized in the order of their definition, so a page's value
// table comes first, then its member table, then its layout; keep that order when adding a page.
// This is the one layout here whose two names differ: the second ends in _COMMAND, so neither can
// be derived from the other.
const PageLayout PAGE_E8 = FeaturePageDecoding::pageLayout(
    0xE, 8, "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_8_MANUFACTURING_DATA",
    "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_8_MANUFACTURING_DATA_COMMAND", PAGE_E8_MEMBERS);

// E/7: sixteen bytes of allowed backplane discovery protocols.
const KnownBit PAGE_E7_PROTOCOL_BITS[] = {
    {0, &PageE::ATTR_VALUE_BP_DISCOVERY_PROTOCOL_AUTODETECT_SUPPORTED,
     &PageE::ATTR_VALUE_BP_DISCOVERY_PROTOCOL_AUTODETECT_NOT_SUPPORTED},
    {1, &PageE::ATTR_VALUE_BP_DISCOVERY_PROTOCOL_UBM_SAS_SATA_SUPPORTED,
     &PageE::ATTR_VALUE_BP_DISCOVERY_PROTOCOL_UBM_SAS_SATA_NOT_SUPPORTED},
    {2, &PageE::ATTR_VALUE_BP_DISCOVERY_PROTOCOL_SGPIO_SUPPORTED,
     &PageE::ATTR_VALUE_BP_DISCOVERY_PROTOCOL_SGPIO_NOT_SUPPORTED},
};
// Sixteen one-byte elements from offset 4 take up bytes 4 to 19, and one bit table and one mask
// serve them all. An element of 0x06 has bits 1 and 2 set and bit 0 clear, which reads as UBM
// SAS/SATA and SGPIO supported, autodetect not supported. The mask 0xF8 is bits 3 to 7, those the
// table leaves over.
const FeaturePageDecoding::DecodedMember PAGE_E7_MEMBERS[] = {
    FeaturePageDecoding::flagArrayMember("bAllowedProtocols", 4, 16, 0,
                                         &PageE::ATTR_NAME_BP_DISCOVERY_PROTOCOL,
                                         PAGE_E7_PROTOCOL_BITS, 0xF8),
};
const PageLayout PAGE_E7 = FeaturePageDecoding::pageLayout(
    0xE, 7, "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_7_BP_DISCOVERY_PROTOCOL",
    "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_7_BP_DISCOVERY_PROTOCOL", PAGE_E7_MEMBERS);

// E/6: online firmware activation support.
const KnownBit PAGE_E6_OFA_BITS[] = {
    {0, &PageE::ATTR_VALUE_FLAG1_OFA_SUPPORTED, &PageE::ATTR_VALUE_FLAG1_OFA_NOT_SUPPORTED},
    {1, &PageE::ATTR_VALUE_FLAG1_OFA_ENABLED, &PageE::ATTR_VALUE_FLAG1_OFA_NOT_ENABLED},
    {2, &PageE::ATTR_VALUE_FLAG1_OFA_KSR_SUPPORTED, &PageE::ATTR_VALUE_FLAG1_OFA_KSR_NOT_SUPPORTED},
};
// The byte is at offset 5, one further than the flags of subpages 4 and 5. A value of 0x05 reads
// as OFA supported, not enabled, KSR supported. The table and the mask must not overlap: a new
// entry for bit 3 has to take that bit out of the mask, turning 0xF8 into 0xF0, or the bit would
// count as known and unknown at once.
const FeaturePageDecoding::DecodedMember PAGE_E6_MEMBERS[] = {
    FeaturePageDecoding::flagMember("bOFASupport", 5, 1, 1, &PageE::ATTR_NAME_FLAG1,
                                    PAGE_E6_OFA_BITS, 0xF8),
};
const PageLayout PAGE_E6 =
    FeaturePageDecoding::pageLayout(0xE, 6, "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_6_OFA",
                                    "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_6_OFA", PAGE_E6_MEMBERS);

// E/5: controller parameter features.
const KnownBit PAGE_E5_PARAMETER_BITS[] = {
    {0, &PageE::ATTR_VALUE_FLAG1_CONNECTOR_MODE_CHANGE_AT_RUNTIME_SUPPORTED,
     &PageE::ATTR_VALUE_FLAG1_CONNECTOR_MODE_CHANGE_AT_RUNTIME_NOT_SUPPORTED},
    {1, &PageE::ATTR_VALUE_FLAG1_CONTROLLER_DRIVER_EVENT_NOTIFICATION_SUPPORTED,
     &PageE::ATTR_VALUE_FLAG1_CONTROLLER_DRIVER_EVENT_NOTIFICATION_NOT_SUPPORTED},
    {2, &PageE::ATTR_VALUE_FLAG1_CONTROLLER_PCIE_RELAXED_ORDERING_SUPPORTED,
     &PageE::ATTR_VALUE_FLAG1_CONTROLLER_PCIE_RELAXED_ORDERING_NOT_SUPPORTED},
};
// Subpage 6 uses ATTR_NAME_FLAG1 too, so that attribute name alone does not tell the two pages
// apart; the member names bFlags1 and bOFASupport do.
const FeaturePageDecoding::DecodedMember PAGE_E5_MEMBERS[] = {
    FeaturePageDecoding::flagMember("bFlags1", 4, 1, 0, &PageE::ATTR_NAME_FLAG1,
                                    PAGE_E5_PARAMETER_BITS, 0xF8),
};
const PageLayout PAGE_E5 = FeaturePageDecoding::pageLayout(
    0xE, 5, "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_5_CONTROLLER_PARAMETERS",
    "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_5_CONTROLLER_PARAMETERS", PAGE_E5_MEMBERS);

// E/4: identify-controller features, a 32-bit member whose unknown range
// stops at bit 15.
const KnownBit PAGE_E4_IDENTIFY_BITS[] = {
    {0, &PageE::ATTR_VALUE_ID_CONTROLLER_FLAG_BOARD_CONFIG_HASH_SUPPORTED,
     &PageE::ATTR_VALUE_ID_CONTROLLER_FLAG_BOARD_CONFIG_HASH_NOT_SUPPORTED},
    {1, &PageE::ATTR_VALUE_ID_CONTROLLER_FLAG_REBOOT_REASONS_FIELD_SUPPORTED,
     &PageE::ATTR_VALUE_ID_CONTROLLER_FLAG_REBOOT_REASONS_FIELD_NOT_SUPPORTED},
};
// Four bytes wide, offsets 4 to 7. Bits 16 to 31 are in neither the table nor the mask: 0x00010001
// gives bit 0 as supported and bit 1 as not supported, and its bit 16 is outside the unknown range
// 0x0000FFFC. The member name is the same as in subpage 5, though the width and the attribute name
// differ.
const FeaturePageDecoding::DecodedMember PAGE_E4_MEMBERS[] = {
    FeaturePageDecoding::flagMember("bFlags1", 4, 4, 0, &PageE::ATTR_NAME_ID_CONTROLLER_FLAG,
                                    PAGE_E4_IDENTIFY_BITS, 0x0000FFFC),
};
const PageLayout PAGE_E4 = FeaturePageDecoding::pageLayout(
    0xE, 4, "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_4_ID_CONTROLLER",
    "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_4_ID_CONTROLLER", PAGE_E4_MEMBERS);

// E/3: out-of-band sub-commands, enabled interfaces and the first reserved
// byte, all under one threshold.
const KnownBit PAGE_E3_SUBCOMMAND_BITS[] = {
    {0, &PageE::ATTR_VALUE_SUBCOMMAND_SUPPORTED_PBSI_SET_SUPPORTED,
     &PageE::ATTR_VALUE_SUBCOMMAND_SUPPORTED_PBSI_SET_NOT_SUPPORTED},
    {1, &PageE::ATTR_VALUE_SUBCOMMAND_SUPPORTED_PBSI_GET_SUPPORTED,
     &PageE::ATTR_VALUE_SUBCOMMAND_SUPPORTED_PBSI_GET_NOT_SUPPORTED},
    {2, &PageE::ATTR_VALUE_SUBCOMMAND_SUPPORTED_MCTP_GET_SUPPORTED,
     &PageE::ATTR_VALUE_SUBCOMMAND_SUPPORTED_MCTP_GET_NOT_SUPPORTED},
    {3, &PageE::ATTR_VALUE_SUBCOMMAND_SUPPORTED_MCTP_SET_SUPPORTED,
     &PageE::ATTR_VALUE_SUBCOMMAND_SUPPORTED_MCTP_SET_NOT_SUPPORTED},
    {4, &PageE::ATTR_VALUE_SUBCOMMAND_SUPPORTED_SWITCH_OOB_MESSAGING_INTERFACE,
     &PageE::ATTR_VALUE_SUBCOMMAND_SUPPORTED_SWITCH_OOB_MESSAGING_INTERFACE_NOT_SUPPORTED},
};
// A clear bit reads as disabled here, not as unsupported: 0x02 gives MCTP enabled and PBSI
// disabled. The positions do not follow the subcommand table, where bit 1 belongs to PBSI get.
const KnownBit PAGE_E3_INTERFACE_BITS[] = {
    {0, &PageE::ATTR_VALUE_INTERFACES_ENABED_PBSI_ENABLED,
     &PageE::ATTR_VALUE_INTERFACES_ENABED_PBSI_DISABLED},
    {1, &PageE::ATTR_VALUE_INTERFACES_ENABED_MCTP_ENABLED,
     &PageE::ATTR_VALUE_INTERFACES_ENABED_MCTP_DISABLED},
};
// Three neighbouring bytes at offsets 5, 6 and 7, each with the mask of what its table leaves
// over: bits 5 to 7, bits 2 to 7, and the whole byte for the reserved one, which has no table and
// no attribute name. In the subcommand byte, set comes before get for PBSI but after it for MCTP,
// so 0x07 means PBSI set and get, but MCTP get alone.
const FeaturePageDecoding::DecodedMember PAGE_E3_MEMBERS[] = {
    FeaturePageDecoding::flagMember("bSubcommandsSupported", 5, 1, 1,
                                    &PageE::ATTR_NAME_SUBCOMMAND_SUPPORTED, PAGE_E3_SUBCOMMAND_BITS,
                                    0xE0),
    FeaturePageDecoding::flagMember("bInterfacesEnabled", 6, 1, 1,
                                    &PageE::ATTR_NAME_INTERFACES_ENABLED, PAGE_E3_INTERFACE_BITS,
                                    0xFC),
    FeaturePageDecoding::unknownBitsMember("reserved", 7, 1, 0xFF),
};
const PageLayout PAGE_E3 = FeaturePageDecoding::pageLayout(
    0xE, 3, "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_3_OOB_COMMAND",
    "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_3_OOB_COMMAND", PAGE_E3_MEMBERS);

// E/2: the detail bits of the device management command, 32 bits; the known
// entry holds its bit number as u32.
const KnownBit PAGE_E2_DETAIL_BITS[] = {
    {0, &PageE::ATTR_VALUE_SUPPORTED_DETAIL_BITS_REQUERY_SUPPORTED,
     &PageE::ATTR_VALUE_SUPPORTED_DETAIL_BITS_REQUERY_NOT_SUPPORTED},
};
// A 32-bit member from offset 5 covers bytes 5 to 8 and so does not start on a four-byte boundary.
// Unlike subpage 4, the mask reaches up to bit 31: in 0x00010001, bit 0 is the known requery bit
// and bit 16 falls in the unknown range.
const FeaturePageDecoding::DecodedMember PAGE_E2_MEMBERS[] = {
    FeaturePageDecoding::wordNumberedFlagMember("dwDetailBitsSupported", 5, 1,
                                                &PageE::ATTR_NAME_SUPPORTED_DETAIL_BITS,
                                                PAGE_E2_DETAIL_BITS, 0xFFFFFFFE),
};
const PageLayout PAGE_E2 = FeaturePageDecoding::pageLayout(
    0xE, 2, "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_2_PERFORM_DEVICE_MGMT",
    "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_2_PERFORM_DEVICE_MGMT", PAGE_E2_MEMBERS);

} // namespace

namespace Operations {

// As in the six decoders below, the layout constant is the only thing that differs, and nothing is
// kept between calls. A change to one subpage belongs in its tables; a change to how members are
// read belongs in decodePage and reaches all seven.
void ReadDeviceDiagnosticInfo::decodeFeaturePageE8ManufacturingData(
    const unsigned char *reply, size_t size, Core::AttributeCompositePtr parent) {
    FeaturePageDecoding::decodePage(*this, reply, size, PAGE_E8, parent);
}

void ReadDeviceDiagnosticInfo::decodeFeaturePageE7BPDiscoveryProtocol(
    const unsigned char *reply, size_t size, Core::AttributeCompositePtr parent) {
    FeaturePageDecoding::decodePage(*this, reply, size, PAGE_E7, parent);
}

void ReadDeviceDiagnosticInfo::decodeFeaturePageE6OFA(const unsigned char *reply, size_t size,
                                                      Core::AttributeCompositePtr parent) {
    FeaturePageDecoding::decodePage(*this, reply, size, PAGE_E6, parent);
}

// The layout is fixed by which method is called; nothing is read from the reply here to choose it,
// so the caller has to match the method to the subpage it asked for.
void ReadDeviceDiagnosticInfo::decodeFeaturePageE5ControllerParameters(
    const unsigned char *reply, size_t size, Core::AttributeCompositePtr parent) {
    FeaturePageDecoding::decodePage(*this, reply, size, PAGE_E5, parent);
}

void ReadDeviceDiagnosticInfo::decodeFeaturePageE4IdController(const unsigned char *reply,
                                                               size_t size,
                                                               Core::AttributeCompositePtr parent) {
    FeaturePageDecoding::decodePage(*this, reply, size, PAGE_E4, parent);
}

void ReadDeviceDiagnosticInfo::decodeFeaturePageE3OOBCommand(const unsigned char *reply,
                                                             size_t size,
                                                             Core::AttributeCompositePtr parent) {
    FeaturePageDecoding::decodePage(*this, reply, size, PAGE_E3, parent);
}

// The size is handed on as received, so it must be the number of bytes that can really be read at
// reply, not the length that was hoped for.
void ReadDeviceDiagnosticInfo::decodeFeaturePageE2PerformDeviceMgmt(
    const unsigned char *reply, size_t size, Core::AttributeCompositePtr parent) {
    FeaturePageDecoding::decodePage(*this, reply, size, PAGE_E2, parent);
}

} // namespace Operations
