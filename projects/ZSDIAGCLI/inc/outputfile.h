#ifndef VARDEX_ZSDIAGCLI_OUTPUTFILE_H
#define VARDEX_ZSDIAGCLI_OUTPUTFILE_H

#include "endingsignals.h"
#include "outputstream.h"

#include <string>
#include <sys/stat.h>

namespace ZSDIAGCLI_PRIVATE {

// The facts of an old file that the temporary file replacing it takes, each
// given by a change of its own.
enum TakenFact { NO_FACT, OWNER_AND_GROUP, PERMISSIONS, ACCESS_ACL };

// The output file of every command that writes one (-kvr, -kvr -txt -f,
// -ssd, -logs), by the kind of what the path leads to. A symbolic link, or a
// chain of them, is followed to its end as the kernel follows it; the links
// themselves are never replaced.
//
// The tool runs as root, often on a name in a folder that others may write
// too (the system's temporary folder). It refuses what another user could
// have set up there to turn root's write against a file of root's choosing,
// whatever the kernel's own protections are set to: a link in a sticky
// folder that others may write, owned neither by the caller (the effective
// user) nor by the folder's owner; and there, an existing file, FIFO or
// character device of such an owner. A refused name is not opened: nothing
// is created and the target stays untouched. What the looks approved is
// what is written: a name that changed between the look and the open (a
// node put in its place, a name that appeared) is refused the same way.
//
//   - absent, or a regular file of one link: staged. Written under a
//     temporary name in the folder of that file and renamed over it only
//     when complete, so a failed or partial write never leaves a file behind
//     (nor replaces an existing one), and a link to it stays a link. The
//     temporary file takes the old file's owner, group, permissions (not its
//     set-id bits) and access ACL before anything is written to it. From the
//     step that makes it to the step that renames or removes it, an ending
//     signal (endingsignals.h) removes it before the process ends, and
//     never a name another made there before or after. The temporary name
//     is the file's with ".tmp", the process id and a random part from the
//     kernel appended, or "vardex" and that tail in the file's folder where
//     the longer name does not fit. At
//     no step does the temporary file give anyone a right that neither the
//     old file nor the file as made (the caller's alone) gives. A folder that
//     is immutable or append-only is refused, as the rename would be.
//   - a regular file written in place, so that it stays the file it is: one
//     with other hard links (every name sees the new content; a rename would
//     split them), one that is a mount point (a bind-mounted file, which no
//     rename may replace), and, for a caller other than root, one whose
//     owner, group or ACL the caller cannot give a new file. It is cut when
//     writing begins, so a failure from then on leaves it cut.
//   - an immutable or append-only regular file: refused, as no rename may
//     replace it and it may not be cut.
//   - a character device or a FIFO: opened for writing as it stands and
//     written in place, so it keeps its kind; so is what a process's open
//     descriptor in /proc leads to (/dev/stdout on a pipe, say), where the
//     link's text names nothing. Opening a FIFO waits for its reader; where
//     /proc is not there, a FIFO without a reader already is refused.
//   - a directory, a block device or a socket: not opened, so a mistyped path
//     never writes a report over a disk.
class OutputFile {
public:
    explicit OutputFile(const std::string &path);
    ~OutputFile();

    // The temporary file was created, or the target opened in place.
    bool isOpen() const { return m_stream.isOpen(); }
    // Written under a temporary name and renamed at the commit.
    bool staged() const { return !m_temporaryName.empty(); }
    // The stream to write the file's content to. A file written in place is
    // cut the first time it is asked for.
    Common::OutputStreamToFile &stream();

    enum CommitResult { COMMITTED, WRITE_FAILED, NOTHING_WRITTEN };

    // Closes the file and, when staged, renames it over the target:
    // WRITE_FAILED when the open, a write, the close or the rename failed,
    // NOTHING_WRITTEN when nothing was written and requireContent is set.
    // Unless committed, a staged file is removed; a file written in place
    // keeps what reached it.
    CommitResult commit(bool requireContent);

    // The temporary name, with the folder as the path gave it (empty when
    // none was created).
    const std::string &temporaryPath() const { return m_temporary; }
    // The folder as the path gave it ("." for the working folder) when the
    // file was to be staged there but no file could be created in it (no
    // right to write there, say); empty otherwise.
    const std::string &unwritableFolder() const { return m_unwritableFolder; }
    // Where an old file was to be replaced but the temporary file could not
    // be given one of its facts (the temporary file is gone then, and the old
    // file as it was): that fact, and the old file's path as the path led to
    // it. NO_FACT and empty otherwise.
    TakenFact untakenFact() const { return m_untakenFact; }
    const std::string &untakenFrom() const { return m_untakenFrom; }

private:
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // What staging an existing file came to.
    enum Staging { STAGED, NOT_STAGED, CANNOT_TAKE_OVER };

    // A regular file at the end of the links (facts: what the look saw):
    // staged, written in place or refused, as its kind and attributes say.
    void takeRegular(const std::string &folderText, const struct stat &facts);
    // Creates the temporary file beside the target, with what the old one
    // has when there is one (existing is then its facts, acl its access ACL
    // or empty for none). CANNOT_TAKE_OVER when the new file cannot be given
    // the old one's owner, group, permissions or ACL (nothing is left then).
    Staging stage(const std::string &folderText, const struct stat *existing,
                  const std::string &acl);
    // Opens the target as it stands (following a link when follow is set),
    // keeping it only when it is the very node approved: a node of one of
    // the kinds written in place, or a regular file cut when writing begins.
    void openInPlace(const struct stat &approved, bool follow);
    void discard();
    // Removes the temporary file of that name and disarms it.
    void removeTemporary(const std::string &name);
    // Lets go of the temporary name, removing the file unless it was renamed.
    void release(bool renamed);

    // The folder of the file written (the end of the links), open as a path
    // while this lives, and the file's name in it.
    int m_folder;
    std::string m_name;
    std::string m_temporaryName;
    std::string m_temporary;
    std::string m_unwritableFolder;
    TakenFact m_untakenFact;
    std::string m_untakenFrom;
    Common::OutputStreamToFile m_stream;
    // The descriptor of a regular file written in place, until it is cut.
    int m_toCut;
    // The ending signals remove the temporary file.
    Common::RemovedAtEnding m_removal;
};

// The moments between the looks at an output name and its open, where
// another process may change what the name leads to. A test puts there what
// such a process may do; the tool itself sets nothing.
enum OutputNameMoment {
    // A link has been read and what it leads to looked at, as the kernel
    // reaches it; what its text names is still to be looked at. path: the
    // link.
    BETWEEN_LOOKS,
    // The end of the links has been looked at; it is still to be opened or
    // staged. path: that name.
    BEFORE_OPEN,
    // Where /proc is not there: the node to be written in place has been
    // checked as a path and is still to be opened by its name. path: that
    // name in its folder.
    OPEN_BY_NAME,
    // The temporary file has just been made, and is armed (endingsignals.h)
    // as this moment ends, the ending signals held back until then. path:
    // the temporary file.
    TEMPORARY_MADE,
    // The temporary file that replaces an existing one has been made, or has
    // taken one more of the old file's facts (its owner, ACL or mode). path:
    // the temporary file.
    TAKING_OVER,
    // The temporary file has been renamed over the target, and is disarmed
    // as this moment ends, the ending signals held back until then. path:
    // the temporary name, free again.
    RENAMED,
};
typedef void (*OutputNameSeam)(OutputNameMoment moment, const std::string &path);
// Calls seam at each moment from now on (nullptr: none, the default).
void setOutputNameSeam(OutputNameSeam seam);

// Asked before each change that gives a temporary file one of the old file's
// facts (path: the temporary file): true refuses the change, which then
// fails as though the kernel had refused it, as a file system that keeps no
// owners or no ACLs, or a security policy, may. A test puts there such a
// refusal; the tool itself sets nothing.
typedef bool (*TakeOverRefusal)(TakenFact fact, const std::string &path);
// Asks refusal from now on (nullptr: nothing refused, the default).
void setTakeOverRefusal(TakeOverRefusal refusal);

} // namespace ZSDIAGCLI_PRIVATE

#endif
