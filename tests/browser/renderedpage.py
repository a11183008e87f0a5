#!/usr/bin/env python3
"""Loads a page in headless Chromium and reports what the reader would see.

rendered_page(path) -> (dom, script_errors): the DOM after the page's scripts
ran, and the messages of every script error the browser logged.
screenshot(path, picture, size): the page rendered into a PNG file.
"""

import os
import re
import subprocess
import tempfile

CHROMIUM = "/usr/bin/chromium"

# Chromium logs console messages of the page as "INFO:CONSOLE(...)" lines;
# errors thrown by a script read "Uncaught ...".
_CONSOLE = re.compile(r':CONSOLE[:(][^\]]*\] "(.*)", source: (.*)$')


def rendered_page(path, timeout=120):
    url = "file://" + os.path.abspath(path)
    with tempfile.TemporaryDirectory() as profile:
        run = subprocess.run(
            [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu",
             "--allow-file-access-from-files", "--user-data-dir=" + profile,
             "--enable-logging=stderr", "--v=0", "--virtual-time-budget=5000",
             "--dump-dom", url],
            capture_output=True, text=True, timeout=timeout)
    errors = []
    for line in run.stderr.splitlines():
        match = _CONSOLE.search(line)
        if match and ("Uncaught" in match.group(1) or "Error" in match.group(1)):
            errors.append(match.group(1) + " at " + match.group(2))
    return run.stdout, errors


def screenshot(path, picture, size, timeout=120):
    """Renders the page at path into the PNG file picture, size (width,
    height) pixels; fails when Chromium writes no picture."""
    url = "file://" + os.path.abspath(path)
    if os.path.exists(picture):
        os.unlink(picture)
    with tempfile.TemporaryDirectory() as profile:
        run = subprocess.run(
            [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
             "--allow-file-access-from-files", "--user-data-dir=" + profile,
             "--virtual-time-budget=5000", "--window-size=%d,%d" % size,
             "--screenshot=" + os.path.abspath(picture), url],
            capture_output=True, text=True, timeout=timeout)
    if not os.path.isfile(picture) or os.path.getsize(picture) == 0:
        raise RuntimeError("Chromium wrote no picture of %s (%d): %s"
                           % (path, run.returncode, run.stderr[-2000:]))
