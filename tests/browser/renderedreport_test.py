#!/usr/bin/env python3
"""The report pages as a reader sees them in a browser.

Runs the demo program (path given as the first argument) for "-kvr -f" and
"-ssd -f" in a temporary folder, unpacks both archives and loads
KVRReport.htm and ZentaSSDWearGaugeReport.htm in headless Chromium: no script
error, and the rendered page shows every section and cell of the report's
HTML rendering (the report information, the controller list and each device
node's rows), every device by its display name and every message of the
error report, and no raw identifier, its Critical and Warning labels in
colours apart, and it prints on as many pages as it needs; the SSD page
shows the versions and every drive of the JSON data that carries wear data
with its wear, one row each, grouped by controller, the most worn first,
names each drive's state as the report's status rules judge it, one name a
state, shows an array drive's codes as the text report does, wraps long
names and never details an SSD its view hides. A run of the demo whose NVMe
controller's commands are refused (its "--nvme-commands-refused", run as
root) gives an SSD page that names the refused node in a banner above its
summary, the page still whole in the window; the page of a run refused
nothing has no such banner.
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
from renderedpage import printed_pages, probed_page, rendered_page  # noqa: E402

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


def make_report(folder, command, archive, demo_switches=(), status=0):
    # The timeout only catches a demo run that hangs; a report takes seconds.
    run = subprocess.run([DEMO] + list(demo_switches) + [command, "-f", archive], cwd=folder,
                         capture_output=True, text=True, timeout=120)
    if run.returncode != status:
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
        # Refused a node, a run writes its report only as root.
        cls.refused_folder = None
        if os.geteuid() == 0:
            cls.refused_folder = os.path.join(cls.folder, "refused")
            os.mkdir(cls.refused_folder)
            make_report(cls.refused_folder, "-ssd", "ssd.zip", ["--nvme-commands-refused"], 1)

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
        report = self.wear_data()["SSDWearGaugeReport"]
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
        ssds = wear_ssds(report)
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
            groups.setdefault(controller and controller["id"], []).append(100 - used[0])
        self.assertGreaterEqual(len(ssds), 5)
        # One row per SSD, grouped by controller: the most worn (the least
        # left) first, in the group of the most worn first.
        expected = []
        for shares in sorted(groups.values(), key=min):
            expected.extend(round(share) for share in sorted(shares))
        rows = [float(figure) for figure in re.findall(r"(\d+)% left", shown)]
        self.assertEqual(expected, rows)

    def test_wear_gauge_page_names_the_refused_nodes(self):
        # The banner holds each refused node's line of the text report, in
        # its order, between the page's banner and its summary, on the first
        # screen; the report below it still fills the window and no more,
        # also in the narrowest window the page fits without refusals, and
        # no line is cut. It shows the SSDs
        # the data holds, the one behind the node refused not among them.
        if self.refused_folder is None:
            self.skipTest("a run refused a node writes its report only as root")
        folder = self.refused_folder
        with open(os.path.join(folder, "ZentaSSDWearGaugeReport.txt"), encoding="utf-8") as text:
            named = [line.rstrip("\r\n") for line in text
                     if line.startswith("The system refused access to ")]
        self.assertEqual(1, len(named))
        self.assertIn("/dev/nvme0", named[0])
        with open(os.path.join(folder, "ZentaSSDWearGaugeReport.js"), encoding="utf-8") as data:
            ssds = wear_ssds(json.loads(data.read().split("=", 1)[1].strip().rstrip(";"))
                             ["SSDWearGaugeReport"])
        self.assertEqual(len(wear_ssds(self.wear_data()["SSDWearGaugeReport"])) - 1, len(ssds))
        probe = """
            function box(id) {
                var r = document.getElementById(id).getBoundingClientRect();
                return { top: r.top, bottom: r.bottom, left: r.left, right: r.right };
            }
            var lines = document.querySelectorAll("#refusedNodes p"), cut = false;
            for (var i = 0; i < lines.length; i++)
                cut = cut || lines[i].scrollWidth > lines[i].clientWidth;
            var counted = 0;
            for (var state of ["critical", "warning", "informational"])
                counted += Number(document.querySelector("#statusCount-" + state +
                                                         " .countNumber").textContent);
            return { lines: texts("#refusedNodes p"), cut: cut, counted: counted,
                     banner: box("banner"), refused: box("refusedNodes"),
                     summary: box("overallStatus"), work: box("SSDWearGaugeReport"),
                     height: document.documentElement.scrollHeight, width:
                     document.documentElement.scrollWidth, window: [innerWidth, innerHeight] };"""
        for size in ((1280, 1000), (900, 800)):
            shown, errors = probed_page(os.path.join(folder, "ZentaSSDWearGaugeReport.htm"),
                                        _JS_HELPERS + probe, size=size)
            self.assertEqual([], errors, size)
            self.assertEqual(named, shown["lines"], size)
            self.assertFalse(shown["cut"], size)
            self.assertEqual(len(ssds), shown["counted"], size)
            self.assertLessEqual(shown["banner"]["bottom"], shown["refused"]["top"], size)
            self.assertLess(shown["refused"]["bottom"], shown["summary"]["top"], size)
            self.assertLessEqual(shown["refused"]["right"], shown["window"][0], size)
            self.assertLessEqual(shown["work"]["bottom"], shown["window"][1], size)
            self.assertGreater(shown["work"]["bottom"], shown["window"][1] - 30, size)
            self.assertLessEqual(shown["height"], shown["window"][1], size)
            self.assertLessEqual(shown["width"], shown["window"][0], size)
        plain, errors = probed_page(os.path.join(self.folder, "ZentaSSDWearGaugeReport.htm"),
                                    "return document.getElementById('refusedNodes') === null;")
        self.assertEqual([], errors)
        self.assertTrue(plain)

    def wear_data(self):
        script = self.member("ZentaSSDWearGaugeReport.js")
        return json.loads(script.split("=", 1)[1].strip().rstrip(";"))

    def write_case_report(self, folder, cases):
        """The demo's wear page in folder with a data file of one controller
        whose SSDs are the demo's first one changed as each case says (its
        name, then its changes to a healthy wear section)."""
        data = self.wear_data()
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
                   "Has Utilization Warning": "NONE", "Log Full": "FALSE"}
        healthy.update((flag, "FALSE") for flag in NVME_FLAGS)
        ssds = []
        for name, changes in cases:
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
        with open(os.path.join(folder, "ZentaSSDWearGaugeReport.js"), "w",
                  encoding="utf-8") as stream:
            stream.write("var SSDWearGaugeReportJSON = " + json.dumps(data) + ";\r\n")
        page = os.path.join(folder, "ZentaSSDWearGaugeReport.htm")
        with open(page, "w", encoding="utf-8") as stream:
            stream.write(self.member("ZentaSSDWearGaugeReport.htm"))
        return page

    def test_wear_gauge_page_judges_ssds_as_the_report_does(self):
        # A drive's state on the page is the severity the report's status
        # rules give what its wear section holds: a failed drive is
        # Critical, a predictive failure, the wear-out trip, a full wear log
        # and each NVMe warning are Warnings, the remaining-life estimates
        # are Informational like a healthy drive. Each state has one name
        # wherever the page shows it: the counts, the groups by status, the
        # details; Critical and Warning are marked in colours of their own.
        cases = [("Failed", {"Status": "FAILED"}, "Critical"),
                 ("Predictive", {"Status": "PREDICTIVE_FAILURE"}, "Warning"),
                 ("Trip", {"Has Smart Trip SSD Wearout": "TRUE"}, "Warning"),
                 ("LogFull", {"Log Full": "TRUE"}, "Warning"),
                 ("Five", {"Has Utilization Warning": "5PERCENT", "Utilization": "96.500000",
                           "Remaining Days Until Wearout": "40"}, "Informational"),
                 ("Two", {"Has Utilization Warning": "2PERCENT"}, "Informational"),
                 ("Days", {"Has 56 Day Warning": "TRUE"}, "Informational"),
                 ("Healthy", {}, "Informational")]
        cases += [("Nvme%d" % n, {flag: "TRUE"}, "Warning") for n, flag in enumerate(NVME_FLAGS)]
        with tempfile.TemporaryDirectory() as folder:
            page = self.write_case_report(folder, [(name, wear) for name, wear, _ in cases])
            shown, errors = probed_page(page, _JS_HELPERS + """
                var result = { counts: texts(".statusCount"), marks: {} };
                var detail = document.getElementById("ssdDetail");
                result.firstDetail = detailLines();
                var states = ["critical", "warning", "informational"];
                for (var i = 0; i < states.length; i++) {
                    var mark = document.querySelector(".mark-" + states[i]);
                    result.marks[states[i]] = mark ? getComputedStyle(mark).backgroundColor : null;
                }
                choose("viewGrouping", "status");
                result.groups = [];
                var groups = document.querySelectorAll(".treeGroup");
                for (var g = 0; g < groups.length; g++) {
                    var title = groups[g].querySelector(".treeGroupTitle").textContent;
                    var entries = groups[g].querySelectorAll(".treeEntry");
                    for (var e = 0; e < entries.length; e++) {
                        entries[e].click();
                        var status = detail.querySelector("[class^=statusText-]");
                        result.groups.push({ group: title.slice(1),
                                             name: entries[e].querySelector(".entryName").textContent,
                                             detail: status ? status.textContent : null });
                    }
                }
                choose("viewFilter", "problems");
                result.problems = texts(".treeEntry .entryName");
                return result;""")
        self.assertEqual([], errors)
        expected = dict(("Case SSD " + name, state) for name, _, state in cases)
        counts = dict((state, 0) for state in ("Critical", "Warning", "Informational"))
        for state in expected.values():
            counts[state] += 1
        self.assertEqual(["%d%s" % (counts[state], state) for state in counts], shown["counts"])
        self.assertEqual(len(cases), len(shown["groups"]))
        for entry in shown["groups"]:
            state = expected[case_name(entry["name"])]
            self.assertEqual("%s (%d)" % (state, counts[state]), entry["group"], entry["name"])
            self.assertEqual(state, entry["detail"], entry["name"])
        self.assertEqual(sorted(name for name, state in expected.items()
                                if state != "Informational"),
                         sorted(case_name(name) for name in shown["problems"]))
        self.assertEqual(3, len(set(shown["marks"].values())), shown["marks"])
        # The most worn SSD's details are shown first.
        for text in ("Case SSD Five", "Status Informational", "Utilization 96.5%",
                     "Utilization Warning Yes (5% or less left)", "56 Day Warning No",
                     "Remaining Days Until Wearout 40"):
            self.assertIn(text, shown["firstDetail"])

    def test_wear_gauge_page_details_only_a_shown_ssd(self):
        # A view that hides the selected SSD shows the details of the first
        # one it shows, and none when it shows none.
        cases = [("Worn", {"Utilization": "80.000000"}), ("Fresh", {}),
                 ("Failing", {"Status": "PREDICTIVE_FAILURE"})]
        with tempfile.TemporaryDirectory() as folder:
            page = self.write_case_report(folder, cases)
            shown, errors = probed_page(page, _JS_HELPERS + """
                var result = [];
                function look() {
                    var title = document.querySelector("#ssdDetail .detailTitle");
                    var selected = document.querySelector(".treeEntry.selected .entryName");
                    result.push([title ? title.textContent : null,
                                 selected ? caseName(selected.textContent) : null,
                                 texts(".treeEntry .entryName").map(caseName)]);
                }
                look();
                choose("viewFilter", "problems");
                look();
                choose("viewFilter", "all");
                look();
                return result;""")
            self.assertEqual([], errors)
            self.assertEqual(["Case SSD Worn", "Case SSD Worn",
                              ["Case SSD Worn", "Case SSD Fresh", "Case SSD Failing"]], shown[0])
            self.assertEqual(["Case SSD Failing", "Case SSD Failing", ["Case SSD Failing"]],
                             shown[1])
            self.assertEqual("Case SSD Failing", shown[2][0])
            # Only healthy SSDs: the view of the problems shows none, and no
            # details.
            page = self.write_case_report(folder, cases[:2])
            empty, errors = probed_page(page, _JS_HELPERS + """
                choose("viewFilter", "problems");
                return [document.getElementById("ssdTree").textContent,
                        document.querySelectorAll("#ssdDetail .detailTitle, #ssdDetail table")
                            .length,
                        document.getElementById("ssdDetail").textContent];""")
        self.assertEqual([], errors)
        self.assertEqual("No SSDs match the chosen view.", empty[0])
        self.assertEqual(0, empty[1])
        self.assertNotIn("Case SSD", empty[2])

    def test_wear_gauge_page_shows_array_drive_codes_as_the_text_report(self):
        # An array controller's drive reports its type, place and block size
        # as codes; the page shows them as the text report does ("SATA SSD
        # (0x01)" as SATA SSD, "1 (0x01)" as 1), and a size given in
        # hexadecimal in decimal.
        shown, errors = probed_page(os.path.join(self.folder, "ZentaSSDWearGaugeReport.htm"),
                                    _JS_HELPERS + """
            var result = {};
            var entries = document.querySelectorAll(".treeEntry");
            for (var e = 0; e < entries.length; e++) {
                entries[e].click();
                var rows = {};
                var cells = document.querySelectorAll("#ssdDetail tr");
                for (var r = 0; r < cells.length; r++) {
                    var head = cells[r].querySelector("th"), value = cells[r].querySelector("td");
                    if (head && value)
                        rows[head.textContent] = value.textContent;
                }
                result[document.querySelector("#ssdDetail .detailTitle").textContent] = rows;
            }
            return result;""")
        self.assertEqual([], errors)
        report = self.member("KVRReport.txt")
        arrays = 0
        for device, controller in wear_ssds(self.wear_data()["SSDWearGaugeReport"]):
            if not device.get("PhysicalDriveStatus"):
                continue
            arrays += 1
            name = device["marketingName"]
            section = text_report_section(report, "%s : %s : Physical Drive Status"
                                          % (controller["marketingName"], name))
            readable = dict((key, re.sub(r" \(0x[0-9a-f]+\)$", "", value))
                            for key, value in section.items())
            rows = shown[name]
            self.assertEqual(readable["Device Type"], rows["Device Type"], name)
            self.assertEqual("Port %s, Box %s, Bay %s" % (readable["Physical Port"],
                                                          readable["Physical Box"],
                                                          readable["Physical Bay"]),
                             rows["Location"], name)
            self.assertEqual(str(int(section["Logical Block Size"], 16)),
                             rows["Logical Block Size"], name)
            self.assertNotIn("0x", rows["Device Type"] + rows["Location"])
        self.assertGreaterEqual(arrays, 2)

    def test_wear_gauge_page_wraps_long_names(self):
        # At the size of the README's picture the array drives' long names
        # take two lines: no name is cut, and no word is split over two.
        shown, errors = probed_page(os.path.join(self.folder, "ZentaSSDWearGaugeReport.htm"), """
            var result = [];
            var names = document.querySelectorAll(".treeEntry .entryName");
            for (var n = 0; n < names.length; n++) {
                var text = names[n].firstChild, split = 0, lines = {};
                var words = /\S+/g, word;
                while ((word = words.exec(text.data)) !== null) {
                    var range = document.createRange();
                    range.setStart(text, word.index);
                    range.setEnd(text, word.index + word[0].length);
                    var boxes = range.getClientRects();
                    if (boxes.length > 1)
                        split++;
                    lines[Math.round(boxes[0].top)] = true;
                }
                result.push({ name: text.data, cut: names[n].scrollWidth > names[n].clientWidth,
                              split: split, lines: Object.keys(lines).length });
            }
            return result;""", size=(1280, 1000))
        self.assertEqual([], errors)
        self.assertGreaterEqual(len(shown), 5)
        for name in shown:
            self.assertFalse(name["cut"], name)
            self.assertEqual(0, name["split"], name)
        self.assertGreaterEqual(max(name["lines"] for name in shown), 2, shown)

    def test_diagnostic_report_page_prints_every_section(self):
        # Printed, the report runs on over as many pages as it needs: about
        # its height on the screen at the width of a sheet, cut into sheets.
        page = os.path.join(self.folder, "KVRReport.htm")
        height, errors = probed_page(page, """
            return document.getElementById("KVR_CONTAINER_AREA").scrollHeight;""",
                                     size=(740, 1000))
        self.assertEqual([], errors)
        # A sheet of A4, the taller of A4 and Letter, is 1123 pixels high.
        least = height // 1123 // 2
        self.assertGreaterEqual(least, 20)
        self.assertGreaterEqual(printed_pages(page), least)

    def test_diagnostic_report_page_marks_critical_and_warning_apart(self):
        # The consolidated error report on the first screen: each Critical
        # and Warning label in colours of its own, neither those of the text
        # around it.
        shown, errors = probed_page(os.path.join(self.folder, "KVRReport.htm"), """
            var result = { labels: {}, text: null, firstScreen: true };
            var labels = document.getElementsByTagName("b");
            for (var i = 0; i < labels.length; i++) {
                var word = labels[i].textContent.trim();
                var style = getComputedStyle(labels[i]);
                var look = style.color + " on " + style.backgroundColor;
                (result.labels[word] = result.labels[word] || {})[look] = true;
                var cell = getComputedStyle(labels[i].parentNode);
                result.text = cell.color + " on " + cell.backgroundColor;
                if (i < 10 && labels[i].getBoundingClientRect().bottom > window.innerHeight)
                    result.firstScreen = false;
            }
            for (var w in result.labels)
                result.labels[w] = Object.keys(result.labels[w]);
            return result;""", size=(1280, 1400))
        self.assertEqual([], errors)
        labels = shown["labels"]
        self.assertTrue(shown["firstScreen"])
        for word in ("Critical:", "Warning:"):
            self.assertEqual(1, len(labels[word]), labels)
        self.assertNotEqual(labels["Critical:"], labels["Warning:"])
        for word in ("Critical:", "Warning:"):
            self.assertNotIn(shown["text"], labels[word][0].split(" on "))
            self.assertNotIn(labels[word][0], labels["Informational:"])


# The NVMe health warnings of the wear section.
NVME_FLAGS = ["Has Available Spare Space Below Threshold Warning",
              "Has Temperature Exceeded Critical Threshold Warning",
              "Has Device Reliability Warning", "Has Media In Read Only Mode Warning",
              "Has Volatile Memory Backup Device Failed Warning"]

# For the probes of the wear page: the texts of the elements a selector
# gives, the detail panel's title and rows ("head value"), an entry's name
# after the drive's place, and a choice made in one of the view's lists.
_JS_HELPERS = """
    function texts(selector) {
        return Array.prototype.map.call(document.querySelectorAll(selector),
                                        function (node) { return node.textContent; });
    }
    function detailLines() {
        var lines = texts("#ssdDetail .detailTitle");
        var rows = document.querySelectorAll("#ssdDetail tr");
        for (var r = 0; r < rows.length; r++)
            lines.push(Array.prototype.map.call(rows[r].children,
                                                function (cell) { return cell.textContent; })
                           .join(" "));
        return lines;
    }
    function caseName(text) {
        return text.split("\u2013 ").pop();
    }
    function choose(id, value) {
        var list = document.getElementById(id);
        list.value = value;
        list.dispatchEvent(new Event("change"));
    }
"""


def case_name(text):
    """An entry's name after the drive's place ("Port 1I, Box 1, Bay 3 - ")."""
    return text.split("\u2013 ")[-1]


def wear_ssds(report):
    """Every device of the wear data that carries wear data, with its
    controller (the nearest enclosing controller device)."""
    ssds = []
    pending = [(device, None) for device in report["DeviceList"]]
    while pending:
        device, controller = pending.pop(0)
        if device.get("deviceType") in ("ArrayController", "NonZentaArrayController", "HBA"):
            controller = device
        if device.get("SSDWearGauge"):
            ssds.append((device, controller))
        pending.extend((child, controller) for child in device.get("DeviceList", []))
    return ssds


def text_report_section(report, title):
    """The members of a section of the plain-text report: each line of three
    blanks, a name and its value from the value column on."""
    lines = report.replace("\r\n", "\n").split("\n")
    start = lines.index(title)
    members = {}
    for line in lines[start + 2:]:
        if line and not line.startswith(" "):
            break
        name = line[3:40].strip()
        if line.startswith("   ") and line[3:4] != " " and len(line) > 40 and name:
            members.setdefault(name, line[40:].strip())
    return members


if __name__ == "__main__":
    DEMO = os.path.abspath(sys.argv.pop(1))
    unittest.main()
