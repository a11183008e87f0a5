#!/usr/bin/env python3
"""The pictures of the README: the report pages of the demo's archives.

screenshots.py DEMO FOLDER runs the demo program (its path the first argument)
for "-kvr -f" and "-ssd -f" in a temporary folder, unpacks both archives and
renders KVRReport.htm and ZentaSSDWearGaugeReport.htm in headless Chromium to
FOLDER/report.png and FOLDER/ssd-wear.png. The demo runs at one fixed time
(VARDEX_DEMO_TIME), so the pictures change only when the pages do. A page with a script error, or a
picture Chromium did not write, fails the run and leaves the old picture.

Beside each picture it writes PICTURE.sha256: the SHA-256 of every archive
member the page is made of, one "digest  member" line each (as sha256sum
writes them), so that a picture can be told apart from the page it shows.

screenshots.py --check DEMO FOLDER makes the same archives and compares their
members with those digest files: it fails, naming the pictures, when a page
is no longer the one its picture was rendered from. It needs no browser.
"""

import hashlib
import os
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# Each picture: the archive's command, the members the page is made of (the
# page first), and the picture's size.
PICTURES = (
    ("-kvr", "report.zip", ("KVRReport.htm",), "report.png", (1280, 1400)),
    ("-ssd", "ssd.zip", ("ZentaSSDWearGaugeReport.htm", "ZentaSSDWearGaugeReport.js"),
     "ssd-wear.png", (1280, 1000)),
)

# The report time of the pictures: 2024-03-05 14:07:09 UTC.
FIXED_TIME = "1709647629"


def make_archive(demo, work, command, archive):
    """Runs the demo for command at the fixed time and unpacks its archive
    into work. The timeout only catches a demo run that hangs; a report takes
    seconds."""
    run = subprocess.run([demo, command, "-f", archive], cwd=work,
                         env=dict(os.environ, VARDEX_DEMO_TIME=FIXED_TIME),
                         capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        sys.exit("%s failed (%d): %s%s" % (command, run.returncode, run.stdout, run.stderr))
    with zipfile.ZipFile(os.path.join(work, archive)) as members:
        members.extractall(work)


def digest_text(work, members):
    """The digest file's text for the unpacked members."""
    lines = []
    for member in members:
        with open(os.path.join(work, member), "rb") as stream:
            lines.append("%s  %s\n" % (hashlib.sha256(stream.read()).hexdigest(), member))
    return "".join(lines)


def digest_file(folder, picture):
    return os.path.join(folder, picture + ".sha256")


def render(demo, folder):
    from renderedpage import rendered_page, screenshot

    with tempfile.TemporaryDirectory() as work:
        for command, archive, members, picture, size in PICTURES:
            make_archive(demo, work, command, archive)
            page = members[0]
            _, errors = rendered_page(os.path.join(work, page))
            if errors:
                sys.exit("%s: script errors: %s" % (page, "; ".join(errors)))
            target = os.path.join(folder, picture)
            partial = os.path.join(work, picture)
            screenshot(os.path.join(work, page), partial, size)
            with open(partial, "rb") as data:
                _replace(target, data.read())
            _replace(digest_file(folder, picture), digest_text(work, members).encode("ascii"))
            print("Wrote " + target)


def check(demo, folder):
    """0 when every picture's digests are those of the current pages."""
    stale = []
    with tempfile.TemporaryDirectory() as work:
        for command, archive, members, picture, _ in PICTURES:
            make_archive(demo, work, command, archive)
            try:
                with open(digest_file(folder, picture), encoding="ascii") as stream:
                    kept = stream.read()
            except OSError:
                kept = None
            if kept != digest_text(work, members):
                stale.append(os.path.join(folder, picture))
    for picture in stale:
        print("%s: not rendered from the current page (its digests differ)" % picture)
    if stale:
        print("Run \"make screenshots\" to render the pictures and their digests again.")
        return 1
    print("The pictures show the current pages.")
    return 0


def _replace(target, data):
    """Writes data beside target under a temporary name, then renames it over
    target, so a failed write leaves the old file."""
    folder = os.path.dirname(os.path.abspath(target))
    handle, temporary = tempfile.mkstemp(dir=folder, suffix=".part")
    try:
        with os.fdopen(handle, "wb") as out:
            out.write(data)
        os.chmod(temporary, 0o644)
        os.replace(temporary, target)
    except BaseException:
        os.unlink(temporary)
        raise


if __name__ == "__main__":
    arguments = sys.argv[1:]
    checking = arguments[:1] == ["--check"]
    if checking:
        arguments = arguments[1:]
    if len(arguments) != 2:
        sys.exit("usage: screenshots.py [--check] DEMO FOLDER")
    demo, folder = os.path.abspath(arguments[0]), arguments[1]
    if checking:
        sys.exit(check(demo, folder))
    os.makedirs(folder, exist_ok=True)
    render(demo, folder)
