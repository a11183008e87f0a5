#!/usr/bin/env python3
"""Each whole-report golden is what a fresh run of the demo program writes.

freshgoldens_test.py DEMO GOLDENS runs the demo program DEMO once for each
command whose output the whole-report test keeps in the folder GOLDENS, each
run a process of its own, and compares what it wrote (an archive member by
member, unpacked) with the golden files. The whole-report test runs its
commands one after another in one process, so a golden that differs from a
fresh run records what the earlier runs of that process left behind.

The report times are masked on both sides: the test's clock moves with every
wait of its runs, so a later run's golden shows a later time. The demo runs at
its fixed report time (VARDEX_DEMO_TIME) set to the test clock's start, so
that a time text has the golden's length; in an archive's checksum file the
sum of a member that shows a time is masked too, after the fresh run's sums
are checked against its members. Every file of GOLDENS must be one that a
command below writes.
"""

import difflib
import os
import re
import subprocess
import sys
import tempfile
import zipfile
import zlib

# The test clock's start (2024-03-05 14:07:09 UTC).
FIXED_TIME = "1709647629"

# The command line, what its output is (stdout, a text file or an archive),
# the file it names, and its golden (an archive's: a folder of its members).
COMMANDS = [
    (["-kvr", "-f", "report.zip"], "archive", "report.zip", "kvr"),
    (["-kvr", "-txt", "-f", "report.txt"], "file", "report.txt", "kvr/KVRReport.txt"),
    (["-kvr", "-txt"], "stdout", None, "kvr-txt.out"),
    (["-ssd", "-f", "ssd.zip"], "archive", "ssd.zip", "ssd"),
    (["-ssd", "-txt"], "stdout", None, "ssd-txt.out"),
    (["-eventlog"], "stdout", None, "eventlog.out"),
    (["-ctrlinfo"], "stdout", None, "ctrlinfo.out"),
]

MASK = b"<report time>"
# The report's time text ("Tuesday March 05, 2024 2:07:09PM") and the tree
# dump's capture line (the local time as asctime writes it).
REPORT_TIME = re.compile(
    rb"(?:Mon|Tues|Wednes|Thurs|Fri|Satur|Sun)day (?:January|February|March|April|May|June|"
    rb"July|August|September|October|November|December) \d\d, \d{4} \d{1,2}:\d\d:\d\d[AP]M")
DUMP_TIME = re.compile(rb"^Date captured: [^\n]*", re.MULTILINE)
CHECKSUM_LINE = re.compile(rb"([^:\r\n]+):([0-9A-F]{8}):([0-9A-F]{8});\r\n")


def masked(data):
    return DUMP_TIME.sub(b"Date captured: " + MASK, REPORT_TIME.sub(MASK, data))


def checksum_lines(text):
    """The checksum file's lines as (name, size, sum), or None when it is no such file."""
    lines, at = [], 0
    while at < len(text):
        line = CHECKSUM_LINE.match(text, at)
        if line is None:
            return None
        lines.append(line.groups())
        at = line.end()
    return lines


def masked_checksum(text, timed):
    """The checksum file with the sums of the members named in timed masked."""
    lines = checksum_lines(text)
    if lines is None:
        return text
    return b"".join(name + b":" + size + b":" + (MASK if name.decode() in timed else total) +
                    b";\r\n" for name, size, total in lines)


def differences(what, golden, fresh):
    """The failure texts of one output against its golden, both masked."""
    if golden == fresh:
        return []
    try:
        lines = list(difflib.unified_diff(golden.decode().splitlines(), fresh.decode().splitlines(),
                                          "golden " + what, "fresh run", lineterm="", n=1))
    except UnicodeDecodeError:
        lines = []
    shown = "\n".join(lines[:60]) + ("\n..." if len(lines) > 60 else "")
    return [f"{what} differs from a fresh run of the demo program\n{shown}"]


def read(path):
    with open(path, "rb") as file:
        return file.read()


def archive_failures(archive, golden, label):
    """The failures of an archive a fresh run wrote against its golden folder."""
    with zipfile.ZipFile(archive) as unpacked:
        members = [(info.filename, unpacked.read(info)) for info in unpacked.infolist()]
    names = [name for name, _ in members]
    kept = sorted(os.listdir(golden))
    if sorted(names) != kept:
        return [f"{label}: the fresh run's members {names} are not the goldens {kept}"]
    failures = []
    timed = set()
    for name, data in members:
        if masked(data) != data:
            timed.add(name)
    for name, data in members:
        kept_data = read(os.path.join(golden, name))
        if name != "report.checksum":
            failures += differences(f"{label}/{name}", masked(kept_data), masked(data))
            continue
        # The fresh run's sums belong to its members; the golden's are
        # checked against the golden members by the whole-report test.
        contents = dict(members)
        for line_name, size, total in checksum_lines(data) or []:
            member = contents.get(line_name.decode(), b"")
            if (int(size, 16), int(total, 16)) != (len(member), zlib.adler32(member)):
                failures.append(f"{label}: the fresh run's checksum line of {line_name.decode()}"
                                " does not fit its member")
        failures += differences(f"{label}/{name}", masked_checksum(kept_data, timed),
                                masked_checksum(data, timed))
    return failures


def golden_files(goldens):
    found = set()
    for folder, _, files in os.walk(goldens):
        for name in files:
            found.add(os.path.relpath(os.path.join(folder, name), goldens))
    return found


def covered(goldens):
    """The golden files that a command of the table writes."""
    found = set()
    for _, kind, _, golden in COMMANDS:
        if kind == "archive":
            found |= {os.path.join(golden, name) for name in os.listdir(os.path.join(goldens,
                                                                                     golden))}
        else:
            found.add(golden)
    return found


def main(demo, goldens):
    demo = os.path.abspath(demo)
    failures = []
    uncovered = sorted(golden_files(goldens) - covered(goldens))
    if uncovered:
        failures.append(f"golden files that no command of this check writes: {uncovered}")
    env = dict(os.environ, VARDEX_DEMO_TIME=FIXED_TIME)
    for arguments, kind, output, golden in COMMANDS:
        label = " ".join(arguments)
        with tempfile.TemporaryDirectory() as folder:
            # The timeout only catches a command that hangs; one takes seconds.
            run = subprocess.run([demo] + arguments, cwd=folder, env=env, capture_output=True,
                                 timeout=600, check=False)
            if run.returncode != 0:
                failures.append(f"{label}: exit status {run.returncode}\n"
                                f"{run.stderr.decode(errors='replace')}")
                continue
            path = os.path.join(goldens, golden)
            if kind == "archive":
                failures += archive_failures(os.path.join(folder, output), path, label)
            else:
                fresh = run.stdout if kind == "stdout" else read(os.path.join(folder, output))
                failures += differences(f"{label} ({golden})", masked(read(path)), masked(fresh))
    for failure in failures:
        print(failure)
    print(f"{len(COMMANDS)} commands, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print("usage: freshgoldens_test.py DEMO GOLDENS", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
