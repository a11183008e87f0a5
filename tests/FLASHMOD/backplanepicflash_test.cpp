#include "writeflashbackplanePIC.h"

#include "FLASHMOD/flashtestsupport.h"

#include "readstorageenclosureinfo.h"
#include "schemafailedarraycontroller.h"
#include "schemastorageenclosure.h"
#include "storageidentifiers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace FlashTest;

namespace {

namespace Backplane = Interface::FlashMod::StorageEnclosure;
namespace EnclosureIds = Interface::StorageMod::StorageEnclosure;

const unsigned BACKPLANE_FLASH = 0x6C;

class BackplanePICFlashTest : public FlashBench {
protected:
    void SetUp() override {
        FlashBench::SetUp();
        ctrl->acceptBmicWrite(BACKPLANE_FLASH);
        enclosure = enclosureBelow(*controllerDevice, "ENC1");
    }
    Common::shared_ptr<Schema::StorageEnclosure> enclosureBelow(Core::Device &parent,
                                                                const std::string &key) {
        return SchemaTest::attach(parent, new Schema::StorageEnclosure(1, key, key));
    }
    Core::OperationReturn flashBackplane(Core::Device &device, const Arguments &arguments) {
        return performOn(device, new Operations::WriteFlashBackplanePIC, arguments);
    }
    static Arguments imageOf(const Bytes &image) {
        return {{Backplane::ATTR_NAME_BUFFER_ADDRESS,
                 std::to_string(reinterpret_cast<unsigned long>(image.data()))},
                {Backplane::ATTR_NAME_BUFFER_SIZE, std::to_string(image.size())}};
    }

    Common::shared_ptr<Schema::StorageEnclosure> enclosure;
};

} // namespace

// One BMIC write 0x6C to the owning controller: the box index in the
// parameter's top byte over 0x20000, index bytes 0, the image's length in
// the command block and a copy of the image as its data.
TEST_F(BackplanePICFlashTest, OneCommandNamesTheBox) {
    const Bytes image = CommandTest::pattern(700, 3);
    for (const char *box : {"3", "0"}) {
        SCOPED_TRACE(box);
        const size_t before = ctrl->bmicCommands().size();
        SchemaTest::setText(*enclosure, EnclosureIds::ATTR_NAME_BOX_INDEX, box);
        EXPECT_EQ(std::vector<std::string>{"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"},
                  attributesOf(flashBackplane(*enclosure, imageOf(image))));
        const std::vector<Sim::SimBmicCommand> sent = receivedSince(before);
        ASSERT_EQ(1u, sent.size());
        EXPECT_TRUE(sent[0].write);
        EXPECT_EQ(BACKPLANE_FLASH, sent[0].opcode);
        EXPECT_EQ(std::string(box) == "3" ? 0x03020000u : 0x00020000u, sent[0].parameter);
        EXPECT_EQ(0u, sent[0].driveIndex);
        EXPECT_EQ(700u, sent[0].transferLength);
        EXPECT_EQ(image, sent[0].dataOut);
    }
}

// Nothing is sent without both buffer arguments (the size named last), for
// an address of 0 or an image longer than the command block's length field,
// and, failing, for an enclosure without a box index (never box 0) or
// without an array controller above it (a failed one is none). A failed
// command leaves its status.
TEST_F(BackplanePICFlashTest, RefusedAndFailed) {
    const Bytes image(16, 0xA5);
    const std::string address = imageOf(image)[0].second;
    const std::vector<std::string> failure = {"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE"};
    EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_SIZE",
                                        "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_MISSING"}),
              attributesOf(flashBackplane(*enclosure, {})));
    EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_ADDRESS",
                                        "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_INVALID"}),
              attributesOf(flashBackplane(*enclosure, {{Backplane::ATTR_NAME_BUFFER_ADDRESS, "0"},
                                                       {Backplane::ATTR_NAME_BUFFER_SIZE, "16"}})));
    EXPECT_EQ(
        (std::vector<std::string>{"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_SIZE",
                                  "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_INVALID"}),
        attributesOf(flashBackplane(*enclosure, {{Backplane::ATTR_NAME_BUFFER_ADDRESS, address},
                                                 {Backplane::ATTR_NAME_BUFFER_SIZE, "65536"}})));
    // No box index, or one that is no number.
    EXPECT_EQ(failure, attributesOf(flashBackplane(*enclosure, imageOf(image))));
    SchemaTest::setText(*enclosure, EnclosureIds::ATTR_NAME_BOX_INDEX, "two");
    EXPECT_EQ(failure, attributesOf(flashBackplane(*enclosure, imageOf(image))));

    // Below a failed controller, and below no controller at all.
    Common::shared_ptr<Core::Device> failed(new Schema::FailedArrayController("9"));
    root->AddDevice(failed);
    for (Core::Device *parent : {failed.get(), root.get()}) {
        Common::shared_ptr<Schema::StorageEnclosure> orphan =
            enclosureBelow(*parent, parent == root.get() ? "ENC3" : "ENC2");
        SchemaTest::setText(*orphan, EnclosureIds::ATTR_NAME_BOX_INDEX, "1");
        EXPECT_EQ(failure, attributesOf(flashBackplane(*orphan, imageOf(image))));
    }
    EXPECT_TRUE(ctrl->bmicCommandsFor(BACKPLANE_FLASH).empty());

    SchemaTest::setText(*enclosure, EnclosureIds::ATTR_NAME_BOX_INDEX, "2");
    ctrl->queueBmicAnswer(BACKPLANE_FLASH, Sim::SimBmicAnswer::checkCondition(5, 0x26, 0));
    EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_SCSI_ASC=38", "ATTR_NAME_SCSI_ASCQ=0",
                                        "ATTR_NAME_SCSI_COMMAND_STATUS=1",
                                        "ATTR_NAME_SCSI_SENSE_KEY=5", "ATTR_NAME_SCSI_STATUS=2",
                                        "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE"}),
              attributesOf(flashBackplane(*enclosure, imageOf(image))));
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(BACKPLANE_FLASH).size());
}

// Available only where the backplane reports its PIC, and not while the
// controller runs an activation (asked first); the two image arguments are
// described.
TEST_F(BackplanePICFlashTest, AvailabilityAndDescription) {
    Operations::WriteFlashBackplanePIC operation;
    const auto verdict = [&] { return verdictText(operation.pFilterImpl()->apply(enclosure)); };
    const std::string noPic = "ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_APPLICABLE | The "
                              "operation is only supported for when the backplane has PIC present.";
    EXPECT_EQ(noPic, verdict());
    SchemaTest::setText(*enclosure, EnclosureIds::ATTR_NAME_BACKPLANE_PIC_PRESENT,
                        EnclosureIds::ATTR_VALUE_BACKPLANE_PIC_PRESENT_FALSE);
    EXPECT_EQ(noPic, verdict());
    SchemaTest::setText(*enclosure, EnclosureIds::ATTR_NAME_BACKPLANE_PIC_PRESENT,
                        EnclosureIds::ATTR_VALUE_BACKPLANE_PIC_PRESENT_TRUE);
    EXPECT_EQ("available", verdict());
    setOnController({{AC::ATTR_NAME_OFA_STATUS, AC::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING}});
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE | The controller is performing Online "
              "Firmware Activation or delay <= 1 minute, config changes are disabled.",
              verdict());

    EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_BUFFER_ADDRESS ATTR_VALUE_INSTANCE_TYPE_NUMERIC "
                                        "ATTR_VALUE_INSTANCE_RANGE_OPEN",
                                        "  = \"\"",
                                        "ATTR_NAME_BUFFER_SIZE ATTR_VALUE_INSTANCE_TYPE_NUMERIC "
                                        "ATTR_VALUE_INSTANCE_RANGE_OPEN",
                                        "  = \"\""}),
              describe(operation.pCapabilityImpl(enclosure)));
}
