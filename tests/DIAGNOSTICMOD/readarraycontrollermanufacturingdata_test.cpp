#include "readarraycontrollermanufacturingdata.h"

#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemaarraycontroller.h"

#include "DIAGNOSTICMOD/diagnosticreadtestsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

namespace Mfg = Interface::DiagnosticMod::ArrayController;
namespace AC = Interface::StorageMod::ArrayController;
namespace Result = Interface::KORALMod::OperationReturn;
using Sim::Bytes;
using Sim::SimBmicAnswer;

const uint8_t MANUFACTURING = 0x82;

void put(Bytes &record, size_t offset, const std::string &text) {
    std::copy(text.begin(), text.end(), record.begin() + offset);
}

// The result's attributes but the status, "name=value" without ATTR_NAME_.
std::map<std::string, std::string> fieldsOf(const Core::OperationReturn &result) {
    std::map<std::string, std::string> out;
    for (const std::string &entry : DiagnosticReadTest::attributesOf(result))
        if (entry.compare(0, 24, "ATTR_NAME_MANUFACTURING_") == 0)
            out[entry.substr(24, entry.find('=') - 24)] = entry.substr(entry.find('=') + 1);
    return out;
}

class ReadManufacturingDataTest : public DiagnosticReadTest::Bench {
protected:
    void format(const char *value) {
        SchemaTest::setText(*controllerDevice, AC::ATTR_NAME_CONTROLLER_MANUFACTURING_DATA_FORMAT,
                            value);
    }
    Core::OperationReturn perform() { return controllerDevice->Perform(&operation); }

    Operations::ReadArrayControllerManufacturingData operation;
};

} // namespace

// DEFAULT: texts byte for byte (NULs kept), the identifier in hex, the board
// revision in decimal; the command carries format 0 in byte 9.
TEST_F(ReadManufacturingDataTest, DefaultRecordIsPublishedByteForByte) {
    format(AC::ATTR_VALUE_CONTROLLER_MANUFACTURING_DATA_FORMAT_DEFAULT);
    Bytes record(256, 0);
    const Bytes wwid = {0x05, 0x00, 0x1A, 0xFF, 0x10, 0x20, 0x30, 0x0B};
    std::copy(wwid.begin(), wwid.end(), record.begin());
    put(record, 8, "SN12345678");
    put(record, 23, "SPARE-0000001  ");
    put(record, 38, "WELLNESS-LOG");
    record[50] = 0xFF;
    put(record, 51, "PART-77");
    ctrl->setBmicReply(MANUFACTURING, 1, 0x000, record);
    Core::OperationReturn result = perform();
    EXPECT_TRUE(result.isSuccess());
    const std::map<std::string, std::string> expected = {
        {"WWID", "05001AFF1020300B"},
        {"SERIAL_NUMBER", std::string("SN12345678\0\0\0\0\0", 15)},
        {"SPARE_PART_NUMBER", "SPARE-0000001  "},
        {"WELLNESS_LOG", "WELLNESS-LOG"},
        {"BOARD_REVISION", "255"},
        {"PART_NUMBER", std::string("PART-77\0\0\0\0\0\0\0\0", 15)},
    };
    EXPECT_EQ(expected, fieldsOf(result));
    const std::vector<Sim::SimBmicCommand> sent = ctrl->bmicCommandsFor(MANUFACTURING);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ((Bytes{0x26, 0, 0, 0, 0, 1, 0x82, 0x01, 0x00, 0x00}), sent[0].cdb);
}

// OEM1: leading zeros of the identifier and trailing blanks and NULs of the
// texts dropped, empty texts left out, the data width a number; a record
// whose status byte is not 0 gives success with nothing.
TEST_F(ReadManufacturingDataTest, Oem1RecordIsTrimmed) {
    format(AC::ATTR_VALUE_CONTROLLER_MANUFACTURING_DATA_FORMAT_OEM1);
    Bytes record(256, 0);
    put(record, 1, "00000000000000005000C5001234ABCD");
    put(record, 33, std::string("CARD NAME OF TWENTYX") + std::string(76, ' '));
    put(record, 129, "MAKER \t ");
    put(record, 137, "SER-1");
    put(record, 149, "PN 2  ");
    put(record, 161, "MODEL");
    put(record, 173, "            ");
    record[218] = 0x40;
    ctrl->setBmicReply(MANUFACTURING, 1, 0x100, record);
    Core::OperationReturn result = perform();
    EXPECT_TRUE(result.isSuccess());
    const std::map<std::string, std::string> expected = {
        {"1_WWID", "5000C5001234ABCD"}, {"1_CARD_NAME", "CARD NAME OF TWENTYX"},
        {"1_MANUFACTURER", "MAKER"},    {"1_SERIAL_NUMBER", "SER-1"},
        {"1_PART_NUMBER", "PN 2"},      {"1_MODEL", "MODEL"},
        {"1_DATA_WIDTH", "64"},
    };
    EXPECT_EQ(expected, fieldsOf(result));
    EXPECT_EQ(0x01, ctrl->bmicCommandsFor(MANUFACTURING)[0].cdb[9]);

    freshController("all zeros identifier, status 1");
    format(AC::ATTR_VALUE_CONTROLLER_MANUFACTURING_DATA_FORMAT_OEM1);
    Bytes zeros(256, 0);
    put(zeros, 1, std::string(32, '0'));
    ctrl->setBmicReply(MANUFACTURING, 1, 0x100, zeros);
    result = perform();
    EXPECT_EQ(0u, fieldsOf(result).count("1_WWID"));
    EXPECT_EQ(0u, fieldsOf(result).count("1_CARD_NAME"));
    zeros[0] = 1;
    ctrl->setBmicReply(MANUFACTURING, 1, 0x100, zeros);
    result = perform();
    EXPECT_TRUE(result.isSuccess());
    EXPECT_TRUE(fieldsOf(result).empty());
}

// Without a known format nothing is sent and the result fails; a failed
// command leaves its status.
TEST_F(ReadManufacturingDataTest, UnknownFormatSendsNothing) {
    for (const char *value : {static_cast<const char *>(nullptr), "ATTR_VALUE_SOMETHING"}) {
        freshController(value != nullptr ? value : "(absent)");
        if (value != nullptr)
            format(value);
        Core::OperationReturn result = perform();
        EXPECT_EQ("ATTR_VALUE_STATUS_FAILURE",
                  result.getAttributeAsString(Result::ATTR_NAME_STATUS));
        EXPECT_TRUE(fieldsOf(result).empty());
        EXPECT_TRUE(ctrl->bmicCommands().empty());
    }
    freshController("command fails");
    format(AC::ATTR_VALUE_CONTROLLER_MANUFACTURING_DATA_FORMAT_DEFAULT);
    ctrl->queueBmicAnswer(MANUFACTURING, SimBmicAnswer::checkCondition(5, 0x24, 0));
    Core::OperationReturn result = perform();
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ("36", result.getAttributeAsString(Result::ATTR_NAME_SCSI_ASC));
    EXPECT_TRUE(fieldsOf(result).empty());
}

TEST_F(ReadManufacturingDataTest, FilterTakesThreeFamilies) {
    struct Row {
        const char *family;
        const char *ofa;
        const char *reason;
    };
    const Row rows[] = {
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR", nullptr, "available"},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OEM1", nullptr, "available"},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SEVRANTH", nullptr, "available"},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO", nullptr,
         "ATTR_VALUE_UNAVAILABLE_REASON_FEATURE_NOT_SUPPORTED"},
        {nullptr, nullptr, "ATTR_VALUE_UNAVAILABLE_REASON_FEATURE_NOT_SUPPORTED"},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR", "ATTR_VALUE_OFA_STATUS_ACTIVATING",
         "ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.reason, DiagnosticReadTest::verdictOnController(
                                  *operation.pFilterImpl(),
                                  {{AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, row.family},
                                   {AC::ATTR_NAME_OFA_STATUS, row.ofa}}))
            << (row.family != nullptr ? row.family : "(absent)");
}
