// The out-of-band message interface decoder: the active and pending
// interface and their I2C configuration bytes.
#include "controllerfeatureidentifiers.h"
#include "executecommand.h"
#include "interfacediagnosticmod.h"
#include "readarraycontrollerinfo.h"
#include "readdevicediagnosticinfo.h"
#include "subcodedcmds.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

namespace OobTree = Interface::DiagnosticMod::AttributeComposite;
namespace OobI2c = Interface::DiagnosticMod::ArrayController;
namespace OobController = Interface::StorageMod::ArrayController;

// Names the decoded structure, the node it is put under and the error record, so the three stay in
// step.
const char *const OOB_STRUCTURE = "OOB_MESSAGE_INTERFACE";
const char *const OOB_INVALID = "Invalid";
// The interface code does double duty: it picks the text of the interface member and the bit
// layout of the configuration byte beside it.
const uint8_t OOB_INTERFACE_PBSI = 1;
const uint8_t OOB_INTERFACE_MCTP = 2;
const uint8_t OOB_INTERFACE_DISABLED = 0xFF;

// One field of an I2C configuration byte: bits low to high, and the value
// of each field value (a null entry, or one past the list, is "Invalid").
struct OobI2cField {
    // Both bit numbers are inclusive and count from the lowest bit, so a single-bit field has low
    // equal to high.
    unsigned int low;
    unsigned int high;
    // Indexed by the field's value. Eight slots cover fields up to three bits wide, and slots left
    // out of an initializer are null.
    const char *const *values[8];
};
// Layout of the configuration byte under PBSI. Byte 0x0B, for example, has 3 in bits 0 to 2, which
// is 400 kHz, and a set bit 3, which is clock stretching enabled. Bits 4 to 7 are not reported.
const OobI2cField OOB_PBSI_FIELDS[] = {
    {0,
     2,
     {&OobI2c::ATTR_VALUE_I2C_CONFIG_CLOCK_SPEED_DISABLED,
      &OobI2c::ATTR_VALUE_I2C_CONFIG_CLOCK_SPEED_10KHZ,
      &OobI2c::ATTR_VALUE_I2C_CONFIG_CLOCK_SPEED_100KHZ,
      &OobI2c::ATTR_VALUE_I2C_CONFIG_CLOCK_SPEED_400KHZ,
      &OobI2c::ATTR_VALUE_I2C_CONFIG_CLOCK_SPEED_800KHZ}},
    {3,
     3,
     {&OobI2c::ATTR_VALUE_I2C_CONFIG_CLOCK_STRETCHING_DISABLED,
      &OobI2c::ATTR_VALUE_I2C_CONFIG_CLOCK_STRETCHING_ENABLED}},
};
// Layout of the same byte under MCTP. Bits 0 and 1 can hold 3, which has no text and so shows as
// "Invalid". Bits 5 to 7 are not reported.
const OobI2cField OOB_MCTP_FIELDS[] = {
    {0,
     1,
     {&OobI2c::ATTR_VALUE_I2C_CONFIG_SMBUS_DEVICE_TYPE_DEFAULT,
      &OobI2c::ATTR_VALUE_I2C_CONFIG_SMBUS_DEVICE_TYPE_FIXED,
      &OobI2c::ATTR_VALUE_I2C_CONFIG_SMBUS_DEVICE_TYPE_ARP}},
    {2,
     2,
     {&OobI2c::ATTR_VALUE_I2C_CONFIG_VDM_DISCOVERY_NOTIFY_FALSE,
      &OobI2c::ATTR_VALUE_I2C_CONFIG_VDM_DISCOVERY_NOTIFY_TRUE}},
    {3,
     3,
     {&OobI2c::ATTR_VALUE_I2C_CONFIG_USE_STATIC_EIDS_FALSE,
      &OobI2c::ATTR_VALUE_I2C_CONFIG_USE_STATIC_EIDS_TRUE}},
    {4,
     4,
     {&OobI2c::ATTR_VALUE_I2C_CONFIG_SMBUS_CHANNEL_ENABLED_FALSE,
      &OobI2c::ATTR_VALUE_I2C_CONFIG_SMBUS_CHANNEL_ENABLED_TRUE}},
};

// One side of the interface: its members, its meta name and its values.
struct OobSide {
    // Position of the interface code in the reply; the configuration byte is read from the
    // position right after it.
    size_t offset;
    // Both member names are lookup keys and must match the names that decodeStructure gives the
    // members.
    const char *interfaceMember;
    const char *configurationMember;
    // This and the texts below are addresses of the constants, followed only when a side is
    // decoded, so the table does not depend on the constants' values at the time it is
    // initialized.
    const char *const *metaName;
    const char *const *pbsi;
    const char *const *mctp;
    const char *const *disabled;
};
// The active side is read from bytes 0 and 1, the pending side from bytes 4 and 5.
const OobSide OOB_SIDES[] = {
    {0, "bActiveInterface", "bActiveI2CConfig",
     &OobController::ATTR_NAME_OOB_ACTIVE_MESSAGING_INTERFACE,
     &OobController::ATTR_VALUE_OOB_ACTIVE_MESSAGING_INTERFACE_PBSI,
     &OobController::ATTR_VALUE_OOB_ACTIVE_MESSAGING_INTERFACE_MCTP,
     &OobController::ATTR_VALUE_OOB_ACTIVE_MESSAGING_INTERFACE_DISABLE},
    {4, "bPendingInterface", "bPendingI2CConfig",
     &OobController::ATTR_NAME_OOB_PENDING_MESSAGING_INTERFACE,
     &OobController::ATTR_VALUE_OOB_PENDING_MESSAGING_INTERFACE_PBSI,
     &OobController::ATTR_VALUE_OOB_PENDING_MESSAGING_INTERFACE_MCTP,
     &OobController::ATTR_VALUE_OOB_PENDING_MESSAGING_INTERFACE_DISABLE},
};

// Any code other than the three known ones, 0 included, gives "Invalid".
std::string oobInterfaceText(const OobSide &side, uint8_t code) {
    if (code == OOB_INTERFACE_PBSI)
        return *side.pbsi;
    if (code == OOB_INTERFACE_MCTP)
        return *side.mctp;
    if (code == OOB_INTERFACE_DISABLED)
        return *side.disabled;
    return OOB_INVALID;
}

// One bit-field node per field of the layout, whatever the bits hold.
template <size_t N>
void appendOobI2cFields(const Core::AttributeCompositePtr &member, uint8_t byte,
                        const OobI2cField (&fields)[N]) {
    for (const OobI2cField &field : fields) {
        // For bits 0 to 2 the width is 3 and the mask (1 << 3) - 1 = 7, so byte 0x0B gives the
        // value 3.
        const unsigned int width = field.high - field.low + 1;
        const unsigned int value = (unsigned(byte) >> field.low) & ((1u << width) - 1u);
        // A single bit is placed by its number; a wider field replaces that with a text such as
        // "0-2".
        Core::AttributeValue position(uint8_t(field.low));
        if (width > 1) {
            char text[21];
            std::snprintf(text, sizeof(text), "%d-%d", int(field.low), int(field.high));
            position = Core::AttributeValue(std::string(text));
        }
        // The bound check keeps a field wider than three bits from reading past the eight slots.
        const char *const *meta = value < 8 ? field.values[value] : nullptr;
        Core::AttributeMap extra;
        // The raw value goes along with the text, so a field shown as "Invalid" still tells what
        // its bits held.
        extra[OobTree::ATTR_NAME_BIT_VALUE] = Core::AttributeValue(int32_t(value));
        Operations::ReadDeviceDiagnosticInfo::appendBitNode(
            member, position, OobI2c::ATTR_NAME_I2C_CONFIG, meta != nullptr ? *meta : OOB_INVALID,
            extra);
    }
}

void decodeOobSide(const Core::AttributeCompositePtr &structure, const OobSide &side,
                   const unsigned char *reply, size_t size) {
    typedef Operations::ReadDeviceDiagnosticInfo Info;
    // A reply too short for the byte reads as 0, which is shown as "Invalid" and gets no bit
    // nodes.
    const uint8_t code = side.offset < size ? reply[side.offset] : 0;
    const uint8_t configuration = side.offset + 1 < size ? reply[side.offset + 1] : 0;

    // decodeStructure has to run first, because the meaning is written into the map of the member
    // it created.
    Core::AttributeCompositePtr interfaceMember = Info::findMember(structure, side.interfaceMember);
    Core::editableAttributeMap(*interfaceMember)[OobTree::ATTR_NAME_META_VALUE] =
        Core::AttributeValue(Core::AttributePair(
            *side.metaName, Core::AttributeValue(oobInterfaceText(side, code))));

    Core::AttributeCompositePtr configurationMember =
        Info::findMember(structure, side.configurationMember);
    // The same byte means different things under each interface. With a disabled or unknown
    // interface neither layout applies, so the configuration member stays without bit nodes.
    if (code == OOB_INTERFACE_PBSI)
        appendOobI2cFields(configurationMember, configuration, OOB_PBSI_FIELDS);
    else if (code == OOB_INTERFACE_MCTP)
        appendOobI2cFields(configurationMember, configuration, OOB_MCTP_FIELDS);
}

} // namespace

namespace Operations {

void ReadDeviceDiagnosticInfo::decodeOOBMessageInterface(Core::Device &controller,
                                                         Core::AttributeCompositePtr parent) {
    BMICDevice *transport = dynamic_cast<BMICDevice *>(&controller);
    if (transport == nullptr || parent.isNull())
        return;
    SenseOOBMessageInterface command;
    Core::OperationReturn result;
    executeCommandAndPublishStatus(command, *transport, result);
    if (!result.isSuccess()) {
        publishCommandError(command, OOB_STRUCTURE, parent, nullptr);
        return;
    }
    // From here on the tree is built in two passes: the plain members first, then the meanings
    // added to them by name.
    Core::AttributeCompositePtr structure = appendStructureNode(parent, OOB_STRUCTURE, nullptr);
    decodeStructure(OOB_STRUCTURE, command.buffer(), command.bufferSize(), structure,
                    controller.GetSharedThis());
    for (const OobSide &side : OOB_SIDES)
        decodeOobSide(structure, side, command.buffer(), command.bufferSize());
}

} // namespace Operations
