/*
 * Reads a 256-byte manufacturing record from an array controller and publishes its fields as
 * attributes of the operation's result. The filter first limits the operation to a fixed list of
 * firmware families and then leaves the decision to the FilterOFAStatus check. visit picks the
 * record format from a controller attribute, sends one command for that format and passes a copy
 * of the record to the matching decoder. The decoders use fixed offsets and do no length checks,
 * so they depend on visit having confirmed the full record size.
 */
#include "readarraycontrollermanufacturingdata.h"

#include "attributesource.h"
#include "attributevalue.h"
#include "cachelogcmds.h"
#include "diagnosticoperationsupport.h"
#include "executecommand.h"
#include "interfacediagnosticmod.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "schemaarraycontroller.h"
#include "sharedfilters.h"
#include "stringutils.h"
#include "transport.h"

#include <cstdint>
#include <string>

namespace Interface {
namespace DiagnosticMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_MANUFACTURING_WWID);
INTERFACE_IDENTIFIER(ATTR_NAME_MANUFACTURING_SERIAL_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_MANUFACTURING_SPARE_PART_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_MANUFACTURING_WELLNESS_LOG);
INTERFACE_IDENTIFIER(ATTR_NAME_MANUFACTURING_BOARD_REVISION);
INTERFACE_IDENTIFIER(ATTR_NAME_MANUFACTURING_PART_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_MANUFACTURING_1_WWID);
INTERFACE_IDENTIFIER(ATTR_NAME_MANUFACTURING_1_CARD_NAME);
INTERFACE_IDENTIFIER(ATTR_NAME_MANUFACTURING_1_MANUFACTURER);
INTERFACE_IDENTIFIER(ATTR_NAME_MANUFACTURING_1_SERIAL_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_MANUFACTURING_1_PART_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_MANUFACTURING_1_MODEL);
INTERFACE_IDENTIFIER(ATTR_NAME_MANUFACTURING_1_CARD_SKU);
INTERFACE_IDENTIFIER(ATTR_NAME_MANUFACTURING_1_DATA_WIDTH);
} // namespace ArrayController
} // namespace DiagnosticMod
} // namespace Interface

namespace {

namespace MfgIds = Interface::DiagnosticMod::ArrayController;
namespace MfgController = Interface::StorageMod::ArrayController;
namespace MfgResult = Interface::KORALMod::OperationReturn;

// Both the least a reply must hold and the number of bytes copied from it. The highest byte read
// is 219 in the OEM1 layout and 65 in the default one, so any new field has to end within this
// size.
const size_t MFG_RECORD_SIZE = 256;

const char *const MFG_FAMILIES[] = {
    MfgController::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR,
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OEM1",
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SEVRANTH",
};

// A text field's place in the record, in bytes from its start. Nothing checks it when used, so
// offset plus width must not exceed MFG_RECORD_SIZE.
struct MfgField {
    const char *name;
    size_t offset;
    size_t width;
};

void mfgPublish(Core::OperationReturn &result, const char *name,
                const Core::AttributeValue &value) {
    Core::AttributePublisher::publishAttribute(result, Core::AttributePair(name, value), false);
}

// Copies exactly width bytes. Padding and zero bytes are kept, since the length is given and no
// terminator is looked for; trimming is left to the caller.
std::string mfgBytes(const unsigned char *record, const MfgField &field) {
    return std::string(reinterpret_cast<const char *>(record) + field.offset, field.width);
}

// The fields fill bytes 0 to 65 without gaps: the WWID in 0 to 7, serial number from 8, spare part
// from 23, wellness log from 38, board revision at 50 and part number from 51. Text is published
// with its padding.
void mfgDecodeDefault(const unsigned char *record, Core::OperationReturn &result) {
    const MfgField serial = {MfgIds::ATTR_NAME_MANUFACTURING_SERIAL_NUMBER, 8, 15};
    const MfgField spare = {MfgIds::ATTR_NAME_MANUFACTURING_SPARE_PART_NUMBER, 23, 15};
    const MfgField wellness = {MfgIds::ATTR_NAME_MANUFACTURING_WELLNESS_LOG, 38, 12};
    const MfgField part = {MfgIds::ATTR_NAME_MANUFACTURING_PART_NUMBER, 51, 15};
    mfgPublish(result, serial.name, Core::AttributeValue(mfgBytes(record, serial)));
    // These eight bytes are binary, so they are turned into hex text instead of being copied like
    // the text fields.
    mfgPublish(result, MfgIds::ATTR_NAME_MANUFACTURING_WWID,
               Core::AttributeValue(bytesToHexString(record, 8, "")));
    mfgPublish(result, spare.name, Core::AttributeValue(mfgBytes(record, spare)));
    mfgPublish(result, wellness.name, Core::AttributeValue(mfgBytes(record, wellness)));
    // A number in one byte, published as decimal text: a byte of 0x1F becomes "31".
    mfgPublish(result, MfgIds::ATTR_NAME_MANUFACTURING_BOARD_REVISION,
               Core::AttributeValue(std::to_string(unsigned(record[50]))));
    mfgPublish(result, part.name, Core::AttributeValue(mfgBytes(record, part)));
}

void mfgDecodeOem1(const unsigned char *record, Core::OperationReturn &result) {
    // A nonzero first byte ends the decoding before anything is published. The result keeps the
    // status the command gave it.
    if (record[0] != 0)
        return;
    const MfgField wwid = {MfgIds::ATTR_NAME_MANUFACTURING_1_WWID, 1, 32};
    mfgPublish(result, wwid.name,
               Core::AttributeValue(Common::trimLeadingZeros(mfgBytes(record, wwid))));
    // Each offset is the previous offset plus its width, for example 33 + 96 = 129 and 129 + 8 =
    // 137, so changing one width moves every later row. These fields are trimmed at the end,
    // unlike the WWID, which is trimmed at the front.
    const MfgField trimmed[] = {
        {MfgIds::ATTR_NAME_MANUFACTURING_1_CARD_NAME, 33, 96},
        {MfgIds::ATTR_NAME_MANUFACTURING_1_MANUFACTURER, 129, 8},
        {MfgIds::ATTR_NAME_MANUFACTURING_1_SERIAL_NUMBER, 137, 12},
        {MfgIds::ATTR_NAME_MANUFACTURING_1_PART_NUMBER, 149, 12},
        {MfgIds::ATTR_NAME_MANUFACTURING_1_MODEL, 161, 12},
        {MfgIds::ATTR_NAME_MANUFACTURING_1_CARD_SKU, 173, 12},
    };
    for (const MfgField &field : trimmed)
        mfgPublish(result, field.name,
                   Core::AttributeValue(Common::trimRight(mfgBytes(record, field))));
    // Little-endian, low byte at 218: bytes 0x08 and 0x01 give 0x0108, which is 264.
    mfgPublish(result, MfgIds::ATTR_NAME_MANUFACTURING_1_DATA_WIDTH,
               Core::AttributeValue(uint16_t(record[218] | (record[219] << 8))));
}

class WriteReadArrayControllerManufacturingDataFilter : public Core::Filter {
public:
    Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
        Core::FilterReturn verdict;
        bool known = false;
        // A null device, a missing family attribute and a family not in the list all leave known
        // false and so end with the same reason.
        if (!device.isNull() &&
            device->hasAttribute(MfgController::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY)) {
            const std::string family =
                device->getAttributeAsString(MfgController::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY);
            for (const char *each : MFG_FAMILIES)
                known = known || family == each;
        }
        if (!known) {
            publishUnavailableReason(verdict,
                                     Interface::DiagnosticMod::UnavailableOperationReason::
                                         ATTR_VALUE_UNAVAILABLE_REASON_FEATURE_NOT_SUPPORTED);
            return verdict;
        }
        // Reached only with a non-null device, because known can become true only after the null
        // test above.
        return FilterOFAStatus(0).apply(device);
    }
};

} // namespace

namespace Operations {

ReadArrayControllerManufacturingData::ReadArrayControllerManufacturingData()
    : Core::DeviceOperation(0) {}

ReadArrayControllerManufacturingData::~ReadArrayControllerManufacturingData() {}

std::string ReadArrayControllerManufacturingData::name() {
    return MfgIds::OPERATION_READ_ARRAY_CONTROLLER_MANUFACTURING_DATA;
}

int ReadArrayControllerManufacturingData::type() { return TYPE_READ; }

Common::shared_ptr<Core::Filter> ReadArrayControllerManufacturingData::pFilterImpl() const {
    return Common::shared_ptr<Core::Filter>(new WriteReadArrayControllerManufacturingDataFilter);
}

Common::shared_ptr<Core::Capability>
ReadArrayControllerManufacturingData::pCapabilityImpl(Common::shared_ptr<Core::Device>) {
    return Common::shared_ptr<Core::Capability>(new Core::Capability);
}

Core::OperationReturn ReadArrayControllerManufacturingData::visit(Schema::ArrayController &device) {
    Core::OperationReturn result(MfgResult::ATTR_VALUE_STATUS_SUCCESS);
    // Stays unknown unless one of the two attribute values matches, which is what the test below
    // relies on to stop before a command is built.
    uint8_t format = MANUFACTURING_DATA_FORMAT_UNKNOWN;
    if (device.hasAttributeValue(
            MfgController::ATTR_NAME_CONTROLLER_MANUFACTURING_DATA_FORMAT,
            MfgController::ATTR_VALUE_CONTROLLER_MANUFACTURING_DATA_FORMAT_DEFAULT))
        format = MANUFACTURING_DATA_FORMAT_DEFAULT;
    else if (device.hasAttributeValue(
                 MfgController::ATTR_NAME_CONTROLLER_MANUFACTURING_DATA_FORMAT,
                 MfgController::ATTR_VALUE_CONTROLLER_MANUFACTURING_DATA_FORMAT_OEM1))
        format = MANUFACTURING_DATA_FORMAT_OEM1;
    // A format the controller does not name is never asked for.
    if (format == MANUFACTURING_DATA_FORMAT_UNKNOWN) {
        result = Core::OperationReturn(MfgResult::ATTR_VALUE_STATUS_FAILURE);
        return result;
    }

    GetManufacturingData command(format);
    BMICDevice &transport = device;
    executeCommandAndPublishStatus(command, transport, result);
    // A reply that is missing or shorter than the record returns with the command's status and no
    // fields, so a successful status alone does not mean that fields are present.
    if (!result.isSuccess() || command.buffer() == nullptr ||
        command.bufferSize() < MFG_RECORD_SIZE)
        return result;
    // The explicit length keeps zero bytes and cuts a longer reply to the record. The pointer
    // taken below points into this string, so the string must stay alive and unchanged until
    // decoding ends.
    const std::string record(reinterpret_cast<const char *>(command.buffer()), MFG_RECORD_SIZE);
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(record.data());
    if (format == MANUFACTURING_DATA_FORMAT_DEFAULT)
        mfgDecodeDefault(bytes, result);
    else
        mfgDecodeOem1(bytes, result);
    return result;
}

} // namespace Operations
