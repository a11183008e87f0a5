/*
 * Reads the firmware versions of an enclosure's components and lists them as members of one
 * structure. There are two routes: one combines the configuration page with the element descriptor
 * page, the other uses a single vendor buffer. Each route zeroes a local buffer, runs a command
 * over it and has the command decode the versions, which a shared template then names by position.
 * A failed command is published as an error under the node, whereas a failed decode just ends the
 * route.
 */
#include "readdevicediagnosticinfo.h"

#include "enclosurecmds.h"

#include <cstring>
#include <string>

namespace {

// Both routes use this name for the structure and for their error entries.
const char *const VERSIONS_STRUCTURE = "SUBCOMPONENT_VERSIONS";

// The member of each component type of the vendor version buffer.
const char *const BUFFER_COMPONENT_NAMES[ReadEnclosureSubcomponentVersions::COMPONENT_COUNT] = {
    "SEP",
    "BackplaneModule(BPM)",
    "FanControlModule(FCM)",
    "HealthMonitorModule(HMM)",
    "SevenSegmentLEDDisplay",
    "ISMIC(BladeEnclosureSwitchModule)",
    "PowerSupply",
};

// The member of each type position of the element descriptor page.
const char *const PAGE_COMPONENT_NAMES[ReadEnclosureSubcomponentVersions2::POSITION_COUNT] = {
    "DriveBay",
    "DriveBayConnector",
    "Enclosure",
    "PowerSupply",
    "FanModule1",
    "FanModule2",
    "PortAEnclosureLinkModule",
    "PortA1 SASExternalConnector",
    "PortA2 SASExternalConnector",
    "PortA SASExpander",
    "PortAAlphanumericDisplay",
    "PortATemperatureSensor",
    "PortBEnclosureLinkModule",
    "PortB1 SASExternalConnector",
    "PortB2 SASExternalConnector",
    "PortB SASExpander",
    "PortBAlphanumericDisplay",
    "PortBTemperatureSensor",
    "MidplaneLogic",
    "LEDControlPSOC",
    "MidplaneTemperatureSensor",
    "PowerConverterBox",
};

// One member per non-empty version text, in table order.
template <class Command, size_t N>
void addVersionMembers(const Core::AttributeCompositePtr &structure, const Command &command,
                       const char *const (&names)[N]) {
    // The same index picks the version and its name, so a name table must keep the command's own
    // numbering. An empty version is skipped without shifting the names after it.
    for (unsigned k = 0; k < N; ++k)
        if (!command.getVersion(k).empty())
            Operations::ReadDeviceDiagnosticInfo::addDecodedMember(structure, "BYTE", 1, names[k],
                                                                   command.getVersion(k));
}

} // namespace

namespace Operations {

// Two commands in sequence. The configuration page must be read first, because its bytes are
// needed again to decode the versions in the second page.
void ReadDeviceDiagnosticInfo::decodeSubcomponentVersions(SCSIDevice *transport,
                                                          Core::AttributeCompositePtr node) {
    if (transport == nullptr)
        return;
    uint8_t configuration[ReadEnclosureConfigurationDiagnosticPage::PAGE_SIZE];
    // Zeroed first, so that bytes a short reply does not fill read as zero and not as leftover
    // stack contents.
    std::memset(configuration, 0, sizeof(configuration));
    ReadEnclosureConfigurationDiagnosticPage configurationRead(configuration);
    if (!configurationRead.execute(*transport)) {
        publishCommandError(configurationRead, VERSIONS_STRUCTURE, node, nullptr);
        return;
    }
    Core::AttributeCompositePtr structure = appendStructureNode(node, VERSIONS_STRUCTURE, nullptr);
    // The enclosure processor's version comes from the configuration page itself. A revision of
    // "1.23" is shown as "(1) 1.23".
    addDecodedMember(structure, "BYTE", 1, "SEP", "(1) " + configurationRead.getProductRevision());

    uint8_t elements[ReadEnclosureSubcomponentVersions2::PAGE_SIZE];
    std::memset(elements, 0, sizeof(elements));
    ReadEnclosureSubcomponentVersions2 elementRead(elements);
    if (!elementRead.execute(*transport)) {
        // The structure with its SEP member is already in the tree and stays there; the error is
        // added under the same node.
        publishCommandError(elementRead, VERSIONS_STRUCTURE, node, nullptr);
        return;
    }
    // The raw configuration bytes, still held in the local array, go in along with the element
    // page. If the decode fails, SEP remains the only member.
    if (!elementRead.decodeVersions(configuration, sizeof(configuration)))
        return;
    addVersionMembers(structure, elementRead, PAGE_COMPONENT_NAMES);
}

// Unlike the two-page route, this one appends its structure only after the decode has succeeded,
// so a failure leaves no empty structure behind.
void ReadDeviceDiagnosticInfo::decodeSubcomponentVersions2(SCSIDevice *transport,
                                                           Core::AttributeCompositePtr node) {
    if (transport == nullptr)
        return;
    uint8_t reply[ReadEnclosureSubcomponentVersions::BUFFER_SIZE];
    std::memset(reply, 0, sizeof(reply));
    ReadEnclosureSubcomponentVersions command(reply);
    if (!command.execute(*transport)) {
        publishCommandError(command, VERSIONS_STRUCTURE, node, nullptr);
        return;
    }
    if (!command.decodeVersions())
        return;
    Core::AttributeCompositePtr structure = appendStructureNode(node, VERSIONS_STRUCTURE, nullptr);
    addVersionMembers(structure, command, BUFFER_COMPONENT_NAMES);
}

} // namespace Operations
