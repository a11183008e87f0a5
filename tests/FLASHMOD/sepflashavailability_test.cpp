#include "writeflashsepfirmware.h"
#include "writeresetsep.h"

#include "FLASHMOD/sepflashtestsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SEPFlashTest;

namespace {

namespace HBA = Interface::StorageMod::HostBusAdapter;

const char *const BELOW_MINIMUM =
    "ATTR_VALUE_UNAVAILABLE_REASON_SEP_FIRMWARE_BELOW_MINIMUM_REVISION";
const char *const NOT_APPLICABLE = "ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE";
const char *const UPGRADE = "ATTR_VALUE_UNAVAILABLE_REASON_REQUIRE_CONTROLLER_FIRMWARE_UPGRADE";
const char *const CANNOT_RESET = "ATTR_VALUE_UNAVAILABLE_REASON_SEP_CANNOT_BE_RESET";

class SEPFlashAvailabilityTest : public SEPFlashBench {
protected:
    std::string flashVerdict(const Common::shared_ptr<Core::Device> &device) {
        Operations::WriteFlashSEPFirmware operation;
        return verdictText(operation.pFilterImpl()->apply(device));
    }
    std::string resetVerdict(const Common::shared_ptr<Core::Device> &device) {
        Operations::WriteResetSEP operation;
        return verdictText(operation.pFilterImpl()->apply(device));
    }
    std::vector<std::string> description(const Common::shared_ptr<Core::Device> &device) {
        Operations::WriteFlashSEPFirmware operation;
        return describe(operation.pCapabilityImpl(device));
    }
    Common::shared_ptr<Core::Device> adapter(const char *type) {
        const Common::shared_ptr<Core::Device> held = csmiAdapter();
        SchemaTest::setText(*held, HBA::ATTR_NAME_ADAPTER_TYPE, type);
        return held;
    }
    Common::shared_ptr<Core::Device> controller() { return controllerDevice->GetSharedThis(); }
};

const std::vector<std::string> FILE_CLASS = {
    "ATTR_NAME_FIRMWARE_FILE_NAME ATTR_VALUE_INSTANCE_TYPE_FILE ATTR_VALUE_INSTANCE_RANGE_OPEN",
    "  = \"\" default"};

} // namespace

// The filter on controllers, adapters and SEPs: the adapter must be a CSMI
// one, before any product test; the array controller must pass its status
// filters and the controller firmware gate; a controller needs a SEP that
// can be flashed; a SEP needs a product row and its minimum revision.
TEST_F(SEPFlashAvailabilityTest, FilterOnControllerAdapterAndSEP) {
    EXPECT_EQ(BELOW_MINIMUM, flashVerdict(controller())); // no SEP at all
    addSEP("LOW", 3, EF_BINARY, "0.01");
    EXPECT_EQ(BELOW_MINIMUM, flashVerdict(controller()));
    EXPECT_EQ(BELOW_MINIMUM, flashVerdict(seps["LOW"]));
    addSEP("OK", 4, EF_BINARY, "1.00");
    EXPECT_EQ("available", flashVerdict(controller()));
    EXPECT_EQ("available", flashVerdict(seps["OK"]));

    Interface::StorageMod::GlobalCapabilityMaskClass::m_EnableAnySEPFlash = false;
    addSEP("ODD", 5, "NO ROW PRODUCT  ");
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_SEP_NOT_FLASHABLE", flashVerdict(seps["ODD"]));
    Interface::StorageMod::GlobalCapabilityMaskClass::m_EnableAnySEPFlash = true;
    EXPECT_EQ("available", flashVerdict(seps["ODD"]));

    // The controller firmware gate.
    setOnController({{AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                      "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_WENDIRAX"},
                     {"ATTR_NAME_FIRMWARE_VERSION", "1.93"}});
    EXPECT_EQ(UPGRADE, flashVerdict(seps["OK"]));
    EXPECT_EQ(UPGRADE, flashVerdict(controller()));
    setOnController({{"ATTR_NAME_FIRMWARE_VERSION", "1.94"}});
    EXPECT_EQ("available", flashVerdict(seps["OK"]));
    // A controller that is not OK.
    setOnController({{AC::ATTR_NAME_STATUS, "ATTR_VALUE_STATUS_FAILED"}});
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK | Controller attr "
              "ATTR_NAME_STATUS is not OK",
              flashVerdict(seps["OK"]));

    // Behind an adapter: only a CSMI adapter, and no controller gate.
    const Common::shared_ptr<Core::Device> generic =
        adapter(HBA::ATTR_VALUE_ADAPTER_TYPE_GENERIC_HBA);
    addSEP("G", 6, EF_BINARY, "0.01", generic.get());
    EXPECT_EQ(NOT_APPLICABLE, flashVerdict(seps["G"]));
    EXPECT_EQ(NOT_APPLICABLE, flashVerdict(generic));
    SchemaTest::setText(*generic, HBA::ATTR_NAME_ADAPTER_TYPE,
                        HBA::ATTR_VALUE_ADAPTER_TYPE_CSMI_HBA);
    EXPECT_EQ(BELOW_MINIMUM, flashVerdict(seps["G"]));
    SchemaTest::setText(*seps["G"], SepIds::ATTR_NAME_FIRMWARE_REVISION, "0.02");
    EXPECT_EQ("available", flashVerdict(seps["G"]));
    EXPECT_EQ("available", flashVerdict(generic));
}

// The controller's description offers the SEPs that can be flashed by unique
// id, the products whose every SEP can be flashed (then "UNKNOWN"), the
// reset options under a reset-capable product, the parallel bound up to the
// number offered and the flash type; with nothing to offer it is empty.
TEST_F(SEPFlashAvailabilityTest, ControllerDescription) {
    EXPECT_TRUE(description(controller()).empty());
    addSEP("A", 3, EF_BINARY, "1.00");
    addSEP("B", 4, EF_BINARY, "0.01");
    addSEP("C", 5, MODE_7, "1.00");
    const std::vector<std::string> expected = {
        "ATTR_NAME_PRODUCT_ID ATTR_VALUE_INSTANCE_TYPE_STRING ATTR_VALUE_INSTANCE_RANGE_CLOSED",
        std::string("  = \"") + MODE_7 + "\"",
        "  = \"UNKNOWN\"",
        "ATTR_NAME_UNIQUE_ID ATTR_VALUE_INSTANCE_TYPE_DEVICE ATTR_VALUE_INSTANCE_RANGE_CLOSED "
        "(not single and absolute)",
        "  = \"AC:7,S:3\"",
        "  = \"AC:7,S:5\"",
        FILE_CLASS[0],
        FILE_CLASS[1],
        "ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE ATTR_VALUE_INSTANCE_TYPE_NUMERIC "
        "ATTR_VALUE_INSTANCE_RANGE_OPEN min 0 max 2",
        "  = \"0\" default",
        "ATTR_NAME_FLASH_TYPE ATTR_VALUE_INSTANCE_TYPE_STRING ATTR_VALUE_INSTANCE_RANGE_CLOSED",
        "  = \"ATTR_VALUE_FLASH_TYPE_SERIAL\" default current",
        "  = \"ATTR_VALUE_FLASH_TYPE_PARALLEL\"",
    };
    EXPECT_EQ(expected, description(controller()));

    // Once B can be flashed too, its reset-capable product is offered with
    // the reset options below it.
    SchemaTest::setText(*seps["B"], SepIds::ATTR_NAME_FIRMWARE_REVISION, "0.02");
    const std::vector<std::string> lines = description(controller());
    const std::vector<std::string> product = {
        std::string("  = \"") + EF_BINARY + "\"",
        "    ATTR_NAME_RESET_SEP ATTR_VALUE_INSTANCE_TYPE_STRING ATTR_VALUE_INSTANCE_RANGE_CLOSED",
        "      = \"ATTR_VALUE_RESET_SEP_TRUE\"",
        "      = \"ATTR_VALUE_RESET_SEP_FALSE\" default",
        "    ATTR_NAME_DISABLE_HOTPLUG_EVENTS ATTR_VALUE_INSTANCE_TYPE_STRING "
        "ATTR_VALUE_INSTANCE_RANGE_CLOSED",
        "      = \"ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE\" default",
        "      = \"ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_FALSE\""};
    ASSERT_GE(lines.size(), 1 + product.size());
    EXPECT_EQ(product, std::vector<std::string>(lines.begin() + 1, lines.begin() + 1 + 7));
    EXPECT_NE(lines.end(),
              std::find(lines.begin(), lines.end(),
                        "ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE ATTR_VALUE_INSTANCE_TYPE_NUMERIC "
                        "ATTR_VALUE_INSTANCE_RANGE_OPEN min 0 max 3"));
}

// A SEP's description names its file, and the reset options only for a
// reset-capable product; behind an adapter never the hot-plug one.
TEST_F(SEPFlashAvailabilityTest, SEPDescription) {
    addSEP("R", 3, EF_BINARY);
    addSEP("N", 4, EF_ACCEPT);
    std::vector<std::string> withReset = FILE_CLASS;
    withReset.insert(
        withReset.end(),
        {"ATTR_NAME_RESET_SEP ATTR_VALUE_INSTANCE_TYPE_STRING ATTR_VALUE_INSTANCE_RANGE_CLOSED",
         "  = \"ATTR_VALUE_RESET_SEP_TRUE\"", "  = \"ATTR_VALUE_RESET_SEP_FALSE\" default"});
    std::vector<std::string> withHotplug = withReset;
    withHotplug.insert(withHotplug.end(),
                       {"ATTR_NAME_DISABLE_HOTPLUG_EVENTS ATTR_VALUE_INSTANCE_TYPE_STRING "
                        "ATTR_VALUE_INSTANCE_RANGE_CLOSED",
                        "  = \"ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE\" default",
                        "  = \"ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_FALSE\""});
    EXPECT_EQ(withHotplug, description(seps["R"]));
    EXPECT_EQ(FILE_CLASS, description(seps["N"]));
    const Common::shared_ptr<Core::Device> csmi = adapter(HBA::ATTR_VALUE_ADAPTER_TYPE_CSMI_HBA);
    addSEP("H", 5, EF_BINARY, "1.00", csmi.get());
    EXPECT_EQ(withReset, description(seps["H"]));
    Operations::WriteFlashSEPFirmware operation;
    EXPECT_EQ("OPERATION_WRITE_FLASH_SEP_FIRMWARE", operation.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_WRITE, operation.type());
    EXPECT_EQ(7, operation.flags());
}

// The SEP reset: only SEPs of mode 0xEF products at their minimum revision;
// behind an array controller also the controller's status and its reset
// gate, behind an adapter neither. Performed, one WRITE BUFFER mode 0x0F
// without data; a failure leaves the command's status.
TEST_F(SEPFlashAvailabilityTest, SEPReset) {
    addSEP("EF", 3, EF_BINARY, "1.00");
    addSEP("LOW", 4, EF_BINARY, "0.01");
    addSEP("SEVEN", 5, MODE_7, "2.00");
    EXPECT_EQ("available", resetVerdict(seps["EF"]));
    EXPECT_EQ(CANNOT_RESET, resetVerdict(seps["LOW"]));
    EXPECT_EQ(CANNOT_RESET, resetVerdict(seps["SEVEN"]));
    EXPECT_EQ("available", resetVerdict(controller()));        // not a SEP: nothing more to test
    setOnController({{"ATTR_NAME_FIRMWARE_VERSION", "0.01"}}); // KARBISTO needs 0.02
    EXPECT_EQ(UPGRADE, resetVerdict(seps["EF"]));
    setOnController({{AC::ATTR_NAME_STATUS, "ATTR_VALUE_STATUS_FAILED"}});
    EXPECT_NE(
        std::string::npos,
        resetVerdict(seps["EF"]).find("ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK"));

    const Common::shared_ptr<Core::Device> csmi = adapter(HBA::ATTR_VALUE_ADAPTER_TYPE_CSMI_HBA);
    addSEP("H", 6, EF_BINARY, "1.00", csmi.get());
    EXPECT_EQ("available", resetVerdict(seps["H"]));

    Core::OperationReturn result = performOnSEP("EF", new Operations::WriteResetSEP, {});
    EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"}),
              attributesOf(result));
    EXPECT_EQ((std::vector<std::string>{"mode F at 0 len 0"}), sink.piecesOf("EF"));
    sink.script("EF", {Answer::flashError(3)});
    result = performOnSEP("EF", new Operations::WriteResetSEP, {});
    EXPECT_EQ("ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR",
              result.getAttributeAsString(Result::ATTR_NAME_STATUS));
    EXPECT_EQ("5", result.getAttributeAsString("ATTR_NAME_SCSI_SENSE_KEY"));
    EXPECT_TRUE(bmicOpcodes().empty());
    Operations::WriteResetSEP operation;
    EXPECT_EQ("OPERATION_WRITE_RESET_SEP", operation.name());
    EXPECT_EQ(7, operation.flags());
}
