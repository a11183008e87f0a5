#include "outputfile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace ZSDIAGCLI_PRIVATE {

namespace {

// As many links as the kernel follows for one name.
const int MAXIMUM_LINKS = 40;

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
        struct stat reached, named;
        if (fstatat(at.folder, at.name.c_str(), &reached, 0) == 0 &&
            fstatat(AT_FDCWD, next.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
            at.facts = reached;
            at.kind = Destination::THROUGH_DESCRIPTOR;
            return at;
        }
        close(at.folder);
        current = next;
    }
}

// The new file takes the old one's owner, group and permissions, so that a
// report replaced through a link is no more open than the one before and
// stays its owner's. Set-id bits are not taken over: the kernel clears them
// too when a file's content changes. False when that cannot be done (a
// caller that is not root, a file of another user).
bool takeOver(int descriptor, const struct stat &old) {
    struct stat made;
    if (fstat(descriptor, &made) != 0)
        return false;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        fchown(descriptor, old.st_uid, old.st_gid) != 0)
        return false;
    return fchmod(descriptor, old.st_mode & 0777) == 0;
}

} // namespace

OutputFile::OutputFile(const std::string &path)
    : m_folder(-1), m_stream(nullptr, false), m_toCut(-1) {
    if (path.empty())
        return;
    const Destination destination = follow(path);
    m_folder = destination.folder;
    m_name = destination.name;
    const mode_t kind = destination.facts.st_mode & S_IFMT;
    switch (destination.kind) {
    case Destination::ABSENT:
        stage(destination.folderText, nullptr);
        break;
    case Destination::EXISTING:
        if (kind == S_IFREG && destination.facts.st_nlink <= 1)
            stage(destination.folderText, &destination.facts);
        else if (kind == S_IFREG || kind == S_IFCHR || kind == S_IFIFO)
            openInPlace(false);
        break;
    case Destination::THROUGH_DESCRIPTOR:
        if (kind == S_IFCHR || kind == S_IFIFO)
            openInPlace(true);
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

void OutputFile::stage(const std::string &folderText, const struct stat *existing) {
    // From before the file exists until it is armed (the front end makes it
    // before the report's threads start).
    Common::EndingSignalsHeld held;
    bool shortName = false;
    int descriptor = -1;
    std::string name;
    for (unsigned int attempt = 0; attempt < 100 && descriptor < 0;) {
        const std::string tail =
            ".tmp" + std::to_string(static_cast<long>(getpid())) + "-" + std::to_string(attempt);
        name = shortName ? "vardex" + tail : m_name + tail;
        // Created exclusively and written through this descriptor, so the file
        // written is the one created (no second open by name that a link
        // placed in between could redirect). Private until it has the old
        // file's owner and permissions.
        descriptor =
            openat(m_folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                   existing != nullptr ? 0600 : 0666);
        if (descriptor >= 0)
            break;
        if (errno == ENAMETOOLONG && !shortName) {
            shortName = true;
        } else if (errno == EEXIST) {
            ++attempt;
        } else {
            m_unwritableFolder = folderForMessage(folderText);
            return;
        }
    }
    if (descriptor < 0)
        return;
    if (existing != nullptr && !takeOver(descriptor, *existing)) {
        close(descriptor);
        unlinkat(m_folder, name.c_str(), 0);
        return;
    }
    m_temporaryName = name;
    m_temporary = folderText + name;
    m_stream.openDescriptor(descriptor);
    m_removal.arm(m_folder, name, false);
}

void OutputFile::openInPlace(bool follow) {
    // A node gone since the look is not made again as a regular file. What
    // the descriptor names is looked at again: only a node of the kinds
    // written in place is kept (a regular file only by its own name).
    const int descriptor = openat(m_folder, m_name.c_str(),
                                  O_WRONLY | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (descriptor < 0)
        return;
    struct stat opened;
    const bool known = fstat(descriptor, &opened) == 0;
    const bool node = known && (S_ISCHR(opened.st_mode) || S_ISFIFO(opened.st_mode));
    const bool hardLinkedFile = known && S_ISREG(opened.st_mode) && !follow;
    if (!node && !hardLinkedFile) {
        close(descriptor);
        return;
    }
    if (hardLinkedFile)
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
        unlinkat(m_folder, m_temporaryName.c_str(), 0);
    // After the file is renamed or removed: a signal in between only removes
    // a name that is gone already.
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
    if (result == COMMITTED && staged() &&
        renameat(m_folder, m_temporaryName.c_str(), m_folder, m_name.c_str()) != 0)
        result = WRITE_FAILED;
    if (result == COMMITTED)
        release(true);
    else
        discard();
    return result;
}

} // namespace ZSDIAGCLI_PRIVATE
