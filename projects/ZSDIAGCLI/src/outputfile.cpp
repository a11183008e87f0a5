#include "outputfile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace ZSDIAGCLI_PRIVATE {

namespace {

// As many links as the kernel follows for one name.
const int MAXIMUM_LINKS = 40;

// Temporary names tried before the folder is taken to refuse new files.
const unsigned int STAGING_ATTEMPTS = 100;

// The extended attribute that holds a file's access ACL.
const char *const ACCESS_ACL_ATTRIBUTE = "system.posix_acl_access";

OutputNameSeam s_seam = nullptr;
TakeOverRefusal s_refusal = nullptr;

void atMoment(OutputNameMoment moment, const std::string &path) {
    if (s_seam != nullptr)
        s_seam(moment, path);
}

// Splits a path into its folder part, the last "/" included (empty for a
// bare name), and the name after it.
void splitPath(const std::string &path, std::string &folderText, std::string &name) {
    const std::string::size_type slash = path.rfind('/');
    folderText = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder part of a path as a message names it: without its last "/"
// (but the root), "." for the working folder.
std::string folderForMessage(const std::string &folderText) {
    std::string shown = folderText;
    while (shown.size() > 1 && shown[shown.size() - 1] == '/')
        shown.erase(shown.size() - 1);
    return shown.empty() ? std::string(".") : shown;
}

// Whether an entry of the folder may be another user's trap: the folder is
// sticky and others may write in it (for links, the world; for the rest, its
// group too, as the kernel's strictest settings for FIFOs and regular files
// say), and the entry is owned neither by the caller nor by the folder's
// owner. This is the rule of the kernel's protected links, FIFOs and regular
// files, applied whatever they are set to: the tool follows links itself,
// and writes in place where the kernel's rule for FIFOs looks only at opens
// that may create.
bool plantedByAnother(const struct stat &folder, const struct stat &entry) {
    const mode_t writers = S_ISLNK(entry.st_mode) ? S_IWOTH : (S_IWOTH | S_IWGRP);
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & writers) != 0 &&
           entry.st_uid != geteuid() && entry.st_uid != folder.st_uid;
}

// Whether the folder (a descriptor) lies on procfs.
bool onProcfs(int folder) {
    struct statfs facts;
    return fstatfs(folder, &facts) == 0 && facts.f_type == PROC_SUPER_MAGIC;
}

// Where an output name leads in the end: the folder of the final name, open
// as a path, and that name with what it is.
struct Destination {
    enum Kind {
        REFUSED,  // not to be written (nothing is open)
        ABSENT,   // nothing there yet
        EXISTING, // facts: what is there
        // A link the kernel resolves though its text names nothing (a
        // process's open descriptor in /proc): facts are of what it leads
        // to, and name is the link.
        THROUGH_DESCRIPTOR,
    };
    Kind kind = REFUSED;
    int folder = -1;
    std::string folderText;
    std::string name;
    struct stat facts;

    Destination &refuse() {
        if (folder >= 0)
            close(folder);
        folder = -1;
        kind = REFUSED;
        return *this;
    }
};

// Follows the links at the end of path one by one, as the kernel would (a
// relative link's text read from the folder of the link that holds it),
// refusing a link or an entry that another user may have planted. The
// folders on the way are walked by the kernel, with its own protections.
Destination follow(const std::string &path) {
    std::string current = path;
    for (int followed = 0;; ++followed) {
        Destination at;
        splitPath(current, at.folderText, at.name);
        if (at.name.empty() || at.name == "." || at.name == "..")
            return at; // a folder
        at.folder = open(at.folderText.empty() ? "." : at.folderText.c_str(),
                         O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat folder;
        if (at.folder < 0 || fstat(at.folder, &folder) != 0)
            return at.refuse();
        if (fstatat(at.folder, at.name.c_str(), &at.facts, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return at.refuse();
            at.kind = Destination::ABSENT;
            return at;
        }
        if (plantedByAnother(folder, at.facts))
            return at.refuse();
        if (!S_ISLNK(at.facts.st_mode)) {
            at.kind = Destination::EXISTING;
            return at;
        }
        if (followed == MAXIMUM_LINKS)
            return at.refuse();
        char text[PATH_MAX];
        const ssize_t length = readlinkat(at.folder, at.name.c_str(), text, sizeof text);
        if (length <= 0 || length >= ssize_t(sizeof text))
            return at.refuse();
        const std::string written(text, std::string::size_type(length));
        const std::string next = written[0] == '/' ? written : at.folderText + written;
        // What the link leads to as the kernel reaches it, then what its text
        // names. Only a process's descriptor link in /proc leads somewhere
        // its text names nothing; anywhere else that is a target that changed
        // between the two looks, and the text is followed as the next name,
        // looked at anew.
        struct stat reached, named;
        const bool reaches = fstatat(at.folder, at.name.c_str(), &reached, 0) == 0;
        atMoment(BETWEEN_LOOKS, current);
        if (reaches && fstatat(AT_FDCWD, next.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 &&
            errno == ENOENT && onProcfs(at.folder)) {
            at.facts = reached;
            at.kind = Destination::THROUGH_DESCRIPTOR;
            return at;
        }
        close(at.folder);
        current = next;
    }
}

// Whether the descriptor is the node approved: the same device and inode,
// and the same kind.
bool sameNode(int descriptor, const struct stat &approved) {
    struct stat facts;
    return fstat(descriptor, &facts) == 0 && facts.st_dev == approved.st_dev &&
           facts.st_ino == approved.st_ino &&
           (facts.st_mode & S_IFMT) == (approved.st_mode & S_IFMT);
}

// Opens name in folder with flags, keeping only the very node the looks
// approved; -1 otherwise. The node is first taken as a path (nothing opened,
// so no FIFO waited for and no device's own open run) and checked, then
// opened as that node through its descriptor's link in /proc, so no other
// node can come in between. Where /proc is not there, it is opened by name
// without waiting (a FIFO that has no reader then fails at once, rather than
// hold the run for one that may never come), checked, and only then made to
// wait as a write to it would.
int openApproved(int folder, const std::string &name, const struct stat &approved, int flags,
                 bool follow) {
    const int nofollow = follow ? 0 : O_NOFOLLOW;
    const int path = openat(folder, name.c_str(), O_PATH | O_CLOEXEC | nofollow);
    if (path < 0)
        return -1;
    int descriptor = -1;
    bool byName = false;
    if (sameNode(path, approved)) {
        const std::string link = "/proc/self/fd/" + std::to_string(path);
        descriptor = open(link.c_str(), flags | O_CLOEXEC);
        if (descriptor < 0 && errno == ENOENT) {
            byName = true;
            atMoment(OPEN_BY_NAME, name);
            descriptor = openat(folder, name.c_str(), flags | O_CLOEXEC | O_NONBLOCK | nofollow);
        }
    }
    close(path);
    if (descriptor >= 0 && !sameNode(descriptor, approved)) {
        close(descriptor);
        descriptor = -1;
    }
    if (descriptor >= 0 && byName && (flags & O_NONBLOCK) == 0) {
        const int status = fcntl(descriptor, F_GETFL);
        if (status < 0 || fcntl(descriptor, F_SETFL, status & ~O_NONBLOCK) != 0) {
            close(descriptor);
            descriptor = -1;
        }
    }
    return descriptor;
}

// Reads the approved file's access ACL into acl (empty when it has none or
// its file system keeps none). False when it cannot be read.
bool readAccessAcl(int folder, const std::string &name, const struct stat &approved,
                   std::string &acl) {
    acl.clear();
    const int descriptor =
        openApproved(folder, name, approved, O_RDONLY | O_NONBLOCK | O_NOCTTY, false);
    if (descriptor < 0)
        return false;
    bool read = false;
    for (int attempt = 0; attempt < 4 && !read; ++attempt) {
        const ssize_t size = fgetxattr(descriptor, ACCESS_ACL_ATTRIBUTE, nullptr, 0);
        if (size < 0) {
            read = errno == ENODATA || errno == ENOTSUP;
            break;
        }
        acl.assign(std::string::size_type(size), '\0');
        const ssize_t got = fgetxattr(descriptor, ACCESS_ACL_ATTRIBUTE, &acl[0], acl.size());
        if (got >= 0) {
            acl.resize(std::string::size_type(got));
            read = true;
        } else if (errno != ERANGE) {
            break; // ERANGE: it grew since; asked again
        }
    }
    close(descriptor);
    if (!read)
        acl.clear();
    return read;
}

// The new file takes the old one's owner, group, permissions and access ACL
// (acl; empty for none), so that a report replaced through a link is no more
// open than the one before and stays its owner's. Set-id bits are not taken
// over: the kernel clears them too when a file's content changes. A file
// without an ACL leaves the new one without any, though its folder's default
// ACL gave it one. Answers NO_FACT when all is taken, else the fact whose
// change failed (a caller that is not root, a file of another user).
//
// Another user may open the new file by its name at any step (a watcher is
// woken by each change), and a descriptor so opened stays valid after the
// rename: no step may give anyone a right that neither the old file nor the
// file as made (the caller's alone) gives. So the file gives no one anything
// before its owner changes (the new owner would get the caller's rights); the
// ACL is set while the mode is still narrow (setting it sets the mode's bits
// from the ACL itself, as the old file has them), and without one the mode is
// widened last, once the entries a folder's default ACL gave are gone.
TakenFact takeOver(int descriptor, const std::string &path, const struct stat &old,
                   const std::string &acl) {
    // Each step is one change another user may be woken by. change: the
    // call's result, made only where no test refuses it.
    const auto step = [&path](TakenFact fact, const auto &change) {
        const bool done = (s_refusal == nullptr || !s_refusal(fact, path)) && change();
        if (done)
            atMoment(TAKING_OVER, path);
        return done;
    };
    struct stat made;
    if (fstat(descriptor, &made) != 0)
        return OWNER_AND_GROUP;
    if (made.st_uid != old.st_uid &&
        !step(PERMISSIONS, [descriptor] { return fchmod(descriptor, 0) == 0; }))
        return PERMISSIONS;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        !step(OWNER_AND_GROUP,
              [descriptor, &old] { return fchown(descriptor, old.st_uid, old.st_gid) == 0; }))
        return OWNER_AND_GROUP;
    const mode_t mode = old.st_mode & 0777;
    const auto setMode = [descriptor, mode] { return fchmod(descriptor, mode) == 0; };
    if (!acl.empty()) {
        if (!step(ACCESS_ACL, [descriptor, &acl] {
                return fsetxattr(descriptor, ACCESS_ACL_ATTRIBUTE, acl.data(), acl.size(), 0) == 0;
            }))
            return ACCESS_ACL;
        // Where the file system left the mode as it was, it takes the old one.
        struct stat now;
        if (fstat(descriptor, &now) != 0)
            return ACCESS_ACL;
        return (now.st_mode & 0777) == mode || step(PERMISSIONS, setMode) ? NO_FACT : PERMISSIONS;
    }
    if (!step(ACCESS_ACL, [descriptor] {
            return fremovexattr(descriptor, ACCESS_ACL_ATTRIBUTE) == 0 || errno == ENODATA ||
                   errno == ENOTSUP;
        }))
        return ACCESS_ACL;
    return step(PERMISSIONS, setMode) ? NO_FACT : PERMISSIONS;
}

// A random part for a temporary name: 16 hexadecimal digits from the
// kernel's random source, so that no other user can make the name first.
// False when none could be had.
bool randomPart(std::string &part) {
    unsigned char bytes[8];
    ssize_t got;
    do
        got = getrandom(bytes, sizeof bytes, 0);
    while (got < 0 && errno == EINTR);
    if (got != ssize_t(sizeof bytes))
        return false;
    static const char digits[] = "0123456789abcdef";
    part.clear();
    for (unsigned char byte : bytes) {
        part += digits[byte >> 4];
        part += digits[byte & 0x0F];
    }
    return true;
}

// Whether the inode flags the kernel reports forbid a change: immutable or
// append-only.
bool fixedAttributes(const struct statx &facts) {
    return (facts.stx_attributes & facts.stx_attributes_mask &
            (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND)) != 0;
}

// Whether the folder (a descriptor) is immutable or append-only: no file made
// there could be renamed over another or removed again.
bool fixedFolder(int folder) {
    struct statx facts;
    return statx(folder, "", AT_EMPTY_PATH, 0, &facts) == 0 && fixedAttributes(facts);
}

// What the kernel says of a regular file's place: a mount point (a file
// bind-mounted there) and a file that may not be replaced or cut (immutable
// or append-only).
struct RegularFacts {
    bool mountPoint = false;
    bool fixed = false;
};

// A mount point is told by the kernel's mount-root flag; by a mount id other
// than its folder's where the flag is not reported; by a device other than
// its folder's only where neither is (an overlay's files may show the device
// of the layer they come from).
RegularFacts regularFacts(int folder, const std::string &name, const struct stat &facts) {
    RegularFacts found;
    struct statx file, parent;
    if (statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MNT_ID, &file) != 0)
        return found;
    const unsigned long long attributes = file.stx_attributes & file.stx_attributes_mask;
    found.fixed = fixedAttributes(file);
    struct stat folderFacts;
    if ((file.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0)
        found.mountPoint = (attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    else if ((file.stx_mask & STATX_MNT_ID) != 0 &&
             statx(folder, "", AT_EMPTY_PATH, STATX_MNT_ID, &parent) == 0 &&
             (parent.stx_mask & STATX_MNT_ID) != 0)
        found.mountPoint = file.stx_mnt_id != parent.stx_mnt_id;
    else
        found.mountPoint = fstat(folder, &folderFacts) == 0 && folderFacts.st_dev != facts.st_dev;
    return found;
}

} // namespace

void setOutputNameSeam(OutputNameSeam seam) { s_seam = seam; }

void setTakeOverRefusal(TakeOverRefusal refusal) { s_refusal = refusal; }

OutputFile::OutputFile(const std::string &path)
    : m_folder(-1), m_untakenFact(NO_FACT), m_stream(nullptr, false), m_toCut(-1) {
    if (path.empty())
        return;
    const Destination destination = follow(path);
    m_folder = destination.folder;
    m_name = destination.name;
    if (destination.kind == Destination::REFUSED)
        return;
    atMoment(BEFORE_OPEN, destination.folderText + destination.name);
    const struct stat &facts = destination.facts;
    const mode_t kind = facts.st_mode & S_IFMT;
    switch (destination.kind) {
    case Destination::ABSENT: {
        // Nothing may have come there since the look.
        struct stat now;
        if (fstatat(m_folder, m_name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            stage(destination.folderText, nullptr, std::string());
        break;
    }
    case Destination::EXISTING:
        if (kind == S_IFREG)
            takeRegular(destination.folderText, facts);
        else if (kind == S_IFCHR || kind == S_IFIFO)
            openInPlace(facts, false);
        break;
    case Destination::THROUGH_DESCRIPTOR:
        if (kind == S_IFCHR || kind == S_IFIFO)
            openInPlace(facts, true);
        break;
    case Destination::REFUSED:
        break;
    }
}

OutputFile::~OutputFile() {
    discard();
    if (m_folder >= 0)
        close(m_folder);
}

void OutputFile::takeRegular(const std::string &folderText, const struct stat &facts) {
    const RegularFacts found = regularFacts(m_folder, m_name, facts);
    if (found.fixed)
        return;
    if (facts.st_nlink > 1 || found.mountPoint) {
        openInPlace(facts, false);
        return;
    }
    // A caller other than root may be unable to give a new file what the old
    // one has (another owner's file it may write, its own file of a group it
    // has left): the file is then written in place, as a shell's ">" writes
    // it. Root is refused rather than leave a file more open than before.
    std::string acl;
    const Staging staging = readAccessAcl(m_folder, m_name, facts, acl)
                                ? stage(folderText, &facts, acl)
                                : CANNOT_TAKE_OVER;
    if (staging == CANNOT_TAKE_OVER && geteuid() != 0) {
        m_untakenFact = NO_FACT;
        m_untakenFrom.clear();
        openInPlace(facts, false);
    }
}

OutputFile::Staging OutputFile::stage(const std::string &folderText, const struct stat *existing,
                                      const std::string &acl) {
    // A temporary file there would stay for good, its rename refused.
    if (fixedFolder(m_folder))
        return NOT_STAGED;
    // The handlers and this thread's alternate signal stack in place before
    // the file exists: it is armed in the same step as it is made.
    m_removal.reserve();
    bool shortName = false;
    int descriptor = -1;
    std::string name;
    for (unsigned int attempt = 0; attempt < STAGING_ATTEMPTS && descriptor < 0;) {
        std::string part;
        if (!randomPart(part))
            break;
        const std::string tail = ".tmp" + std::to_string(static_cast<long>(getpid())) + "-" + part;
        name = shortName ? "vardex" + tail : m_name + tail;
        // Created exclusively and written through this descriptor, so the file
        // written is the one created (no second open by name that a link
        // placed in between could redirect). Private until it has the old
        // file's owner and permissions. A name another made first is never
        // armed.
        int error = 0;
        m_removal.makeArmed(m_folder, false, [&](std::string &made) {
            descriptor =
                openat(m_folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                       existing != nullptr ? 0600 : 0666);
            error = errno;
            if (descriptor < 0)
                return false;
            atMoment(TEMPORARY_MADE, folderText + name);
            made = name;
            return true;
        });
        if (descriptor >= 0)
            break;
        if (error == ENAMETOOLONG && !shortName) {
            shortName = true;
        } else if (error == EEXIST) {
            ++attempt;
        } else {
            m_unwritableFolder = folderForMessage(folderText);
            break;
        }
    }
    if (descriptor < 0) {
        m_removal.disarm();
        return NOT_STAGED;
    }
    if (existing != nullptr)
        atMoment(TAKING_OVER, folderText + name);
    const TakenFact untaken =
        existing != nullptr ? takeOver(descriptor, folderText + name, *existing, acl) : NO_FACT;
    if (untaken != NO_FACT) {
        close(descriptor);
        removeTemporary(name);
        m_untakenFact = untaken;
        m_untakenFrom = folderText + m_name;
        return CANNOT_TAKE_OVER;
    }
    m_temporaryName = name;
    m_temporary = folderText + name;
    m_stream.openDescriptor(descriptor);
    return STAGED;
}

void OutputFile::removeTemporary(const std::string &name) {
    // Removed and disarmed in one step: once gone, the name may be made
    // again by another.
    m_removal.letGo(
        [this, &name] { return unlinkat(m_folder, name.c_str(), 0) == 0 || errno == ENOENT; });
    m_removal.disarm();
}

void OutputFile::openInPlace(const struct stat &approved, bool follow) {
    // A node gone or replaced since the look is not opened, nor made again.
    const int descriptor = openApproved(m_folder, m_name, approved, O_WRONLY | O_NOCTTY, follow);
    if (descriptor < 0)
        return;
    if (S_ISREG(approved.st_mode))
        m_toCut = descriptor;
    m_stream.openDescriptor(descriptor);
}

Common::OutputStreamToFile &OutputFile::stream() {
    if (m_toCut >= 0) {
        // A file that cannot be cut would keep the end of its old content
        // behind the new: nothing is written to it then.
        if (ftruncate(m_toCut, 0) != 0)
            m_stream.close();
        m_toCut = -1;
    }
    return m_stream;
}

void OutputFile::release(bool renamed) {
    if (!renamed && !m_temporaryName.empty())
        removeTemporary(m_temporaryName);
    m_removal.disarm();
    m_temporaryName.clear();
    m_temporary.clear();
}

void OutputFile::discard() {
    m_stream.close();
    m_toCut = -1;
    release(false);
}

OutputFile::CommitResult OutputFile::commit(bool requireContent) {
    if (!m_stream.isOpen()) {
        discard();
        return WRITE_FAILED;
    }
    const bool hasContent = m_stream.bytesWritten() > 0;
    const bool written = m_stream.close();
    m_toCut = -1;
    CommitResult result = COMMITTED;
    if (!written)
        result = WRITE_FAILED;
    else if (requireContent && !hasContent)
        result = NOTHING_WRITTEN;
    // Renamed and disarmed in one step: once renamed, the temporary name may
    // be made again by another.
    if (result == COMMITTED && staged() && !m_removal.letGo([this] {
            if (renameat(m_folder, m_temporaryName.c_str(), m_folder, m_name.c_str()) != 0)
                return false;
            atMoment(RENAMED, m_temporary);
            return true;
        }))
        result = WRITE_FAILED;
    if (result == COMMITTED)
        release(true);
    else
        discard();
    return result;
}

} // namespace ZSDIAGCLI_PRIVATE
