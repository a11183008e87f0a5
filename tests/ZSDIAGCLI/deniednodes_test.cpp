// Runs of the whole tool on a machine of plain adapters and an array
// controller whose device nodes, or the commands sent through them, are
// refused: a SATA disk on the chipset's AHCI function (a drive, found through
// its block node), a SCSI disk on a paravirtual SCSI function (a volume), an
// NVMe drive and an array controller on its SCSI generic node, in a slot below
// a root port.

#include "ZSDIAGCLI/frontendtestsupport.h"
#include "ZSDIAGCLI/ordinaryusersupport.h"
#include "ZSDIAGCLI/outputtargetsupport.h"
#include "ZSDIAGCLI/strictjson.h"
#include "sim/fakeblock.h"
#include "sim/sim_arraycontroller.h"
#include "sim/sim_block.h"
#include "sim/sim_bmicreplies.h"
#include "sim/sim_drives.h"
#include "simtest/simmachinetest.h"
#include "testutil/capabilities.h"
#include "testutil/freshprocess.h"
#include "testutil/inodeflags.h"
#include "testutil/tempdir.h"
#include "testutil/zipmembers.h"

#include "cachelogcmds.h"
#include "cissstructures.h"
#include "devicenode.h"
#include "reportpages.h"
#include "storagevolumes.h"
#include "stringutils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/fs.h>
#include <linux/hdreg.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace FrontEndTest;
using namespace Sim::Drives;

namespace {

const char *const DENIED_NVME = "0000:00:02.0";
const char *const DENIED_VIRTIO = "0000:00:04.0";
const char *const DENIED_AHCI = "0000:00:1f.2";
const char *const DENIED_CONTROLLER = "0000:05:00.0";
// The root port the array controller's slot is below.
const char *const DENIED_ROOT_PORT = "0000:00:1c.0";
// A controller of the tciss driver, whose volumes are tciss!c<N>d<M> in sysfs.
const char *const DENIED_TCISS = "0000:0b:00.0";
// A volume management device, the root port of its domain 10000 and the NVMe
// controller below it.
const char *const DENIED_VMD = "0000:00:0e.0";
const char *const DENIED_VMD_PORT = "10000:00:01.0";
const char *const DENIED_VMD_NVME = "10000:01:00.0";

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

// How a row refuses a node: its mode taken away (EACCES), made immutable
// (a read-write open gets EPERM, from root too), the simulated kernel
// answering one request sent through it with an error (COMMAND), or
// answering so one of the size queries whose value sysfs also gives (QUERY,
// no denial of the node), or the array controller answering so the first
// controller command of one opcode sent through it, the others answered
// (CONTROLLER_COMMAND).
enum Refusal { NONE, MODE, IMMUTABLE, COMMAND, QUERY, CONTROLLER_COMMAND };

// One node refused, and how.
struct Refused {
    Refusal refusal;
    const char *node;      // the node refused (or, for NONE, a file made unreadable)
    unsigned long request; // COMMAND, QUERY: the request refused; CONTROLLER_COMMAND: the opcode
    int error;             // COMMAND, QUERY, CONTROLLER_COMMAND: its errno
    const char *under;     // the controller or adapter whose errors name it in root's report
};

struct DeniedRow {
    const char *label;
    std::vector<Refused> refused;   // in the order a run meets them
    std::vector<const char *> lost; // the serial numbers a report then lacks
};

// Whether the row refuses a node (not only a file a report does not read,
// nor only a value sysfs also gives).
bool deniesANode(const DeniedRow &row) {
    for (const Refused &refused : row.refused)
        if (refused.refusal != NONE && refused.refusal != QUERY)
            return true;
    return false;
}

// The errno of a refusal, and whether it was the open or the commands.
int errorOf(const Refused &refused) {
    return refused.refusal == MODE ? EACCES : refused.refusal == IMMUTABLE ? EPERM : refused.error;
}

// The start of the console line of a refused node.
std::string refusalLine(const Refused &refused) {
    const std::string because = std::string(" (") + std::strerror(errorOf(refused)) + ")";
    if (refused.refusal == COMMAND || refused.refusal == CONTROLLER_COMMAND)
        return std::string("Error: Commands sent through ") + refused.node + " were refused" +
               because;
    return std::string("Error: Opening ") + refused.node + " was refused" + because;
}

// The console line of a node refused to root.
std::string rootRefusalLine(const Refused &refused) {
    return refusalLine(refused) +
           ", though vardex runs as root; the report may lack what lies behind it.\n";
}

// The text as the HTML writer escapes a node's path in it.
std::string htmlText(const std::string &text) {
    std::string escaped;
    for (const char c : text)
        escaped += c == '/' ? std::string("&#x2F;") : std::string(1, c);
    return escaped;
}

// The entry of a refused node in a report's errors.
std::string refusalEntry(const Refused &refused) {
    return std::string("The system refused access to ") + refused.node + " (" +
           std::strerror(errorOf(refused)) + "); the report may lack what lies behind it.";
}

// How that entry starts.
const char *const DENIED_NODE_START = "The system refused access to ";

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
        // The array controller in a slot below a root port, as on a server.
        Sim::PciAdapterDesc controller = {DENIED_CONTROLLER, 0x10f0, 0x0a10, 0x10f0, 0x4b01, "nvza",
                                          "0x010400"};
        controller.parent = Sim::FakeMachine::pciDevicePath(DENIED_ROOT_PORT);
        desc.pci = {{DENIED_NVME, 0x1b36, 0x0010, 0x1af4, 0x1100, "nvme", "0x010802"},
                    {DENIED_VIRTIO, 0x1af4, 0x1004, 0x1af4, 0x0008, "virtio-pci", "0x010000"},
                    {DENIED_AHCI, 0x1c7a, 0x2922, 0x1af4, 0x1100, "ahci", "0x010601"},
                    {DENIED_ROOT_PORT, 0x1c7a, 0x0a40, 0x1c7a, 0x0a40, "pcieport", "0x060400"},
                    controller};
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
        blockDevice("sda", machine.pciFunctionPath(DENIED_VIRTIO), "host0/target0:0:0/0:0:0:0",
                    "2097152", scsi.handler());

        ScsiDrive sata;
        AtaIdentity identity;
        identity.serial = SATA_SERIAL;
        identity.model = "Quorvane SATA Disk";
        identity.sectors = 4194304;
        sata.pages[0x00] = supportedPages({0x80});
        sata.pages[0x80] = unitSerialPage(identity.serial);
        sata.ataIdentify = identity.bytes();
        blockDevice("sdb", machine.pciFunctionPath(DENIED_AHCI), "host1/target1:0:0/1:0:0:0",
                    "4194304", sata.handler());

        nvmeDrive("nvme0", DENIED_NVME, NVME_SERIAL, "Quorvane NV1");

        ASSERT_TRUE(fs.writeFile(DENIED_RAID_CONFIG, std::string(8, '\7')));
        allowUnansweredRequests("a report sends more than these drives answer");
        allowUnconsumedSteps("a report sends more than these drives answer");
    }

    // A disk below the adapter (its sysfs path) whose node answers SG_IO so.
    void blockDevice(const std::string &name, const std::string &adapter,
                     const std::string &deviceDir, const std::string &size,
                     const Sim::SimHandler &answers) {
        Sim::FakeBlockDevice device;
        device.name = name;
        device.adapter = adapter;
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

    // The namespace <controller>n1 below the NVMe controller of the function,
    // and the drive that answers through the controller's node.
    void nvmeDrive(const std::string &controller, const std::string &function,
                   const std::string &serial, const std::string &model) {
        Sim::FakeBlockDevice ns;
        ns.name = controller + "n1";
        ns.adapter = machine.pciFunctionPath(function);
        ns.deviceDir = "nvme/" + controller;
        ns.blockDir = ns.deviceDir + "/" + ns.name;
        ns.size = "1048576";
        ASSERT_TRUE(Sim::installBlockDevice(fs, ns));
        noGeometry(kernel.addDevice("/dev/" + ns.name));
        NvmeDrive drive;
        drive.controller = nvmeController(serial, model, "1.0.4", 0x02);
        drive.ns = nvmeNamespace(1048576, 0, 9);
        kernel.addDevice("/dev/" + controller)
            .on(Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST, drive.handler());
    }

    static void noGeometry(Sim::SimDevice &node) {
        node.on(HDIO_GETGEO, Sim::answerGeometry(Sim::geometry(0, 0, 0, 0), EINVAL));
        node.on(BLKSSZGET, Sim::answerSectorSize(512, ENOTTY));
    }

    // Runs check for each row (with refusingOnly, each that refuses a node)
    // and each command line, in a fresh process with a folder of its own;
    // label names the row and the line.
    template <std::size_t ROWS, typename Check>
    static void forEachRow(const DeniedRow (&rows)[ROWS],
                           const std::vector<std::string> (&lines)[2], bool refusingOnly,
                           Check check) {
        for (const DeniedRow &row : rows) {
            if (refusingOnly && !deniesANode(row))
                continue;
            for (const std::vector<std::string> &line : lines)
                TestUtil::inFreshProcess([&row, &line, &check] {
                    const std::string label = std::string(row.label) + ", " + line.back();
                    TestUtil::TempDir folder;
                    std::vector<std::unique_ptr<Immutable>> immutable;
                    check(row, line, label, folder, immutable);
                });
        }
    }

    // Refuses the row's nodes as the row says, for an ordinary user's run
    // (the nodes then as udev makes them, the folder given to the user) or
    // root's, and puts an old report into the folder, the current folder
    // then; an immutable node stays so while immutable lives. True when done.
    bool refuse(const DeniedRow &row, const TestUtil::TempDir &folder, bool ordinaryUser,
                std::vector<std::unique_ptr<Immutable>> &immutable) {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        if (chdir(folder.path().c_str()) != 0)
            return false;
        folder.write("r.zip", "old report");
        if (ordinaryUser && (!layOutNodesAsUdev(fs) || !giveToOrdinaryUser(folder.path()) ||
                             !giveToOrdinaryUser(folder.file("r.zip"))))
            return false;
        for (const Refused &refused : row.refused) {
            if (refused.refusal == COMMAND || refused.refusal == QUERY) {
                kernel.device(refused.node)->on(refused.request, Sim::answerError(refused.error));
            } else if (refused.refusal == CONTROLLER_COMMAND) {
                Sim::SimArrayController *controller =
                    dynamic_cast<Sim::SimArrayController *>(kernel.device(refused.node));
                if (controller == nullptr)
                    return false;
                controller->queueBmicAnswer(static_cast<uint8_t>(refused.request),
                                            Sim::SimBmicAnswer::failure(refused.error));
            } else if (refused.refusal == IMMUTABLE) {
                immutable.emplace_back(new Immutable(fs.hostPath(refused.node)));
                if (!immutable.back()->set())
                    return false;
            } else if (refused.node != nullptr &&
                       chmod(fs.hostPath(refused.node).c_str(), 0) != 0) {
                return false;
            }
        }
        return true;
    }

    // The same for root's run: root then also without its right to open
    // what a node's mode refuses, but where the row refuses only commands.
    bool refuseToRoot(const DeniedRow &row, const TestUtil::TempDir &folder,
                      std::vector<std::unique_ptr<Immutable>> &immutable) {
        if (!refuse(row, folder, false, immutable))
            return false;
        bool openRefused = false;
        for (const Refused &refused : row.refused)
            openRefused = openRefused || refused.refusal != COMMAND;
        return !openRefused || TestUtil::dropCapabilities(TestUtil::FILE_ACCESS_OVERRIDE);
    }

    // The lines that end root's run refused the nodes, in their order.
    static std::string rootRefusalLines(const std::vector<Refused> &refused) {
        std::string lines;
        for (const Refused &node : refused)
            if (node.refusal != NONE && node.refusal != QUERY)
                lines += refusalLine(node) +
                         ", though vardex runs as root; the report may lack what lies behind it.\n";
        return lines;
    }

    // The device tree dump of the archive the run wrote into the folder.
    static std::string dumpOf(const TestUtil::TempDir &folder) {
        return TestUtil::zipMember(TestUtil::readZipMembers(folder.file("r.zip")),
                                   "koralapiDump.txt");
    }

    // The drives and the controller in what a run printed, or in the
    // archive's dump also the SCSI disk's volume with the serial number its
    // node gives: each but those lost, which are not there. In the dump a
    // drive is shown by a drive section of its own (not by its serial
    // number anywhere: the adapter listing at the dump's end names a
    // volume's too); the controller and the volume by that listing.
    static void expectShown(const std::string &label, const std::string &shown, bool dump,
                            const std::vector<const char *> &lost) {
        std::vector<const char *> serials = {SATA_SERIAL, NVME_SERIAL, CONTROLLER_SERIAL};
        if (dump)
            serials.push_back(SCSI_SERIAL);
        const std::size_t listing = dump ? shown.find("\n****") : std::string::npos;
        const std::string drives = dump ? driveSectionsOf(shown.substr(0, listing)) : shown;
        const std::string others = dump && listing != std::string::npos ? shown.substr(listing)
                                   : dump                               ? std::string()
                                                                        : shown;
        for (const char *serial : serials) {
            bool gone = false;
            for (const char *missing : lost)
                gone = gone || std::string(missing) == serial;
            const bool drive = serial == SATA_SERIAL || serial == NVME_SERIAL;
            const std::string &where = drive ? drives : others;
            const std::string text = dump && drive ? std::string("Serial Number : ") + serial
                                     : dump        ? std::string(":") + serial + "\n"
                                                   : std::string(serial);
            EXPECT_EQ(!gone, where.find(text) != std::string::npos) << label << ": " << serial;
        }
    }

    // The dump's sections of drives, each from its heading to the next.
    static std::string driveSectionsOf(const std::string &dump) {
        std::string sections;
        const std::string heading = "\nController: ";
        for (std::size_t at = dump.find(heading); at != std::string::npos;) {
            const std::size_t next = dump.find(heading, at + heading.size());
            const std::string section = dump.substr(at, next - at);
            if (section.substr(0, section.find('\n', 1)).find("PHYSICAL_DRIVE") !=
                std::string::npos)
                sections += section;
            at = next;
        }
        return sections;
    }

    // The consolidated error report of a plain-text report, from its heading
    // to the empty line after it.
    static std::string consolidatedOf(const std::string &text) {
        const std::size_t start = text.find("Consolidated Error Report:");
        if (start == std::string::npos)
            return std::string();
        const std::size_t end = text.find("\r\n\r\n", start);
        return text.substr(start, end == std::string::npos ? std::string::npos : end + 2 - start);
    }

    // Root's report names each refused node in its consolidated error report
    // once, as a warning under the controller or adapter it belongs to, and
    // no other node; and calls no controller a failing one (nor anything else
    // critical).
    static void expectEntries(const std::string &label, const std::string &text,
                              const DeniedRow &row) {
        const std::string consolidated = consolidatedOf(text);
        std::size_t entries = 0;
        for (const Refused &refused : row.refused) {
            if (refused.refusal == NONE || refused.refusal == QUERY)
                continue;
            ++entries;
            const std::string entry =
                std::string("   Controller: ") + refused.under +
                "\r\n     Severity: Warning\r\n      Message: " + refusalEntry(refused) + "\r\n";
            EXPECT_EQ(1u, occurrences(consolidated, entry))
                << label << ": not one entry for " << refused.node << "\n"
                << consolidated;
        }
        EXPECT_EQ(entries, occurrences(consolidated, "Message: The system refused access to "))
            << label << "\n"
            << consolidated;
        // The machine has no fault of its own: nothing drawn from the replies
        // missing is called one.
        EXPECT_EQ(std::string::npos, consolidated.find("Severity: Critical")) << label;
        EXPECT_EQ(std::string::npos, text.find("Controller communication failure")) << label;
    }

    // The same of an archive's KVRReport.txt, and each refused node's entry
    // in the consolidated error report of its KVRReport.htm and in its
    // KVRReport.xml.
    static void expectArchiveEntries(const std::string &label, const TestUtil::ZipMembers &members,
                                     const DeniedRow &row) {
        expectEntries(label + ", KVRReport.txt", TestUtil::zipMember(members, "KVRReport.txt"),
                      row);
        const std::string html = TestUtil::zipMember(members, "KVRReport.htm");
        const std::string xml = TestUtil::zipMember(members, "KVRReport.xml");
        const std::size_t block = html.find("Consolidated Error Report");
        const std::size_t blockEnd = html.find("</table>", block);
        for (const Refused &refused : row.refused) {
            const std::size_t at = html.find(htmlText(refusalEntry(refused)), block);
            EXPECT_TRUE(block != std::string::npos && at < blockEnd)
                << label << ": " << refused.node << " not in the HTML's consolidated "
                << "error report";
            EXPECT_NE(std::string::npos,
                      xml.find("message=\"" + refusalEntry(refused) + "\" severity=\"Warning\""))
                << label << ": " << refused.node << " not in the XML";
        }
        EXPECT_EQ(std::string::npos, html.find("Controller communication failure")) << label;
    }

    // The nodes a run's console lines name refused, in their order.
    static std::vector<std::string> nodesOnConsole(const std::string &output) {
        std::vector<std::string> nodes;
        const std::string starts[] = {"Error: Opening ", "Error: Commands sent through "};
        const std::string ends[] = {" was refused (", " were refused ("};
        for (std::size_t line = 0; line < output.size();) {
            const std::size_t next = output.find('\n', line);
            const std::string text = output.substr(line, next - line);
            for (std::size_t form = 0; form < 2; ++form)
                if (text.compare(0, starts[form].size(), starts[form]) == 0 &&
                    text.find(ends[form]) != std::string::npos)
                    nodes.push_back(text.substr(starts[form].size(),
                                                text.find(ends[form]) - starts[form].size()));
            line = next == std::string::npos ? next : next + 1;
        }
        return nodes;
    }

    // The lines of an SSD wear-gauge text between its device summary and its
    // first controller's part, the empty lines left out: its refused nodes.
    static std::vector<std::string> ssdNoteOf(const std::string &text) {
        std::vector<std::string> lines;
        const std::size_t summary = text.find("\r\nDevice Summary:\r\n");
        if (summary == std::string::npos)
            return lines;
        const std::size_t end = text.find("\r\nReport for ", summary);
        for (std::size_t at = text.find("\r\n\r\n", summary + 2); at < end;) {
            at += 2;
            const std::size_t next = text.find("\r\n", at);
            if (next > at && next <= end)
                lines.push_back(text.substr(at, next - at));
            at = next;
        }
        return lines;
    }

    // The paragraphs of an SSD wear-gauge page's banner of refused nodes, as
    // they stand in the page; none without the banner. The banner stands
    // after the page's own banner, right before the report's element.
    static std::vector<std::string> ssdBannerOf(const std::string &label, const std::string &page) {
        std::vector<std::string> paragraphs;
        const std::string start = "<div id=\"banner\"></div>\n<div id=\"refusedNodes\">\n";
        const std::size_t at = page.find(start);
        if (at == std::string::npos)
            return paragraphs;
        const std::size_t end = page.find("</div>\n<div id=\"SSDWearGaugeReport\"></div>", at);
        EXPECT_NE(std::string::npos, end) << label << ": the banner is not before the report";
        for (std::size_t p = page.find("<p>", at); p < end; p = page.find("<p>", p + 1))
            paragraphs.push_back(page.substr(p + 3, page.find("</p>\n", p) - p - 3));
        return paragraphs;
    }

    // An SSD wear-gauge run's report names the refused nodes, and only them:
    // its text (printed, or its archive's text, page and data file) names
    // each in the lines after its device summary, in the order of the
    // refusals, the nodes the console names; the page shows them in a
    // banner, and is the built-in page unchanged where nothing was refused;
    // the data file still reads as JSON after its assignment, with the SSDs
    // of the text, and the archive is valid. Answers the text.
    std::string expectSsdReportNames(const std::string &label, const RunResult &run, bool archive,
                                     const TestUtil::TempDir &folder,
                                     const std::vector<Refused> &refused) {
        std::vector<std::string> entries;
        for (const Refused &node : refused)
            if (node.refusal != NONE && node.refusal != QUERY)
                entries.push_back(refusalEntry(node));
        std::string text = run.output;
        if (archive) {
            const TestUtil::ZipMembers members = TestUtil::readZipMembers(folder.file("r.zip"));
            text = TestUtil::zipMember(members, "ZentaSSDWearGaugeReport.txt");
            const std::string page = TestUtil::zipMember(members, "ZentaSSDWearGaugeReport.htm");
            std::vector<std::string> shown;
            for (const std::string &entry : entries)
                shown.push_back(htmlText(entry));
            EXPECT_EQ(shown, ssdBannerOf(label, page)) << label;
            if (entries.empty()) {
                EXPECT_EQ(OSTRAPLN_PRIVATE::ssdWearGaugePageText(), page) << label;
            }
            const std::string script = TestUtil::zipMember(members, "ZentaSSDWearGaugeReport.js");
            const std::string assignment = "var SSDWearGaugeReportJSON = ";
            StrictJson::Value data;
            std::string error;
            EXPECT_EQ(0u, script.find(assignment)) << label;
            EXPECT_TRUE(StrictJson::parse(script.substr(assignment.size()), data, error))
                << label << ": " << error;
            // The data file holds the SSD the text holds.
            EXPECT_EQ(text.find(NVME_SERIAL) != std::string::npos,
                      script.find(NVME_SERIAL) != std::string::npos)
                << label;
            EXPECT_EQ(0, runWith({"-val", "-f", "r.zip"}).exitCode) << label;
        }
        const std::vector<std::string> note = ssdNoteOf(text);
        EXPECT_EQ(entries, note) << label << "\n" << text.substr(0, 900);
        std::vector<std::string> named;
        for (const std::string &line : note)
            named.push_back(line.substr(std::strlen(DENIED_NODE_START),
                                        line.find(" (") - std::strlen(DENIED_NODE_START)));
        EXPECT_EQ(nodesOnConsole(run.output), named) << label;
        return text;
    }

    // The controllers and adapters a plain-text report's device summary
    // lists, in its order.
    static std::vector<std::string> deviceSummaryOf(const std::string &text) {
        std::vector<std::string> names;
        const std::string heading = "Device Summary:\r\n";
        const std::size_t start = text.find(heading);
        if (start == std::string::npos)
            return names;
        for (std::size_t line = start + heading.size(); text.compare(line, 3, "   ") == 0;) {
            const std::size_t end = text.find("\r\n", line);
            names.push_back(text.substr(line + 3, end - line - 3));
            line = end == std::string::npos ? end : end + 2;
        }
        return names;
    }

    // The nodes a plain-text report's consolidated error report names
    // refused, in its order.
    static std::vector<std::string> nodesInReport(const std::string &text) {
        std::vector<std::string> nodes;
        const std::string consolidated = consolidatedOf(text);
        const std::string start = "Message: The system refused access to ";
        for (std::size_t at = consolidated.find(start); at != std::string::npos;
             at = consolidated.find(start, at + 1)) {
            const std::size_t node = at + start.size();
            nodes.push_back(consolidated.substr(node, consolidated.find(" (", node) - node));
        }
        return nodes;
    }
};

// The adapters' and the controller's names in a report.
const char *const AHCI_NAME = "Quorvane SATA Controller [AHCI mode]";
const char *const VIRTIO_NAME = "Quorvane Paravirtual SCSI";
const char *const NVME_NAME = "Standard NVM Express Controller";
// The controller refused: the firmware's slot number unknown to the tool.
const char *const CONTROLLER_NAME = "Zenta Karbisto E110 in slot UNKNOWN";

const DeniedRow DENIED_ROWS[] = {
    {"nothing refused", {}, {}},
    {"the RAID configuration variable", {{NONE, DENIED_RAID_CONFIG, 0, 0, nullptr}}, {}},
    {"the SATA disk's block node", {{MODE, "/dev/sdb", 0, 0, AHCI_NAME}}, {SATA_SERIAL}},
    {"the SCSI disk's block node", {{MODE, "/dev/sda", 0, 0, VIRTIO_NAME}}, {SCSI_SERIAL}},
    {"the NVMe namespace's block node", {{MODE, "/dev/nvme0n1", 0, 0, NVME_NAME}}, {}},
    {"the NVMe controller's node", {{MODE, "/dev/nvme0", 0, 0, NVME_NAME}}, {NVME_SERIAL}},
    {"the SATA disk's block node, immutable",
     {{IMMUTABLE, "/dev/sdb", 0, 0, AHCI_NAME}},
     {SATA_SERIAL}},
    {"the SATA disk's SG_IO", {{COMMAND, "/dev/sdb", SG_IO, EPERM, AHCI_NAME}}, {SATA_SERIAL}},
    {"the SCSI disk's SG_IO", {{COMMAND, "/dev/sda", SG_IO, EACCES, VIRTIO_NAME}}, {SCSI_SERIAL}},
    {"the NVMe admin command",
     {{COMMAND, "/dev/nvme0", Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST, EACCES, NVME_NAME}},
     {NVME_SERIAL}},
    {"the array controller's pass-through",
     {{COMMAND, "/dev/sg1", Interface::SysMod::CISS_PASSTHRU_IOCTL, EPERM, CONTROLLER_NAME}},
     {CONTROLLER_SERIAL}},
    {"the array controller's node",
     {{MODE, "/dev/sg1", 0, 0, CONTROLLER_NAME}},
     {CONTROLLER_SERIAL}},
    {"the array controller's node, immutable",
     {{IMMUTABLE, "/dev/sg1", 0, 0, CONTROLLER_NAME}},
     {CONTROLLER_SERIAL}},
    {"the NVMe namespace's geometry query",
     {{QUERY, "/dev/nvme0n1", HDIO_GETGEO, EPERM, nullptr}},
     {}},
    {"the SATA disk's block size query", {{QUERY, "/dev/sdb", BLKSSZGET, EACCES, nullptr}}, {}},
    {"the namespace's block node and the NVMe admin command",
     {{MODE, "/dev/nvme0n1", 0, 0, NVME_NAME},
      {COMMAND, "/dev/nvme0", Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST, EACCES, NVME_NAME}},
     {NVME_SERIAL}},
    {"the array controller's pass-through and the NVMe controller's node",
     {{COMMAND, "/dev/sg1", Interface::SysMod::CISS_PASSTHRU_IOCTL, EPERM, CONTROLLER_NAME},
      {MODE, "/dev/nvme0", 0, 0, NVME_NAME}},
     {CONTROLLER_SERIAL, NVME_SERIAL}},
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
    forEachRow(
        DENIED_ROWS, lines, false,
        [this](const DeniedRow &row, const std::vector<std::string> &line, const std::string &label,
               const TestUtil::TempDir &folder,
               std::vector<std::unique_ptr<Immutable>> &immutable) {
            ASSERT_TRUE(refuse(row, folder, true, immutable)) << label;
            const bool toFile = line.back() == "r.zip";
            EXPECT_TRUE(asDiskUser([this, &row, &line, &label, &folder, toFile] {
                const RunResult run = runWith(line);
                if (deniesANode(row)) {
                    const std::string denied =
                        refusalLine(row.refused.front()) + "; run vardex as root.\n";
                    EXPECT_EQ(1, run.exitCode) << label;
                    const size_t at = run.output.find(denied);
                    EXPECT_EQ(run.output.size() - denied.size(), at) << label << "\n" << run.output;
                    EXPECT_EQ('\n', at != std::string::npos && at > 0 ? run.output[at - 1] : 0)
                        << label << ": not on a line of its own";
                    EXPECT_EQ(std::string::npos, run.output.find("Wrote")) << label;
                    return;
                }
                EXPECT_EQ(0, run.exitCode) << label << "\n" << run.output;
                EXPECT_EQ(std::string::npos, run.output.find("Error:")) << label;
                expectShown(label, toFile ? dumpOf(folder) : run.output, toFile, {});
            })) << label;
            EXPECT_EQ(std::vector<std::string>{"r.zip"}, namesIn(folder.path())) << label;
            if (!toFile || deniesANode(row)) {
                EXPECT_EQ("old report", wholeFileText(folder.file("r.zip"))) << label;
            }
        });
}

// The same refusals to root (its effective user id 0; for a node's mode, root
// without its right to open what the mode refuses, as a container's device
// rules or a security module refuse root): the report is written or printed
// all the same, over the old file, without what lies behind the nodes
// refused and with every other drive, volume and controller in it; its
// consolidated error report (of the text printed, and of the archive's text,
// HTML and XML) names each node refused as a warning, and the refused array
// controller (its node's open or its commands refused) is called no failing
// one, stands as the controller it is (no adapter in its place) and, in the
// dump's adapter listing, of status ACCESS_DENIED; the run then names each
// node on a line of its own, in the order of the refusals, and exits with 1.
TEST_F(DeniedNodes, EachNodeRefusedToRootLeavesItOutOfTheReport) {
    const std::vector<std::string> lines[] = {{"-kvr", "-txt"}, {"-kvr", "-f", "r.zip"}};
    forEachRow(
        DENIED_ROWS, lines, true,
        [this](const DeniedRow &row, const std::vector<std::string> &line, const std::string &label,
               const TestUtil::TempDir &folder,
               std::vector<std::unique_ptr<Immutable>> &immutable) {
            ASSERT_TRUE(refuse(row, folder, false, immutable)) << label;
            bool openRefused = false;
            for (const Refused &refused : row.refused)
                openRefused = openRefused || refused.refusal != COMMAND;
            if (openRefused) {
                ASSERT_TRUE(TestUtil::dropCapabilities(TestUtil::FILE_ACCESS_OVERRIDE)) << label;
            }
            const RunResult run = runWith(line);
            std::string denied;
            bool controllerRefused = false;
            for (const Refused &refused : row.refused) {
                denied += rootRefusalLine(refused);
                controllerRefused = controllerRefused || std::string(refused.node) == "/dev/sg1";
            }
            EXPECT_EQ(1, run.exitCode) << label;
            EXPECT_EQ(std::vector<std::string>{"r.zip"}, namesIn(folder.path())) << label;
            const std::string text =
                line.back() == "-txt"
                    ? run.output
                    : TestUtil::zipMember(TestUtil::readZipMembers(folder.file("r.zip")),
                                          "KVRReport.txt");
            EXPECT_EQ((std::vector<std::string>{controllerRefused ? CONTROLLER_NAME
                                                                  : "Zenta Karbisto E110 in slot 2",
                                                NVME_NAME, VIRTIO_NAME, AHCI_NAME, "virtio_scsi"}),
                      deviceSummaryOf(text))
                << label;
            if (line.back() == "-txt") {
                ASSERT_GE(run.output.size(), denied.size()) << label;
                EXPECT_EQ(denied, run.output.substr(run.output.size() - denied.size()))
                    << label << "\n"
                    << run.output.substr(run.output.size() - denied.size() - 200);
                expectEntries(label, run.output, row);
                expectShown(label, run.output, false, row.lost);
                return;
            }
            EXPECT_EQ(BANNER + denied, run.output) << label;
            const TestUtil::ZipMembers members = TestUtil::readZipMembers(folder.file("r.zip"));
            expectArchiveEntries(label, members, row);
            const std::string dump = dumpOf(folder);
            expectShown(label, dump, true, row.lost);
            // The dump's adapter listing says what the controller's probe met.
            const std::string status = "Controller Status      :";
            const std::size_t node = dump.find("Device Node            :/DEV/SG1\n");
            const std::size_t at = dump.find(status, node);
            EXPECT_EQ(
                controllerRefused ? "ACCESS_DENIED" : "OK",
                node == std::string::npos || at == std::string::npos
                    ? std::string()
                    : dump.substr(at + status.size(), dump.find('\n', at) - at - status.size()))
                << label;
        });
}

// A node refused to root that belongs to no controller or adapter the tool
// knows of (here the control node that every CSMI adapter shares, a virtual
// device on no PCI function, refused before a CSMI adapter is matched to it)
// stands at the report's top: a node of its own, before the first
// controller, listed first in the device summary and the consolidated error
// report of the text printed and of the archive's text, HTML and XML; the
// archive is valid.
TEST_F(DeniedNodes, ANodeOfNoReportedAdapterStandsAtTheReportsTop) {
    machine.addPciAdapter({"0000:07:00.0", 0x10f0, 0x0a30, 0x10f0, 0x4a01, "mpt2sas", "0x010700"});
    ASSERT_TRUE(machine.ok());
    ASSERT_TRUE(fs.deviceNode(Sim::FakeMachine::CSMI_NODE));
    const Refused refused = {MODE, Sim::FakeMachine::CSMI_NODE, 0, 0, "Operating System"};
    const std::string entry = refusalEntry(refused);
    const std::vector<std::string> lines[] = {{"-kvr", "-txt"}, {"-kvr", "-f", "r.zip"}};
    for (const std::vector<std::string> &line : lines) {
        TestUtil::inFreshProcess([this, &refused, &entry, &line] {
            const std::string label = line.back();
            TestUtil::TempDir folder;
            std::vector<std::unique_ptr<Immutable>> immutable;
            const DeniedRow row = {"the namespace's head node", {refused}, {}};
            ASSERT_TRUE(refuse(row, folder, false, immutable)) << label;
            ASSERT_TRUE(TestUtil::dropCapabilities(TestUtil::FILE_ACCESS_OVERRIDE)) << label;
            const RunResult run = runWith(line);
            EXPECT_EQ(1, run.exitCode) << label;
            EXPECT_NE(std::string::npos, run.output.find(refusalLine(refused))) << label;
            std::string text = run.output;
            if (line.back() == "r.zip") {
                const TestUtil::ZipMembers members = TestUtil::readZipMembers(folder.file("r.zip"));
                text = TestUtil::zipMember(members, "KVRReport.txt");
                const std::string html = TestUtil::zipMember(members, "KVRReport.htm");
                const std::size_t block = html.find("Consolidated Error Report</th>");
                EXPECT_LT(html.find(htmlText(entry), block), html.find("</table>", block)) << label;
                EXPECT_LT(html.find("<table id=\"OperatingSystem\""),
                          html.find("Zenta Karbisto E110 in slot 2</caption>"))
                    << label;
                EXPECT_LT(html.find("Operating System</a>", block),
                          html.find("Zenta Karbisto E110 in slot 2</a>", block))
                    << label << ": not listed first";
                const std::string xml = TestUtil::zipMember(members, "KVRReport.xml");
                const std::size_t top = xml.find(
                    "   <Device id=\"OperatingSystem\" marketingName=\"Operating System\">\r\n"
                    "      <Errors>\r\n"
                    "         <Message id=\"OperatingSystem\" marketingName=\"Operating System\" "
                    "message=\"" +
                    entry + "\" severity=\"Warning\"/>\r\n");
                EXPECT_LT(xml.find("Time Generated"), top) << label << "\n" << xml.substr(0, 800);
                EXPECT_LT(top, xml.find("marketingName=\"Zenta Karbisto E110 in slot 2\""))
                    << label;
                EXPECT_EQ(0, runWith({"-val", "-f", "r.zip"}).exitCode) << label;
            }
            EXPECT_NE(std::string::npos,
                      text.find("Device Summary:\r\n   Operating System\r\n   Zenta Karbisto "
                                "E110 in slot 2\r\n"))
                << label << "\n"
                << text.substr(0, 600);
            EXPECT_NE(std::string::npos,
                      text.find("Consolidated Error Report:\r\n   Controller: Operating "
                                "System\r\n     Severity: Warning\r\n      Message: " +
                                entry + "\r\n"))
                << label;
            EXPECT_LT(text.find("Report for Operating System"),
                      text.find("Report for Zenta Karbisto E110 in slot 2"))
                << label;
        });
    }
}

// A disk whose node only the archive's adapter listing opens, refused to root:
// one on a SCSI host below no PCI function, and one behind an adapter the
// report shows but whose disks it does not read (its PCI subsystem unread).
// The archive's report names the node, once, under that adapter or else at
// the report's top, in its text, HTML and XML; the listing says, in the
// volume's block, that the node was refused; the nodes the console names are
// those the consolidated error report names; the archive is valid.
TEST_F(DeniedNodes, ANodeOnlyTheListingOpensIsInTheArchivesReport) {
    const char *const unreadAdapter = "0000:00:06.0";
    const struct {
        const char *label;
        const char *node;
        const char *under;
    } rows[] = {{"a disk on a SCSI host of no PCI function", "/dev/sdc", "Operating System"},
                {"a disk behind an adapter whose disks the report does not read", "/dev/sdd",
                 "Quorvane RAID Adapter"}};
    machine.setPciIds(std::string(DENIED_PCI_IDS) + "\t3a01  Quorvane RAID Adapter\n");
    machine.addPciAdapter({unreadAdapter, 0x1c7a, 0x3a01, 0x0000, 0x0000, "zlraid", "0x010400"});
    machine.addScsiHost({3, "zldbg", ""});
    machine.addScsiHost({4, "zlraid", unreadAdapter});
    ASSERT_TRUE(machine.ok());
    ScsiDrive disk;
    disk.inquiry = standardInquiry(0, "QUORVANE", "VDISK", "2.5+");
    disk.pages[0x00] = supportedPages({0x80});
    disk.pages[0x80] = unitSerialPage("LISTDENY01");
    blockDevice("sdc", machine.hostPath(3), "target3:0:0/3:0:0:0", "1048576", disk.handler());
    blockDevice("sdd", machine.pciFunctionPath(unreadAdapter), "host4/target4:0:0/4:0:0:0",
                "1048576", disk.handler());
    for (const auto &row : rows) {
        TestUtil::inFreshProcess([this, &row] {
            const std::string label = row.label;
            TestUtil::TempDir folder;
            std::vector<std::unique_ptr<Immutable>> immutable;
            const Refused refused = {MODE, row.node, 0, 0, row.under};
            const DeniedRow denied = {row.label, {refused}, {}};
            ASSERT_TRUE(refuse(denied, folder, false, immutable)) << label;
            ASSERT_TRUE(TestUtil::dropCapabilities(TestUtil::FILE_ACCESS_OVERRIDE)) << label;
            const RunResult run = runWith({"-kvr", "-f", "r.zip"});
            EXPECT_EQ(1, run.exitCode) << label;
            EXPECT_EQ(BANNER + rootRefusalLine(refused), run.output) << label;
            const TestUtil::ZipMembers members = TestUtil::readZipMembers(folder.file("r.zip"));
            expectEntries(label, TestUtil::zipMember(members, "KVRReport.txt"), denied);
            const std::string html = TestUtil::zipMember(members, "KVRReport.htm");
            const std::size_t block = html.find("Consolidated Error Report</th>");
            EXPECT_LT(html.find(htmlText(refusalEntry(refused)), block),
                      html.find("</table>", block))
                << label;
            EXPECT_NE(std::string::npos,
                      TestUtil::zipMember(members, "KVRReport.xml")
                          .find("marketingName=\"" + std::string(row.under) + "\" message=\"" +
                                refusalEntry(refused) + "\" severity=\"Warning\""))
                << label;
            const std::string dump = dumpOf(folder);
            const std::string volume =
                std::string("     Device Node            :") + Common::toUpper(row.node) + "\n";
            const std::size_t at = dump.find(volume);
            const std::size_t next = dump.find("\n****", at);
            EXPECT_NE(std::string::npos, dump.substr(at, next + 1 - at)
                                             .find("     Refused Device Node    :" +
                                                   refusalLine(refused).substr(7) + "\n"))
                << label << "\n"
                << dump.substr(dump.find("Prop Table"));
            EXPECT_EQ(0, runWith({"-val", "-f", "r.zip"}).exitCode) << label;
        });
    }
}

// A report of one slot (-slot 2, the array controller) re-enumerates that
// controller alone; the archive's later steps reach the rest: the tree dump
// re-enumerates every controller and adapter (only then is the NVMe
// controller's node opened and sent commands), and the crash-dump read sends
// the controller a command the walk does not. A node refused to root that
// only those steps open or send a command through stands in the archive's
// report all the same, once: under "Operating System" where the report has
// no section of its adapter, as one the adapter listing opens does, and a
// crash-dump read's under its controller, which reads it before its section
// takes its refusals; the console names exactly the nodes the report names,
// and the dump's listing says each; the archive is valid. With nothing
// refused there is no such entry and the run succeeds.
TEST_F(DeniedNodes, ANodeOnlyTheArchivesLaterStepsReachIsInItsReport) {
    const char *const top = "Operating System";
    const char *const controller = "Zenta Karbisto E110 in slot 2";
    const DeniedRow rows[] = {
        {"nothing refused", {}, {}},
        {"the NVMe controller's node", {{MODE, "/dev/nvme0", 0, 0, top}}, {}},
        {"the NVMe admin command",
         {{COMMAND, "/dev/nvme0", Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST, EACCES, top}},
         {}},
        {"the SATA disk's block node and the NVMe controller's node",
         {{MODE, "/dev/sdb", 0, 0, top}, {MODE, "/dev/nvme0", 0, 0, top}},
         {}},
        {"the controller's crash-dump read",
         {{CONTROLLER_COMMAND, "/dev/sg1", DebugLogParametersTrait::OPCODE, EPERM, controller}},
         {}},
    };
    for (const DeniedRow &row : rows) {
        TestUtil::inFreshProcess([this, &row, top] {
            const std::string label = row.label;
            TestUtil::TempDir folder;
            std::vector<std::unique_ptr<Immutable>> immutable;
            ASSERT_TRUE(refuse(row, folder, false, immutable)) << label;
            ASSERT_TRUE(TestUtil::dropCapabilities(TestUtil::FILE_ACCESS_OVERRIDE)) << label;
            const RunResult run = runWith({"-kvr", "-slot", "2", "-f", "r.zip"});
            std::string denied;
            for (const Refused &refused : row.refused)
                denied += rootRefusalLine(refused);
            EXPECT_EQ(deniesANode(row) ? 1 : 0, run.exitCode) << label;
            EXPECT_EQ(BANNER + denied, run.output) << label;
            const TestUtil::ZipMembers members = TestUtil::readZipMembers(folder.file("r.zip"));
            expectArchiveEntries(label, members, row);
            std::vector<std::string> console = nodesOnConsole(run.output);
            std::vector<std::string> report =
                nodesInReport(TestUtil::zipMember(members, "KVRReport.txt"));
            std::sort(console.begin(), console.end());
            std::sort(report.begin(), report.end());
            EXPECT_EQ(console, report) << label;
            bool atTop = false;
            for (const Refused &refused : row.refused)
                atTop = atTop || std::string(refused.under) == top;
            EXPECT_EQ(
                atTop,
                TestUtil::zipMember(members, "KVRReport.txt").find("Report for Operating System") !=
                    std::string::npos)
                << label;
            const std::string dump = dumpOf(folder);
            for (const Refused &refused : row.refused)
                EXPECT_NE(std::string::npos, dump.find("Refused Device Node    :" +
                                                       refusalLine(refused).substr(7) + "\n"))
                    << label << ": " << refused.node << " not in the dump's listing";
            EXPECT_EQ(0, runWith({"-val", "-f", "r.zip"}).exitCode) << label;
        });
    }
}

// The same refusals to root in the SSD wear-gauge report, printed and in
// its archive: the report, which shows no device's errors, lacks the SSD
// behind a node refused, and names each refused node after its device
// summary, and its page in a banner above the summary
// (expectSsdReportNames). Nothing refused, or only a file the report does
// not read, its page is the built-in one and it names no node.
TEST_F(DeniedNodes, EachNodeRefusedToRootIsNamedInTheSsdReport) {
    const std::vector<std::string> lines[] = {{"-ssd", "-txt"}, {"-ssd", "-f", "r.zip"}};
    forEachRow(DENIED_ROWS, lines, false,
               [this](const DeniedRow &row, const std::vector<std::string> &line,
                      const std::string &label, const TestUtil::TempDir &folder,
                      std::vector<std::unique_ptr<Immutable>> &immutable) {
                   ASSERT_TRUE(refuseToRoot(row, folder, immutable)) << label;
                   const RunResult run = runWith(line);
                   const std::string denied = rootRefusalLines(row.refused);
                   EXPECT_EQ(deniesANode(row) ? 1 : 0, run.exitCode) << label;
                   const bool archive = line.back() == "r.zip";
                   if (archive) {
                       EXPECT_EQ(BANNER + denied, run.output) << label;
                   } else {
                       ASSERT_GE(run.output.size(), denied.size()) << label;
                       EXPECT_EQ(denied, run.output.substr(run.output.size() - denied.size()))
                           << label;
                   }
                   const std::string text =
                       expectSsdReportNames(label, run, archive, folder, row.refused);
                   // The NVMe drive, the fixture's one SSD, is there unless lost.
                   const bool lost =
                       std::find(row.lost.begin(), row.lost.end(), NVME_SERIAL) != row.lost.end();
                   EXPECT_EQ(!lost, text.find(NVME_SERIAL) != std::string::npos) << label;
               });
}

// An SSD wear-gauge report of one slot (-slot 2, the array controller):
// only its archive's tree dump, which re-enumerates every controller and
// adapter, reaches the NVMe controller. A node refused to root that only the
// dump opens or sends a command through is named in the archive's report
// all the same, text and page, as the console names it
// (expectSsdReportNames).
TEST_F(DeniedNodes, ANodeOnlyTheSsdArchivesDumpReachesIsInItsReport) {
    const DeniedRow rows[] = {
        {"nothing refused", {}, {}},
        {"the NVMe controller's node", {{MODE, "/dev/nvme0", 0, 0, nullptr}}, {}},
        {"the NVMe admin command",
         {{COMMAND, "/dev/nvme0", Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST, EACCES, nullptr}},
         {}},
        {"the SATA disk's block node and the NVMe controller's node",
         {{MODE, "/dev/sdb", 0, 0, nullptr}, {MODE, "/dev/nvme0", 0, 0, nullptr}},
         {}},
    };
    for (const DeniedRow &row : rows) {
        TestUtil::inFreshProcess([this, &row] {
            TestUtil::TempDir folder;
            std::vector<std::unique_ptr<Immutable>> immutable;
            ASSERT_TRUE(refuseToRoot(row, folder, immutable)) << row.label;
            const RunResult run = runWith({"-ssd", "-slot", "2", "-f", "r.zip"});
            EXPECT_EQ(deniesANode(row) ? 1 : 0, run.exitCode) << row.label;
            EXPECT_EQ(BANNER + rootRefusalLines(row.refused), run.output) << row.label;
            expectSsdReportNames(row.label, run, true, folder, row.refused);
        });
    }
}

namespace {

class DeniedNodesPlaced : public DeniedNodes {
protected:
    // Beside the fixture's machine: a second namespace of the NVMe drive under
    // the kernel's multipath (its head nvme1n2, its path through nvme0), a
    // controller of the tciss driver with its volume tciss!c0d0 (/dev/tciss/
    // c0d0, the controller's own node too), and a volume management device
    // with an NVMe drive in its domain 10000 below the domain's root port.
    void layOutPlacedDevices() {
        Sim::FakeMultipathNamespace shared;
        shared.adapter = machine.pciFunctionPath(DENIED_NVME);
        shared.controller = 0;
        shared.nsid = 2;
        ASSERT_TRUE(Sim::installMultipathNamespace(fs, shared));
        noGeometry(kernel.addDevice("/dev/" + shared.headName()));

        const std::string vmdBus = Sim::FakeMachine::pciDevicePath(DENIED_VMD) + "/pci10000:00";
        std::vector<Sim::PciAdapterDesc> functions = {
            {DENIED_VMD, 0x1c7a, 0x0b50, 0x1c7a, 0x0b50, "vmd", "0x010400"},
            {DENIED_VMD_PORT, 0x1c7a, 0x0a40, 0x1c7a, 0x0a40, "pcieport", "0x060400"},
            {DENIED_VMD_NVME, 0x1b36, 0x0010, 0x1af4, 0x1100, "nvme", "0x010802"},
            {DENIED_TCISS, 0x10f0, 0x0a10, 0x10f0, 0x4b03, "tciss", "0x010400"}};
        functions[1].parent = vmdBus;
        functions[2].parent = vmdBus + "/" + DENIED_VMD_PORT;
        for (const Sim::PciAdapterDesc &function : functions)
            machine.addPciAdapter(function);
        Sim::NvmeControllerDesc controller;
        controller.pciAddress = DENIED_VMD_NVME;
        controller.name = "nvme2";
        machine.addNvmeController(controller);
        Sim::TcissDiskDesc tciss;
        tciss.pciAddress = DENIED_TCISS;
        tciss.layout = Sim::TcissDiskDesc::TCISS_DIRECTORY;
        machine.addTcissDisk(tciss);
        machine.addArrayController(Sim::Bmic::raidController("/dev/tciss/c0d0", 0x0b))
            .setBmicReply(0x11, Sim::Bmic::identifyReply(3));
        ASSERT_TRUE(machine.ok());

        nvmeDrive("nvme2", DENIED_VMD_NVME, "NVMEDENY02", "Quorvane NV2");

        Sim::FakeBlockDevice volume;
        volume.name = "tciss!c0d0";
        volume.adapter = machine.pciFunctionPath(DENIED_TCISS);
        volume.deviceDir = "tciss0/c0d0";
        volume.hasNode = false;
        ASSERT_TRUE(Sim::installBlockDevice(fs, volume));
    }
};

// The tciss controller when its node is refused: a controller the caller may
// not reach, its firmware's slot number unknown.
const char *const TCISS_NAME = "Zenta Karbisto E130 in slot UNKNOWN";

// The lines of an adapter's section that give its PCI bus and device.
std::string pciLines(unsigned bus, unsigned device) {
    return "   PCI Bus                              " + std::to_string(bus) +
           "\r\n   PCI Device                           " + std::to_string(device) + "\r\n";
}

// The part of a text report about the device whose part holds marker, from
// its "Report for" heading to the next one; empty without one.
std::string deviceSectionOf(const std::string &text, const std::string &marker) {
    const std::string heading = "\r\nReport for ";
    const std::size_t at = text.find(marker);
    const std::size_t start = at == std::string::npos ? at : text.rfind(heading, at);
    if (start == std::string::npos)
        return std::string();
    const std::size_t end = text.find(heading, at);
    return text.substr(start, end == std::string::npos ? end : end - start);
}

} // namespace

// Nodes refused to root that lie below their device in sysfs less plainly
// than a disk below its adapter: the multipath head of a namespace
// (/sys/devices/virtual/nvme-subsystem/...), reached through the controller
// of its path; a volume whose sysfs name has "!" for the node's "/"; a
// namespace in a PCI domain of five hex digits (below the volume management
// device, itself an adapter of the report, and its domain's root port); and
// the array controller below the root port of its slot. Each entry stands in the
// consolidated error report and in the device error report of its own
// controller or adapter, none under "Operating System".
TEST_F(DeniedNodesPlaced, EachNodeRefusedToRootStandsUnderItsDevice) {
    layOutPlacedDevices();
    const struct {
        const char *label;
        Refused refused;
        std::string section; // a text only the device's own part of the report holds
    } rows[] = {
        {"the multipath head", {MODE, "/dev/nvme1n2", 0, 0, NVME_NAME}, pciLines(0, 2)},
        {"the tciss volume",
         {MODE, "/dev/tciss/c0d0", 0, 0, TCISS_NAME},
         std::string("Report for ") + TCISS_NAME},
        {"the namespace in domain 10000", {MODE, "/dev/nvme2n1", 0, 0, NVME_NAME}, pciLines(1, 0)},
        {"the array controller below its root port",
         {COMMAND, "/dev/sg1", Interface::SysMod::CISS_PASSTHRU_IOCTL, EPERM, CONTROLLER_NAME},
         std::string("Report for ") + CONTROLLER_NAME},
    };
    for (const auto &row : rows) {
        TestUtil::inFreshProcess([this, &row] {
            TestUtil::TempDir folder;
            std::vector<std::unique_ptr<Immutable>> immutable;
            const DeniedRow denied = {row.label, {row.refused}, {}};
            ASSERT_TRUE(refuse(denied, folder, false, immutable)) << row.label;
            if (row.refused.refusal != COMMAND) {
                ASSERT_TRUE(TestUtil::dropCapabilities(TestUtil::FILE_ACCESS_OVERRIDE))
                    << row.label;
            }
            const RunResult run = runWith({"-kvr", "-txt"});
            EXPECT_EQ(1, run.exitCode) << row.label;
            expectEntries(row.label, run.output, denied);
            EXPECT_EQ(std::string::npos, consolidatedOf(run.output).find("Operating System"))
                << row.label;
            const std::string section = deviceSectionOf(run.output, row.section);
            EXPECT_NE(std::string::npos, section.find("Warning  " + refusalEntry(row.refused)))
                << row.label << "\n"
                << section;
        });
    }
}

// The controller's crash-dump read refused to root, in an archive of the whole
// machine and of the controller's slot: the controller reads its crash dump
// as the walk comes to it, before its section takes its refusals, so the
// entry stands in its section (the consolidated error report names it under
// the controller, in the text, HTML and XML, and the controller's own part of
// the text holds it), none under "Operating System"; the archive is valid.
TEST_F(DeniedNodes, ACrashDumpReadRefusedStandsUnderItsController) {
    const char *const controller = "Zenta Karbisto E110 in slot 2";
    const Refused refused = {CONTROLLER_COMMAND, "/dev/sg1", DebugLogParametersTrait::OPCODE, EPERM,
                             controller};
    const std::vector<std::string> lines[] = {{"-kvr", "-f", "r.zip"},
                                              {"-kvr", "-slot", "2", "-f", "r.zip"}};
    for (const std::vector<std::string> &line : lines) {
        TestUtil::inFreshProcess([this, &refused, &line, controller] {
            const std::string label = line.size() == 3 ? "the whole machine" : "-slot 2";
            TestUtil::TempDir folder;
            std::vector<std::unique_ptr<Immutable>> immutable;
            const DeniedRow row = {"the controller's crash-dump read", {refused}, {}};
            ASSERT_TRUE(refuse(row, folder, false, immutable)) << label;
            const RunResult run = runWith(line);
            EXPECT_EQ(1, run.exitCode) << label;
            EXPECT_EQ(BANNER + rootRefusalLine(refused), run.output) << label;
            const TestUtil::ZipMembers members = TestUtil::readZipMembers(folder.file("r.zip"));
            expectArchiveEntries(label, members, row);
            const std::string text = TestUtil::zipMember(members, "KVRReport.txt");
            EXPECT_EQ(std::string::npos, text.find("Operating System")) << label;
            const std::string section =
                deviceSectionOf(text, std::string("Report for ") + controller);
            EXPECT_NE(std::string::npos, section.find("Warning  " + refusalEntry(refused)))
                << label << "\n"
                << section.substr(0, 2000);
            EXPECT_NE(std::string::npos,
                      TestUtil::zipMember(members, "KVRReport.xml")
                          .find(std::string("marketingName=\"") + controller + "\" message=\"" +
                                refusalEntry(refused) + "\" severity=\"Warning\""))
                << label;
            EXPECT_EQ(0, runWith({"-val", "-f", "r.zip"}).exitCode) << label;
        });
    }
}

// A disk refused to root that is gone from sysfs by the time the report
// places the refusal (pulled, or its adapter reset, in between; here its
// entries go as the thread refused sends its next request, before any section
// is built): it belongs to the PCI function its entry lay below when refused,
// so its entry stands under its adapter, in the report and in the dump's
// listing (which found the disk as its volume before it went), none under
// "Operating System".
TEST_F(DeniedNodes, ANodeGoneFromSysfsAfterItsRefusalStandsUnderItsAdapter) {
    const struct {
        const char *label;
        const char *name;      // the disk's block device
        const char *function;  // its adapter's PCI function
        const char *deviceDir; // its SCSI device below the function
        const char *adapter;
        int error;
    } rows[] = {
        {"the SATA disk", "sdb", DENIED_AHCI, "host1/target1:0:0/1:0:0:0", AHCI_NAME, EPERM},
        {"the SCSI disk", "sda", DENIED_VIRTIO, "host0/target0:0:0/0:0:0:0", VIRTIO_NAME, EACCES},
    };
    for (const auto &row : rows) {
        TestUtil::inFreshProcess([this, &row] {
            const std::string label = row.label;
            const std::string node = std::string("/dev/") + row.name;
            TestUtil::TempDir folder;
            std::vector<std::unique_ptr<Immutable>> immutable;
            const Refused refused = {COMMAND, node.c_str(), SG_IO, row.error, row.adapter};
            const DeniedRow denied = {row.label, {refused}, {}};
            ASSERT_TRUE(refuse(denied, folder, false, immutable)) << label;
            const std::string function = machine.pciFunctionPath(row.function);
            // The disk is refused; the thread refused takes its refusal down
            // before it sends anything more, and the disk goes then.
            struct Removal {
                std::mutex lock;
                bool refused = false;
                bool removed = false;
                std::thread::id by;
            };
            const std::shared_ptr<Removal> removal = std::make_shared<Removal>();
            kernel.device(node)->on(SG_IO, [removal, &row](Sim::SimCall &call) {
                const std::lock_guard<std::mutex> hold(removal->lock);
                if (!removal->refused)
                    removal->by = std::this_thread::get_id();
                removal->refused = true;
                call.error = row.error;
                return -1;
            });
            kernel.setSendObserver([this, removal, &row, function](const Sim::SimCall &) {
                const std::lock_guard<std::mutex> hold(removal->lock);
                if (!removal->refused || removal->removed ||
                    removal->by != std::this_thread::get_id())
                    return;
                fs.remove(std::string("/sys/block/") + row.name);
                fs.remove(std::string("/sys/class/block/") + row.name);
                fs.remove(function + "/" + row.deviceDir);
                removal->removed = true;
            });
            const RunResult run = runWith({"-kvr", "-f", "r.zip"});
            kernel.setSendObserver(nullptr);
            EXPECT_TRUE(removal->removed) << label;
            EXPECT_EQ(1, run.exitCode) << label;
            EXPECT_EQ(BANNER + rootRefusalLine(refused), run.output) << label;
            struct stat gone;
            EXPECT_NE(0, ::lstat(fs.hostPath(std::string("/sys/block/") + row.name).c_str(), &gone))
                << label << ": still in sysfs";
            const TestUtil::ZipMembers members = TestUtil::readZipMembers(folder.file("r.zip"));
            expectArchiveEntries(label, members, denied);
            EXPECT_EQ(std::string::npos,
                      TestUtil::zipMember(members, "KVRReport.txt").find("Operating System"))
                << label;
            const std::string dump = dumpOf(folder);
            const std::size_t at = dump.find("Device Base ID         :" + function + "\n");
            ASSERT_NE(std::string::npos, at) << label;
            // The adapter's block and its volumes' blocks, to the next adapter's.
            const std::size_t end = dump.find("\nPCI Vendor/Device ID", at);
            EXPECT_NE(std::string::npos,
                      dump.substr(at, end - at)
                          .find("Refused Device Node    :" + refusalLine(refused).substr(7) + "\n"))
                << label << "\n"
                << dump.substr(dump.find("Prop Table"));
        });
    }
}
