/*
 * Runs storage volume discovery against a simulated block device and checks which identity fields
 * the found volume carries. A table row gives the SCSI status of three INQUIRY replies (page list,
 * serial number page, identification page) and the serial and identifier expected from them. The
 * scripted answer reads the current row, so the device and its handler are installed before
 * discovery is called. Discovery hands the volume back as a joined address string, which is split
 * again to compare its fields.
 */
#include "deviceaddress.h"
#include "scsicommandhandler.h"
#include "storagevolumes.h"

#include "sim/fakeblock.h"
#include "sim/sim_sgio.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <string>

using Interface::SysMod::DeviceAddress;
using Sim::Bytes;

namespace {

class VolumeInquiryStatus : public Sim::SimMachineTest {};

} // namespace

// A volume's VPD page is taken only from an INQUIRY the device completed:
// the bytes that come with CHECK CONDITION are no page, so no serial number
// or identifier is made of them (the volume still answered SCSI).
TEST_F(VolumeInquiryStatus, PagesOnlyFromCompletedInquiries) {
    // The statuses are SCSI status bytes: 0 is GOOD, 2 is CHECK CONDITION. An empty serial or
    // identifier expects the field to be empty.
    struct Row {
        const char *name;
        uint8_t listStatus, serialStatus, identifierStatus;
        std::string serial, identifier;
    };
    const Bytes naa = {0x60, 0x05, 0x08, 0xB1, 0x00, 0x1C, 0x01, 0x23,
                       0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x00, 0x01};
    const std::string naaHex = "600508B1001C0123456789ABCDEF0001";
    const Row rows[] = {
        {"all completed", 0, 0, 0, "SER123", naaHex},
        {"serial page refused", 0, 2, 0, "", naaHex},
        {"identification page refused", 0, 0, 2, "SER123", ""},
        {"page list refused", 2, 0, 0, "", ""},
    };
    for (const Row &row : rows) {
        // The rows install the same device name and paths, so each starts on a renewed machine.
        renewMachine(row.name);
        Sim::FakeBlockDevice device;
        device.name = "sda";
        device.adapter = "/sys/devices/pci0000:00/0000:00:1c.0/0000:03:00.0";
        device.deviceDir = "host0/target0:0:0/0:0:0:0";
        ASSERT_TRUE(Sim::installBlockDevice(fs, device)) << row.name;
        kernel.addDevice(device.nodePath())
            .on(Interface::SysMod::SG_IO_REQUEST, Sim::answerSgIo([&](const Sim::ScsiSent &sent) {
                    // Byte 2 of an INQUIRY CDB is the page code. Other values than 0x80 and 0x83,
                    // and a CDB too short to have one, get the page list.
                    const uint8_t page = sent.cdb.size() > 2 ? sent.cdb[2] : 0;
                    Bytes body = {0x80, 0x83};
                    uint8_t status = row.listStatus;
                    if (page == 0x80) {
                        body = {'S', 'E', 'R', '1', '2', '3'};
                        status = row.serialStatus;
                    } else if (page == 0x83) {
                        body = Sim::naaDesignator(naa);
                        status = row.identifierStatus;
                    }
                    Sim::ScsiReply reply;
                    // A four-byte header precedes the body, with the length last: SER123 gives 00
                    // 80 00 06. The body is sent even with a refusal, so code that ignored the
                    // status would pick up the serial and fail the row.
                    reply.data = {0x00, page, 0x00, uint8_t(body.size())};
                    reply.data.insert(reply.data.end(), body.begin(), body.end());
                    reply.status = status;
                    if (status != 0)
                        reply.sense = Sim::fixedSense(3, 0x11, 0);
                    return reply;
                }));

        DeviceAddress::Fields adapter;
        adapter[DeviceAddress::pciClassCode] = "010700";
        adapter[DeviceAddress::adapterId] = device.adapter;
        adapter[DeviceAddress::nodeName] = "/dev/sg9";
        adapter[DeviceAddress::driverId] = "mpt2sas";
        adapter[DeviceAddress::deviceKind] = DeviceAddress::KIND_DUMB_HBA;
        Common::list<std::string> volumes;
        ASSERT_EQ(1u, Interface::SysMod::Discovery::DiscoverStorageVolumes(
                          DeviceAddress::join(adapter), volumes))
            << row.name;
        const DeviceAddress::Fields volume = DeviceAddress::split(*volumes.begin());
        EXPECT_EQ(row.serial, volume[DeviceAddress::serialNumber]) << row.name;
        EXPECT_EQ(row.identifier, volume[DeviceAddress::uniqueId]) << row.name;
        // The bus type is expected in the refused rows too.
        EXPECT_EQ("SCSIPT", volume[DeviceAddress::busType]) << row.name;
    }
}
