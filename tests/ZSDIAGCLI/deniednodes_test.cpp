// Runs of the whole tool on a machine of plain adapters and an array
// controller whose device nodes, or the commands sent through them, are
// refused: a SATA disk on the chipset's AHCI function (a drive, found through
// its block node), a SCSI disk on a paravirtual SCSI function (a volume), an
// NVMe drive and an array controller on its SCSI generic node.

#include "ZSDIAGCLI/frontendtestsupport.h"
#include "ZSDIAGCLI/ordinaryusersupport.h"
#include "ZSDIAGCLI/outputtargetsupport.h"
#include "sim/fakeblock.h"
#include "sim/sim_block.h"
#include "sim/sim_bmicreplies.h"
#include "sim/sim_drives.h"
#include "simtest/simmachinetest.h"
#include "testutil/capabilities.h"
#include "testutil/freshprocess.h"
#include "testutil/inodeflags.h"
#include "testutil/tempdir.h"
#include "testutil/zipmembers.h"

#include "cissstructures.h"
#include "devicenode.h"
#include "storagevolumes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <linux/fs.h>
#include <linux/hdreg.h>
#include <memory>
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
const char *const DENIED_CONTROLLER = "0000:05:00.0";

// The firmware's RAID configuration variable in the EFI variables.
const char *const DENIED_RAID_CONFIG =
    "/sys/firmware/efi/efivars/RaidConfig-e85b6529-7f4b-4691-985b-980e87cd48d8";

const char *const DENIED_PCI_IDS = "1b36  Quorvane Virtual\n"
                                   "\t0010  Quorvane NVM Express Controller\n"
                                   "1af4  Quorvane Paravirtual\n"
                                   "\t1004  Quorvane Paravirtual SCSI\n"
                                   "1c7a  Quorvane Logic\n"
                                   "\t2922  Quorvane SATA Controller [AHCI mode]\n";

// The serial numbers of the machine's drives, its SCSI disk's volume and its
// array controller.
const char *const SATA_SERIAL = "SATADENY01";
const char *const SCSI_SERIAL = "SCSIDENY01";
const char *const NVME_SERIAL = "NVMEDENY01";
const char *const CONTROLLER_SERIAL = "PZNTA0ARH8Z5";

// How a row refuses its node: its mode taken away (EACCES), made immutable
// (a read-write open gets EPERM, from root too), or the simulated kernel
// answering one request sent through it with an error.
enum Refusal { NONE, MODE, IMMUTABLE, COMMAND };

struct DeniedRow {
    const char *label;
    Refusal refusal;
    const char *node;      // the node refused (or, for NONE, a file made unreadable)
    unsigned long request; // COMMAND: the request refused
    int error;             // COMMAND: its errno
    const char *lost;      // the serial number a report then lacks; null: none
};

// A file made immutable for the life of this object.
class Immutable {
public:
    explicit Immutable(const std::string &path)
        : m_path(path), m_set(TestUtil::setInodeFlags(path, FS_IMMUTABLE_FL, true)) {}
    ~Immutable() {
        if (m_set)
            TestUtil::setInodeFlags(m_path, FS_IMMUTABLE_FL, false);
    }
    bool set() const { return m_set; }

private:
    std::string m_path;
    bool m_set;
};

class DeniedNodes : public Sim::SimMachineTest {
protected:
    void SetUp() override {
        Sim::MachineDesc desc;
        desc.pci = {{DENIED_NVME, 0x1b36, 0x0010, 0x1af4, 0x1100, "nvme", "0x010802"},
                    {DENIED_VIRTIO, 0x1af4, 0x1004, 0x1af4, 0x0008, "virtio-pci", "0x010000"},
                    {DENIED_AHCI, 0x1c7a, 0x2922, 0x1af4, 0x1100, "ahci", "0x010601"},
                    {DENIED_CONTROLLER, 0x10f0, 0x0a10, 0x10f0, 0x4a01, "nvza", "0x010400"}};
        desc.hosts = {{0, "virtio_scsi", DENIED_VIRTIO},
                      {1, "ahci", DENIED_AHCI},
                      {2, "nvza", DENIED_CONTROLLER}};
        desc.scsiDevices = {{2, 0, 0, 0, 12, "sg1"}};
        Sim::NvmeControllerDesc nvme;
        nvme.pciAddress = DENIED_NVME;
        desc.nvmeControllers = {nvme};
        machine.build(desc);
        machine.setPciIds(DENIED_PCI_IDS);
        machine.addArrayController(Sim::Bmic::raidController("/dev/sg1", 5))
            .setBmicReply(0x11, Sim::Bmic::identifyReply(2));
        ASSERT_TRUE(machine.ok());

        ScsiDrive scsi;
        scsi.inquiry = standardInquiry(0, "QUORVANE", "VDISK", "2.5+");
        scsi.pages[0x00] = supportedPages({0x80});
        scsi.pages[0x80] = unitSerialPage(SCSI_SERIAL);
        scsi.capacity10 = capacity10(2097151, 512);
        blockDevice("sda", DENIED_VIRTIO, "host0/target0:0:0/0:0:0:0", "2097152", scsi.handler());

        ScsiDrive sata;
        AtaIdentity identity;
        identity.serial = SATA_SERIAL;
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
        drive.controller = nvmeController(NVME_SERIAL, "Quorvane NV1", "1.0.4", 0x02);
        drive.ns = nvmeNamespace(1048576, 0, 9);
        kernel.addDevice("/dev/nvme0")
            .on(Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST, drive.handler());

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

    // Refuses the row's node as the row says, for an ordinary user's run
    // (the nodes then as udev makes them, the folder given to the user) or
    // root's, and puts an old report into the folder, the current folder
    // then; an immutable node stays so while immutable lives. True when done.
    bool refuse(const DeniedRow &row, const TestUtil::TempDir &folder, bool ordinaryUser,
                std::unique_ptr<Immutable> &immutable) {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        if (chdir(folder.path().c_str()) != 0)
            return false;
        folder.write("r.zip", "old report");
        if (ordinaryUser && (!layOutNodesAsUdev(fs) || !giveToOrdinaryUser(folder.path()) ||
                             !giveToOrdinaryUser(folder.file("r.zip"))))
            return false;
        if (row.refusal == COMMAND)
            kernel.device(row.node)->on(row.request, Sim::answerError(row.error));
        else if (row.refusal == IMMUTABLE)
            immutable.reset(new Immutable(fs.hostPath(row.node)));
        else if (row.refusal == MODE || (row.refusal == NONE && row.node != nullptr))
            return chmod(fs.hostPath(row.node).c_str(), 0) == 0;
        return immutable == nullptr || immutable->set();
    }

    // The device tree dump of the archive the run wrote into the folder.
    static std::string dumpOf(const TestUtil::TempDir &folder) {
        return TestUtil::zipMember(TestUtil::readZipMembers(folder.file("r.zip")),
                                   "koralapiDump.txt");
    }

    // The drives and the controller in what a run printed, or in the
    // archive's dump also the SCSI disk's volume with the serial number its
    // node gives: each but lost, which is not there.
    static void expectShown(const std::string &label, const std::string &shown, bool dump,
                            const char *lost) {
        std::vector<const char *> serials = {SATA_SERIAL, NVME_SERIAL, CONTROLLER_SERIAL};
        if (dump)
            serials.push_back(SCSI_SERIAL);
        for (const char *serial : serials)
            EXPECT_EQ(lost == nullptr || std::string(lost) != serial,
                      shown.find(serial) != std::string::npos)
                << label << ": " << serial;
    }
};

const DeniedRow DENIED_ROWS[] = {
    {"nothing refused", NONE, nullptr, 0, 0, nullptr},
    {"the RAID configuration variable", NONE, DENIED_RAID_CONFIG, 0, 0, nullptr},
    {"the SATA disk's block node", MODE, "/dev/sdb", 0, 0, SATA_SERIAL},
    {"the SCSI disk's block node", MODE, "/dev/sda", 0, 0, SCSI_SERIAL},
    {"the NVMe namespace's block node", MODE, "/dev/nvme0n1", 0, 0, nullptr},
    {"the NVMe controller's node", MODE, "/dev/nvme0", 0, 0, NVME_SERIAL},
    {"the SATA disk's block node, immutable", IMMUTABLE, "/dev/sdb", 0, 0, nullptr},
    {"the SATA disk's SG_IO", COMMAND, "/dev/sdb", SG_IO, EPERM, SATA_SERIAL},
    {"the SCSI disk's SG_IO", COMMAND, "/dev/sda", SG_IO, EACCES, SCSI_SERIAL},
    {"the NVMe admin command", COMMAND, "/dev/nvme0", Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST,
     EACCES, NVME_SERIAL},
    {"the array controller's pass-through", COMMAND, "/dev/sg1",
     Interface::SysMod::CISS_PASSTHRU_IOCTL, EPERM, CONTROLLER_SERIAL},
};

} // namespace

// Each node a report reads a device through, refused to an ordinary user (in
// group disk, the nodes as udev makes them): its mode taken away, made
// immutable (a read-write open answered EPERM), or a command sent through it
// answered EPERM or EACCES as the kernel answers a caller without the
// capability it checks. Each run ends with the permission message naming the
// node, once, last and on a line of its own, exit code 1, and no output file
// (an old one byte for byte). A file a report does not read (the firmware's
// RAID configuration variable) refused, or none, the report holds every
// drive, volume and controller and is written. Each run in a process of its
// own.
TEST_F(DeniedNodes, EachNodeAReportReadsThroughEndsAnOrdinaryUsersRun) {
    const std::vector<std::string> lines[] = {{"-kvr", "-txt"}, {"-kvr", "-f", "r.zip"}};
    for (const DeniedRow &row : DENIED_ROWS) {
        for (const std::vector<std::string> &line : lines) {
            TestUtil::inFreshProcess([this, &row, &line] {
                const std::string label = std::string(row.label) + ", " + line.back();
                TestUtil::TempDir folder;
                std::unique_ptr<Immutable> immutable;
                ASSERT_TRUE(refuse(row, folder, true, immutable)) << label;
                const bool toFile = line.back() == "r.zip";
                EXPECT_TRUE(asDiskUser([this, &row, &line, &label, &folder, toFile] {
                    const RunResult run = runWith(line);
                    if (row.refusal != NONE) {
                        const std::string denied =
                            std::string("Error: Permission denied opening ") + row.node +
                            "; run vardex as root.\n";
                        EXPECT_EQ(1, run.exitCode) << label;
                        const size_t at = run.output.find(denied);
                        EXPECT_EQ(run.output.size() - denied.size(), at) << label << "\n"
                                                                         << run.output;
                        EXPECT_EQ('\n', at != std::string::npos && at > 0 ? run.output[at - 1] : 0)
                            << label << ": not on a line of its own";
                        EXPECT_EQ(std::string::npos, run.output.find("Wrote")) << label;
                        return;
                    }
                    EXPECT_EQ(0, run.exitCode) << label << "\n" << run.output;
                    EXPECT_EQ(std::string::npos, run.output.find("Permission denied")) << label;
                    expectShown(label, toFile ? dumpOf(folder) : run.output, toFile, nullptr);
                })) << label;
                EXPECT_EQ(std::vector<std::string>{"r.zip"}, namesIn(folder.path())) << label;
                if (!toFile || row.refusal != NONE) {
                    EXPECT_EQ("old report", wholeFileText(folder.file("r.zip"))) << label;
                }
            });
        }
    }
}

// The same refusals to root (its effective user id 0; for a node's mode, root
// without its right to open what the mode refuses, as a container's device
// rules or a security module refuse root): the report is written all the
// same, over the old file, without what lies behind the node refused, and
// every other drive, volume and controller in it; the run then names the node
// on a line of its own and exits with 1.
TEST_F(DeniedNodes, EachNodeRefusedToRootLeavesItOutOfTheReport) {
    for (const DeniedRow &row : DENIED_ROWS) {
        if (row.refusal == NONE)
            continue;
        TestUtil::inFreshProcess([this, &row] {
            const std::string label = row.label;
            TestUtil::TempDir folder;
            std::unique_ptr<Immutable> immutable;
            ASSERT_TRUE(refuse(row, folder, false, immutable)) << label;
            if (row.refusal != COMMAND) {
                ASSERT_TRUE(TestUtil::dropCapabilities(TestUtil::FILE_ACCESS_OVERRIDE)) << label;
            }
            const RunResult run = runWith({"-kvr", "-f", "r.zip"});
            EXPECT_EQ(std::vector<std::string>{"r.zip"}, namesIn(folder.path())) << label;
            expectShown(label, dumpOf(folder), true, row.lost);
            const std::string denied = std::string("Error: Permission denied opening ") + row.node +
                                       ", though vardex runs as root; the report lacks what "
                                       "lies behind it.\n";
            EXPECT_EQ(1, run.exitCode) << label;
            EXPECT_EQ(BANNER + denied, run.output) << label;
        });
    }
}
