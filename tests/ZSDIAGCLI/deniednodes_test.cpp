// Runs of the whole tool on a machine of plain adapters whose device nodes
// the user may not open: a SATA disk on the chipset's AHCI function (a drive,
// found through its block node), a SCSI disk on a paravirtual SCSI function
// (a volume), an NVMe drive, and the firmware's tables in the memory device.

#include "ZSDIAGCLI/frontendtestsupport.h"
#include "ZSDIAGCLI/outputtargetsupport.h"
#include "sim/fakeblock.h"
#include "sim/fakesmbios.h"
#include "sim/sim_block.h"
#include "sim/sim_drives.h"
#include "simtest/simmachinetest.h"
#include "testutil/capabilities.h"
#include "testutil/freshprocess.h"
#include "testutil/tempdir.h"
#include "testutil/zipmembers.h"

#include "devicenode.h"
#include "storagevolumes.h"

#include <gtest/gtest.h>

#include <linux/fs.h>
#include <linux/hdreg.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace FrontEndTest;
using namespace Sim::Drives;

namespace {

const char *const DENIED_NVME = "0000:00:02.0";
const char *const DENIED_VIRTIO = "0000:00:04.0";
const char *const DENIED_AHCI = "0000:00:1f.2";

// The firmware's RAID configuration variable in the EFI variables.
const char *const DENIED_RAID_CONFIG =
    "/sys/firmware/efi/efivars/RaidConfig-e85b6529-7f4b-4691-985b-980e87cd48d8";

const char *const DENIED_PCI_IDS = "1b36  Quorvane Virtual\n"
                                   "\t0010  Quorvane NVM Express Controller\n"
                                   "1af4  Quorvane Paravirtual\n"
                                   "\t1004  Quorvane Paravirtual SCSI\n"
                                   "1c7a  Quorvane Logic\n"
                                   "\t2922  Quorvane SATA Controller [AHCI mode]\n";

class DeniedNodes : public Sim::SimMachineTest {
protected:
    void SetUp() override {
        Sim::MachineDesc desc;
        desc.pci = {{DENIED_NVME, 0x1b36, 0x0010, 0x1af4, 0x1100, "nvme", "0x010802"},
                    {DENIED_VIRTIO, 0x1af4, 0x1004, 0x1af4, 0x0008, "virtio-pci", "0x010000"},
                    {DENIED_AHCI, 0x1c7a, 0x2922, 0x1af4, 0x1100, "ahci", "0x010601"}};
        desc.hosts = {{0, "virtio_scsi", DENIED_VIRTIO}, {1, "ahci", DENIED_AHCI}};
        Sim::NvmeControllerDesc nvme;
        nvme.pciAddress = DENIED_NVME;
        desc.nvmeControllers = {nvme};
        machine.build(desc);
        machine.setPciIds(DENIED_PCI_IDS);
        ASSERT_TRUE(machine.ok());

        ScsiDrive scsi;
        scsi.inquiry = standardInquiry(0, "QUORVANE", "VDISK", "2.5+");
        scsi.pages[0x00] = supportedPages({0x80});
        scsi.pages[0x80] = unitSerialPage("SCSIDENY01");
        scsi.capacity10 = capacity10(2097151, 512);
        blockDevice("sda", DENIED_VIRTIO, "host0/target0:0:0/0:0:0:0", "2097152", scsi.handler());

        ScsiDrive sata;
        AtaIdentity identity;
        identity.serial = "SATADENY01";
        identity.model = "Quorvane SATA Disk";
        identity.sectors = 4194304;
        sata.pages[0x00] = supportedPages({0x80});
        sata.pages[0x80] = unitSerialPage(identity.serial);
        sata.ataIdentify = identity.bytes();
        blockDevice("sdb", DENIED_AHCI, "host1/target1:0:0/1:0:0:0", "4194304", sata.handler());

        Sim::FakeBlockDevice ns;
        ns.name = "nvme0n1";
        ns.adapter = Sim::FakeMachine::pciDevicePath(DENIED_NVME);
        ns.deviceDir = "nvme/nvme0";
        ns.blockDir = "nvme/nvme0/nvme0n1";
        ns.size = "1048576";
        ASSERT_TRUE(Sim::installBlockDevice(fs, ns));
        noGeometry(kernel.addDevice("/dev/nvme0n1"));
        NvmeDrive drive;
        drive.controller = nvmeController("NVMEDENY01", "Quorvane NV1", "1.0.4", 0x02);
        drive.ns = nvmeNamespace(1048576, 0, 9);
        kernel.addDevice("/dev/nvme0")
            .on(Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST, drive.handler());

        Sim::FakeSmbios smbios;
        std::vector<uint8_t> system(0x1B - 4, 0);
        system[0] = 1; // manufacturer
        system[1] = 2; // product
        system[3] = 3; // serial number
        smbios.records = {Sim::SmbiosRecord::of(1, system, {"Quorvane", "QV 200", "QVSRV0042"})};
        ASSERT_TRUE(Sim::installSmbios(fs, smbios));
        ASSERT_TRUE(fs.writeFile(DENIED_RAID_CONFIG, std::string(8, '\7')));
        allowUnansweredRequests("a report sends more than these drives answer");
        allowUnconsumedSteps("a report sends more than these drives answer");
    }

    void blockDevice(const std::string &name, const std::string &function,
                     const std::string &deviceDir, const std::string &size,
                     const Sim::SimHandler &answers) {
        Sim::FakeBlockDevice device;
        device.name = name;
        device.adapter = Sim::FakeMachine::pciDevicePath(function);
        device.deviceDir = deviceDir;
        device.size = size;
        device.vendor = "QUORVANE";
        device.model = "VDISK";
        ASSERT_TRUE(Sim::installBlockDevice(fs, device));
        Sim::SimDevice &node = kernel.addDevice("/dev/" + name);
        node.on(SG_IO, answers);
        node.on(Interface::SysMod::Discovery::HDIO_GET_IDENTITY_REQUEST, Sim::answerError(EINVAL));
        noGeometry(node);
    }

    static void noGeometry(Sim::SimDevice &node) {
        node.on(HDIO_GETGEO, Sim::answerGeometry(Sim::geometry(0, 0, 0, 0), EINVAL));
        node.on(BLKSSZGET, Sim::answerSectorSize(512, ENOTTY));
    }
};

} // namespace

// Each node a report reads a device through, made one the user may not
// open: each run ends with the permission message naming it, once and last,
// exit code 1, and no output file (an old one byte for byte). The nodes a
// report does not read through (the memory device of the firmware's tables,
// the firmware's RAID configuration variable) refused, or none, the report
// holds every drive and volume and is written. Each run in a process of its
// own, which gives up root's right to open what a file's mode refuses.
TEST_F(DeniedNodes, EachNodeAReportReadsThroughEndsTheRun) {
    const struct {
        const char *label;
        const char *node; // made unreadable; null: none
        bool endsTheRun;
    } rows[] = {
        {"nothing refused", nullptr, false},
        {"the SATA disk's block node", "/dev/sdb", true},
        {"the SCSI disk's block node", "/dev/sda", true},
        {"the NVMe namespace's block node", "/dev/nvme0n1", true},
        {"the NVMe controller's node", "/dev/nvme0", true},
        {"the memory device", "/dev/mem", false},
        {"the RAID configuration variable", DENIED_RAID_CONFIG, false},
    };
    const std::vector<std::string> lines[] = {{"-kvr", "-txt"}, {"-kvr", "-f", "r.zip"}};
    for (const auto &row : rows) {
        for (const std::vector<std::string> &line : lines) {
            TestUtil::inFreshProcess([this, &row, &line] {
                const std::string label = std::string(row.label) + ", " + line.back();
                sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
                TestUtil::TempDir folder;
                ASSERT_EQ(0, chdir(folder.path().c_str()));
                const bool toFile = line.back() == "r.zip";
                if (toFile)
                    folder.write("r.zip", "old report");
                if (row.node != nullptr) {
                    ASSERT_EQ(0, chmod(fs.hostPath(row.node).c_str(), 0)) << label;
                }
                ASSERT_TRUE(TestUtil::dropCapabilities(TestUtil::FILE_ACCESS_OVERRIDE));
                const RunResult run = runWith(line);
                EXPECT_EQ(toFile ? std::vector<std::string>{"r.zip"} : std::vector<std::string>(),
                          namesIn(folder.path()))
                    << label;
                if (row.endsTheRun) {
                    const std::string denied = std::string("Error: Permission denied opening ") +
                                               row.node + "; run vardex as root.\n";
                    EXPECT_EQ(1, run.exitCode) << label;
                    EXPECT_EQ(run.output.find(denied), run.output.size() - denied.size())
                        << label << "\n"
                        << run.output;
                    EXPECT_EQ(std::string::npos, run.output.find("Wrote")) << label;
                    EXPECT_EQ(toFile ? "old report" : "", wholeFileText(folder.file("r.zip")))
                        << label;
                    return;
                }
                EXPECT_EQ(0, run.exitCode) << label << "\n" << run.output;
                EXPECT_EQ(std::string::npos, run.output.find("Permission denied")) << label;
                // The drives, and in the archive the SCSI disk's volume with
                // the serial number its node gives.
                std::string shown = run.output;
                if (toFile)
                    shown = TestUtil::zipMember(TestUtil::readZipMembers(folder.file("r.zip")),
                                                "koralapiDump.txt");
                std::vector<std::string> serials = {"SATADENY01", "NVMEDENY01"};
                if (toFile)
                    serials.push_back("SCSIDENY01");
                for (const std::string &serial : serials)
                    EXPECT_NE(std::string::npos, shown.find(serial)) << label << ": " << serial;
            });
        }
    }
}
