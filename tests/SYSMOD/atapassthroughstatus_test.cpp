#include "interfacesysmodcommand.h"

#include "SYSMOD/commandtestsupport.h"
#include "sim/sim_sgio.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <scsi/sg.h>

#include <string>

using namespace Interface::SysMod;
using Sim::Bytes;

namespace {

class AtaPassThroughStatus : public Sim::SimMachineTest {};

} // namespace

// An ATA command through SG_IO on a SCSI bus: good status, or the CHECK
// CONDITION whose sense says the ATA registers follow (what the
// check-condition request asks for), is a completed command; CHECK
// CONDITION with any other sense is not, whatever data came with it. With
// or without a sense buffer of the caller's.
TEST_F(AtaPassThroughStatus, CompletedOnlyByGoodStatusOrRegisterSense) {
    struct Row {
        const char *name;
        uint8_t status;
        Bytes sense;
        bool completed;
    };
    const Row rows[] = {
        {"good status", 0, Bytes(), true},
        {"registers follow, descriptor sense", 2, Sim::descriptorSense(1, 0x00, 0x1D), true},
        {"registers follow, fixed sense", 2, Sim::fixedSense(0, 0x00, 0x1D), true},
        {"medium error", 2, Sim::fixedSense(3, 0x11, 0x00), false},
        {"aborted command", 2, Sim::descriptorSense(0x0B, 0x00, 0x1D), false},
        {"check condition without sense", 2, Bytes(), false},
    };
    for (const bool callerSense : {true, false}) {
        for (const Row &row : rows) {
            const std::string name = row.name + std::string(callerSense ? "" : ", no sense kept");
            renewMachine(name);
            ASSERT_TRUE(fs.deviceNode("/dev/sg4")) << name;
            Sim::ScsiReply reply;
            reply.status = row.status;
            reply.sense = row.sense;
            reply.data = Bytes(512, 0x5A);
            kernel.addDevice("/dev/sg4").expect(SG_IO, Sim::answerSgIo(reply));
            CommandTest::Address address;
            address.node = "/dev/sg4";
            address.busType = "SCSIPT";
            Bytes data(512, 0);
            Bytes sense(64, 0);
            Command::ATARequest request;
            request.direction = Command::DIRECTION_READ;
            request.device = 0xA0;
            request.command = 0xEC;
            request.data = data.data();
            request.dataLength = uint32_t(data.size());
            if (callerSense) {
                request.sense = sense.data();
                request.senseLength = uint32_t(sense.size());
            }
            EXPECT_EQ(row.completed, Command::SendATARequest(address.text(), request)) << name;
            EXPECT_EQ(row.status, request.scsiStatus) << name;
            kernel.expectAllConsumed();
        }
    }
}
