#include "devicenode.h"
#include "scsicommandhandler.h"

#include "sim/sim_sgio.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using namespace Interface::SysMod;
using Sim::Bytes;

namespace {

class SgIoTransportStatus : public Sim::SimMachineTest {};

} // namespace

// An SG_IO request the kernel takes but the host adapter or its driver does
// not complete carries no reply: it fails as an errno does, whatever bytes
// and SCSI status came with it. A driver status that only says sense data
// follow, with CHECK CONDITION, is a delivered reply.
TEST_F(SgIoTransportStatus, AdapterOrDriverFailureIsNoReply) {
    struct Row {
        const char *name;
        uint16_t hostStatus, driverStatus;
        uint8_t status;
        bool delivered;
    };
    const Row rows[] = {
        {"completed", 0, 0, 0, true},
        {"check condition, sense follows", 0, 0x08, 2, true},
        {"host adapter error", 0x07, 0, 0, false},
        {"no connection", 0x01, 0, 0, false},
        {"driver time-out", 0, 0x06, 0, false},
        {"driver error with sense", 0, 0x0C, 2, false},
    };
    for (const bool bsg : {false, true}) {
        for (const Row &row : rows) {
            const std::string name = std::string(bsg ? "bsg " : "sg ") + row.name;
            const char *path = bsg ? "/dev/bsg/0:0:0:0" : "/dev/sg3";
            renewMachine(name);
            ASSERT_TRUE(fs.deviceNode(path)) << name;
            Sim::ScsiReply reply;
            reply.data = Bytes(36, 0x5A);
            reply.status = row.status;
            reply.hostStatus = row.hostStatus;
            reply.driverStatus = row.driverStatus;
            kernel.addDevice(path).expect(SG_IO_REQUEST, Sim::answerSgIo(reply));
            DeviceNode node(path);
            uint8_t cdb[6] = {0x12, 0, 0, 0, 36, 0};
            uint8_t data[36] = {};
            uint32_t dataLength = sizeof(data);
            uint8_t sense[32] = {};
            uint32_t senseLength = sizeof(sense);
            uint32_t lowLevel = 0;
            uint8_t scsiStatus = 0;
            EXPECT_EQ(row.delivered,
                      SendSCSICommand(lowLevel, node, DeviceAddress::PROTOCOL_SCSI, "", "", "",
                                      Command::DIRECTION_READ, cdb, sizeof(cdb), data, &dataLength,
                                      10, sense, &senseLength, scsiStatus, nullptr))
                << name;
            EXPECT_EQ(row.delivered ? 0u : uint32_t(EIO), lowLevel) << name;
            EXPECT_EQ(row.status, scsiStatus) << name;
            kernel.expectAllConsumed();
        }
    }
}
