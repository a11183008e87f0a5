#ifndef VARDEX_SYSMOD_DEVICENODE_H
#define VARDEX_SYSMOD_DEVICENODE_H

#include "deviceaddress.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Interface {
namespace SysMod {

// One open device node for the duration of one request (or one discovery
// step), or, held by a DeviceNodeSession, for every command to it. The node
// owns its descriptor and closes it when destroyed; it is not copied. Opening
// never fails loudly: callers test isOpen() and report lastError() as the
// low-level status of their request.
//
// A node path may end with ":CSMIDEVID:<n>": the part before the suffix is
// the file that is opened, the decimal number selects the CSMI controller
// behind that shared control node.
class DeviceNode {
public:
    static const char *const CSMI_SUFFIX; // ":CSMIDEVID:"

    // A closed node.
    DeviceNode();
    // Opens field 4 of a split address (see open below).
    explicit DeviceNode(const DeviceAddress::Fields &address, bool readOnly = false);
    // Opens a path (see open below).
    explicit DeviceNode(const std::string &path, bool readOnly = false);
    ~DeviceNode();

    // Takes field 3 and field 20 of the address into the node and opens field
    // 4: read-write, or with readOnly read-only and non-blocking. A node that
    // is already open is closed first. Returns isOpen().
    bool open(const DeviceAddress::Fields &address, bool readOnly = false);
    // Opens the path: read-write, or with readOnly read-only (blocking).
    // adapterId and protocolNumber stay empty. Returns isOpen().
    bool open(const std::string &path, bool readOnly = false);

    bool isOpen() const { return m_fd >= 0; }
    // Closes the descriptor when it is valid; harmless otherwise.
    void close();
    // Takes what open takes of an address or a path (fields 3 and 20, or
    // none; the ":CSMIDEVID:" number), leaving the descriptor as it is: open
    // takes them so, and a held node takes those of each use that names the
    // same node file in the same mode.
    void takeAddress(const DeviceAddress::Fields &address);
    void takePath(const std::string &path);
    // The file a node path opens (less its ":CSMIDEVID:" suffix) and the
    // flags it is opened with, as one text.
    static std::string openingKey(const std::string &path, int flags);
    // The open flags of the two forms of open.
    static int addressFlags(bool readOnly);
    static int pathFlags(bool readOnly);

    // 0, or the errno of the failed open.
    uint32_t lastError() const { return m_lastError; }
    // The file the node path names, less its ":CSMIDEVID:" suffix (empty for
    // a node never opened).
    const std::string &path() const { return m_path; }
    // The descriptor; -1 when closed.
    int32_t fd() const { return m_fd; }
    // True when the node path contains "/dev/bsg" (version-4 SG_IO header).
    bool isBsg() const { return m_isBsg; }
    // Field 3 of the address the node was opened for (empty when opened by path).
    const std::string &adapterId() const { return m_adapterId; }
    // Field 20 of that address, undecoded (empty when opened by path).
    const std::string &protocolNumber() const { return m_protocolNumber; }
    // The number of a ":CSMIDEVID:" suffix; -1 without one.
    int32_t csmiControllerNumber() const { return m_csmiControllerNumber; }

private:
    DeviceNode(const DeviceNode &);
    DeviceNode &operator=(const DeviceNode &);

    // Opens path() with the flags; what open takes of the address or path is
    // taken before.
    void openPath(int flags);
    // The ":CSMIDEVID:" number of a node path (-1 without one) and the path
    // less the suffix.
    static int32_t splitCsmiSuffix(std::string &path);

    uint32_t m_lastError;
    int32_t m_fd;
    bool m_isBsg;
    std::string m_path;
    std::string m_adapterId;
    std::string m_protocolNumber;
    int32_t m_csmiControllerNumber;
};

// While a session lives, the nodes that requests and discovery steps open
// through RequestNode stay open for the ones after them: each node file is
// opened once in each of its modes, on its first use, and serves every later
// use in that mode, on any thread, one use at a time. A node that does not
// open is not kept, so the next use tries again; a use that the driver
// refused with an error of the node's (an I/O error, say) closes it, so the
// next one opens it afresh. Sessions may overlap (a run of the tool and the
// report it starts on its own thread): the nodes stay open until the last of
// them ends, or until one of them closes them all. Without a session every
// use opens its node for itself.
class DeviceNodeSession {
public:
    DeviceNodeSession();
    // The last session to end closes the nodes held.
    ~DeviceNodeSession();

    // Closes every node held now (one in use when its use ends); later uses
    // open theirs again, held as before while a session lives.
    void closeAll();
    // The nodes held open now, in use or not (0 without a session).
    static std::size_t heldCount();

private:
    DeviceNodeSession(const DeviceNodeSession &) = delete;
    DeviceNodeSession &operator=(const DeviceNodeSession &) = delete;
};

// A node a DeviceNodeSession holds, with the state of its use
// (devicenode.cpp).
struct HeldNode;

// The node of one request or discovery step, opened as DeviceNode opens it:
// the one a DeviceNodeSession holds for the node file and mode, given this
// use's fields 3 and 20 and ":CSMIDEVID:" number; or a node of this use's
// own, closed when the use ends, without a session or while the held one
// serves another use (on another thread, or further up this one).
class RequestNode {
public:
    explicit RequestNode(const DeviceAddress::Fields &address, bool readOnly = false);
    explicit RequestNode(const std::string &path, bool readOnly = false);
    // Gives a held node back: one that did not open, or that the driver
    // refused during this use (see SendIoctl), is closed and no longer held.
    ~RequestNode();

    DeviceNode &node() { return *m_node; }

private:
    RequestNode(const RequestNode &) = delete;
    RequestNode &operator=(const RequestNode &) = delete;

    // Takes the held node for the opening key when there is one to take;
    // whether it is open already (false: the node, held or own, is still to
    // be opened).
    bool takeOpenNode(const std::string &key);

    DeviceNode m_own;
    DeviceNode *m_node;
    // The held node taken for this use; null with a node of its own.
    HeldNode *m_held;
};

// The device nodes refused to the caller since the record was last cleared:
// an open, read-write or read-only, or a command sent through the node
// (SendIoctl) that ended with EACCES or EPERM. Each node once, as its
// platform path, in the order of its first refusal. Every node opened here is
// one a device's identity, status or commands are read through (a
// controller's commands; a volume's identity, which makes a disk on a plain
// adapter a drive, and its size): a run refused one may lack what lies behind
// it, and this tells the user why.
std::vector<std::string> deniedDeviceNodes();
void clearDeniedDeviceNodes();

// One node of that record: what the system refused (its open, or a command
// sent through it), the errno and the PCI function its sysfs entry lay below
// (pciFunctionOfNode), all of its first refusal: a device removed since (a
// disk pulled, a controller reset) still belongs to its adapter.
struct DeniedNode {
    enum Refused { OPEN, COMMANDS };
    std::string path;
    Refused refused = OPEN;
    int error = 0;
    // Empty when the entry lay below none.
    std::string pciFunction;
    // The errno's own text ("Permission denied").
    std::string errorText() const;
    // What was refused, with that text: "Opening /dev/sdb was refused
    // (Permission denied)" or "Commands sent through /dev/sg1 were refused
    // (Operation not permitted)".
    std::string refusalText() const;
};
// The record, each node once in the order of its first refusal.
std::vector<DeniedNode> deniedNodeRecords();
// The node's entry in the record; false when it was not refused.
bool findDeniedNode(const std::string &path, DeniedNode &found);

// The PCI function ("0000:00:1f.2", "10000:01:00.0") that a device node's
// sysfs entry lies below, the nearest one above it (not a bridge's above
// that): a block node's (/sys/block, or /sys/class/block for a partition, by
// the sysfs name with "!" for the node's "/"), a SCSI generic, NVMe
// controller or bsg node's (its class in /sys/class); for the multipath head
// of an NVMe namespace (a virtual device) that of the lowest-numbered
// controller on a PCI function with a path to it. Empty when none does (a
// node of no such class, any other virtual device).
std::string pciFunctionOfNode(const std::string &path);

// Maximum number of attempts that every caller of SendIoctl passes.
enum { SEND_IOCTL_MAX_ATTEMPTS = 10 };

// The NVMe admin pass-through request (NVME_IOCTL_ADMIN_CMD).
enum : uint32_t { NVME_ADMIN_IOCTL_REQUEST = 0xC0484E41u };

// What an EPERM or EACCES answer to a request says: that the caller may not
// use the node (the commands a report reads a device through), or only
// that the system keeps one value from the caller (a size query whose value
// is also in sysfs, or that the report can do without).
enum IoctlRefusal { REFUSAL_DENIES_NODE, REFUSAL_WITHHOLDS_VALUE };

// The program's only ioctl call (through the raw-ioctl seam). Calls the
// request on the node's descriptor with arg (without it when arg is null). A
// driver that answers EAGAIN or EBUSY is tried again after min(2^(k-1), 10)
// seconds, k being the number of failed attempts so far, up to maxAttempts
// attempts in all; any other error ends at once. A call that ends with EPERM
// or EACCES is a denial of the node (deniedDeviceNodes): the kernel answers
// these requests so only to a caller without the capability it checks
// (CAP_SYS_RAWIO for SG_IO beyond its command filter and for the array
// drivers' pass-through, CAP_SYS_ADMIN for the NVMe admin command), or that a
// security module refuses; no driver answers them to a fully privileged
// caller for one command it does not take; with REFUSAL_WITHHOLDS_VALUE such
// an answer is not recorded. A call that ends with an errno
// other than ENOTTY, EINVAL, EOPNOTSUPP, EPERM and EACCES (which say that the
// request, not the node, is refused) is a refusal for the use of a
// RequestNode on the node under way on this thread. error receives 0, the
// last errno, or for the NVMe admin request the completion status AND 0x7FF.
// Answers true when the call succeeded (and, for the NVMe admin request, the
// status is 0).
bool SendIoctl(const DeviceNode &node, uint32_t request, void *arg, uint32_t &error,
               uint32_t maxAttempts, IoctlRefusal refusal = REFUSAL_DENIES_NODE);

} // namespace SysMod
} // namespace Interface

#endif
