// The power mode decoders: the two power-mode queries and the board power
// pseudo-structure.
#include "controllerfeatureidentifiers.h"
#include "controllerinfocmds.h"
#include "interfacediagnosticmod.h"
#include "readarraycontrollerinfo.h"
#include "readdevicediagnosticinfo.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

namespace PowerTree = Interface::DiagnosticMod::AttributeComposite;
namespace PowerValues = Interface::StorageMod::ArrayController;

// Bits 0-2 of every power-mode word.
const char *const *const POWER_MODE_BIT_VALUES[] = {
    &PowerValues::ATTR_VALUE_POWER_MODE_LOW, &PowerValues::ATTR_VALUE_POWER_MODE_LOW_AUTOMATED,
    &PowerValues::ATTR_VALUE_POWER_MODE_PERFORMANT};

// One warning bit: its value while bit 6 is clear and while it is set, and
// whether it warns.
struct PowerWarningBit {
    // Bit position in the warning word, used both for the mask and as the number shown on the
    // node. Bit 6 must not get a row of its own, as it only picks between the two value columns.
    unsigned int bit;
    // Address of the constant rather than its text, so the text is fetched when a bit is decoded
    // and not when the table is set up.
    const char *const *warmValue;
    const char *const *coldValue;
    bool warns;
};
// Rows 1, 2 and 3 hold the same value in both columns, so bit 6 changes nothing for them. Row 1
// alone carries the warning status. A new row needs both columns filled, since the decoder
// dereferences whichever one bit 6 selects.
const PowerWarningBit POWER_WARNING_BITS[] = {
    {0, &PowerValues::ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_NO_REASON,
     &PowerValues::ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_NO_REASON, false},
    {1, &PowerValues::ATTR_VALUE_POWER_MODE_WARNING_TEMPERATURE_TRUE,
     &PowerValues::ATTR_VALUE_POWER_MODE_WARNING_TEMPERATURE_TRUE, true},
    {2, &PowerValues::ATTR_VALUE_POWER_MODE_WARNING_CHANGED_MODE_TRUE,
     &PowerValues::ATTR_VALUE_POWER_MODE_WARNING_CHANGED_MODE_TRUE, false},
    {3, &PowerValues::ATTR_VALUE_POWER_MODE_WARNING_CHANGED_DRIVE_TRUE,
     &PowerValues::ATTR_VALUE_POWER_MODE_WARNING_CHANGED_DRIVE_TRUE, false},
    {4, &PowerValues::ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_POWER_SAVINGS,
     &PowerValues::ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_POWER_SAVINGS, false},
    {5, &PowerValues::ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_PERFORMANCE,
     &PowerValues::ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_PERFORMANCE, false},
};
const uint32_t POWER_WARNING_COLD_BIT = 1u << 6;

// Indexed directly by bit number, so the order is part of the decoding and the length has to match
// the loop over bits 0 to 2 in decodePowerModeWords.
const char *const POWER_SURVIVAL_BIT_TEXTS[] = {"sThresholdsEnabled", "sWarningThresholdEnabled",
                                                "sCriticalThresholdEnabled"};

// GET_POWER_MODE: the decoded words' places.
const size_t POWER_OPERATIONAL_OFFSET = 0;
// The four words lie back to back, four bytes each, so a reply needs 16 bytes for the last one to
// be complete.
const size_t POWER_CONFIGURED_OFFSET = 4;
const size_t POWER_WARNING_OFFSET = 8;
const size_t POWER_SURVIVAL_OFFSET = 12;

// The little-endian word at offset; 0 past the reply.
uint32_t powerWord(const unsigned char *reply, size_t size, size_t offset) {
    uint32_t value = 0;
    // The bound is tested for each byte, so a word cut short keeps the bytes that did arrive and
    // reads zero for the rest. With a size of 6 and an offset of 4, the result is reply[4] |
    // reply[5] << 8.
    for (size_t i = 0; i < 4 && offset + i < size; ++i)
        value |= uint32_t(reply[offset + i]) << (8 * i);
    return value;
}

void appendPowerBit(const Core::AttributeCompositePtr &member, unsigned int bit, const char *label,
                    const char *value, bool warns = false) {
    Core::AttributeMap extra;
    // The status attribute is added only for a warning; other bits pass an empty map, so their
    // nodes carry no status from here.
    if (warns)
        extra[PowerTree::ATTR_NAME_STATUS] =
            Core::AttributeValue(PowerTree::ATTR_VALUE_STATUS_WARNING);
    Operations::ReadDeviceDiagnosticInfo::appendBitNode(member, Core::AttributeValue(uint8_t(bit)),
                                                        label, value, extra);
}

// One node per set bit 0-2 of a power-mode word.
void appendPowerModeBits(const Core::AttributeCompositePtr &structure, const char *memberName,
                         const char *label, uint32_t word) {
    Core::AttributeCompositePtr member =
        Operations::ReadDeviceDiagnosticInfo::findMember(structure, memberName);
    // Every set bit gets its own node, as the bits are not treated as exclusive. A word of 5 gives
    // nodes for bits 0 and 2, and a word of 0 gives none. Higher bits are ignored.
    for (unsigned int bit = 0; bit < 3; ++bit)
        if ((word & (1u << bit)) != 0)
            appendPowerBit(member, bit, label, *POWER_MODE_BIT_VALUES[bit]);
}

// Looks up its members by name in the structure, so it has to run after decodeStructure has worked
// on the same node. The names here must match the ones used there.
void decodePowerModeWords(const Core::AttributeCompositePtr &structure, const unsigned char *reply,
                          size_t size) {
    typedef Operations::ReadDeviceDiagnosticInfo Info;
    // The operational word is the pending mode, the configured one the
    // current mode: the report's display tables key their texts on these
    // labels.
    appendPowerModeBits(structure, "dwPowerModeOperational", "Pending Power Mode",
                        powerWord(reply, size, POWER_OPERATIONAL_OFFSET));
    appendPowerModeBits(structure, "dwPowerModeConfigured", "Current Power Mode",
                        powerWord(reply, size, POWER_CONFIGURED_OFFSET));

    const uint32_t warnings = powerWord(reply, size, POWER_WARNING_OFFSET);
    Core::AttributeCompositePtr warningMember = Info::findMember(structure, "dwWarningMap");
    // Read once, before the loop, because it affects the text of the other bits. A word of 0x51
    // has bits 0, 4 and 6 set: it gives two nodes, both with their cold value, and none for bit 6.
    const bool cold = (warnings & POWER_WARNING_COLD_BIT) != 0;
    for (const PowerWarningBit &row : POWER_WARNING_BITS)
        if ((warnings & (1u << row.bit)) != 0)
            appendPowerBit(warningMember, row.bit, "Power Mode Warning Map",
                           cold ? *row.coldValue : *row.warmValue, row.warns);

    const uint32_t survival = powerWord(reply, size, POWER_SURVIVAL_OFFSET);
    Core::AttributeCompositePtr survivalMember =
        Info::findMember(structure, "dwSurvivalModeThresholds");
    for (unsigned int bit = 0; bit < 3; ++bit)
        if ((survival & (1u << bit)) != 0)
            appendPowerBit(survivalMember, bit, "Survival Mode Thresholds",
                           POWER_SURVIVAL_BIT_TEXTS[bit]);
}

} // namespace

namespace Operations {

// Sends both queries one after the other. Each one that succeeds gets its own structure under
// parent, and each one that fails has its error published under the same parent, so one failure
// does not hide the other answer.
void ReadDeviceDiagnosticInfo::decodePowerMode(BMICDevice &transport,
                                               Core::AttributeCompositePtr parent) {
    if (parent.isNull())
        return;
    GetPowerMode mode;
    GetDefaultPowerMode defaultMode;
    // The transport may not be a Core::Device. In that case the handle stays empty and both
    // replies are still decoded with it.
    Core::Device *device = dynamic_cast<Core::Device *>(&transport);
    const Common::shared_ptr<Core::Device> handle =
        device != nullptr ? device->GetSharedThis() : Common::shared_ptr<Core::Device>();

    if (mode.execute(transport)) {
        Core::AttributeCompositePtr structure =
            appendStructureNode(parent, "GET_POWER_MODE", nullptr);
        decodeStructure("GET_POWER_MODE", mode.buffer(), mode.bufferSize(), structure, handle);
        decodePowerModeWords(structure, mode.buffer(), mode.bufferSize());
    } else {
        publishCommandError(mode, "GET_POWER_MODE", parent, nullptr);
    }

    // Sent whatever the first query gave.
    if (defaultMode.execute(transport)) {
        Core::AttributeCompositePtr structure =
            appendStructureNode(parent, "GET_DEFAULT_POWER_MODE", nullptr);
        decodeStructure("GET_DEFAULT_POWER_MODE", defaultMode.buffer(), defaultMode.bufferSize(),
                        structure, handle);
        // This reply is read as a single byte, not a word. An empty reply counts as 0, which adds
        // no bit nodes and avoids reading the buffer.
        const uint32_t byte = defaultMode.bufferSize() > 0 ? defaultMode.buffer()[0] : 0;
        appendPowerModeBits(structure, "bDefaultPowerMode", "Default Power Mode", byte);
    } else {
        publishCommandError(defaultMode, "GET_DEFAULT_POWER_MODE", parent, nullptr);
    }
}

// Sends no command itself: the figure comes from an attribute of the controller. The structure
// node is appended before that attribute is looked up.
void ReadDeviceDiagnosticInfo::decodeTotalBoardPower(Core::Device &controller,
                                                     Core::AttributeCompositePtr parent) {
    if (parent.isNull())
        return;
    Core::AttributeCompositePtr structure =
        appendStructureNode(parent, "TOTAL_BOARD_POWER", nullptr);
    addAttributeMember(structure, controller, PowerValues::ATTR_NAME_POWER_CONSUMPTION,
                       "PowerConsumption");
}

} // namespace Operations
