/*
 * Walks the System Slots records of the SMBIOS data and adds a Slot device to the server for each
 * record found. The publisher object finds the records and decodes their fields by byte offset,
 * while the visit maps those fields to slot attributes.
 */
#include "discoverslot.h"

#include "adapterfields.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "schemaslot.h"
#include "serversmbiosinfopublisher.h"

#include <cstdint>

namespace Interface {
namespace StorageMod {
namespace Slot {
INTERFACE_IDENTIFIER(ATTR_VALUE_SLOT_IN_USE_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_SLOT_IN_USE_FALSE);
} // namespace Slot
} // namespace StorageMod
} // namespace Interface

namespace {

namespace SL = Interface::StorageMod::Slot;

// This is the SMBIOS structure type to search for, not an offset into a record.
const uint8_t SYSTEM_SLOTS = 9;
// Fields of a System Slots record (byte offsets).
const uint8_t DESIGNATION = 0x04;
const uint8_t SLOT_TYPE = 0x05;
const uint8_t CURRENT_USAGE = 0x07;
const uint8_t SLOT_ID = 0x09;
const uint8_t SEGMENT_GROUP = 0x0D;
const uint8_t BUS_NUMBER = 0x0F;
const uint8_t DEVICE_FUNCTION = 0x10;
// Unlike the constants above it, this is a value: the content of the CURRENT_USAGE byte that means
// the slot is occupied.
const uint8_t IN_USE = 4;

// Keeps the number's own type, so byte fields and word fields reach AttributeValue as they were
// read.
template <class T> void publishValue(Core::Device &device, const char *name, T value) {
    device.addAttribute(Core::AttributePair(name, Core::AttributeValue(value)));
}

} // namespace

namespace Operations {

DiscoverSlot::DiscoverSlot()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

DiscoverSlot::~DiscoverSlot() {}

std::string DiscoverSlot::name() { return SL::OPERATION_DISCOVER_SLOTS; }

int DiscoverSlot::type() { return TYPE_DISCOVER; }

Core::OperationReturn DiscoverSlot::visit(Schema::Server &server) {
    ServerSMBIOSInfoPublisher publisher;
    const uint8_t *cursor = nullptr;
    // The cursor is declared outside the loop because it carries the position from one search to
    // the next. It starts as null, and the walk ends when findStructure returns null.
    while (const uint8_t *record = publisher.findStructure(SYSTEM_SLOTS, cursor)) {
        // An SMBIOS record stores a string number at this offset, not the text itself, so the
        // field is read with structureString. The text is also what the Slot is constructed with.
        const std::string designation = publisher.structureString(record, DESIGNATION);
        Schema::Slot *slot = new Schema::Slot(designation);
        AdapterFields::publish(*slot, SL::ATTR_NAME_SLOT_DESIGNATION, designation);
        // Any usage code other than 4 is published as not in use, including the codes for
        // available and unknown.
        AdapterFields::publish(*slot, SL::ATTR_NAME_SLOT_IN_USE,
                               publisher.structureByte(record, CURRENT_USAGE) == IN_USE
                                   ? SL::ATTR_VALUE_SLOT_IN_USE_TRUE
                                   : SL::ATTR_VALUE_SLOT_IN_USE_FALSE);
        publishValue(*slot, SL::ATTR_NAME_SLOT_TYPE, publisher.structureByte(record, SLOT_TYPE));
        publishValue(*slot, SL::ATTR_NAME_SLOT_ID, publisher.structureWord(record, SLOT_ID));
        publishValue(*slot, SL::ATTR_NAME_SLOT_BUS, publisher.structureByte(record, BUS_NUMBER));
        publishValue(*slot, SL::ATTR_NAME_SLOT_DEVICE_FUNCTION,
                     publisher.structureByte(record, DEVICE_FUNCTION));
        publishValue(*slot, SL::ATTR_NAME_SLOT_SEGMENT_NUMBER,
                     publisher.structureWord(record, SEGMENT_GROUP));
        // The slot is a raw pointer up to here; wrapping it in a DevicePtr hands it over to shared
        // ownership.
        server.AddDevice(Core::DevicePtr(slot));
    }
    return Core::OperationReturn(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
}

} // namespace Operations
