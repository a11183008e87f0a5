#!/usr/bin/env python3
"""The demo program stops when it cannot make its simulated server's files.

demotree_test.py DEMO runs "-kvr -txt" and "-kvr -f" on the demo program
DEMO with its temporary folder (TMPDIR) missing, and, as uid 1000, with one
that user may not write. Each run must exit with status 1, print nothing on
standard output (no report, nothing of this machine's own devices) and one
line on standard error that names the folder it tried, and leave no file
in the output folder nor in the temporary one. The runs as uid 1000 use a
copy of DEMO in a folder that user may enter, wherever the build lies.
"""

import os
import shutil
import subprocess
import sys
import tempfile

USER = 1000


def as_user():
    os.setgroups([])
    os.setresgid(USER, USER, USER)
    os.setresuid(USER, USER, USER)


def check_runs(demo, tmp, out, user, what):
    """The failures of one run of each command line in the output folder
    out, as texts."""
    failures = []
    env = dict(os.environ, TMPDIR=tmp)
    for line in (["-kvr", "-txt"], ["-kvr", "-f", os.path.join(out, "r.zip")]):
        label = f"{what}, {' '.join(line[:2])}"
        # The timeout only catches a run that hangs; one ends in a second.
        run = subprocess.run([demo] + line, env=env, cwd=out, capture_output=True, text=True,
                             preexec_fn=as_user if user else None, timeout=120, check=False)
        if run.returncode != 1:
            failures.append(f"{label}: exit status {run.returncode}")
        if run.stdout:
            failures.append(f"{label}: printed {run.stdout[:300]!r}")
        lines = run.stderr.splitlines()
        if len(lines) != 1 or f"files in {tmp}: " not in lines[0]:
            failures.append(f"{label}: the message is {run.stderr[:300]!r}")
        if os.listdir(out):
            failures.append(f"{label}: the output folder holds {sorted(os.listdir(out))}")
            for name in os.listdir(out):
                os.remove(os.path.join(out, name))
        if os.path.isdir(tmp) and os.listdir(tmp):
            failures.append(f"{label}: the temporary folder holds {sorted(os.listdir(tmp))}")
    return failures


def main(demo):
    failures = []
    with tempfile.TemporaryDirectory() as top:
        os.chmod(top, 0o755)
        out = os.path.join(top, "out")
        os.mkdir(out)
        failures += check_runs(demo, os.path.join(top, "missing"), out, False, "TMPDIR missing")
        if os.geteuid() == 0:
            unwritable = os.path.join(top, "unwritable")
            os.mkdir(unwritable)
            os.chmod(unwritable, 0o755)  # whatever the umask: uid 1000 may enter, not write
            os.chown(out, USER, USER)
            # The build may lie in a folder only root may enter.
            copy = os.path.join(top, "vardex_demo")
            shutil.copy(demo, copy)
            os.chmod(copy, 0o755)
            failures += check_runs(copy, unwritable, out, True,
                                   f"TMPDIR not writable by uid {USER}")
        else:
            print(f"not root: the run as uid {USER} is left out")
    for failure in failures:
        print(failure)
    print("demotree:", "FAILED" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: demotree_test.py DEMO")
    sys.exit(main(os.path.abspath(sys.argv[1])))
