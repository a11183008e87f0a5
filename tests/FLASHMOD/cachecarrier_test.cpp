#include "writeflashFBWCfirmware.h"
#include "writeflashdrivezentacarrier.h"

#include "FLASHMOD/drivetestsupport.h"

#include "flashregistration.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

using namespace FlashTest;

namespace {

const uint8_t FLASH_MODULE = 0x6C;

Bytes moduleImage(size_t size) {
    Bytes out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = uint8_t(i * 13 + 5);
    return out;
}

class CacheAndCarrierTest : public DriveBench {
protected:
    void SetUp() override {
        DriveBench::SetUp();
        registerDeviceFlashErrorStatus();
    }
    static Arguments bufferOf(const Bytes &image) {
        return {{"ATTR_NAME_BUFFER_ADDRESS", addressOf(image.data())},
                {"ATTR_NAME_BUFFER_SIZE", std::to_string(image.size())}};
    }
};

// The cache module takes the whole image in one write, parameter 0, the
// image's length in the command block; a carrier the same, addressed to its
// drive: number 291 gives the parameter bytes 23 01 00 00 and index byte 01.
TEST_F(CacheAndCarrierTest, OneCommandCarriesTheImage) {
    ctrl->acceptBmicWrite(FLASH_MODULE);
    const Bytes cacheImage = moduleImage(49152);
    Core::OperationReturn result = perform(new Operations::WriteFlashFBWC, bufferOf(cacheImage));
    EXPECT_EQ(std::vector<std::string>{"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"},
              attributesOf(result));
    std::vector<Sim::SimBmicCommand> sent = ctrl->bmicCommandsFor(FLASH_MODULE);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ((Bytes{0x27, 0x00, 0x00, 0x00, 0x00, 0x00, 0x6C, 0xC0, 0x00, 0x00}), sent[0].cdb);
    EXPECT_EQ(cacheImage, sent[0].dataOut);

    freshController("carrier", 128);
    makeDrive(291);
    ctrl->acceptBmicWrite(FLASH_MODULE);
    const Bytes carrierImage = moduleImage(1000);
    result = performOnDrive(new Operations::WriteFlashDriveZentaCarrier, bufferOf(carrierImage));
    EXPECT_EQ(std::vector<std::string>{"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"},
              attributesOf(result));
    sent = ctrl->bmicCommandsFor(FLASH_MODULE);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ((Bytes{0x27, 0x00, 0x23, 0x01, 0x00, 0x00, 0x6C, 0x03, 0xE8, 0x01}), sent[0].cdb);
    EXPECT_EQ(carrierImage, sent[0].dataOut);
}

// Refused before any command: missing buffer arguments (only the file name
// set counts as missing), an address of 0, an image the 16-bit length cannot
// carry; the carrier also a drive without a readable number. A failed
// command reports its status, the flash-error row included.
TEST_F(CacheAndCarrierTest, RefusalsAndFailures) {
    const Bytes image = moduleImage(64);
    const std::string address = addressOf(image.data());
    const std::string missingSize = "ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_SIZE";
    const std::string missing = "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_MISSING";
    const std::string invalid = "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_INVALID";
    const struct {
        const char *name;
        Arguments arguments;
        std::vector<std::string> expected;
    } rows[] = {
        {"nothing", {}, {missingSize, missing}},
        {"file name only",
         {{"ATTR_NAME_FIRMWARE_FILE_NAME", "/tmp/image.bin"}},
         {missingSize, missing}},
        {"address 0",
         {{"ATTR_NAME_BUFFER_ADDRESS", "0"}, {"ATTR_NAME_BUFFER_SIZE", "64"}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_ADDRESS", invalid}},
        {"65536 bytes",
         {{"ATTR_NAME_BUFFER_ADDRESS", address}, {"ATTR_NAME_BUFFER_SIZE", "65536"}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_SIZE", invalid}},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(row.expected,
                  attributesOf(perform(new Operations::WriteFlashFBWC, row.arguments)))
            << row.name << ", cache";
        EXPECT_EQ(row.expected, attributesOf(performOnDrive(
                                    new Operations::WriteFlashDriveZentaCarrier, row.arguments)))
            << row.name << ", carrier";
    }
    drive->removeAttribute("ATTR_NAME_DEVICE_NUMBER");
    EXPECT_EQ(
        std::vector<std::string>{"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE"},
        attributesOf(performOnDrive(new Operations::WriteFlashDriveZentaCarrier, bufferOf(image))));
    EXPECT_TRUE(ctrl->bmicCommands().empty());

    Sim::SimBmicAnswer flashError = Sim::SimBmicAnswer::checkCondition(5, 0x2C, 0x01);
    flashError.commandStatus = 255;
    ctrl->queueBmicAnswer(FLASH_MODULE, flashError);
    const std::vector<std::string> failed = {
        "ATTR_NAME_SCSI_ASC=44",
        "ATTR_NAME_SCSI_ASCQ=1",
        "ATTR_NAME_SCSI_COMMAND_STATUS=255",
        "ATTR_NAME_SCSI_SENSE_KEY=5",
        "ATTR_NAME_SCSI_STATUS=2",
        "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR"};
    EXPECT_EQ(failed, attributesOf(perform(new Operations::WriteFlashFBWC, bufferOf(image))));
    makeDrive(7);
    ctrl->queueBmicAnswer(FLASH_MODULE, Sim::SimBmicAnswer::failure(EIO));
    EXPECT_EQ(
        (std::vector<std::string>{"ATTR_NAME_LOW_LEVEL_STATUS=5",
                                  "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_COMMUNICATION_ERROR"}),
        attributesOf(performOnDrive(new Operations::WriteFlashDriveZentaCarrier, bufferOf(image))));
}

// The cache module needs a controller that is OK, not locked, runs no
// activation, of the QUORIN or BELTAK family, with a supported and installed
// module; the carrier a controller without activation of those families and
// a carrier whose authentication is OK. First refusal wins.
TEST_F(CacheAndCarrierTest, Availability) {
    typedef std::map<std::string, std::string> Texts;
    const std::string family = "ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY";
    const std::string quorin = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QUORIN";
    const std::string ofa = "ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE | The controller is "
                            "performing Online Firmware Activation or delay <= 1 minute, config "
                            "changes are disabled.";
    const std::string notSupported = "ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_SUPPORTED";
    const std::string familyComment =
        notSupported + " | The operation is only supported for FW families QUORIN and BELTAK";
    const std::string carrierNotOk =
        "ATTR_VALUE_UNAVAILABLE_REASON_CARRIER_AUTHENTICATION_STATUS_NOT_OK | The carrier "
        "authentication status is not OK - pPhysicalDriveStatus->bDriveAuthenticati";
    const Texts cache = {
        {"ATTR_NAME_QUORIN_CACHE_SUPPORTED", "ATTR_VALUE_QUORIN_CACHE_SUPPORTED_TRUE"},
        {"ATTR_NAME_QUORIN_CACHE_INSTALLED", "ATTR_VALUE_QUORIN_CACHE_INSTALLED_TRUE"}};
    const Texts ok = {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"}};
    const Texts carrierOk = {
        {"ATTR_NAME_CARRIER_AUTHENTICATION_STATUS", "ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_OK"}};
    const struct {
        const char *name;
        std::vector<Texts> controller;
        Texts drive;
        std::string cache, carrier;
    } rows[] = {
        {"QUORIN, all there", {ok, cache, {{family, quorin}}}, carrierOk, "available", "available"},
        {"BELTAK",
         {ok, cache, {{family, "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_BELTAK"}}},
         carrierOk,
         "available",
         "available"},
        {"not OK (the carrier does not ask)",
         {cache, {{family, quorin}}},
         carrierOk,
         "ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK | Controller attr "
         "ATTR_NAME_STATUS is not OK",
         "available"},
        {"activation pending",
         {ok,
          cache,
          {{family, quorin}, {"ATTR_NAME_OFA_STATUS", "ATTR_VALUE_OFA_STATUS_INITIATE_PENDING"}}},
         carrierOk,
         ofa,
         ofa},
        {"other family, nothing else there",
         {ok, {{family, "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR"}}},
         {},
         notSupported,
         familyComment},
        {"cache not supported",
         {ok,
          {{family, quorin},
           {"ATTR_NAME_QUORIN_CACHE_INSTALLED", "ATTR_VALUE_QUORIN_CACHE_INSTALLED_TRUE"}}},
         carrierOk,
         "ATTR_VALUE_UNAVAILABLE_REASON_WRITE_CACHE_NOT_SUPPORTED",
         "available"},
        {"cache not installed",
         {ok,
          {{family, quorin},
           {"ATTR_NAME_QUORIN_CACHE_SUPPORTED", "ATTR_VALUE_QUORIN_CACHE_SUPPORTED_TRUE"}}},
         carrierOk,
         "ATTR_VALUE_UNAVAILABLE_REASON_WRITE_CACHE_NOT_INSTALLED",
         "available"},
        {"carrier not applicable",
         {ok, cache, {{family, quorin}}},
         {{"ATTR_NAME_CARRIER_AUTHENTICATION_STATUS",
           "ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_NOT_APPLICABLE_OK"}},
         "available",
         carrierNotOk},
        {"carrier status absent", {ok, cache, {{family, quorin}}}, {}, "available", carrierNotOk},
    };
    Operations::WriteFlashFBWC module;
    Operations::WriteFlashDriveZentaCarrier carrier;
    for (const auto &row : rows) {
        makeController(128);
        makeDrive(3);
        for (const Texts &texts : row.controller)
            setOnController(texts);
        setOnDrive(row.drive);
        EXPECT_EQ(row.cache, verdictText(module.pFilterImpl()->apply(controllerDevice)))
            << row.name;
        EXPECT_EQ(row.carrier, verdictText(carrier.pFilterImpl()->apply(drive))) << row.name;
    }
    Common::shared_ptr<Schema::PhysicalDrive> alone(
        new Schema::PhysicalDrive(BmicTest::driveAddress(), 1, 0));
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_APPLICABLE",
              verdictText(carrier.pFilterImpl()->apply(alone)));
    // Performed on it, nothing is sent and the perform fails.
    const Bytes image = moduleImage(16);
    EXPECT_FALSE(performOn(*alone, new Operations::WriteFlashDriveZentaCarrier, bufferOf(image))
                     .isSuccess());
    EXPECT_TRUE(ctrl->bmicCommands().empty());
}

// Both are writes with pass flags 7 describing only a firmware file.
TEST_F(CacheAndCarrierTest, Identity) {
    Operations::WriteFlashFBWC module;
    Operations::WriteFlashDriveZentaCarrier carrier;
    EXPECT_EQ("OPERATION_WRITE_FLASH_FBWC", module.name());
    EXPECT_EQ("OPERATION_WRITE_FLASH_DRIVE_ZENTA_CARRIER", carrier.name());
    const std::vector<std::string> file = {
        "ATTR_NAME_FIRMWARE_FILE_NAME ATTR_VALUE_INSTANCE_TYPE_FILE ATTR_VALUE_INSTANCE_RANGE_OPEN",
        "  = \"\" default"};
    for (Core::DeviceOperation *operation :
         std::vector<Core::DeviceOperation *>{&module, &carrier}) {
        EXPECT_EQ(Core::DeviceOperation::TYPE_WRITE, operation->type());
        EXPECT_EQ(7, operation->flags());
        EXPECT_EQ(file, describe(operation->pCapabilityImpl(controllerDevice)));
    }
}

} // namespace
