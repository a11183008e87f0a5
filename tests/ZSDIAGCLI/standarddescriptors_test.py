#!/usr/bin/env python3
"""Reports written with standard descriptors closed hold no console line.

standarddescriptors_test.py DEMO [VARDEX] runs "-kvr -v -f", "-kvr -txt -f"
(also with "-v") and "-ssd -f" on the demo program DEMO with descriptors 0
and 1 closed, then with 0, 1 and 2 closed; then the same on the tool VARDEX,
whose own main holds the descriptors as the demo's does, on this machine's
own system (as root: it reports the adapters it finds here, and writes its
file though it finds no controller). No output file may take a standard
descriptor: each file must be the whole archive (it starts with the
archive's first member, and "-val" accepts it) or the whole text report (it
starts with the report's first line), with no byte of the banner or of
progress in it. Standard output stays lost: each run exits with 1, and where
standard error is open it says so there.
"""

import os
import subprocess
import sys
import tempfile

COMMANDS = (["-kvr", "-v", "-f", "r.zip"], ["-kvr", "-txt", "-f", "r.txt"],
            ["-kvr", "-v", "-txt", "-f", "v.txt"], ["-ssd", "-f", "s.zip"])
CLOSED = ((0, 1), (0, 1, 2))
CONSOLE_TEXTS = (b"Zenta Storage Diagnostics", b"Processing Device", b"Formatting", b"Wrote ",
                 b"Writing ", b"Done")
LOST_CONSOLE = b"Error: Unable to write to standard output.\n"


def closing(descriptors):
    """In the child before the demo starts: the descriptors given closed."""
    def close():
        for descriptor in descriptors:
            os.close(descriptor)
    return close


def failures_of(program, folder, command, closed):
    """The failures of one run, as texts."""
    what = f"{os.path.basename(program)} {' '.join(command)} with {closed} closed"
    failures = []
    output = os.path.join(folder, command[-1])
    run = subprocess.run([program] + command, cwd=folder, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         preexec_fn=closing(closed), check=False)
    if run.returncode != 1:
        failures.append(f"{what}: exit status {run.returncode}, not 1")
    expected_error = b"" if 2 in closed else LOST_CONSOLE
    if run.stderr != expected_error:
        failures.append(f"{what}: standard error {run.stderr!r}")
    try:
        with open(output, "rb") as written:
            data = written.read()
    except OSError as error:
        return failures + [f"{what}: {error}"]
    for text in CONSOLE_TEXTS:
        if text in data:
            failures.append(f"{what}: the file holds {text!r}")
    if command[-1].endswith(".zip"):
        if not data.startswith(b"PK\x03\x04"):
            failures.append(f"{what}: the archive starts with {data[:16]!r}")
        valid = subprocess.run([program, "-val", "-f", output], stdout=subprocess.DEVNULL,
                               check=False)
        if valid.returncode != 0:
            failures.append(f"{what}: -val exits with {valid.returncode}")
    elif not data.startswith(b"KVR Version"):
        failures.append(f"{what}: the text report starts with {data[:16]!r}")
    os.unlink(output)
    return failures


def main(demo, tool=None):
    programs = [demo]
    if tool is not None and os.geteuid() != 0:
        # A user other than root is refused the nodes and gets no file.
        print(f"{tool} left out: not run as root")
    elif tool is not None:
        programs.append(tool)
    failures = []
    for program in programs:
        with tempfile.TemporaryDirectory() as folder:
            for closed in CLOSED:
                for command in COMMANDS:
                    failures += failures_of(program, folder, command, closed)
            left = os.listdir(folder)
            if left:
                failures.append(f"{os.path.basename(program)}: the folder holds {sorted(left)}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*[os.path.abspath(program) for program in sys.argv[1:3]]))
