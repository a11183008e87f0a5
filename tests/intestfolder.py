#!/usr/bin/env python3
"""Runs a command (a stage's ctest) with a temporary folder of its own.

intestfolder.py COMMAND [ARGUMENT...] makes a fresh folder in the system's
temporary folder (TMPDIR, else /tmp), "vardex-tests-" and a random part, open
to every user as /tmp is (the tests run children as another user), runs
COMMAND with TMPDIR set to it, then removes it with everything the tests left
there: the simulated trees of a test ended by its time limit or a signal, a
file left immutable. It ends with COMMAND's status, or 1 when the folder could
not be removed.

No user but root and us may rename names in the system's temporary folder nor
in any folder on its way up to / (each root's or ours, and sticky where others
may write in it, as /tmp is), else nothing is run: the folder made there is
given its mode through a descriptor. The tests also need a folder we may write
in, that every user may enter (each folder on its path searchable by owner,
group, others and every entry of its access ACL), on a writable mount that
allows device nodes and executable mappings (neither nodev nor noexec): where
the system's temporary folder is not one, the folder is made in the system's
other temporary folder, /var/tmp (on disk where /tmp is a tmpfs mounted nodev,
as on Debian 13), else in the one the command is run from (the build tree,
where CTest runs), the first of them that passes every check, the rename check
too, and one line on standard error says where and why not in the ones before;
where none does, nothing is run and nothing is made, and the message names each
folder and why it cannot be used. intestfolder.py --check, run from the build
tree, makes and runs nothing: it says the same and ends so (a stage checks
first, before its build).

Other users may write in the folder, so the removal never follows a name: it
walks by open folder descriptors, opens nothing by a link, and clears the
immutable and append-only flags of what it opened itself only. A signal that
ends the run (SIGTERM, SIGHUP; Ctrl-C reaches COMMAND by itself) is passed to
COMMAND, which is waited for; the folder is removed all the same, then the run
ends by that signal.
"""

import errno
import fcntl
import os
import signal
import stat
import struct
import subprocess
import sys
import tempfile

FS_IOC_GETFLAGS = 0x80086601
FS_IOC_SETFLAGS = 0x40086602
# The flags that keep a file or a folder's entries from being removed.
HOLDING_FLAGS = 0x10 | 0x20  # immutable, append-only


def release(fd):
    """Clears the holding flags of the open file or folder, where it has any."""
    try:
        flags = struct.unpack("i", fcntl.ioctl(fd, FS_IOC_GETFLAGS, bytes(8))[:4])[0]
        if flags & HOLDING_FLAGS:
            fcntl.ioctl(fd, FS_IOC_SETFLAGS, struct.pack("i", flags & ~HOLDING_FLAGS) + bytes(4))
    except OSError:
        pass  # a file system without the flags


def remove_entry(folder_fd, name, failures):
    """Removes name, read from the open folder, with everything below it."""
    try:
        seen = os.stat(name, dir_fd=folder_fd, follow_symlinks=False)
        if stat.S_ISDIR(seen.st_mode):
            fd = os.open(name, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC,
                         dir_fd=folder_fd)
            try:
                opened = os.fstat(fd)
                if (opened.st_dev, opened.st_ino) != (seen.st_dev, seen.st_ino):
                    raise OSError(errno.ESTALE, "replaced while it was removed")
                release(fd)
                for entry in os.listdir(fd):
                    remove_entry(fd, entry, failures)
            finally:
                os.close(fd)
            os.rmdir(name, dir_fd=folder_fd)
            return
        if stat.S_ISREG(seen.st_mode):
            fd = os.open(name, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_NOCTTY |
                         os.O_CLOEXEC, dir_fd=folder_fd)
            try:
                opened = os.fstat(fd)
                if stat.S_ISREG(opened.st_mode) and opened.st_ino == seen.st_ino:
                    release(fd)
            finally:
                os.close(fd)
        os.unlink(name, dir_fd=folder_fd)
    except FileNotFoundError:
        pass
    except OSError as error:
        failures.append("%s: %s" % (name, error.strerror or error))


def remove_folder(base, name, made):
    """Removes the folder made; the reasons it could not be, if any."""
    failures = []
    try:
        base_fd = os.open(base, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
    except OSError as error:
        return ["%s: %s" % (base, error.strerror)]
    try:
        now = os.stat(name, dir_fd=base_fd, follow_symlinks=False)
        if (now.st_dev, now.st_ino) != made:
            return ["%s/%s: no longer the folder made" % (base, name)]
        remove_entry(base_fd, name, failures)
    except FileNotFoundError:
        pass
    except OSError as error:
        failures.append("%s/%s: %s" % (base, name, error.strerror))
    finally:
        os.close(base_fd)
    return failures


# The system's other temporary folder, tried after TMPDIR and before the build
# tree; on disk, without nodev, where /tmp is a tmpfs mounted nodev.
OTHER_TEMPORARY = "/var/tmp"

# How a reason that other users may rename names on the way begins.
SWAPPABLE = "other users may rename what is in"


def way_up(base):
    """base and each folder above it, up to /."""
    way = [base]
    while way[-1] != os.path.dirname(way[-1]):
        way.append(os.path.dirname(way[-1]))
    return way


def swappable(base):
    """Why a user other than root and us may rename names in base or in a folder
    above it, None where none may. Such a user could move base away and leave a
    link in its place, and what is made in base would land where the link
    points; no folder made there could be told from one swapped in for it. As
    OpenSSH checks a key's path, each folder up to / must be root's or ours and
    writable by neither its group nor others, unless it is sticky (where only
    an entry's owner and the folder's may rename the entry, and the next folder
    down is root's or ours). A folder's group bits are the mask of its access
    ACL where it has one, and the mask bounds every entry but the owner's and
    others', so they also tell whether the ACL lets another user write."""
    for path in way_up(base):
        seen = os.stat(path)
        mode = stat.S_IMODE(seen.st_mode)
        if seen.st_uid not in (0, os.geteuid()):
            why = "uid %d's" % seen.st_uid
        elif mode & 0o022 and not mode & stat.S_ISVTX:
            writers = "others" if mode & 0o002 else "its group"
            if not mode & 0o002 and acl_permissions(path):
                writers += " or an entry of its access ACL"
            why = "mode %04o: writable by %s, not sticky" % (mode, writers)
        else:
            continue
        return "%s %s (%s)" % (SWAPPABLE, "it" if path == base else path + ", on its way", why)
    return None


# An access ACL as the kernel keeps it: a version word, then per entry a tag,
# its permissions (search is 1) and an id, little-endian.
ACL_ACCESS = "system.posix_acl_access"


def acl_permissions(path):
    """The permissions of each entry of the path's access ACL; none where it has
    no ACL."""
    try:
        raw = os.getxattr(path, ACL_ACCESS)
    except OSError:
        return []  # no ACL, or a file system without them
    return [struct.unpack_from("<HHI", raw, offset)[1] for offset in range(4, len(raw) - 7, 8)]


def shut_out(base):
    """The first folder on the way to base (base too) that some user may not
    search, with why; None where every user may enter base."""
    for path in reversed(way_up(base)):
        mode = stat.S_IMODE(os.stat(path).st_mode)
        if mode & 0o111 != 0o111:
            return "%s (mode %04o) is not searchable by every user" % (path, mode)
        if any(not permissions & 1 for permissions in acl_permissions(path)):
            return "%s has an access ACL entry without search" % path
    return None


def unusable(base):
    """Why the tests cannot use a folder made in base, the rename check's reason
    first; none where they can. It only looks: it makes nothing."""
    try:
        if not stat.S_ISDIR(os.stat(base).st_mode):
            return ["it is not a folder"]
        reasons = [why for why in (swappable(base), shut_out(base)) if why]
        flags = os.statvfs(base).f_flag
        writable = os.access(base, os.W_OK)
    except OSError as error:
        return ["cannot be looked at: %s" % error.strerror]
    if flags & os.ST_RDONLY:
        reasons.append("its mount is read-only")
    elif not writable:
        reasons.append("we may not write in it")
    refused = [name for name, flag in (("nodev", os.ST_NODEV), ("noexec", os.ST_NOEXEC))
               if flags & flag]
    if refused:
        reasons.append("its mount has %s (the tests make device nodes and map a library there)"
                       % " and ".join(refused))
    return reasons


def choose_base():
    """The folder to make the stage's folder in: the system's temporary folder,
    else the other one, else the build tree the command is run from; ends the
    run where none will do."""
    system = os.path.realpath(os.environ.get("TMPDIR") or "/tmp")
    reasons = unusable(system)
    if reasons and reasons[0].startswith(SWAPPABLE):
        sys.exit("intestfolder.py: %s: %s; set TMPDIR to a folder they may not change; nothing "
                 "was run" % (system, reasons[0]))
    if not reasons:
        return system
    tried = [(system, reasons)]
    for base, named in ((os.path.realpath(OTHER_TEMPORARY), "%s"),
                        (os.path.realpath(os.getcwd()), "the build tree, %s")):
        if any(base == earlier for earlier, _ in tried):
            continue
        reasons = unusable(base)
        if not reasons:
            print("intestfolder.py: the stage's folder is made in %s, not in %s" %
                  (named % base, "; nor in ".join("%s: %s" % (earlier, "; ".join(why))
                                                  for earlier, why in tried)), file=sys.stderr)
            return base
        tried.append((base, reasons))
    sys.exit("intestfolder.py: no folder the tests can use; nothing was run:\n%s\nset TMPDIR to "
             "a folder every user may enter, on a mount without nodev or noexec" %
             "\n".join("  %s: %s" % (base, "; ".join(why)) for base, why in tried))


def open_to_every_user(folder):
    """Gives the folder just made mode 1777 through a descriptor, so that a name
    swapped in meanwhile (a link, where the base is another's to write in) is
    not what changes; its identity, or None where it is no longer ours."""
    try:
        fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC)
    except OSError:
        return None
    try:
        seen = os.fstat(fd)
        if seen.st_uid != os.geteuid():
            return None
        os.fchmod(fd, 0o1777)
        return (seen.st_dev, seen.st_ino)
    finally:
        os.close(fd)


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: intestfolder.py COMMAND [ARGUMENT...] | intestfolder.py --check")
    if sys.argv[1:] == ["--check"]:
        choose_base()
        return
    ended_by = []
    child = None

    def pass_on(number, _frame):
        ended_by.append(number)
        if child is not None and child.poll() is None:
            child.send_signal(number)

    # Ctrl-C reaches COMMAND by itself (the terminal signals the whole group).
    signal.signal(signal.SIGINT, lambda number, _frame: ended_by.append(number))
    for number in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, pass_on)

    base = choose_base()
    try:
        folder = tempfile.mkdtemp(prefix="vardex-tests-", dir=base)
    except OSError as error:
        sys.exit("intestfolder.py: no folder could be made in %s: %s; nothing was run" %
                 (base, error.strerror))
    made = open_to_every_user(folder)
    if made is None:
        sys.exit("intestfolder.py: %s was replaced as it was made; nothing was run" % folder)
    status = 1
    try:
        if not ended_by:
            child = subprocess.Popen(sys.argv[1:], env=dict(os.environ, TMPDIR=folder))
            # A signal that came while it started was not passed on.
            if ended_by:
                child.send_signal(ended_by[0])
            status = child.wait()
    finally:
        if child is not None:
            child.wait()
        failures = remove_folder(base, os.path.basename(folder), made)
    if failures:
        print("intestfolder.py: %s was not removed wholly:\n  %s" %
              (folder, "\n  ".join(failures)), file=sys.stderr)
        if status == 0:
            status = 1
    if ended_by:
        signal.signal(ended_by[0], signal.SIG_DFL)
        os.kill(os.getpid(), ended_by[0])
    sys.exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    main()
