#!/usr/bin/env python3
"""The pictures of the README: the report pages of the demo's archives.

screenshots.py DEMO FOLDER runs the demo program (its path the first argument)
for "-kvr -f" and "-ssd -f" in a temporary folder, unpacks both archives and
renders KVRReport.htm and ZentaSSDWearGaugeReport.htm in headless Chromium to
FOLDER/report.png and FOLDER/ssd-wear.png. The demo runs at one fixed time
(VARDEX_DEMO_TIME), so the pictures change only when the pages do. A page with a script error, or a
picture Chromium did not write, fails the run and leaves the old picture.
"""

import os
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from renderedpage import rendered_page, screenshot  # noqa: E402

# Each picture: the archive's command, the page and the picture's size.
PICTURES = (
    ("-kvr", "report.zip", "KVRReport.htm", "report.png", (1280, 1400)),
    ("-ssd", "ssd.zip", "ZentaSSDWearGaugeReport.htm", "ssd-wear.png", (1280, 1000)),
)

# The report time of the pictures: 2024-03-05 14:07:09 UTC.
FIXED_TIME = "1709647629"


def main(demo, folder):
    with tempfile.TemporaryDirectory() as work:
        for command, archive, page, picture, size in PICTURES:
            run = subprocess.run([demo, command, "-f", archive], cwd=work,
                                 env=dict(os.environ, VARDEX_DEMO_TIME=FIXED_TIME),
                                 capture_output=True, text=True, timeout=300)
            if run.returncode != 0:
                sys.exit("%s failed (%d): %s%s" % (command, run.returncode, run.stdout,
                                                   run.stderr))
            with zipfile.ZipFile(os.path.join(work, archive)) as members:
                members.extractall(work)
            _, errors = rendered_page(os.path.join(work, page))
            if errors:
                sys.exit("%s: script errors: %s" % (page, "; ".join(errors)))
            target = os.path.join(folder, picture)
            partial = os.path.join(work, picture)
            screenshot(os.path.join(work, page), partial, size)
            _move(partial, target)
            print("Wrote " + target)


def _move(source, target):
    """Copies source beside target under a temporary name, then renames it over
    target, so a failed copy leaves the old picture."""
    folder = os.path.dirname(os.path.abspath(target))
    handle, temporary = tempfile.mkstemp(dir=folder, suffix=".png")
    try:
        with os.fdopen(handle, "wb") as out, open(source, "rb") as data:
            out.write(data.read())
        os.chmod(temporary, 0o644)
        os.replace(temporary, target)
    except BaseException:
        os.unlink(temporary)
        raise


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: screenshots.py DEMO FOLDER")
    os.makedirs(sys.argv[2], exist_ok=True)
    main(os.path.abspath(sys.argv[1]), sys.argv[2])
