#!/usr/bin/env python3
"""Runs intestfolder.py, the test stages' temporary folder, on small commands."""

import os
import signal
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
        # another run's is looked at.
        self.base = tempfile.TemporaryDirectory()
        self.env = dict(os.environ, TMPDIR=self.base.name)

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
                with open(ready) as gate:
                    folder = gate.read()
                self.assertTrue(os.path.isdir(folder))
                stage.send_signal(number)
                self.assertEqual(-number, stage.wait(timeout=120))  # only a hang bound
                self.assertFalse(os.path.lexists(folder))

    def run_patched(self, patch, command):
        """Runs the stage in a child that first runs patch, in which the
        stage's module is intestfolder."""
        driver = ("import os, signal, subprocess, sys, tempfile\n"
                  "sys.path.insert(0, %r)\n"
                  "import intestfolder\n"
                  "%s\n"
                  "sys.argv = ['intestfolder.py'] + sys.argv[1:]\n"
                  "intestfolder.main()\n") % (os.path.dirname(SCRIPT), patch)
        return subprocess.run([sys.executable, "-c", driver, sys.executable, "-c", command],
                              env=self.env, capture_output=True, text=True,
                              timeout=120)  # only a hang bound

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
        run = self.run_patched(patch, "open(%r, 'w').close()" % marker)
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

    def test_a_signal_while_the_command_starts_still_ends_it(self):
        # SIGTERM comes just before the command is started: the command must
        # get it (here it would wait for good), and the folder goes.
        patch = ("real = subprocess.Popen\n"
                 "def late(*args, **how):\n"
                 "    os.kill(os.getpid(), signal.SIGTERM)\n"
                 "    return real(*args, **how)\n"
                 "subprocess.Popen = late\n")
        run = self.run_patched(patch, "import signal; signal.pause()")
        self.assertEqual(-signal.SIGTERM, run.returncode, run.stderr)
        self.assertEqual([], os.listdir(self.base.name))

    def test_no_command(self):
        run = subprocess.run([SCRIPT], env=self.env, capture_output=True, text=True,
                             timeout=120)
        self.assertNotEqual(0, run.returncode)
        self.assertEqual([], os.listdir(self.base.name))


if __name__ == "__main__":
    unittest.main()
