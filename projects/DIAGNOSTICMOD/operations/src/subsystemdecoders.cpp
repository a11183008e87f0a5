#include "readdevicediagnosticinfo.h"

#include "boundedreader.h"
#include "controllercommand.h"
#include "controllerinfocmds.h"
#include "controllerstructuredecoding.h"
#include "devicefinder.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"

#include <string>

namespace {

namespace SubsystemTree = Interface::DiagnosticMod::AttributeComposite;

// The revision texts of the subsystem parameters, each under the meta name
// of its member. No identifier of the storage model names them yet, so
// their texts are spelt here.
struct SubsystemRevisionMember {
    const char *member;
    size_t offset;
    const char *metaName;
};
const SubsystemRevisionMember SUBSYSTEM_REVISION_MEMBERS[] = {
    {"sHBAFirmwareRev", 1224, "ATTR_NAME_QUORIN_HBA_FIRMWARE_REV"},
    {"sHBAModeOptionROMRev", 1240, "ATTR_NAME_QUORIN_HBA_MODE_OPTION_ROM_REV"},
};
const size_t SUBSYSTEM_REVISION_LENGTH = 16;

// The field's bytes up to its first NUL, at most its length, as far as the
// reply holds them.
std::string subsystemRevisionText(const Common::BoundedReader &reply, size_t offset) {
    std::string text;
    for (size_t i = 0; i < SUBSYSTEM_REVISION_LENGTH; ++i) {
        uint8_t byte = 0;
        if (!reply.u8(offset + i, byte) || byte == 0)
            break;
        text.push_back(char(byte));
    }
    return text;
}

} // namespace

namespace Operations {

void ReadDeviceDiagnosticInfo::decodeSubsystemParameters(BMICDevice &transport,
                                                         Core::AttributeCompositePtr parent) {
    const char *const name = "SUBSYSTEM_PARAMETERS";
    SenseControllerCommand<SenseSubsystemInformationTrait> command;
    Core::AttributeCompositePtr structure =
        ControllerStructureDecoding::dumpControllerReply(*this, command, transport, name, parent);
    if (structure.isNull())
        return;
    const Common::BoundedReader reply(command.buffer(), command.bufferSize());
    for (const SubsystemRevisionMember &revision : SUBSYSTEM_REVISION_MEMBERS) {
        Core::AttributeCompositePtr member = findMember(structure, revision.member);
        ControllerStructureDecoding::setNodeEntry(
            member, SubsystemTree::ATTR_NAME_META_VALUE,
            Core::AttributeValue(Core::AttributePair(
                std::string(revision.metaName),
                Core::AttributeValue(subsystemRevisionText(reply, revision.offset)))));
    }
}

void ReadDeviceDiagnosticInfo::decodeMnpStatus(BMICDevice &transport,
                                               Core::AttributeCompositePtr parent) {
    SenseControllerCommand<SenseMNPStatusTrait> command;
    readStructure(command, transport, "MNP_STATUS", parent,
                  ControllerStructureDecoding::deviceOfTransport(transport));
}

void ReadDeviceDiagnosticInfo::decodeSensorInfo(BMICDevice *transport,
                                                Core::AttributeCompositePtr parent) {
    if (transport == nullptr || dynamic_cast<Core::Device *>(transport) == nullptr)
        return;
    SenseControllerCommand<SenseSensorInfoTrait> command;
    readStructure(command, *transport, "SENSOR_INFO", parent,
                  ControllerStructureDecoding::deviceOfTransport(*transport));
}

Common::StringList
ReadDeviceDiagnosticInfo::listDriveNumbers(const Common::shared_ptr<Core::Device> &start,
                                           const char *type, const char *numberAttribute) {
    Common::StringList numbers(true);
    if (start.isNull())
        return numbers;
    Core::DeviceFinder finder(start);
    finder.addCriterion(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                        Core::AttributeValue(std::string(type)));
    Core::DeviceList found;
    finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
    for (Core::DeviceList::iterator it = found.begin(); it != found.end(); ++it)
        numbers.add((*it)->getAttributeAsString(numberAttribute));
    return numbers;
}

} // namespace Operations
