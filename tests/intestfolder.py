#!/usr/bin/env python3
"""Runs a command (a stage's ctest) with a temporary folder of its own.

intestfolder.py COMMAND [ARGUMENT...] makes a fresh folder in the system's
temporary folder (TMPDIR, else /tmp), "vardex-tests-" and a random part, open
to every user as /tmp is (the tests run children as another user), runs
COMMAND with TMPDIR set to it, then removes it with everything the tests left
there: the simulated trees of a test ended by its time limit or a signal, a
file left immutable. It ends with COMMAND's status, or 1 when the folder could
not be removed.

The system's temporary folder must be one other users cannot rename names in
(root's or ours, and sticky where others may write in it, as /tmp is), else
nothing is run: the folder made there is given its mode through a descriptor.
The tests also need a folder that every user may enter (each folder on its path
searchable by owner, group, others and every entry of its access ACL), on a
mount that allows device nodes and executable mappings (neither nodev nor
noexec): where the system's temporary folder is not one, the folder is made in
the one the command is run from (the build tree, where CTest runs) when that
one passes every check, and one line on standard error says so and why; where
neither does, nothing is run and nothing is made, and the message names each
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


def others_may_swap(base):
    """Whether another user may rename or replace names in the folder: it is
    not root's or ours, or others may write in it and it is not sticky. There
    no folder made can be told from one swapped in for it."""
    seen = os.stat(base)
    if seen.st_uid not in (0, os.geteuid()):
        return True
    return bool(seen.st_mode & 0o022) and not seen.st_mode & stat.S_ISVTX


# An access ACL as the kernel keeps it: a version word, then per entry a tag,
# its permissions (search is 1) and an id, little-endian.
ACL_ACCESS = "system.posix_acl_access"
SWAPPABLE = "other users may rename what is in it (not root's or ours, or writable by others " \
    "and not sticky)"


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
    path, way = base, []
    while True:
        way.append(path)
        if path == os.path.dirname(path):
            break
        path = os.path.dirname(path)
    for path in reversed(way):
        mode = stat.S_IMODE(os.stat(path).st_mode)
        if mode & 0o111 != 0o111:
            return "%s (mode %04o) is not searchable by every user" % (path, mode)
        if any(not permissions & 1 for permissions in acl_permissions(path)):
            return "%s has an access ACL entry without search" % path
    return None


def unusable(base):
    """Why the tests cannot use a folder made in base; none where they can."""
    try:
        reasons = [SWAPPABLE] if others_may_swap(base) else []
        blocked = shut_out(base)
        if blocked:
            reasons.append(blocked)
        flags = os.statvfs(base).f_flag
    except OSError as error:
        return ["cannot be looked at: %s" % error.strerror]
    refused = [name for name, flag in (("nodev", os.ST_NODEV), ("noexec", os.ST_NOEXEC))
               if flags & flag]
    if refused:
        reasons.append("its mount has %s (the tests make device nodes and map a library there)"
                       % " and ".join(refused))
    return reasons


def choose_base():
    """The folder to make the stage's folder in: the system's temporary folder,
    else the build tree the command is run from; ends the run where neither
    will do."""
    system = os.path.realpath(os.environ.get("TMPDIR") or "/tmp")
    reasons = unusable(system)
    if SWAPPABLE in reasons:
        sys.exit("intestfolder.py: other users may rename what is in %s (not root's or ours, "
                 "or writable by others and not sticky); set TMPDIR to a folder they may not "
                 "change; nothing was run" % system)
    if not reasons:
        return system
    tried = [(system, reasons)]
    build = os.path.realpath(os.getcwd())
    if build != system:
        reasons = unusable(build)
        if not reasons:
            print("intestfolder.py: the stage's folder is made in the build tree, %s, not in "
                  "%s: %s" % (build, system, "; ".join(tried[0][1])), file=sys.stderr)
            return build
        tried.append((build, reasons))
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
    folder = tempfile.mkdtemp(prefix="vardex-tests-", dir=base)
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
