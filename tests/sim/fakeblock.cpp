/*
 * Lays simulated disks, NVMe multipath namespaces and mount tables into a FakeFs tree, and builds
 * handlers that answer a volume's identity requests. The path methods of the description structs
 * work out where things go; the install functions then create the directories, relative links and
 * text files there. A failed step does not end an installation: its result is folded into one bool
 * and the remaining steps still run. The answer functions touch no files and return closures
 * holding their own copies of the given values, so the caller may change or destroy the originals.
 */
#include "fakeblock.h"

#include "storagevolumes.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace Sim {

namespace {

// Empty pieces are dropped, so leading, doubled and trailing slashes make no difference:
// "/sys//block/" gives "sys" and "block". A ".." is kept as an ordinary component.
std::vector<std::string> blockComponentsOf(const std::string &path) {
    std::vector<std::string> parts;
    std::string::size_type at = 0;
    while (at < path.size()) {
        std::string::size_type slash = path.find('/', at);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > at)
            parts.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return parts;
}

// Writes the file only for a non-empty text.
bool writeOptional(FakeFs &fs, const std::string &path, const std::string &text) {
    // Skipping counts as success, so callers can chain the result without testing for empty texts
    // themselves.
    return text.empty() || fs.writeFile(path, text + "\n");
}

// Mount-table fields escape blanks as \040.
std::string escaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == ' ')
            out += "\\040";
        else
            out += c;
    }
    return out;
}

// The directory that holds path.
std::string blockParentOf(const std::string &path) {
    std::string::size_type slash = path.rfind('/');
    // Both "/sda" and a name without any slash give "/", so the result is never empty for such
    // paths.
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// The entry of a disk or partition in /sys/class/block, a link to its directory.
bool classBlockLink(FakeFs &fs, const std::string &name, const std::string &dir) {
    const std::string entry = "/sys/class/block/" + name;
    return fs.symlink(entry, relativeLinkTarget(entry, dir));
}

// Handlers return this directly: -1 is the result of the call and the errno travels in call.error.
int fail(SimCall &call, int error) {
    call.error = error;
    return -1;
}

} // namespace

std::string FakeBlockDevice::blockPath() const {
    // In the old layout the real directory sits in /sys/block itself, so adapter, deviceDir and
    // blockDir play no part in its path.
    if (layout != CURRENT)
        return "/sys/block/" + name;
    return adapter + "/" + (blockDir.empty() ? deviceDir + "/block/" + name : blockDir);
}

std::string FakeBlockDevice::devicePath() const { return adapter + "/" + deviceDir; }

std::string FakeBlockDevice::nodePath() const {
    std::string node = name;
    // "tciss!c0d0" becomes "/dev/tciss/c0d0"; a second "!" would stay as it is.
    std::string::size_type bang = node.find('!');
    if (bang != std::string::npos)
        node[bang] = '/';
    return "/dev/" + node;
}

std::string FakeMultipathNamespace::headName() const {
    return "nvme" + std::to_string(subsystem) + "n" + std::to_string(nsid);
}

std::string FakeMultipathNamespace::pathName() const {
    return "nvme" + std::to_string(subsystem) + "c" + std::to_string(controller) + "n" +
           std::to_string(nsid);
}

std::string FakeMultipathNamespace::headPath() const {
    return "/sys/devices/virtual/nvme-subsystem/nvme-subsys" + std::to_string(subsystem) + "/" +
           headName();
}

std::string FakeMultipathNamespace::pathPath() const {
    return adapter + "/nvme/nvme" + std::to_string(controller) + "/" + pathName();
}

// Namespaces that share a subsystem or controller can be installed one after another, since
// existing directories are accepted. Installing the same namespace twice returns false, because
// its /sys/block links are already there.
bool installMultipathNamespace(FakeFs &fs, const FakeMultipathNamespace &ns) {
    const std::string subsystemDir = blockParentOf(ns.headPath());
    const std::string controllerDir = blockParentOf(ns.pathPath());
    const std::string nsid = std::to_string(ns.nsid);
    bool ok = fs.mkdir(controllerDir);
    // The subsystem's folder links each of its controllers by its name (once,
    // for all the namespaces reached through it).
    const std::string controllerLink = subsystemDir + "/nvme" + std::to_string(ns.controller);
    struct stat linked;
    // lstat looks at the link itself, not at what it leads to. Without the test a second namespace
    // of the same controller would try to make the link again, and that failure would turn the
    // whole result false.
    if (lstat(fs.hostPath(controllerLink).c_str(), &linked) != 0)
        ok = fs.symlink(controllerLink, relativeLinkTarget(controllerLink, controllerDir)) && ok;
    ok = writeOptional(fs, subsystemDir + "/model", ns.model) && ok;
    ok = writeOptional(fs, subsystemDir + "/serial", ns.serial) && ok;
    struct Disk {
        std::string name;
        std::string dir;
        std::string device;
        const char *hidden;
    };
    // The two disks differ in where "device" leads: the head's goes to the subsystem directory,
    // the per-path disk's to its controller. The head comes first, so it is also made first in
    // /sys/block, and FakeFs lists entries in the order of their making.
    const Disk disks[] = {{ns.headName(), ns.headPath(), subsystemDir, "0"},
                          {ns.pathName(), ns.pathPath(), controllerDir, "1"}};
    for (const Disk &disk : disks) {
        const std::string entry = "/sys/block/" + disk.name;
        ok = fs.mkdir(disk.dir) && ok;
        ok = fs.symlink(entry, relativeLinkTarget(entry, disk.dir)) && ok;
        ok = classBlockLink(fs, disk.name, disk.dir) && ok;
        ok = fs.symlink(disk.dir + "/device",
                        relativeLinkTarget(disk.dir + "/device", disk.device)) &&
             ok;
        ok = writeOptional(fs, disk.dir + "/size", ns.size) && ok;
        ok = writeOptional(fs, disk.dir + "/removable", "0") && ok;
        ok = writeOptional(fs, disk.dir + "/nsid", nsid) && ok;
        ok = writeOptional(fs, disk.dir + "/hidden", disk.hidden) && ok;
        ok = writeOptional(fs, disk.dir + "/queue/logical_block_size", ns.logicalBlockSize) && ok;
    }
    // Only the head has a node.
    return fs.deviceNode("/dev/" + ns.headName()) && ok;
}

// Works on the text alone, so both paths should be free of links and ".." components. From
// "/sys/class/block/sda" to "/sys/devices/x" the holding directory is sys, class, block; one
// component is shared, two are climbed, and the result is "../../devices/x".
std::string relativeLinkTarget(const std::string &link, const std::string &target) {
    std::vector<std::string> from = blockComponentsOf(link);
    if (!from.empty())
        from.pop_back(); // the directory that holds the link
    std::vector<std::string> to = blockComponentsOf(target);
    size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common])
        ++common;
    std::string result;
    for (size_t i = common; i < from.size(); ++i)
        result += result.empty() ? ".." : "/..";
    for (size_t i = common; i < to.size(); ++i)
        result += (result.empty() ? "" : "/") + to[i];
    // Nothing to climb or descend means the target is the holding directory itself; a symbolic
    // link cannot have an empty text.
    return result.empty() ? "." : result;
}

// The order of the steps shows in listings, because FakeFs lists entries in the order they were
// made; partitions thus appear in the order of the vector.
bool installBlockDevice(FakeFs &fs, const FakeBlockDevice &device) {
    std::string entry = "/sys/block/" + device.name;
    std::string block = device.blockPath();
    std::string deviceDir = device.devicePath();
    bool ok = fs.mkdir(deviceDir);
    ok = writeOptional(fs, deviceDir + "/vendor", device.vendor) && ok;
    ok = writeOptional(fs, deviceDir + "/model", device.model) && ok;
    ok = writeOptional(fs, deviceDir + "/unique_id", device.uniqueId) && ok;

    ok = fs.mkdir(block) && ok;
    // The old layout must not make this link: mkdir has just created the block directory under
    // that very name.
    if (device.layout == FakeBlockDevice::CURRENT)
        ok = fs.symlink(entry, relativeLinkTarget(entry, block)) && ok;
    else
        ok =
            fs.symlink(deviceDir + "/block", relativeLinkTarget(deviceDir + "/block", block)) && ok;
    if (device.hasDeviceLink)
        ok = fs.symlink(block + "/device", relativeLinkTarget(block + "/device", deviceDir)) && ok;
    ok = writeOptional(fs, block + "/size", device.size) && ok;
    ok = writeOptional(fs, block + "/removable", device.removable) && ok;
    ok = writeOptional(fs, block + "/start", device.start) && ok;
    ok = writeOptional(fs, block + "/queue/logical_block_size", device.logicalBlockSize) && ok;
    ok = writeOptional(fs, block + "/queue/physical_block_size", device.physicalBlockSize) && ok;
    if (device.layout == FakeBlockDevice::CURRENT)
        ok = classBlockLink(fs, device.name, block) && ok;
    for (const FakePartition &partition : device.partitions) {
        std::string dir = block + "/" + partition.name;
        ok = fs.mkdir(dir) && ok;
        if (device.layout == FakeBlockDevice::CURRENT)
            ok = classBlockLink(fs, partition.name, dir) && ok;
        ok = writeOptional(fs, dir + "/start", partition.start) && ok;
        ok = writeOptional(fs, dir + "/size", partition.size) && ok;
    }
    // Just the whole device gets a node here; a test that opens a partition's node has to create
    // it separately.
    if (device.hasNode)
        ok = fs.deviceNode(device.nodePath()) && ok;
    return ok;
}

bool writeMountTable(FakeFs &fs, const std::string &path,
                     const std::vector<FakeMountEntry> &entries) {
    // The table is built whole and written once, replacing an earlier one; no entries give an
    // empty file. A folder "/my disk" on /dev/sda1 becomes "/dev/sda1 /my\040disk ext4 defaults 0
    // 0".
    std::string text;
    for (const FakeMountEntry &entry : entries)
        text += escaped(entry.fsname) + " " + escaped(entry.dir) + " " + entry.type + " " +
                entry.options + " 0 0\n";
    return fs.writeFile(path, text);
}

Bytes naaDesignator(const Bytes &identifier16) {
    Bytes bytes = {0x01, 0x03, 0x00, 0x10};
    bytes.insert(bytes.end(), identifier16.begin(), identifier16.end());
    // Four header bytes plus the 16 announced by the last of them (0x10). A shorter identifier is
    // filled up with zeros and a longer one is cut, so the length byte stays true.
    bytes.resize(20, 0);
    return bytes;
}

SimHandler answerVolumeInquiry(const FakeVolumeInquiry &inquiry) {
    return answerSgIo([inquiry](const ScsiSent &sent) {
        ScsiReply reply;
        // Tested before the page is looked at, so a set error outranks all the other fields.
        if (inquiry.error != 0) {
            reply.error = inquiry.error;
            return reply;
        }
        // A CDB too short to hold byte 2 is treated as asking for page 0x00.
        uint8_t page = sent.cdb.size() > 2 ? sent.cdb[2] : 0;
        Bytes body;
        if (page == 0x00) {
            body = inquiry.supportedPages;
        } else if (page == 0x80) {
            if (inquiry.failSerial) {
                // This fails the call itself with an errno, whereas an unknown page below
                // completes with a SCSI status and sense data. The two take different paths
                // through the code under test.
                reply.error = EIO;
                return reply;
            }
            body.assign(inquiry.serial.begin(), inquiry.serial.end());
        } else if (page == 0x83) {
            body = inquiry.identification;
        } else {
            // Status 2 is CHECK CONDITION; sense key 5 with code 0x24 says illegal request,
            // invalid field in CDB, the usual reply of a device without that page.
            reply.status = 2;
            reply.sense = fixedSense(5, 0x24, 0);
            return reply;
        }
        // The page length is bytes 2-3, most significant byte first.
        const size_t length = body.size() > 0xFFFF ? 0xFFFF : body.size();
        // A body of 292 bytes (0x0124) gives 0x01, 0x24. The cap keeps the length within these two
        // bytes.
        reply.data = {0x00, page, uint8_t(length >> 8), uint8_t(length)};
        reply.data.insert(reply.data.end(), body.begin(), body.end());
        return reply;
    });
}

SimHandler answerAtaIdentity(const std::string &serial, uint64_t worldWideName, int error) {
    return [serial, worldWideName, error](SimCall &call) {
        // The configured error wins over the EFAULT for a missing buffer.
        if (error != 0 || call.arg == nullptr)
            return fail(call, error != 0 ? error : EFAULT);
        uint8_t *identity = static_cast<uint8_t *>(call.arg);
        std::memset(identity, 0, Interface::SysMod::Discovery::ATA_IDENTITY_SIZE);
        // The blanks go in first, so a serial shorter than 20 characters ends up padded on the
        // right; a longer one is cut. The characters are stored in reading order, without swapping
        // the bytes of a word.
        std::memset(identity + 20, ' ', 20);
        std::memcpy(identity + 20, serial.data(), serial.size() < 20 ? serial.size() : 20);
        // Words 108 to 111, most significant word first, each stored low byte first.
        for (unsigned word = 0; word < 4; ++word) {
            // Word 108 starts at byte 216. For 0x5000C500A1B2C3D4 the first round shifts by 48 and
            // stores 0x5000 as 0x00, 0x50; the last shifts by 0 and stores 0xC3D4 as 0xD4, 0xC3 in
            // bytes 222 and 223.
            uint16_t value = uint16_t(worldWideName >> (48 - 16 * word));
            identity[216 + 2 * word] = uint8_t(value);
            identity[217 + 2 * word] = uint8_t(value >> 8);
        }
        return 0;
    };
}

SimHandler answerLogicalVolumeInfo(uint32_t openCount, int error) {
    return [openCount, error](SimCall &call) {
        if (error != 0 || call.arg == nullptr)
            return fail(call, error != 0 ? error : EFAULT);
        Interface::SysMod::Discovery::TcissLogicalVolumeInfo info;
        info.lunId = 0;
        info.openCount = openCount;
        info.partitionCount = 1;
        // Copied as raw bytes, so the caller's buffer must hold the full structure but needs no
        // particular alignment.
        std::memcpy(call.arg, &info, sizeof(info));
        return 0;
    };
}

} // namespace Sim
