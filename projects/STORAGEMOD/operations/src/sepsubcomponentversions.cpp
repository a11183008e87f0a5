/*
 * Publishes the marketing name of a storage enclosure processor and the versions of the
 * enclosure's parts. The product id attribute steers both and must be on the device beforehand.
 * The name comes from a fixed table. For the versions, the normalized product id selects one of
 * two sources: a vendor version buffer, or the configuration page combined with an element
 * descriptor page. In both cases a command fills a local buffer, decodeVersions splits it up, and
 * the texts are published through tables that turn an index into an attribute name.
 */
#include "discoversep.h"

#include "enclosurecmds.h"
#include "interfaceidentifier.h"
#include "map.h"
#include "productidnormalizer.h"
#include "stringutils.h"

#include <cstring>

namespace Interface {
namespace StorageMod {
namespace SEP {
// The version tables below store the addresses of these identifiers and not their values, so a
// name is looked up only when it is used.
INTERFACE_IDENTIFIER(ATTR_NAME_MARKETING_NAME);
INTERFACE_IDENTIFIER(ATTR_NAME_SEP_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_BPM_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_FCM_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_HMM_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_7_SEGMENT_LED_DISPLAY_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_ISMIC_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_POWER_SUPPLY_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_DRIVE_BAY_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_DRIVE_BAY_CONNECTOR_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_ENCLOSURE_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_FAN_MODULE_1_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_FAN_MODULE_2_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_A_ENCLOSURE_LINK_MODULE_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_A1_SAS_EXTERNAL_CONNECTOR_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_A2_SAS_EXTERNAL_CONNECTOR_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_A_SAS_EXPANDER_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_A_ALPHANUMERIC_DISPLAY_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_A_TEMPERATURE_SENSOR_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_B_ENCLOSURE_LINK_MODULE_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_B1_SAS_EXTERNAL_CONNECTOR_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_B2_SAS_EXTERNAL_CONNECTOR_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_B_SAS_EXPANDER_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_B_ALPHANUMERIC_DISPLAY_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_B_TEMPERATURE_SENSOR_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_MIDPLANE_LOGIC_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_LED_CONTROL_PSOC_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_MIDPLANE_TEMPERATURE_SENSOR_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_POWER_CONVERTER_BOX_VERSION);
} // namespace SEP
} // namespace StorageMod
} // namespace Interface

namespace {

namespace SepIds = Interface::StorageMod::SEP;

// The attribute of each component type of the vendor version buffer.
const char *const *const BUFFER_VERSION_NAMES[ReadEnclosureSubcomponentVersions::COMPONENT_COUNT] =
    {
        &SepIds::ATTR_NAME_SEP_VERSION,
        &SepIds::ATTR_NAME_BPM_VERSION,
        &SepIds::ATTR_NAME_FCM_VERSION,
        &SepIds::ATTR_NAME_HMM_VERSION,
        &SepIds::ATTR_NAME_7_SEGMENT_LED_DISPLAY_VERSION,
        &SepIds::ATTR_NAME_ISMIC_VERSION,
        &SepIds::ATTR_NAME_POWER_SUPPLY_VERSION,
};

// The attribute of each position of the element descriptor page.
const char *const *const PAGE_VERSION_NAMES[ReadEnclosureSubcomponentVersions2::POSITION_COUNT] = {
    &SepIds::ATTR_NAME_DRIVE_BAY_VERSION,
    &SepIds::ATTR_NAME_DRIVE_BAY_CONNECTOR_VERSION,
    &SepIds::ATTR_NAME_ENCLOSURE_VERSION,
    &SepIds::ATTR_NAME_POWER_SUPPLY_VERSION,
    &SepIds::ATTR_NAME_FAN_MODULE_1_VERSION,
    &SepIds::ATTR_NAME_FAN_MODULE_2_VERSION,
    &SepIds::ATTR_NAME_PORT_A_ENCLOSURE_LINK_MODULE_VERSION,
    &SepIds::ATTR_NAME_PORT_A1_SAS_EXTERNAL_CONNECTOR_VERSION,
    &SepIds::ATTR_NAME_PORT_A2_SAS_EXTERNAL_CONNECTOR_VERSION,
    &SepIds::ATTR_NAME_PORT_A_SAS_EXPANDER_VERSION,
    &SepIds::ATTR_NAME_PORT_A_ALPHANUMERIC_DISPLAY_VERSION,
    &SepIds::ATTR_NAME_PORT_A_TEMPERATURE_SENSOR_VERSION,
    &SepIds::ATTR_NAME_PORT_B_ENCLOSURE_LINK_MODULE_VERSION,
    &SepIds::ATTR_NAME_PORT_B1_SAS_EXTERNAL_CONNECTOR_VERSION,
    &SepIds::ATTR_NAME_PORT_B2_SAS_EXTERNAL_CONNECTOR_VERSION,
    &SepIds::ATTR_NAME_PORT_B_SAS_EXPANDER_VERSION,
    &SepIds::ATTR_NAME_PORT_B_ALPHANUMERIC_DISPLAY_VERSION,
    &SepIds::ATTR_NAME_PORT_B_TEMPERATURE_SENSOR_VERSION,
    &SepIds::ATTR_NAME_MIDPLANE_LOGIC_VERSION,
    &SepIds::ATTR_NAME_LED_CONTROL_PSOC_VERSION,
    &SepIds::ATTR_NAME_MIDPLANE_TEMPERATURE_SENSOR_VERSION,
    &SepIds::ATTR_NAME_POWER_CONVERTER_BOX_VERSION,
};

// The canonical ids of the families that report their versions in the
// vendor version buffer.
const char *const *const OLDER_ENCLOSURE_GROUP[] = {
    &PRODUCT_ID_FAMILY_A,
    &PRODUCT_ID_FAMILY_B,
    &SepIds::ATTR_VALUE_PRODUCT_ID_FAMILY_D,
};

typedef Common::map<std::string, std::string> NameTable;

// Product id as the processor reports it, to its marketing name.
const NameTable &marketingNames() {
    // Filled on the first call and shared by all later ones; the emptiness test keeps it from
    // being filled again.
    static NameTable table;
    if (table.empty()) {
        // The keys are padded with blanks to 16 characters, the width of the SCSI product id
        // field. The lookup is exact, so a new row needs the same padding or it will not be found.
        const char *const rows[][2] = {
            {"Zenta BSW-3G    ", "Zenta 3Gb SAS Blade Switch"},
            {"Zenta BSW-6G    ", "Zenta 6Gb SAS Blade Switch"},
            {"Zenta DE-2600   ", "Zenta DE2600 Disk Enclosure SEP"},
            {"Zenta SASExpCard", "Zenta SAS Expander Card SEP"},
            {"Zenta IntExp 12G", "Zenta Internal Expander Board SEP"},
            {"Zenta IntExp 24G", "Zenta Internal Expander Board SEP"},
            {"Zenta ExtExp 12G", "Zenta External Expander Board SEP"},
            {"Zenta DJ-12 LFF ", "Zenta DJ12 Disk Enclosure SEP"},
            {"Zenta SW-8P     ", "Zenta 8-Port SAS Switch"},
            {"Zenta SW-16P    ", "Zenta 16-Port SAS Switch"},
            {"Zenta BS-SA     ", "Zenta BladeSys Storage Adapter"},
            {"Zenta BS-CM     ", "Zenta BladeSys Connection Module"},
            {"Zenta BS-IM     ", "Zenta BladeSys Interconnect Module"},
        };
        for (const auto &row : rows)
            table[row[0]] = row[1];
    }
    return table;
}

// An empty text adds no attribute, so a part without a version does not show up with a blank one.
void publishSepText(Core::Device &sep, const char *name, const std::string &text) {
    if (!text.empty())
        sep.addAttribute(Core::AttributePair(name, Core::AttributeValue(text)));
}

// The ids are trimmed before the comparison because the caller passes a product id that is already
// trimmed; padding on either side would prevent a match.
bool inOlderGroup(const std::string &productId) {
    for (const char *const *id : OLDER_ENCLOSURE_GROUP)
        if (productId == Common::trim(*id))
            return true;
    return false;
}

// Takes the versions from the vendor buffer. If the command fails, nothing is published.
void publishBufferVersions(Core::Device &sep, SCSIDevice &transport) {
    uint8_t buffer[ReadEnclosureSubcomponentVersions::BUFFER_SIZE] = {};
    ReadEnclosureSubcomponentVersions read(buffer);
    if (!read.execute(transport))
        return;
    // Must follow a successful execute and come before getVersion, which hands out the decoded
    // texts.
    read.decodeVersions();
    // The index k serves both the table and the command, so the order of BUFFER_VERSION_NAMES has
    // to follow the component numbering. The extra dereference fetches the name from the stored
    // address.
    for (unsigned k = 0; k < ReadEnclosureSubcomponentVersions::COMPONENT_COUNT; ++k)
        publishSepText(sep, *BUFFER_VERSION_NAMES[k], read.getVersion(k));
}

// Takes the versions from two diagnostic pages. The configuration page comes first because it
// supplies the processor's own revision and is also needed to decode the second page; if it cannot
// be read, nothing is published.
void publishPageVersions(Core::Device &sep, SCSIDevice &transport) {
    uint8_t configuration[ReadEnclosureConfigurationDiagnosticPage::PAGE_SIZE] = {};
    ReadEnclosureConfigurationDiagnosticPage readConfiguration(configuration);
    if (!readConfiguration.execute(transport))
        return;
    // The prefix is fixed text: a revision 1.20 appears as (1) 1.20. Because of it the text is
    // never empty, so the attribute is added even for a blank revision.
    publishSepText(sep, SepIds::ATTR_NAME_SEP_VERSION,
                   "(1) " + readConfiguration.getProductRevision());

    uint8_t page[ReadEnclosureSubcomponentVersions2::PAGE_SIZE] = {};
    ReadEnclosureSubcomponentVersions2 readPage(page);
    // A failure here leaves the processor version published above in place and omits only the
    // other parts.
    if (!readPage.execute(transport))
        return;
    // The configuration buffer must still hold the first page's reply, since decoding the
    // descriptors draws on it.
    readPage.decodeVersions(configuration, sizeof(configuration));
    // As with the vendor buffer, the order of PAGE_VERSION_NAMES has to follow the position
    // numbering of the command.
    for (unsigned k = 0; k < ReadEnclosureSubcomponentVersions2::POSITION_COUNT; ++k)
        publishSepText(sep, *PAGE_VERSION_NAMES[k], readPage.getVersion(k));
}

} // namespace

namespace Operations {

// Falls back to the plain name SEP when the product id is absent or not in the table, so a
// marketing name is published in each case. The id is looked up as stored, without trimming, to
// match the padded keys.
void DiscoverSEP::publishMarketingName(Schema::SEP &sep) {
    std::string name = "SEP";
    if (sep.hasAttribute(SepIds::ATTR_NAME_PRODUCT_ID)) {
        const NameTable &table = marketingNames();
        NameTable::const_iterator row =
            table.find(sep.getAttributeAsString(SepIds::ATTR_NAME_PRODUCT_ID));
        if (row != table.end())
            name = row->second;
    }
    publishSepText(sep, SepIds::ATTR_NAME_MARKETING_NAME, name);
}

// Does nothing for a null device, one without a product id or one without a SCSI transport. A
// product id outside the known families also ends without a command being sent or an attribute
// added.
void DiscoverSEP::publishSubcomponentVersions(Common::shared_ptr<Core::Device> sep) {
    if (sep.isNull() || !sep->hasAttribute(SepIds::ATTR_NAME_PRODUCT_ID))
        return;
    SCSIDevice *transport = dynamic_cast<SCSIDevice *>(sep.get());
    if (transport == nullptr)
        return;
    // Normalizing comes first so that the comparisons below see the canonical family id; trimming
    // then removes the padding.
    const std::string productId = Common::trim(normalizeProductId(sep));
    // Only one source is read for a processor. Both can publish the processor and power supply
    // versions, so running both would supply the same attributes twice.
    if (inOlderGroup(productId))
        publishBufferVersions(*sep, *transport);
    else if (productId == PRODUCT_ID_FAMILY_C)
        publishPageVersions(*sep, *transport);
}

} // namespace Operations
