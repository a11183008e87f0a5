#ifndef VARDEX_SIM_FAKEBLOCK_H
#define VARDEX_SIM_FAKEBLOCK_H

// Block devices, partitions and mount tables of the simulated system,
// described as data and laid into a FakeFs the way sysfs shows them, with
// relative symbolic links:
//
//   Sim::FakeFs fs;
//   Sim::FakeBlockDevice sda;
//   sda.name = "sda";
//   sda.adapter = "/sys/devices/pci0000:00/0000:03:00.0";
//   sda.deviceDir = "host0/target0:0:0/0:0:0:0";
//   sda.vendor = "ACME"; sda.model = "Disk 9"; sda.size = "2048";
//   sda.partitions = {{"sda1", "2048", "1024"}};
//   Sim::installBlockDevice(fs, sda);
//   Sim::writeMountTable(fs, "/etc/mtab", {{"/dev/sda1", "/boot"}});
//
// gives /sys/block/sda -> ../devices/pci0000:00/0000:03:00.0/host0/target0:0:0/
// 0:0:0:0/block/sda, its size and removable files, the partition directory
// sda1 with start and size, the links /sys/class/block/sda and
// /sys/class/block/sda1 to the two directories, the block directory's relative
// "device" link to the device directory, the device directory's vendor, model
// and unique_id files and the placeholder node /dev/sda. In the old layout
// /sys/block/sda is itself the block directory, with a "device" link, the
// device directory has a "block" link back to it, and /sys/class/block is
// not there.
//
// The identity answers of a volume node (INQUIRY of VPD pages 0x00, 0x80 and
// 0x83 through SG_IO, ATA IDENTIFY through HDIO_GET_IDENTITY and the tciss
// logical-volume information) are decoders for the simulated kernel.

#include "fakefs.h"
#include "sim_sgio.h"
#include "simkernel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Sim {

// One partition below a block device's directory.
struct FakePartition {
    std::string name;  // sysfs name, e.g. "sda1", "nvme0n1p1", "tciss!c0d0p2"
    std::string start; // text of the "start" file; empty: no file
    std::string size;  // text of the "size" file; empty: no file
};

struct FakeBlockDevice {
    // The way /sys/block shows the device.
    enum Layout {
        CURRENT, // /sys/block/<name> is a symbolic link to the block directory
        OLD      // /sys/block/<name> is a directory with a "device" link
    };

    std::string name;      // block device name in /sys/block ("sda", "tciss!c0d0")
    std::string adapter;   // sysfs path of the adapter it hangs below
    std::string deviceDir; // device directory, relative to the adapter
    // Block directory, relative to the adapter; empty: deviceDir/block/<name>.
    std::string blockDir;
    Layout layout = CURRENT;
    bool hasDeviceLink = true; // the block directory has its "device" link
    bool hasNode = true;       // a placeholder node /dev/<name> ("!" as "/")

    // Texts of the files; an empty text means no file.
    std::string size = "2048";
    std::string removable = "0";
    std::string start;  // "start" of the block directory (a whole volume has none)
    std::string vendor; // device directory files
    std::string model;
    std::string uniqueId;
    std::string logicalBlockSize;  // queue/logical_block_size
    std::string physicalBlockSize; // queue/physical_block_size

    std::vector<FakePartition> partitions;

    // Platform paths of what is laid out.
    std::string blockPath() const;  // canonical block directory
    std::string devicePath() const; // canonical device directory
    std::string nodePath() const;   // "/dev/" + name with its first "!" as "/"
};

// Lays the device into the tree; false when a file could not be made.
bool installBlockDevice(FakeFs &fs, const FakeBlockDevice &device);

// One namespace of an NVMe subsystem under the kernel's native multipath (the
// default of Debian's kernel for a subsystem that may hold several
// controllers), as sysfs shows it: the multipath head nvme<S>n<N> under
// /sys/devices/virtual/nvme-subsystem/nvme-subsys<S> (its "device" link to
// the subsystem directory, which holds model and serial), with the node
// /dev/nvme<S>n<N>; the hidden per-path disk nvme<S>c<C>n<N> below the
// controller nvme<C> of the PCI function, without a node; and the subsystem
// directory's link nvme<C> to that controller. Both disks are listed in
// /sys/block and /sys/class/block, both carry size and nsid. The controller's
// own entry /sys/class/nvme/nvme<C> is its row's (FakeMachine's
// addNvmeController).
struct FakeMultipathNamespace {
    std::string adapter;     // sysfs path of the controller's PCI function
    unsigned subsystem = 1;  // S
    unsigned controller = 1; // C: the controller nvme<C>
    unsigned nsid = 1;       // N
    std::string size = "3145728";
    std::string logicalBlockSize = "512";
    std::string model = "Zenta NV3";
    std::string serial = "ZN0042B";

    std::string headName() const; // nvme<S>n<N>
    std::string pathName() const; // nvme<S>c<C>n<N>
    std::string headPath() const; // canonical head directory
    std::string pathPath() const; // canonical per-path directory
};

bool installMultipathNamespace(FakeFs &fs, const FakeMultipathNamespace &ns);

// A relative link text that leads from the directory holding link to target
// (both platform paths): linkTarget("/sys/block/sda", "/sys/devices/x") is
// "../devices/x".
std::string relativeLinkTarget(const std::string &link, const std::string &target);

// One line of a mount table.
struct FakeMountEntry {
    std::string fsname; // "/dev/sda1"; blanks written as \040
    std::string dir;    // "/boot"; blanks written as \040
    std::string type = "ext4";
    std::string options = "defaults";
};
// Writes path ("/etc/mtab" or "/etc/fstab") with one line per entry.
bool writeMountTable(FakeFs &fs, const std::string &path,
                     const std::vector<FakeMountEntry> &entries);

// --- identity answers -----------------------------------------------------

// What a volume answers to INQUIRY of its VPD pages.
struct FakeVolumeInquiry {
    int error = 0;           // non-zero: every INQUIRY fails with this errno
    Bytes supportedPages;    // page codes listed on page 0x00
    std::string serial;      // page 0x80 text (page length = its size)
    Bytes identification;    // page 0x83 bytes after the 4-byte header
    bool failSerial = false; // page 0x80 fails
};

// The page 0x83 bytes of one binary NAA designator of the logical unit.
Bytes naaDesignator(const Bytes &identifier16);

// SG_IO standing answer: the page of the CDB's byte 2.
SimHandler answerVolumeInquiry(const FakeVolumeInquiry &inquiry);

// HDIO_GET_IDENTITY: 512 bytes with the serial number text in bytes 20-39
// (blank padded) and the world wide name in identify words 108-111.
SimHandler answerAtaIdentity(const std::string &serial, uint64_t worldWideName, int error = 0);

// The tciss logical-volume information with the given open count.
SimHandler answerLogicalVolumeInfo(uint32_t openCount, int error = 0);

} // namespace Sim

#endif
