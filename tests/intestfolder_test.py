#!/usr/bin/env python3
"""Runs intestfolder.py, the test stages' temporary folder, on small commands."""

import errno
import fcntl
import os
import select
import signal
import struct
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "intestfolder.py")

# What a command run in the folder leaves there, as the tests leave it: a tree,
# a link to a file outside, a FIFO, and (as root) a file and a folder made
# immutable and append-only. Prints the folder, then the canary's path.
LEAVE_BEHIND = r"""
import fcntl, os, struct, sys
folder = os.environ["TMPDIR"]
print(folder, flush=True)
tree = os.path.join(folder, "vardex-fakefs-x", "sys", "bus")
os.makedirs(tree)
with open(os.path.join(tree, "device"), "w") as out:
    out.write("0x4a01\n")
os.symlink(sys.argv[1], os.path.join(folder, "vardex-fakefs-x", "outside"))
os.symlink(os.path.dirname(sys.argv[1]), os.path.join(folder, "outside-folder"))
os.mkfifo(os.path.join(folder, "fifo"))
for name, flag in (("immutable", 0x10), ("append-only", 0x20)):
    path = os.path.join(folder, name)
    os.mkdir(path)
    with open(os.path.join(path, "file"), "w") as out:
        out.write("held\n")
    for held in (os.path.join(path, "file"), path):
        fd = os.open(held, os.O_RDONLY)
        try:
            fcntl.ioctl(fd, 0x40086602, struct.pack("i", flag) + bytes(4))
        except OSError:
            pass  # not root, or a file system without the flags
        os.close(fd)
sys.exit(int(sys.argv[2]))
"""


class InTestFolder(unittest.TestCase):
    def setUp(self):
        self.outside = tempfile.TemporaryDirectory()
        self.canary = os.path.join(self.outside.name, "canary")
        with open(self.canary, "w") as out:
            out.write("kept\n")
        # The folder is made where TMPDIR says: here, so that nothing of
        # another run's is looked at. Every user may enter it, as the tests'
        # children need.
        self.base = tempfile.TemporaryDirectory()
        os.chmod(self.base.name, 0o755)
        self.env = dict(os.environ, TMPDIR=self.base.name)
        # A base the stage would not take (this test run with a private
        # TMPDIR, say) sends the runs below to the machine's own /var/tmp or
        # to the folder this runs from, where a run that fails leaves what
        # it made: none is run then.
        check = subprocess.run([SCRIPT, "--check"], env=self.env, capture_output=True,
                               text=True, timeout=120)  # only a hang bound
        if check.returncode != 0 or check.stderr:
            self.base.cleanup()
            self.outside.cleanup()
            self.fail("the stage would not make its folder in %s, so nothing is run: %s; run "
                      "this test with TMPDIR a folder every user may enter, as its stage "
                      "does" % (self.base.name, check.stderr.strip()))
        # Where the tests below make the folders they run the stage with.
        self.folders = tempfile.TemporaryDirectory()
        self.addCleanup(self.folders.cleanup)  # after the mounts in it are gone
        os.chmod(self.folders.name, 0o755)

    def tearDown(self):
        self.base.cleanup()
        self.outside.cleanup()

    def run_leaving(self, status):
        return subprocess.run([SCRIPT, sys.executable, "-c", LEAVE_BEHIND, self.canary,
                               str(status)], env=self.env, capture_output=True, text=True,
                              timeout=120)  # only a hang bound

    def test_the_command_runs_in_a_folder_of_its_own_removed_whole_after(self):
        for status in (0, 3):
            with self.subTest(status=status):
                run = self.run_leaving(status)
                self.assertEqual(status, run.returncode, run.stderr)
                folder = run.stdout.splitlines()[0]
                self.assertEqual(self.base.name, os.path.dirname(folder))
                self.assertTrue(os.path.basename(folder).startswith("vardex-tests-"))
                self.assertFalse(os.path.lexists(folder))
                self.assertEqual([], os.listdir(self.base.name))
                self.assertEqual("", run.stderr)
                # Links are removed, never followed.
                with open(self.canary) as kept:
                    self.assertEqual("kept\n", kept.read())
                self.assertEqual(["canary"], os.listdir(self.outside.name))

    def test_the_folder_is_open_to_every_user_as_tmp_is(self):
        run = subprocess.run([SCRIPT, sys.executable, "-c",
                              "import os; print(oct(os.stat(os.environ['TMPDIR']).st_mode))"],
                             env=self.env, capture_output=True, text=True, timeout=120)
        self.assertEqual(0, run.returncode, run.stderr)
        self.assertEqual("0o41777", run.stdout.strip())

    def read_gate(self, fifo):
        """What is written to the FIFO until its writer closes it; fails where
        nothing comes (the stage ended before its command ran)."""
        fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        said = b""
        try:
            while True:
                # No writer yet is no end: a read end opened before any writer
                # is not readable until one writes or closes it.
                readable, _, _ = select.select([fd], [], [], 120)  # only a hang bound
                self.assertTrue(readable, "the command never said it runs: %r" % said)
                chunk = os.read(fd, 4096)
                if not chunk:
                    return said.decode()
                said += chunk
        finally:
            os.close(fd)

    def test_a_signal_to_the_stage_reaches_the_command_and_the_folder_goes(self):
        ready = os.path.join(self.outside.name, "ready")
        os.mkfifo(ready)
        # The command says it runs through the FIFO, then waits for a signal
        # for good; SIGHUP or SIGTERM to the stage alone must end it.
        command = ("import os, signal, sys\n"
                   "with open(sys.argv[1], 'w') as out: out.write(os.environ['TMPDIR'])\n"
                   "signal.pause()\n")
        for number in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=number):
                stage = subprocess.Popen([SCRIPT, sys.executable, "-c", command, ready],
                                         env=self.env)
                folder = self.read_gate(ready)
                self.assertTrue(os.path.isdir(folder))
                stage.send_signal(number)
                self.assertEqual(-number, stage.wait(timeout=120))  # only a hang bound
                self.assertFalse(os.path.lexists(folder))

    def run_patched(self, patch, arguments, env=None, cwd=None):
        """Runs the stage with the arguments in a child that first runs patch,
        in which the stage's module is intestfolder."""
        driver = ("import os, signal, subprocess, sys, tempfile\n"
                  "sys.path.insert(0, %r)\n"
                  "import intestfolder\n"
                  "%s\n"
                  "sys.argv = ['intestfolder.py'] + sys.argv[1:]\n"
                  "intestfolder.main()\n") % (os.path.dirname(SCRIPT), patch)
        return subprocess.run([sys.executable, "-c", driver] + arguments,
                              env=self.env if env is None else env, cwd=cwd,
                              capture_output=True, text=True, timeout=120)  # only a hang bound

    def test_a_folder_swapped_for_a_link_as_it_is_made_is_not_opened_to_every_user(self):
        # Where the base is another's to write in, the name made may be a link
        # to a folder of ours by the time its mode is set.
        target = os.path.join(self.outside.name, "private")
        os.mkdir(target, 0o700)
        patch = ("real = tempfile.mkdtemp\n"
                 "def swapped(**how):\n"
                 "    made = real(**how)\n"
                 "    os.rename(made, made + '-away')\n"
                 "    os.symlink(%r, made)\n"
                 "    return made\n"
                 "tempfile.mkdtemp = swapped\n") % target
        marker = os.path.join(self.outside.name, "ran")
        run = self.run_patched(patch, [sys.executable, "-c", "open(%r, 'w').close()" % marker])
        self.assertNotEqual(0, run.returncode)
        self.assertIn("was replaced as it was made", run.stderr)
        self.assertEqual(0o700, os.stat(target).st_mode & 0o7777)
        self.assertFalse(os.path.exists(marker))

    def test_a_base_others_may_change_is_refused(self):
        # Others may rename what is in it: a folder of root's could be swapped
        # in for the one made, and be opened to every user.
        marker = os.path.join(self.outside.name, "ran")
        for label, mode, owner in (("writable by all, not sticky", 0o777, os.geteuid()),
                                   ("writable by its group, not sticky", 0o770, os.geteuid()),
                                   ("another user's", 0o755, 65534)):
            if owner != os.geteuid() and os.geteuid() != 0:
                continue  # only root gives a folder away
            with self.subTest(label):
                os.chmod(self.base.name, mode)
                os.chown(self.base.name, owner, -1)
                run = subprocess.run([SCRIPT, sys.executable, "-c",
                                      "open(%r, 'w').close()" % marker],
                                     env=self.env, capture_output=True, text=True,
                                     timeout=120)  # only a hang bound
                os.chown(self.base.name, os.geteuid(), -1)
                os.chmod(self.base.name, 0o700)
                self.assertNotEqual(0, run.returncode)
                self.assertIn("other users may rename what is in", run.stderr)
                self.assertFalse(os.path.exists(marker))
                self.assertEqual([], os.listdir(self.base.name))
        os.chmod(self.base.name, 0o1777)
        run = subprocess.run([SCRIPT, sys.executable, "-c", "pass"], env=self.env,
                             capture_output=True, text=True, timeout=120)  # only a hang bound
        self.assertEqual(0, run.returncode, run.stderr)

    def test_a_base_below_a_folder_others_may_change_is_refused(self):
        # There the base itself could be moved away and a link to a folder of
        # root's left in its place: refused at the check and at the run.
        marker = os.path.join(self.outside.name, "ran")
        rows = (("a folder of uid 1000's", lambda: self.folder_in(0o755, parent_owner=1000),
                 "(uid 1000's)"),
                ("a folder its group may write in", lambda: self.folder_in(0o755, 0o775),
                 "(mode 0775: writable by its group, not sticky)"),
                ("a folder whose ACL lets uid 1000 write", self.folder_in_one_uid_1000_may_write_in,
                 "(mode 0775: writable by its group or an entry of its access ACL, not sticky)"))
        for label, make, why in rows:
            with self.subTest(label):
                base = make()
                for arguments in (["--check"], [sys.executable, "-c",
                                                "open(%r, 'w').close()" % marker]):
                    run = subprocess.run([SCRIPT] + arguments, env=dict(os.environ, TMPDIR=base),
                                         capture_output=True, text=True,
                                         timeout=120)  # only a hang bound
                    self.assertEqual(1, run.returncode, run.stderr)
                    self.assertEqual("intestfolder.py: %s: other users may rename what is in %s, "
                                     "on its way %s; set TMPDIR to a folder they may not change; "
                                     "nothing was run\n" % (base, os.path.dirname(base), why),
                                     run.stderr)
                    self.assertFalse(os.path.exists(marker))
                    self.assertEqual([], os.listdir(base))

    def mounted(self, options):
        """A tmpfs mounted with the options, open to all as /tmp is, unmounted
        after the test; skips where none can be mounted."""
        if os.geteuid() != 0:
            self.skipTest("only root mounts a file system")
        point = tempfile.mkdtemp(dir=self.folders.name)
        try:
            mount = subprocess.run(["mount", "-t", "tmpfs", "-o", options + ",mode=1777",
                                    "tmpfs", point], capture_output=True, text=True, check=False)
            failed = mount.returncode != 0 and (mount.stderr.strip().splitlines() or ["failed"])[0]
        except OSError as error:
            failed = "mount: %s" % error.strerror
        if failed:
            self.skipTest("no tmpfs can be mounted here: %s" % failed)
        self.addCleanup(subprocess.run, ["umount", point], check=True)
        return point

    def folder_in(self, mode, parent_mode=None, parent_owner=None):
        """A folder of the mode, in one of parent_mode (else 0755) and owner
        parent_owner (else ours)."""
        if parent_owner is not None and os.geteuid() != 0:
            self.skipTest("only root gives a folder away")
        parent = tempfile.mkdtemp(dir=self.folders.name)
        folder = os.path.join(parent, "base")
        os.mkdir(folder)
        os.chmod(folder, mode)
        os.chmod(parent, 0o755 if parent_mode is None else parent_mode)
        if parent_owner is not None:
            os.chown(parent, parent_owner, -1)
        return folder

    def give_acl(self, path, entries):
        """Gives path an access ACL of the (tag, permissions, uid) entries;
        skips where the file system keeps no ACL."""
        undefined = 0xFFFFFFFF
        acl = struct.pack("<I", 2) + b"".join(
            struct.pack("<HHI", tag, permissions, undefined if uid is None else uid)
            for tag, permissions, uid in entries)
        try:
            os.setxattr(path, "system.posix_acl_access", acl)
        except OSError as error:
            if error.errno in (errno.ENOTSUP, errno.EOPNOTSUPP):
                self.skipTest("no access ACL on this file system")
            raise

    def folder_shutting_out_a_user(self):
        """A folder 0755 whose access ACL gives uid 1000 nothing (its mode alone
        lets every user in); skips where the file system keeps no ACL."""
        folder = self.folder_in(0o755)
        self.give_acl(folder, ((0x01, 7, None), (0x02, 0, 1000), (0x04, 5, None),
                               (0x10, 5, None), (0x20, 5, None)))
        return folder

    def folder_in_one_uid_1000_may_write_in(self):
        """A folder 0755 in one whose access ACL lets uid 1000 write (its mask,
        the group bits, then lets it too); skips where the file system keeps no
        ACL."""
        folder = self.folder_in(0o755)
        self.give_acl(os.path.dirname(folder), ((0x01, 7, None), (0x02, 7, 1000),
                                                (0x04, 5, None), (0x10, 7, None),
                                                (0x20, 5, None)))
        return folder

    def file_as_a_folder(self):
        """An executable file where a folder is looked for."""
        path = os.path.join(self.folder_in(0o755), "file")
        with open(path, "w") as out:
            out.write("#!/bin/sh\n")
        os.chmod(path, 0o755)
        return path

    def folder_we_may_not_write_in(self):
        """A folder every user may enter that we may not write in: immutable
        where we are root, else of mode 0555; skips where a folder cannot be
        made immutable."""
        if os.geteuid() != 0:
            return self.folder_in(0o555)
        folder = self.folder_in(0o755)

        def set_flags(flags):
            fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
            try:
                fcntl.ioctl(fd, 0x40086602, struct.pack("i", flags) + bytes(4))
            finally:
                os.close(fd)

        try:
            set_flags(0x10)  # immutable
        except OSError as error:
            self.skipTest("no immutable folder on this file system: %s" % error.strerror)
        self.addCleanup(set_flags, 0)
        return folder

    def left_in(self, path):
        """What is in the folder; nothing where path is no folder."""
        return os.listdir(path) if os.path.isdir(path) else []

    def run_in(self, base, build, var_tmp, arguments=None):
        """Runs the stage with TMPDIR base from build, with var_tmp for
        /var/tmp, so that the machine's own is not looked at; with the
        arguments, else a command that prints the folder it was given."""
        return self.run_patched(
            "intestfolder.OTHER_TEMPORARY = %r" % var_tmp,
            arguments or [sys.executable, "-c", "import os; print(os.environ['TMPDIR'])"],
            env=dict(os.environ, TMPDIR=base), cwd=build)

    def test_a_base_the_tests_cannot_use_gives_way_to_var_tmp_then_the_build_tree(self):
        # The tests' children run as uid 1000, who must reach the folder; the
        # simulated trees hold device nodes and a library that is mapped.
        rows = (("a folder only its owner may enter", lambda: self.folder_in(0o700),
                 "(mode 0700) is not searchable by every user"),
                ("a folder open to all in one only its owner may enter",
                 lambda: self.folder_in(0o1777, 0o700), "(mode 0700) is not searchable by"),
                ("a folder whose ACL shuts uid 1000 out", self.folder_shutting_out_a_user,
                 "has an access ACL entry without search"),
                ("a nodev mount", lambda: self.mounted("nodev"), "its mount has nodev"),
                ("a noexec mount", lambda: self.mounted("noexec"), "its mount has noexec"),
                ("an executable file", self.file_as_a_folder, ": it is not a folder"),
                ("a read-only mount", lambda: self.mounted("ro"), ": its mount is read-only"),
                ("a folder we may not write in", self.folder_we_may_not_write_in,
                 ": we may not write in it"))
        for label, make, why in rows:
            with self.subTest(label):
                base = make()
                build = self.folder_in(0o755)
                var_tmp = self.folder_in(0o1777)  # as /var/tmp is
                private = self.folder_in(0o700)
                # /var/tmp where it will do, else the build tree; the check
                # says the same.
                for other, made_in, said in (
                        (var_tmp, var_tmp, "made in %s, not in %s: " % (var_tmp, base)),
                        (private, build, "made in the build tree, %s, not in %s: " %
                         (build, base))):
                    for arguments in (["--check"], None):
                        run = self.run_in(base, build, other, arguments)
                        self.assertEqual(0, run.returncode, run.stderr)
                        if arguments:
                            self.assertEqual("", run.stdout)
                        else:
                            folder = run.stdout.strip()
                            self.assertEqual(made_in, os.path.dirname(folder))
                            self.assertFalse(os.path.lexists(folder))
                        for untouched in (build, other, base):
                            self.assertEqual([], self.left_in(untouched))
                        lines = run.stderr.splitlines()
                        self.assertEqual(1, len(lines), run.stderr)
                        self.assertIn(said, lines[0])
                        self.assertIn(why, lines[0].split("; nor in ")[0])
                        if other == private:
                            self.assertIn("; nor in %s: %s (mode 0700) is not searchable" %
                                          (private, private), lines[0])

    def test_the_check_says_the_same_and_makes_nothing(self):
        # Run before a stage's build: the folder a run would take, or why none.
        usable = self.folder_in(0o1777)
        in_sticky = self.folder_in(0o755, 0o1777)
        private = self.folder_in(0o700)
        build = self.folder_in(0o755)
        shut = self.folder_in(0o700)
        rows = ((usable, build, 0, ""),
                (in_sticky, build, 0, ""),
                (private, build, 0, "made in the build tree, %s, not in %s: " % (build, private)),
                (private, shut, 1, "no folder the tests can use; nothing was run"))
        for base, tree, status, said in rows:
            with self.subTest(base=base, build=tree):
                run = self.run_in(base, tree, private, ["--check"])
                self.assertEqual(status, run.returncode, run.stderr)
                if said:
                    self.assertIn(said, run.stderr)
                else:
                    self.assertEqual("", run.stderr)
                self.assertEqual([], os.listdir(base))
                self.assertEqual([], os.listdir(tree))

    def test_where_no_folder_will_do_nothing_is_run_nor_made(self):
        rows = (("a build tree only its owner may enter", lambda: self.folder_in(0o700),
                 "(mode 0700) is not searchable by every user"),
                ("a build tree others may rename names in", lambda: self.folder_in(0o777),
                 "other users may rename what is in it"),
                ("a build tree on a nodev, noexec mount", lambda: self.mounted("nodev,noexec"),
                 "its mount has nodev and noexec"),
                ("a build tree on a read-only mount", lambda: self.mounted("ro"),
                 "its mount is read-only"),
                ("a build tree in a folder of uid 1000's",
                 lambda: self.folder_in(0o755, parent_owner=1000),
                 ", on its way (uid 1000's)"),
                ("a build tree in a folder its group may write in",
                 lambda: self.folder_in(0o755, 0o775),
                 ", on its way (mode 0775: writable by its group, not sticky)"))
        for label, make, why in rows:
            with self.subTest(label):
                marker = os.path.join(self.outside.name, label)
                base = self.folder_in(0o700)
                var_tmp = self.folder_in(0o755, 0o700)
                build = make()
                for arguments in (["--check"],
                                  [sys.executable, "-c", "open(%r, 'w').close()" % marker]):
                    run = self.run_in(base, build, var_tmp, arguments)
                    self.assertEqual(1, run.returncode, run.stderr)
                    self.assertFalse(os.path.exists(marker))
                    for untouched in (base, var_tmp, build):
                        self.assertEqual([], os.listdir(untouched))
                    self.assertIn("no folder the tests can use; nothing was run", run.stderr)
                    self.assertIn("\n  %s: %s (mode 0700) is not searchable" % (base, base),
                                  run.stderr)
                    self.assertIn("\n  %s: %s (mode 0700) is not searchable" %
                                  (var_tmp, os.path.dirname(var_tmp)), run.stderr)
                    self.assertIn("\n  %s: " % build, run.stderr)
                    self.assertIn(why, run.stderr.split("\n  %s: " % build)[1])
                    self.assertIn("set TMPDIR to a folder every user may enter, on a mount "
                                  "without nodev or noexec", run.stderr)

    def test_a_folder_that_cannot_be_made_ends_the_run_with_why(self):
        # A full file system, say, after the check passed.
        patch = ("def full(**how):\n"
                 "    raise OSError(28, os.strerror(28))\n"
                 "tempfile.mkdtemp = full\n")
        marker = os.path.join(self.outside.name, "ran")
        run = self.run_patched(patch, [sys.executable, "-c", "open(%r, 'w').close()" % marker])
        self.assertEqual(1, run.returncode)
        self.assertEqual("intestfolder.py: no folder could be made in %s: %s; nothing was run\n" %
                         (self.base.name, os.strerror(28)), run.stderr)
        self.assertFalse(os.path.exists(marker))

    def test_a_signal_while_the_command_starts_still_ends_it(self):
        # SIGTERM comes just before the command is started: the command must
        # get it (here it would wait for good), and the folder goes.
        patch = ("real = subprocess.Popen\n"
                 "def late(*args, **how):\n"
                 "    os.kill(os.getpid(), signal.SIGTERM)\n"
                 "    return real(*args, **how)\n"
                 "subprocess.Popen = late\n")
        run = self.run_patched(patch, [sys.executable, "-c", "import signal; signal.pause()"])
        self.assertEqual(-signal.SIGTERM, run.returncode, run.stderr)
        self.assertEqual([], os.listdir(self.base.name))

    def test_no_command(self):
        run = subprocess.run([SCRIPT], env=self.env, capture_output=True, text=True,
                             timeout=120)
        self.assertNotEqual(0, run.returncode)
        self.assertEqual([], os.listdir(self.base.name))


if __name__ == "__main__":
    unittest.main()
