/*
 * Runs MODE SENSE(10) on a SCSI device and turns its reply into a node tree. The command splits
 * the reply into a header and a map of pages; the decoder writes the header as one hex member,
 * then walks the map and adds one instance per page under a shared array node. A failed or empty
 * reply takes the error path instead, and no structure node is made.
 */
#include "readdevicediagnosticinfo.h"

#include "interfacediagnosticmod.h"
#include "scsicmds.h"
#include "typeproxy.h"

namespace {

namespace ModeTree = Interface::DiagnosticMod::AttributeComposite;

// The bytes of a kept text as "0x.." values separated by blanks.
std::string modeByteList(const std::string &bytes) {
    uint64_t length = bytes.size();
    return numberToHexString<unsigned char>(reinterpret_cast<const unsigned char *>(bytes.data()),
                                            length);
}

} // namespace

namespace Operations {

void ReadDeviceDiagnosticInfo::decodeModeSense10(SCSIDevice &transport,
                                                 Core::AttributeCompositePtr node) {
    ModeSense10 command;
    // A short transfer counts as success even when the reply held no mode
    // data; a reply that was split always leaves its header.
    if (!command.execute(transport) || command.getHeader().empty()) {
        publishCommandError(command, "MODE_SENSE_10", node, nullptr);
        return;
    }
    Core::AttributeCompositePtr structure = appendStructureNode(node, "MODE_SENSE_10", nullptr);
    addDecodedMember(structure, "BYTE []", 0, "bHeader", modeByteList(command.getHeader()));
    Core::AttributeMap pagesMap;
    pagesMap[ModeTree::ATTR_NAME_TYPE] = Core::AttributeValue(std::string("MODE_SENSE_PAGE []"));
    pagesMap[ModeTree::ATTR_NAME_NAME] = Core::AttributeValue(std::string("ModePage"));
    Core::AttributeCompositePtr pages =
        appendMapNode(structure, ModeTree::ATTR_NAME_MEMBER_STRUCTURE, pagesMap);
    for (ModeSense10::PageMap::iterator it = command.pagesBegin(); it != command.pagesEnd(); ++it) {
        Core::AttributeMap instanceMap;
        // Each instance carries offset 0, so pages are told apart by bPageNumber and not by their
        // place in the reply.
        instanceMap[ModeTree::ATTR_NAME_OFFSET] = Core::AttributeValue(uint64_t(0));
        Core::AttributeCompositePtr instance =
            appendMapNode(pages, ModeTree::ATTR_NAME_MEMBER_STRUCTURE_INSTANCE, instanceMap);
        // The hex helper takes an address, so the map key is copied to a local first.
        const unsigned char code = it->first;
        addDecodedMember(instance, "BYTE", 1, "bPageNumber",
                         valueToHexString<unsigned char>(&code));
        addDecodedMember(instance, "BYTE []", 0, "bPageData", modeByteList(it->second));
    }
}

} // namespace Operations
