#!/usr/bin/env python3
"""The report pages as a reader sees them in a browser.

Runs the demo program (path given as the first argument) for "-kvr -f" and
"-ssd -f" in a temporary folder, unpacks both archives and loads
KVRReport.htm and ZentaSSDWearGaugeReport.htm in headless Chromium: no script
error, and the rendered page shows every section and cell of the report's
HTML rendering (the report information, the controller list and each device
node's rows), every device by its display name and every message of the
error report, and no raw identifier; the SSD page shows the versions and
every drive of the JSON data that carries wear data with its wear, one row
each, grouped by controller, the most worn first.
"""

import html
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from renderedpage import rendered_page  # noqa: E402

DEMO = None


def visible_text(dom):
    """The text of the body with scripts, styles and tags taken out."""
    body = dom[dom.find("<body"):]
    body = re.sub(r"<(script|style)\b.*?</\1>", " ", body, flags=re.S)
    body = re.sub(r"<[^>]*>", " ", body)
    return " ".join(html.unescape(body).split())


def cell_texts(fragment):
    """Every caption, heading and cell text of an HTML fragment (scripts inside
    a cell, such as the controller list's icon calls, are not shown)."""
    fragment = re.sub(r"<script\b.*?</script>", " ", fragment, flags=re.S)
    texts = []
    for match in re.finditer(r"<(caption|th|td)\b[^>]*>(.*?)</\1>", fragment, flags=re.S):
        text = " ".join(html.unescape(re.sub(r"<[^>]*>", " ", match.group(2))).split())
        if text:
            texts.append(text)
    return texts


def make_report(folder, command, archive):
    run = subprocess.run([DEMO, command, "-f", archive], cwd=folder,
                         capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        raise AssertionError("%s failed (%d): %s%s" % (command, run.returncode, run.stdout,
                                                       run.stderr))
    with zipfile.ZipFile(os.path.join(folder, archive)) as members:
        members.extractall(folder)


class RenderedReport(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder_holder = tempfile.TemporaryDirectory()
        cls.folder = cls.folder_holder.name
        make_report(cls.folder, "-kvr", "report.zip")
        make_report(cls.folder, "-ssd", "ssd.zip")

    @classmethod
    def tearDownClass(cls):
        cls.folder_holder.cleanup()

    def member(self, name):
        with open(os.path.join(self.folder, name), encoding="utf-8") as stream:
            return stream.read()

    def test_diagnostic_report_page_shows_every_section(self):
        page = self.member("KVRReport.htm")
        inserted = page[page.find("<table id=\"KVRReportTop\""):]
        expected = cell_texts(inserted)
        dom, errors = rendered_page(os.path.join(self.folder, "KVRReport.htm"))
        self.assertEqual([], errors)
        shown = visible_text(dom)
        for heading in ("Diagnostic Report Information", "Top-Level Controller(s)",
                        "KVR Version", "Diagnostic Module Version", "5.10.44.0 2021-01-20"):
            self.assertIn(heading, shown)
        self.assertGreaterEqual(len(expected), 8)
        for text in expected:
            self.assertIn(text, shown)
        # The controller sections, named as in the text report's summary.
        report = self.member("KVRReport.txt")
        summary = report[report.find("Device Summary:"):]
        # The summary's lines run to its first empty line.
        for line in summary.splitlines()[1:]:
            if not line.strip():
                break
            self.assertIn(" ".join(line.split()), shown)

    def test_diagnostic_report_page_shows_every_device_and_error(self):
        # Every device node of the report by its display name, every message
        # of the consolidated error report, and no raw identifier.
        xml = self.member("KVRReport.xml")
        names = set(html.unescape(name) for name in re.findall(r'marketingName="([^"]*)"', xml))
        self.assertGreaterEqual(len(names), 20)
        report = self.member("KVRReport.txt")
        errors_part = report[report.find("Consolidated Error Report:"):]
        errors_part = errors_part[:errors_part.find("\n\n")]
        messages = re.findall(r"^\s*Message: (.*)$", errors_part, flags=re.M)
        for expected in ("The physical drive has failed.",
                         "Logical drive status: The array controller is rebuilding this logical "
                         "drive"):
            self.assertIn(expected, messages)
        dom, errors = rendered_page(os.path.join(self.folder, "KVRReport.htm"))
        self.assertEqual([], errors)
        shown = visible_text(dom)
        for name in sorted(names):
            self.assertIn(" ".join(name.split()), shown)
        for message in messages:
            self.assertIn(" ".join(message.split()), shown)
        for raw in ("ATTR_NAME_", "ATTR_VALUE_"):
            self.assertNotIn(raw, shown)

    def test_wear_gauge_page_shows_the_wear_data(self):
        script = self.member("ZentaSSDWearGaugeReport.js")
        data = json.loads(script.split("=", 1)[1].strip().rstrip(";"))
        report = data["SSDWearGaugeReport"]
        dom, errors = rendered_page(os.path.join(self.folder, "ZentaSSDWearGaugeReport.htm"))
        self.assertEqual([], errors)
        shown = visible_text(dom)
        self.assertIn("ZentaSSD Wear Gauge Report", shown)
        self.assertIn("Overall Status", shown)
        for meta in report["MetaPropertyList"]:
            if meta["id"] in ("KVR Version", "Diagnostic Module Version"):
                self.assertIn(meta["value"], shown)
        # The page lists the drives that carry wear data, at any depth, each
        # under its controller (the nearest enclosing controller device).
        ssds = []
        pending = [(device, None) for device in report["DeviceList"]]
        while pending:
            device, controller = pending.pop(0)
            if device.get("deviceType") in ("ArrayController", "NonZentaArrayController", "HBA"):
                controller = device.get("id")
            if device.get("SSDWearGauge"):
                ssds.append((device, controller))
            pending.extend((child, controller) for child in device.get("DeviceList", []))
        if not ssds:
            self.assertIn("No SSDs were found in this report.", shown)
        # Each SSD by its name (its id when it has none), with its port; the
        # page reads the id only for that and for grouping by controller.
        # and its wear as the share of its endurance left.
        groups = {}
        for device, controller in ssds:
            self.assertIn(device.get("marketingName") or device["id"], dom)
            if device.get("port"):
                self.assertIn("Port " + device["port"], dom)
            used = [float(member["value"]) for member in device["SSDWearGauge"]
                    if member["id"] == "Utilization"]
            self.assertEqual(1, len(used), device.get("marketingName"))
            self.assertIn("%.0f%% left" % (100 - used[0]), shown)
            groups.setdefault(controller, []).append(100 - used[0])
        self.assertGreaterEqual(len(ssds), 5)
        # One row per SSD, grouped by controller: the most worn (the least
        # left) first, in the group of the most worn first.
        expected = []
        for shares in sorted(groups.values(), key=min):
            expected.extend(round(share) for share in sorted(shares))
        rows = [float(figure) for figure in re.findall(r"(\d+)% left", shown)]
        self.assertEqual(expected, rows)

    def test_wear_gauge_page_counts_failed_and_warned_ssds(self):
        # The demo's data file with SSDs that carry each drive state and
        # warning the wear section writes: the page counts and marks the
        # failed ones as failed, the warned ones as warnings, the healthy
        # ones as OK, and shows the most worn SSD's warning.
        script = self.member("ZentaSSDWearGaugeReport.js")
        data = json.loads(script.split("=", 1)[1].strip().rstrip(";"))
        report = data["SSDWearGaugeReport"]
        controller = report["DeviceList"][0]
        model = None
        pending = list(report["DeviceList"])
        while pending and model is None:
            device = pending.pop(0)
            if device.get("SSDWearGauge"):
                model = device
            pending.extend(device.get("DeviceList", []))
        self.assertIsNotNone(model)
        healthy = {"Status": "OK", "Supported": "TRUE", "Utilization": "10.000000",
                   "Has Smart Trip SSD Wearout": "FALSE", "Has 56 Day Warning": "FALSE",
                   "Has Utilization Warning": "NONE"}
        nvme_flags = ["Has Available Spare Space Below Threshold Warning",
                      "Has Temperature Exceeded Critical Threshold Warning",
                      "Has Device Reliability Warning", "Has Media In Read Only Mode Warning",
                      "Has Volatile Memory Backup Device Failed Warning"]
        healthy.update((flag, "FALSE") for flag in nvme_flags)
        cases = [("Failed", {"Status": "FAILED"}, "failed"),
                 ("Predictive", {"Status": "PREDICTIVE_FAILURE"}, "failed"),
                 ("Five", {"Has Utilization Warning": "5PERCENT", "Utilization": "96.500000",
                           "Remaining Days Until Wearout": "40"}, "warning"),
                 ("Two", {"Has Utilization Warning": "2PERCENT"}, "warning"),
                 ("Days", {"Has 56 Day Warning": "TRUE"}, "warning"),
                 ("Healthy", {}, "ok")]
        cases += [("Nvme%d" % n, {flag: "TRUE"}, "warning") for n, flag in enumerate(nvme_flags)]
        ssds = []
        for name, changes, _ in cases:
            wear = dict(healthy)
            wear.update(changes)
            device = json.loads(json.dumps(model))
            device["marketingName"] = "Case SSD " + name
            device["id"] = "case-" + name
            device.pop("port", None)
            device["SSDWearGauge"] = [{"id": key, "value": value} for key, value in wear.items()]
            ssds.append(device)
        controller["DeviceList"] = ssds
        report["DeviceList"] = [controller]
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "ZentaSSDWearGaugeReport.js"), "w",
                      encoding="utf-8") as stream:
                stream.write("var SSDWearGaugeReportJSON = " + json.dumps(data) + ";\r\n")
            with open(os.path.join(folder, "ZentaSSDWearGaugeReport.htm"), "w",
                      encoding="utf-8") as stream:
                stream.write(self.member("ZentaSSDWearGaugeReport.htm"))
            dom, errors = rendered_page(os.path.join(folder, "ZentaSSDWearGaugeReport.htm"))
        self.assertEqual([], errors)
        # Each entry's name (after the drive's place) and its mark.
        marks = dict((html.unescape(name).split("\u2013 ")[-1], status) for status, name in
                     re.findall(r'entryMark mark-(\w+)"></span><span class="entryName">([^<]*)<',
                                dom))
        counts = {"failed": 0, "warning": 0, "ok": 0}
        for name, _, counted in cases:
            self.assertEqual(counted, marks.get("Case SSD " + name), name)
            counts[counted] += 1
        for status, label in (("failed", "Failed"), ("warning", "Warning"),
                              ("ok", "Informational")):
            box = re.search(r'id="statusCount-%s"[^>]*>(.*?)</div>' % status, dom, flags=re.S)
            self.assertIsNotNone(box, status)
            self.assertEqual("%d%s" % (counts[status], label), re.sub(r"<[^>]*>", "", box.group(1)))
        detail = dom[dom.find('id="ssdDetail"'):]
        detail = " ".join(html.unescape(re.sub(r"<[^>]*>", " ", detail)).split())
        for text in ("Case SSD Five", "Status Warning", "Utilization 96.5%",
                     "Utilization Warning Yes (5% or less left)", "56 Day Warning No",
                     "Remaining Days Until Wearout 40"):
            self.assertIn(text, detail)


if __name__ == "__main__":
    DEMO = os.path.abspath(sys.argv.pop(1))
    unittest.main()
