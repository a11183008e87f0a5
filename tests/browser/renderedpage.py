#!/usr/bin/env python3
"""Loads a page in headless Chromium and reports what the reader would see.

rendered_page(path) -> (dom, script_errors): the DOM after the page's scripts
ran, and the messages of every script error the browser logged.
probed_page(path, script) -> (result, script_errors): what a script, run in
the page once it has loaded, returns (a copy of the page beside it carries
the script).
printed_pages(path): the number of pages the page prints on (as a PDF).
screenshot(path, picture, size): the page rendered into a PNG file.
"""

import html
import json
import os
import re
import subprocess
import tempfile

CHROMIUM = "/usr/bin/chromium"

# Chromium logs console messages of the page as "INFO:CONSOLE(...)" lines;
# errors thrown by a script read "Uncaught ...".
_CONSOLE = re.compile(r':CONSOLE[:(][^\]]*\] "(.*)", source: (.*)$')


# The timeouts of the Chromium runs below only catch a browser that hangs: they
# are generous, a page renders in seconds, well within them on two loaded cores.
def rendered_page(path, timeout=120, size=None):
    url = "file://" + os.path.abspath(path)
    window = ["--window-size=%d,%d" % size] if size else []
    with tempfile.TemporaryDirectory() as profile:
        run = subprocess.run(
            [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu",
             "--allow-file-access-from-files", "--user-data-dir=" + profile,
             "--enable-logging=stderr", "--v=0", "--virtual-time-budget=5000"] + window +
            ["--dump-dom", url],
            capture_output=True, text=True, timeout=timeout)
    errors = []
    for line in run.stderr.splitlines():
        match = _CONSOLE.search(line)
        if match and ("Uncaught" in match.group(1) or "Error" in match.group(1)):
            errors.append(match.group(1) + " at " + match.group(2))
    return run.stdout, errors


# Runs the body of a function after the page's own load handlers and puts
# what it returns, as JSON, into an element of its own.
_PROBE = """<script type="text/javascript">
window.addEventListener("load", function () {
    setTimeout(function () {
        var result;
        try {
            result = (function () {
%s
            })();
        } catch (error) {
            result = { probeError: String(error) };
        }
        var out = document.createElement("pre");
        out.id = "probeResult";
        out.textContent = JSON.stringify(result);
        document.body.appendChild(out);
    }, 0);
});
</script>
"""
_PROBE_RESULT = re.compile(r'<pre id="probeResult">(.*?)</pre>', re.S)


def probed_page(path, script, timeout=120, size=None):
    """Loads a copy of the page at path, written beside it so that it finds
    the files the page loads, with script (the body of a function) run once
    the page has loaded; returns what the function returned and the script
    errors. size is the window's (width, height)."""
    with open(path, encoding="utf-8") as stream:
        page = stream.read()
    end = page.rfind("</body>")
    if end < 0:
        raise AssertionError("%s has no </body>" % path)
    handle, copy = tempfile.mkstemp(dir=os.path.dirname(os.path.abspath(path)), suffix=".htm")
    try:
        with os.fdopen(handle, "w", encoding="utf-8") as stream:
            stream.write(page[:end] + _PROBE % script + page[end:])
        dom, errors = rendered_page(copy, timeout, size)
    finally:
        os.unlink(copy)
    found = _PROBE_RESULT.search(dom)
    if not found:
        raise AssertionError("the probe of %s gave no result: %s" % (path, "; ".join(errors)))
    result = json.loads(html.unescape(found.group(1)))
    if isinstance(result, dict) and "probeError" in result:
        raise AssertionError("the probe of %s failed: %s" % (path, result["probeError"]))
    return result, errors


def printed_pages(path, timeout=300):
    """The number of pages Chromium prints the page at path on."""
    url = "file://" + os.path.abspath(path)
    with tempfile.TemporaryDirectory() as work:
        pdf = os.path.join(work, "printed.pdf")
        run = subprocess.run(
            [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu",
             "--allow-file-access-from-files", "--user-data-dir=" + os.path.join(work, "profile"),
             "--virtual-time-budget=5000", "--no-pdf-header-footer", "--print-to-pdf=" + pdf, url],
            capture_output=True, text=True, timeout=timeout)
        if not os.path.isfile(pdf):
            raise AssertionError("Chromium printed no PDF of %s (%d): %s"
                                 % (path, run.returncode, run.stderr[-2000:]))
        with open(pdf, "rb") as stream:
            document = stream.read()
    # Each page is an object of type /Page; the page tree's nodes are /Pages.
    return len(re.findall(rb"/Type\s*/Page(?!s)", document))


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
