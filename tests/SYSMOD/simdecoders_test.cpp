// The simulated kernel's SG_IO, NVMe and block-device decoders, as the
// command-road tests rely on them (reached through the real SendIoctl).
#include "devicenode.h"

#include "sim/fakefs.h"
#include "sim/sim_block.h"
#include "sim/sim_nvme.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <linux/fs.h>
#include <linux/hdreg.h>
#include <scsi/sg.h>

using Interface::SysMod::DeviceNode;
using Interface::SysMod::SendIoctl;
using Sim::Bytes;

namespace {

// Puts both nodes into the simulated tree before each test, so that a DeviceNode has a path to
// open. What the kernel answers there is scripted by each test through addDevice.
class SimDecoderTest : public Sim::SimMachineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs.deviceNode("/dev/sda"));
        ASSERT_TRUE(fs.deviceNode("/dev/sg0"));
    }
};

} // namespace

TEST(SenseBuilders, Layouts) {
    // The key is passed with a high bit set on purpose: 0x15 must be cut to its low four bits,
    // which gives the 0x05 expected in byte 2.
    Bytes fixed = Sim::fixedSense(0x15, 0x24, 0x01);
    ASSERT_EQ(18u, fixed.size());
    EXPECT_EQ(0x70, fixed[0]);
    EXPECT_EQ(0x05, fixed[2]); // key only
    // Additional length: the bytes after the first eight, 18 - 8 = 10.
    EXPECT_EQ(10, fixed[7]);
    EXPECT_EQ(0x24, fixed[12]);
    EXPECT_EQ(0x01, fixed[13]);

    Bytes ata = Sim::ataStatusDescriptor(0x04, 0x0102, 0x0304, 0x0506, 0x0708, 0xE0, 0x51);
    EXPECT_EQ(
        (Bytes{0x09, 0x0C, 0x01, 0x04, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xE0, 0x51}),
        ata);
    // The header is 8 bytes and the ATA descriptor 14, so the whole is 22 bytes and header byte 7
    // says 14.
    Bytes descriptor = Sim::descriptorSense(1, 0x00, 0x1D, ata);
    ASSERT_EQ(22u, descriptor.size());
    EXPECT_EQ((Bytes{0x72, 0x01, 0x00, 0x1D, 0, 0, 0, 14}),
              Bytes(descriptor.begin(), descriptor.begin() + 8));
}

TEST_F(SimDecoderTest, BlockGeometryAndSectorSize) {
    Sim::SimDevice &disk = kernel.addDevice("/dev/sda");
    Sim::answerBlockDevice(disk, Sim::geometry(255, 63, 1024, 2048), 4096);
    // A scripted step is used up by one call and goes before the standing answer for the same
    // request. So the first BLKSSZGET fails with EINVAL and the second gets 4096.
    disk.expect(BLKSSZGET, Sim::answerSectorSize(0, EINVAL));
    DeviceNode node("/dev/sda", true);
    uint32_t error = 0;

    int sectorSize = 0;
    EXPECT_FALSE(SendIoctl(node, BLKSSZGET, &sectorSize, error, 10)); // the scripted step first
    EXPECT_EQ(uint32_t(EINVAL), error);
    EXPECT_TRUE(SendIoctl(node, BLKSSZGET, &sectorSize, error, 10));
    EXPECT_EQ(4096, sectorSize);

    hd_geometry geometry;
    std::memset(&geometry, 0, sizeof(geometry));
    EXPECT_TRUE(SendIoctl(node, HDIO_GETGEO, &geometry, error, 10));
    EXPECT_EQ(255, geometry.heads);
    EXPECT_EQ(63, geometry.sectors);
    EXPECT_EQ(1024, geometry.cylinders);
    EXPECT_EQ(2048ul, geometry.start);
    kernel.expectAllConsumed();
}

TEST_F(SimDecoderTest, SgIoRefusesWhatIsNotAHeader) {
    kernel.addDevice("/dev/sg0").expect(SG_IO, Sim::answerSgIo(Sim::ScsiReply()));
    DeviceNode node("/dev/sg0");
    // Starts with 'X' where an sg header has 'S', and the rest is zero. The refusal still uses up
    // the scripted step, as the last check shows.
    uint8_t junk[64] = {'X'};
    uint32_t error = 0;
    EXPECT_FALSE(SendIoctl(node, SG_IO, junk, error, 10));
    EXPECT_EQ(uint32_t(EINVAL), error);
    EXPECT_EQ(0, Sim::decodeSgIo(kernel.calls()[0]).version);
    kernel.expectAllConsumed();
}

TEST_F(SimDecoderTest, SgIoResidualAndStatusFields) {
    Sim::ScsiReply reply;
    reply.data = Bytes(10, 0xAB);
    reply.status = 2;
    reply.sense = Sim::fixedSense(3, 0x11, 0);
    reply.hostStatus = 7;
    kernel.addDevice("/dev/sg0").expect(SG_IO, Sim::answerSgIo(reply));
    DeviceNode node("/dev/sg0");
    uint8_t cdb[6] = {0x08, 0, 0, 0, 1, 0};
    uint8_t data[32] = {};
    uint8_t sense[8] = {};
    sg_io_hdr header;
    std::memset(&header, 0, sizeof(header));
    header.interface_id = 'S';
    header.dxfer_direction = SG_DXFER_FROM_DEV;
    header.cmd_len = 6;
    header.cmdp = cdb;
    header.dxfer_len = sizeof(data);
    header.dxferp = data;
    header.mx_sb_len = sizeof(sense);
    header.sbp = sense;
    uint32_t error = 0;
    // The ioctl succeeds although the SCSI command did not: the command's outcome travels in the
    // header fields, not in the return value.
    EXPECT_TRUE(SendIoctl(node, SG_IO, &header, error, 10));
    // 32 bytes asked for, 10 delivered: 22 are left over, and data[10] keeps its zero.
    EXPECT_EQ(22, header.resid);
    EXPECT_EQ(2, header.status);
    // The status without its lowest bit, shifted right by one: 2 becomes 1.
    EXPECT_EQ(1, header.masked_status);
    EXPECT_EQ(8, header.sb_len_wr); // cut at the capacity
    EXPECT_EQ(7, header.host_status);
    EXPECT_EQ(0x70, sense[0]);
    EXPECT_EQ(0xAB, data[9]);
    EXPECT_EQ(0x00, data[10]);
    kernel.expectAllConsumed();
}
