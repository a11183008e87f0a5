#include "readdevicediagnosticinfo.h"

#include "interfacediagnosticmod.h"
#include "luncmds.h"
#include "scsicmds.h"
#include "typeproxy.h"

#include <cstring>

namespace {

namespace VpdTree = Interface::DiagnosticMod::AttributeComposite;

const uint32_t VPD_SERIAL_PAGE_SIZE = 255;
const uint32_t VPD_SERIAL_TEXT_AT = 4;
// The size the dump gives the identifier's byte list, whatever its length.
const uint8_t VPD_IDENTIFIER_HEX_SIZE = 124;

// The texts of the descriptor fields; a value past a table's end reads as
// its last row.
const char *const VPD_CODE_SETS[] = {"Reserved", "Binary", "ASCII", "Reserved"};
const char *const VPD_PROTOCOLS[] = {"FC",   "Obs",   "SSA", "IEEE1394",
                                     "RDMA", "iSCSI", "SAS", "Reserved"};
const char *const VPD_IDENTIFIER_TYPES[] = {
    "Vendor Specific", "Vendor ID",     "IEEE EUID", "Name Identifier",
    "Port Relative",   "Port Relative", "MD5",       "Reserved"};
const char *const VPD_ASSOCIATIONS[] = {"Physical/Logical Device", "Port", "SCSI Target",
                                        "Reserved"};

template <size_t N> const char *vpdRowText(const char *const (&table)[N], uint8_t value) {
    return table[value < N ? value : N - 1];
}

// The protocol is named only where the descriptor says it is valid and
// belongs to a port or a target.
std::string vpdProtocolText(const VPDPage83::Designator &designator) {
    if (designator.protocolIdentifierValid == 1 &&
        (designator.association == 1 || designator.association == 2))
        return vpdRowText(VPD_PROTOCOLS, designator.protocolIdentifier);
    return "N/A";
}

} // namespace

namespace Operations {

void ReadDeviceDiagnosticInfo::decodeVpdPage80(SCSIDevice &transport,
                                               Core::AttributeCompositePtr node) {
    uint8_t reply[VPD_SERIAL_PAGE_SIZE];
    std::memset(reply, 0, sizeof(reply));
    VPDPage80 command(reply);
    if (!command.execute(transport)) {
        publishCommandError(command, "VPD_PAGE_80", node, nullptr);
        return;
    }
    Core::AttributeCompositePtr structure = appendStructureNode(node, "VPD_PAGE_80", nullptr);
    // A page length past the reply takes what the reply holds; the size
    // says how many characters were taken.
    uint32_t length = reply[3];
    if (length > VPD_SERIAL_PAGE_SIZE - VPD_SERIAL_TEXT_AT)
        length = VPD_SERIAL_PAGE_SIZE - VPD_SERIAL_TEXT_AT;
    const std::string serial(reinterpret_cast<const char *>(reply + VPD_SERIAL_TEXT_AT), length);
    addDecodedMember(structure, "char []", uint8_t(length), "bProductSerialNumber", serial);
}

void ReadDeviceDiagnosticInfo::decodeVpdPage83(SCSIDevice &transport,
                                               Core::AttributeCompositePtr node) {
    VPDPage83 command;
    if (!command.execute(transport)) {
        publishCommandError(command, "VPD_PAGE_83", node, nullptr);
        return;
    }
    Core::AttributeCompositePtr structure = appendStructureNode(node, "VPD_PAGE_83", nullptr);
    Core::AttributeMap entriesMap;
    entriesMap[VpdTree::ATTR_NAME_TYPE] =
        Core::AttributeValue(std::string("DEVICE_IDENTIFICATION []"));
    entriesMap[VpdTree::ATTR_NAME_NAME] =
        Core::AttributeValue(std::string("Device Identification Entries"));
    Core::AttributeCompositePtr entries =
        appendMapNode(structure, VpdTree::ATTR_NAME_MEMBER_STRUCTURE, entriesMap);

    for (VPDPage83::DesignatorList::iterator it = command.designatorsBegin();
         it != command.designatorsEnd(); ++it) {
        Core::AttributeMap instanceMap;
        instanceMap[VpdTree::ATTR_NAME_OFFSET] = Core::AttributeValue(uint64_t(0));
        Core::AttributeCompositePtr instance =
            appendMapNode(entries, VpdTree::ATTR_NAME_MEMBER_STRUCTURE_INSTANCE, instanceMap);
        const unsigned char length = it->designatorLength;
        uint64_t bytes = it->identifier.size();
        addDecodedMember(instance, "BYTE", 1, "bCodeSet", vpdRowText(VPD_CODE_SETS, it->codeSet));
        addDecodedMember(instance, "char []", 1, "bProtocolIdentifier", vpdProtocolText(*it));
        addDecodedMember(instance, "char []", 1, "bIdentifierType",
                         vpdRowText(VPD_IDENTIFIER_TYPES, it->designatorType));
        addDecodedMember(instance, "char []", 1, "bAssociation",
                         vpdRowText(VPD_ASSOCIATIONS, it->association));
        addDecodedMember(instance, "BYTE", 1, "bIdentifierLength",
                         valueToHexString<unsigned char>(&length));
        addDecodedMember(instance, "char []", 1, "bIdentifier", it->identifierText);
        addDecodedMember(
            instance, "BYTE []", VPD_IDENTIFIER_HEX_SIZE, "bIdentifier (Hex)",
            numberToHexString<unsigned char>(
                reinterpret_cast<const unsigned char *>(it->identifier.data()), bytes));
        addDecodedMember(instance, "char []", 1, "bIdentifier (as String)", it->identifier);
    }
}

} // namespace Operations
