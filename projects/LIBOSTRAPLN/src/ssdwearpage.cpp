/*
 * Holds a complete web page, with its style sheet and script, as one string and hands it out in
 * two forms. ssdWearGaugePageText gives the page unchanged, while ssdWearGaugePage copies it and
 * splices a banner and extra style rules in at two places found by searching for their markup. In
 * the browser, renderReport runs once the page has loaded, gathers the drives into wearPage, and
 * each later choice changes wearPage and redraws from it. The C++ code never reads the drives'
 * data, so the page's property names must match those in the data file.
 */
#include "reportpages.h"

#include "reportescaping.h"

// The SSD wear-gauge report's page, stored in the archive next to its data
// file. The page loads "ZentaSSDWearGaugeReport.js", which assigns the
// report to SSDWearGaugeReportJSON, and builds everything it shows from that
// object with DOM calls (texts are set as text, never parsed as markup).
// Only a run refused device nodes changes the page: a banner of its
// messages, escaped, and the rules that lay it out above the summary.
namespace OSTRAPLN_PRIVATE {

namespace {

const char *const ssdWearPageSource = R"wearpage(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>ZentaSSD Wear Gauge Report</title>
<style type="text/css">
html, body {
    margin: 0;
    padding: 0;
    height: 100%;
    font-family: Arial, Helvetica, sans-serif;
    font-size: 13px;
    color: #1d2733;
    background: #eef1f4;
}
#banner {
    display: flex;
    align-items: center;
    justify-content: space-between;
    flex-wrap: wrap;
    padding: 10px 18px;
    background: #27323f;
    color: #ffffff;
    border-bottom: 4px solid #3d8f5a;
}
#banner .bannerTitle {
    font-size: 20px;
    font-weight: bold;
    letter-spacing: 0.5px;
}
#banner .bannerFacts {
    font-size: 12px;
    color: #c9d2dc;
}
#banner .bannerFacts span {
    margin-left: 18px;
    white-space: nowrap;
}
#banner .bannerFacts b {
    color: #ffffff;
    font-weight: normal;
}
#SSDWearGaugeReport {
    display: flex;
    flex-direction: column;
    height: calc(100% - 62px);
    min-height: 420px;
}
.panelRow {
    display: flex;
    flex-wrap: wrap;
    gap: 10px;
    padding: 10px 18px 0 18px;
}
.panel {
    background: #ffffff;
    border: 1px solid #c8d0d8;
    border-radius: 4px;
    padding: 8px 12px;
    box-shadow: 0 1px 2px rgba(0, 0, 0, 0.08);
}
.panel h2 {
    margin: 0 0 6px 0;
    font-size: 12px;
    text-transform: uppercase;
    letter-spacing: 0.6px;
    color: #5a6876;
}
.statusPanel {
    display: flex;
    gap: 14px;
}
.statusCount {
    min-width: 96px;
    padding: 4px 10px;
    border-radius: 3px;
    text-align: center;
    border: 1px solid transparent;
}
.statusCount .countNumber {
    display: block;
    font-size: 22px;
    font-weight: bold;
}
.statusCount .countLabel {
    display: block;
    font-size: 11px;
    text-transform: uppercase;
}
.statusCount.critical {
    background: #fbe4e2;
    border-color: #d9534f;
    color: #a52a25;
}
.statusCount.warning {
    background: #fdf3dc;
    border-color: #e0a526;
    color: #8a5f00;
}
.statusCount.informational {
    background: #e3f3e8;
    border-color: #3d8f5a;
    color: #276140;
}
.viewPanel label {
    margin-right: 4px;
    color: #5a6876;
}
.viewPanel select {
    margin-right: 14px;
    font-size: 12px;
    padding: 2px 4px;
}
.workArea {
    display: flex;
    flex: 1 1 auto;
    margin: 10px 18px 14px 18px;
    min-height: 300px;
    background: #ffffff;
    border: 1px solid #c8d0d8;
    border-radius: 4px;
    overflow: hidden;
}
.treePanel {
    width: 38%;
    min-width: 180px;
    overflow: auto;
    padding: 6px 0;
}
.splitter {
    width: 6px;
    flex: 0 0 6px;
    cursor: col-resize;
    background: #dfe4ea;
    border-left: 1px solid #c8d0d8;
    border-right: 1px solid #c8d0d8;
}
.splitter:hover, .splitter.dragging {
    background: #b7c3cf;
}
.detailPanel {
    flex: 1 1 auto;
    overflow: auto;
    padding: 10px 14px;
}
.treeGroup {
    margin-bottom: 6px;
}
.treeGroupTitle {
    padding: 4px 10px;
    font-weight: bold;
    background: #f2f4f7;
    border-top: 1px solid #e1e5ea;
    border-bottom: 1px solid #e1e5ea;
    cursor: pointer;
    user-select: none;
}
.treeGroupTitle .groupToggle {
    display: inline-block;
    width: 14px;
    color: #5a6876;
}
.treeGroupTitle .groupCount {
    font-weight: normal;
    color: #5a6876;
}
.treeGroup.collapsed .treeEntries {
    display: none;
}
.treeEntry {
    display: flex;
    align-items: flex-start;
    padding: 4px 10px 4px 26px;
    cursor: pointer;
    border-bottom: 1px solid #f0f2f5;
}
.treeEntry:hover {
    background: #eef4fb;
}
.treeEntry.selected {
    background: #d7e6f7;
}
.treeEntry .entryMark {
    flex: 0 0 10px;
    height: 10px;
    margin: 3px 8px 0 0;
    border-radius: 50%;
}
.treeEntry .entryName {
    flex: 1 1 auto;
    min-width: 0;
    overflow-wrap: break-word;
}
.treeEntry .entryWear {
    flex: 0 0 auto;
    margin-left: 8px;
    color: #5a6876;
    font-size: 12px;
}
.mark-critical {
    background: #d9534f;
}
.mark-warning {
    background: #e0a526;
}
.mark-informational {
    background: #3d8f5a;
}
.emptyNote {
    padding: 14px;
    color: #5a6876;
    font-style: italic;
}
.detailTitle {
    margin: 0 0 4px 0;
    font-size: 16px;
}
.detailSubtitle {
    margin: 0 0 10px 0;
    color: #5a6876;
}
table.detailTable {
    border-collapse: collapse;
    width: 100%;
    max-width: 760px;
}
table.detailTable th, table.detailTable td {
    text-align: left;
    vertical-align: top;
    padding: 4px 8px;
    border-bottom: 1px solid #e6e9ed;
}
table.detailTable th {
    width: 36%;
    font-weight: normal;
    color: #5a6876;
    white-space: nowrap;
}
table.detailTable tr.sectionRow th {
    padding-top: 12px;
    font-weight: bold;
    color: #27323f;
    text-transform: uppercase;
    font-size: 11px;
    letter-spacing: 0.6px;
}
.usageBar {
    position: relative;
    width: 260px;
    height: 16px;
    background: #e6e9ed;
    border: 1px solid #b9c2cc;
    border-radius: 3px;
    overflow: hidden;
    display: inline-block;
    vertical-align: middle;
}
.usageFill {
    height: 100%;
}
.usageFill.level-good {
    background: #3d8f5a;
}
.usageFill.level-low {
    background: #e0a526;
}
.usageFill.level-critical {
    background: #d9534f;
}
.usageText {
    margin-left: 8px;
    vertical-align: middle;
}
.statusText-critical {
    color: #a52a25;
    font-weight: bold;
}
.statusText-warning {
    color: #8a5f00;
    font-weight: bold;
}
.statusText-informational {
    color: #276140;
    font-weight: bold;
}
.loadError {
    margin: 18px;
    padding: 12px;
    background: #fbe4e2;
    border: 1px solid #d9534f;
    color: #a52a25;
}
</style>
<script type="text/javascript" src="ZentaSSDWearGaugeReport.js"></script>
<script type="text/javascript">
"use strict";

// What the page shows: every SSD of the report, with its controller, and the
// choices of the view panel.
var wearPage = {
    ssds: [],
    selected: null,
    grouping: "controller",
    sorting: "wear",
    filter: "all",
    collapsed: {}
};

var CONTROLLER_TYPES = ["ArrayController", "NonZentaArrayController", "HBA"];
// A drive's state is a severity of the report, named as the report names it.
var STATUS_ORDER = { critical: 0, warning: 1, informational: 2 };
var STATUS_LABELS = { critical: "Critical", warning: "Warning", informational: "Informational" };

// The element whose "id" is name in a property array; null when there is
// none.
function propertyItem(list, name) {
    if (!list || typeof list.length !== "number")
        return null;
    for (var i = 0; i < list.length; i++) {
        var item = list[i];
        if (item && item.id === name && item.value !== undefined && item.value !== null)
            return item;
    }
    return null;
}

// The "value" of that element; the empty text when there is none.
function propertyValue(list, name) {
    var item = propertyItem(list, name);
    return item ? String(item.value) : "";
}

// The value as the report shows it to a reader: a structure member's code
// by its meaning ("metaValue", such as "SATA SSD" for a device type code),
// else the value itself.
function propertyText(list, name) {
    var item = propertyItem(list, name);
    if (!item)
        return "";
    if (item.metaValue !== undefined && item.metaValue !== null && String(item.metaValue) !== "")
        return String(item.metaValue);
    return String(item.value);
}

function wearValue(device, name) {
    return propertyValue(device.SSDWearGauge, name);
}

// A drive fact from its information section, else from its status section,
// as the report shows it.
function driveValue(device, name) {
    var text = propertyText(device.PhysicalDriveInfo, name);
    return text !== "" ? text : propertyText(device.PhysicalDriveStatus, name);
}

// A drive count or size written as a hexadecimal member ("0x0200"), in
// decimal ("512"); any other text as it is.
function driveNumber(device, name) {
    var text = driveValue(device, name);
    return /^0x[0-9a-f]+$/i.test(text) ? String(parseInt(text, 16)) : text;
}

function firstOf() {
    for (var i = 0; i < arguments.length; i++)
        if (arguments[i] !== "" && arguments[i] !== undefined && arguments[i] !== null)
            return String(arguments[i]);
    return "";
}

function isTrue(text) {
    return String(text).trim().toUpperCase() === "TRUE";
}

// A number read from the start of a text ("12.5", "12.5 %", "300 days");
// null when the text does not begin with one.
function leadingNumber(text) {
    var value = parseFloat(String(text).trim());
    return isFinite(value) ? value : null;
}

// A drive counts as the maker's when one of its authentication facts says
// so: a value that is not empty and does not deny it.
function affirms(text) {
    var t = String(text).trim().toLowerCase();
    if (t === "")
        return false;
    return !/^(no|un|fail|false|invalid|0x0+$|0$)/.test(t);
}

function isMakerSsd(device) {
    return affirms(driveValue(device, "Zenta Carrier Authentication")) ||
           affirms(driveValue(device, "Drive Authentication"));
}

// A drive is judged as the report's status rules judge it, on what its wear
// section holds: the drive states the rules raise a message for, with the
// message's severity, and "Critical" as critical; any other state raises
// none.
var DRIVE_STATE_SEVERITIES = {
    "Critical": "critical",
    "FAILED": "critical",
    "FAILED_DUE_TO_PSA": "critical",
    "NOT_SUPPORTED": "critical",
    "ERASE_IN_PROGRESS": "warning",
    "PREDICTIVE_FAILURE": "warning",
    "REBUILDING": "warning",
    "SIZE_NOT_VALID": "warning"
};
// Then the flags whose message is a warning: the wear-out trip, the full
// wear log and the NVMe health warnings below. The remaining-life estimates
// (the 56-day and utilisation warnings) are informational messages.
var WARNING_FLAGS = ["SSD SMART Trip for Wearout", "Has Smart Trip SSD Wearout", "Log Full"];
// The NVMe critical warnings, each a flag of its own, with their labels.
var NVME_WARNINGS = [
    ["Has Available Spare Space Below Threshold Warning", "Spare Space Below Threshold"],
    ["Has Temperature Exceeded Critical Threshold Warning", "Temperature Above Critical Threshold"],
    ["Has Device Reliability Warning", "Reliability Degraded"],
    ["Has Media In Read Only Mode Warning", "Media In Read-Only Mode"],
    ["Has Volatile Memory Backup Device Failed Warning", "Volatile Memory Backup Failed"]
];

function driveState(device) {
    return wearValue(device, "Status").trim();
}

// The utilisation warning as the wear section writes it: "5PERCENT" or
// "2PERCENT" (that share of the rated life left, or less), "NONE"; a flag
// ("TRUE", "FALSE") is read too.
function utilizationWarning(device) {
    var text = wearValue(device, "Has Utilization Warning").trim().toUpperCase();
    var share = /^(\d+)PERCENT$/.exec(text);
    if (share)
        return { warned: true, share: Number(share[1]) };
    return { warned: text === "TRUE", share: null };
}

// "critical", "warning" or "informational": the highest severity of the
// messages the drive's wear section raises, "informational" when none does.
function ssdStatus(device) {
    var state = driveState(device);
    var severity = DRIVE_STATE_SEVERITIES.hasOwnProperty(state) ? DRIVE_STATE_SEVERITIES[state]
                                                                 : "informational";
    if (severity === "critical")
        return severity;
    for (var i = 0; i < WARNING_FLAGS.length; i++)
        if (isTrue(wearValue(device, WARNING_FLAGS[i])))
            return "warning";
    for (var j = 0; j < NVME_WARNINGS.length; j++)
        if (isTrue(wearValue(device, NVME_WARNINGS[j][0])))
            return "warning";
    return severity;
}

function wearSupported(device) {
    var supported = wearValue(device, "Supported");
    if (supported !== "")
        return isTrue(supported);
    return wearValue(device, "Utilization") !== "";
}

// Percent of the rated life used, 0 to 100; null when not known.
function utilization(device) {
    if (!wearSupported(device))
        return null;
    var used = leadingNumber(wearValue(device, "Utilization"));
    if (used === null)
        return null;
    return Math.max(0, Math.min(100, used));
}

function daysLeft(device) {
    return leadingNumber(wearValue(device, "Remaining Days Until Wearout"));
}

function driveType(device) {
    return firstOf([driveValue(device, "Interface"), driveValue(device, "Device Type")]
                       .filter(function (t) { return t !== ""; }).join(" "), "Unknown");
}

function driveLocation(device) {
    var parts = [];
    var port = driveValue(device, "Physical Port");
    var box = driveNumber(device, "Physical Box");
    var bay = driveNumber(device, "Physical Bay");
    if (port !== "")
        parts.push("Port " + port);
    if (box !== "")
        parts.push("Box " + box);
    if (bay !== "")
        parts.push("Bay " + bay);
    if (parts.length > 0)
        return parts.join(", ");
    var hint = driveValue(device, "Location Hint");
    if (hint !== "")
        return hint;
    if (device.port !== undefined && device.port !== "")
        return "Port " + device.port;
    return "";
}

function driveCapacity(device) {
    var blocks = Number(driveNumber(device, "Total Blocks"));
    var size = Number(driveNumber(device, "Logical Block Size"));
    if (!isFinite(blocks) || !isFinite(size) || blocks <= 0 || size <= 0)
        return "";
    var gigabytes = blocks * size / 1e9;
    if (gigabytes >= 1000)
        return (gigabytes / 1000).toFixed(2) + " TB";
    return gigabytes.toFixed(1) + " GB";
}

function deviceName(device) {
    return firstOf(device.marketingName, device.id, "Unnamed device");
}

function controllerName(entry) {
    if (!entry.controller)
        return entry.device.deviceType === "NonZentaArrayPhysicalDrive"
                   ? "Drives without a RAID controller"
                   : "Other drives";
    return deviceName(entry.controller);
}

// Every device with an "SSDWearGauge" array, below every device list, each
// with the nearest enclosing controller or host bus adapter.
function collectSsds(list, controller, out) {
    if (!list || typeof list.length !== "number")
        return;
    for (var i = 0; i < list.length; i++) {
        var device = list[i];
        if (!device || typeof device !== "object")
            continue;
        if (device.SSDWearGauge)
            out.push({ device: device, controller: controller, index: out.length });
        var inner = CONTROLLER_TYPES.indexOf(device.deviceType) >= 0 ? device : controller;
        collectSsds(device.DeviceList, inner, out);
    }
}

function element(tag, className, text) {
    var node = document.createElement(tag);
    if (className)
        node.className = className;
    if (text !== undefined && text !== null)
        node.textContent = String(text);
    return node;
}

function division(className, id) {
    var node = element("div", className);
    node.id = id;
    return node;
}

function clear(node) {
    while (node.firstChild)
        node.removeChild(node.firstChild);
}

function renderBanner(report) {
    var banner = document.getElementById("banner");
    clear(banner);
    banner.appendChild(element("div", "bannerTitle", "ZentaSSD Wear Gauge Report"));
    var facts = element("div", "bannerFacts");
    var headers = report.MetaPropertyList;
    var version = firstOf(propertyValue(headers, "MQR Version"), propertyValue(headers, "KVR Version"));
    var shown = [["Version", version],
                 ["Diagnostic Module", propertyValue(headers, "Diagnostic Module Version")],
                 ["Generated", propertyValue(headers, "Time Generated")]];
    for (var i = 0; i < shown.length; i++) {
        if (shown[i][1] === "")
            continue;
        var fact = element("span", null, shown[i][0] + ": ");
        fact.appendChild(element("b", null, shown[i][1]));
        facts.appendChild(fact);
    }
    banner.appendChild(facts);
}

function renderStatusPanel(panel) {
    clear(panel);
    panel.appendChild(element("h2", null, "Overall Status"));
    var counts = { critical: 0, warning: 0, informational: 0 };
    for (var i = 0; i < wearPage.ssds.length; i++)
        counts[ssdStatus(wearPage.ssds[i].device)]++;
    var row = element("div", "statusPanel");
    for (var state in STATUS_ORDER) {
        var box = element("div", "statusCount " + state);
        box.id = "statusCount-" + state;
        box.appendChild(element("span", "countNumber", counts[state]));
        box.appendChild(element("span", "countLabel", STATUS_LABELS[state]));
        row.appendChild(box);
    }
    panel.appendChild(row);
}

function viewSelect(id, label, options, current, onChange) {
    var holder = element("span");
    var caption = element("label", null, label);
    caption.htmlFor = id;
    var select = element("select");
    select.id = id;
    for (var i = 0; i < options.length; i++) {
        var option = element("option", null, options[i][1]);
        option.value = options[i][0];
        if (options[i][0] === current)
            option.selected = true;
        select.appendChild(option);
    }
    select.onchange = function () { onChange(select.value); renderView(); };
    holder.appendChild(caption);
    holder.appendChild(select);
    return holder;
}

function renderViewPanel(panel) {
    clear(panel);
    panel.appendChild(element("h2", null, "View"));
    panel.appendChild(viewSelect("viewGrouping", "Group by", [["controller", "Controller"], ["status", "Status"]],
                                 wearPage.grouping, function (v) { wearPage.grouping = v; }));
    panel.appendChild(viewSelect("viewSorting", "Sort by",
                                 [["wear", "Wear"], ["days", "Days left"], ["type", "Drive type"]],
                                 wearPage.sorting, function (v) { wearPage.sorting = v; }));
    panel.appendChild(viewSelect("viewFilter", "Show",
                                 [["all", "All SSDs"], ["problems", "Critical and Warning only"],
                                  ["maker", "Zenta SSDs only"]],
                                 wearPage.filter, function (v) { wearPage.filter = v; }));
}

function compareNumbers(a, b, descending) {
    if (a === null && b === null)
        return 0;
    if (a === null)
        return 1;
    if (b === null)
        return -1;
    return descending ? b - a : a - b;
}

function compareEntries(a, b) {
    var order = 0;
    if (wearPage.sorting === "days")
        order = compareNumbers(daysLeft(a.device), daysLeft(b.device), false);
    else if (wearPage.sorting === "type")
        order = driveType(a.device).localeCompare(driveType(b.device));
    if (order === 0)
        order = compareNumbers(utilization(a.device), utilization(b.device), true);
    return order !== 0 ? order : a.index - b.index;
}

function passesFilter(entry) {
    if (wearPage.filter === "problems")
        return ssdStatus(entry.device) !== "informational";
    if (wearPage.filter === "maker")
        return isMakerSsd(entry.device);
    return true;
}

// The shown SSDs in groups, each group's entries in the chosen order.
function groupedEntries() {
    var groups = [];
    var byKey = {};
    var shown = wearPage.ssds.filter(passesFilter).sort(compareEntries);
    for (var i = 0; i < shown.length; i++) {
        var entry = shown[i];
        var key, title, rank;
        if (wearPage.grouping === "status") {
            key = ssdStatus(entry.device);
            title = STATUS_LABELS[key];
            rank = STATUS_ORDER[key];
        } else {
            key = entry.controller ? "c:" + firstOf(entry.controller.id, deviceName(entry.controller))
                                   : "none:" + entry.device.deviceType;
            title = controllerName(entry);
            rank = entry.controller ? 0 : 1;
        }
        if (!byKey.hasOwnProperty(key)) {
            byKey[key] = { key: key, title: title, rank: rank, first: groups.length, entries: [] };
            groups.push(byKey[key]);
        }
        byKey[key].entries.push(entry);
    }
    groups.sort(function (a, b) { return a.rank !== b.rank ? a.rank - b.rank : a.first - b.first; });
    return groups;
}

function entryLabel(entry) {
    var device = entry.device;
    var location = driveLocation(device);
    var name = deviceName(device);
    return location !== "" && name.indexOf(location) < 0 ? location + " \u2013 " + name : name;
}

function wearText(device) {
    var used = utilization(device);
    return used === null ? "n/a" : (100 - used).toFixed(0) + "% left";
}

// The tree and the details after a change of the view: a selected SSD that
// the view hides gives way to the first one shown, or to none.
function renderView() {
    var groups = groupedEntries();
    var shown = false;
    for (var g = 0; g < groups.length && !shown; g++)
        shown = groups[g].entries.indexOf(wearPage.selected) >= 0;
    if (!shown)
        wearPage.selected = groups.length > 0 ? groups[0].entries[0] : null;
    renderTree();
    renderDetail();
}

function renderTree() {
    var tree = document.getElementById("ssdTree");
    clear(tree);
    var groups = groupedEntries();
    if (groups.length === 0) {
        tree.appendChild(element("div", "emptyNote",
                                 wearPage.ssds.length === 0 ? "No SSDs were found in this report."
                                                            : "No SSDs match the chosen view."));
        return;
    }
    for (var g = 0; g < groups.length; g++) {
        var group = groups[g];
        var holder = element("div", "treeGroup" + (wearPage.collapsed[group.key] ? " collapsed" : ""));
        var title = element("div", "treeGroupTitle");
        title.appendChild(element("span", "groupToggle", wearPage.collapsed[group.key] ? "\u25b8" : "\u25be"));
        title.appendChild(document.createTextNode(group.title + " "));
        title.appendChild(element("span", "groupCount", "(" + group.entries.length + ")"));
        title.onclick = (function (key) {
            return function () { wearPage.collapsed[key] = !wearPage.collapsed[key]; renderTree(); };
        })(group.key);
        holder.appendChild(title);
        var entries = element("div", "treeEntries");
        for (var e = 0; e < group.entries.length; e++) {
            var entry = group.entries[e];
            var row = element("div", "treeEntry" + (entry === wearPage.selected ? " selected" : ""));
            row.appendChild(element("span", "entryMark mark-" + ssdStatus(entry.device)));
            row.appendChild(element("span", "entryName", entryLabel(entry)));
            row.appendChild(element("span", "entryWear", wearText(entry.device)));
            row.title = deviceName(entry.device);
            row.onclick = (function (chosen) {
                return function () { wearPage.selected = chosen; renderTree(); renderDetail(); };
            })(entry);
            entries.appendChild(row);
        }
        holder.appendChild(entries);
        tree.appendChild(holder);
    }
}

function detailRow(table, label, value) {
    if (value === "" || value === undefined || value === null)
        return;
    var row = element("tr");
    row.appendChild(element("th", null, label));
    var cell = element("td");
    if (typeof value === "object")
        cell.appendChild(value);
    else
        cell.textContent = String(value);
    row.appendChild(cell);
    table.appendChild(row);
}

function sectionRow(table, title) {
    var row = element("tr", "sectionRow");
    var head = element("th", null, title);
    head.colSpan = 2;
    row.appendChild(head);
    table.appendChild(row);
}

function yesNo(text) {
    return text === "" ? "" : isTrue(text) ? "Yes" : "No";
}

function utilizationWarningText(device) {
    if (wearValue(device, "Has Utilization Warning") === "")
        return "";
    var warning = utilizationWarning(device);
    if (!warning.warned)
        return "No";
    return warning.share === null ? "Yes" : "Yes (" + warning.share + "% or less left)";
}

function usageBar(used) {
    var remaining = 100 - used;
    var holder = element("span");
    var bar = element("span", "usageBar");
    var level = remaining < 10 ? "critical" : remaining < 25 ? "low" : "good";
    var fill = element("div", "usageFill level-" + level);
    fill.style.width = remaining.toFixed(1) + "%";
    bar.appendChild(fill);
    holder.appendChild(bar);
    holder.appendChild(element("span", "usageText", remaining.toFixed(1) + "%"));
    return holder;
}

function renderDetail() {
    var detail = document.getElementById("ssdDetail");
    clear(detail);
    var entry = wearPage.selected;
    if (!entry) {
        detail.appendChild(element("div", "emptyNote", "Select an SSD to see its wear details."));
        return;
    }
    var device = entry.device;
    var status = ssdStatus(device);
    detail.appendChild(element("h3", "detailTitle", deviceName(device)));
    detail.appendChild(element("p", "detailSubtitle", controllerName(entry)));
    var table = element("table", "detailTable");
    var body = element("tbody");
    table.appendChild(body);

    sectionRow(body, "Wear Gauge");
    detailRow(body, "Status", element("span", "statusText-" + status, STATUS_LABELS[status]));
    detailRow(body, "Drive Status", driveState(device));
    var used = utilization(device);
    if (used === null) {
        detailRow(body, "Wear Gauge", wearSupported(device) ? "Not reported" : "Not supported");
    } else {
        detailRow(body, "Utilization", used.toFixed(1) + "%");
        detailRow(body, "Usage Remaining", usageBar(used));
    }
    detailRow(body, "Remaining Days Until Wearout", wearValue(device, "Remaining Days Until Wearout"));
    detailRow(body, "Utilization Warning", utilizationWarningText(device));
    detailRow(body, "56 Day Warning", yesNo(wearValue(device, "Has 56 Day Warning")));
    for (var w = 0; w < NVME_WARNINGS.length; w++)
        detailRow(body, NVME_WARNINGS[w][1], yesNo(wearValue(device, NVME_WARNINGS[w][0])));
    detailRow(body, "SMART Trip for Wearout",
              yesNo(firstOf(wearValue(device, "SSD SMART Trip for Wearout"),
                            wearValue(device, "Has Smart Trip SSD Wearout"))));
    detailRow(body, "Log Full", yesNo(wearValue(device, "Log Full")));

    sectionRow(body, "Drive");
    detailRow(body, "Location", driveLocation(device));
    detailRow(body, "Interface", driveValue(device, "Interface"));
    detailRow(body, "Device Type", driveValue(device, "Device Type"));
    detailRow(body, "Serial Number",
              firstOf(driveValue(device, "Drive Serial Number"), driveValue(device, "Serial Number")));
    detailRow(body, "Firmware Revision",
              firstOf(driveValue(device, "Drive Firmware Revision"),
                      driveValue(device, "Firmware Revision")));
    detailRow(body, "Capacity", driveCapacity(device));
    detailRow(body, "Logical Block Size", driveNumber(device, "Logical Block Size"));
    detailRow(body, "Drive Authentication", driveValue(device, "Drive Authentication"));
    detailRow(body, "Zenta Carrier Authentication", driveValue(device, "Zenta Carrier Authentication"));
    if (device.deviceType === "NonZentaArrayPhysicalDrive")
        detailRow(body, "Attached", "Without a RAID controller");

    if (entry.controller) {
        sectionRow(body, "Controller");
        detailRow(body, "Controller", deviceName(entry.controller));
        detailRow(body, "Controller Flags",
                  propertyValue(entry.controller.IdentifyController, "Even More Controller Flags"));
    }
    detail.appendChild(table);
}

// Dragging the bar between the tree and the details resizes the tree.
function attachSplitter(splitter, treePanel, workArea) {
    splitter.onmousedown = function (start) {
        start.preventDefault();
        var left = workArea.getBoundingClientRect().left;
        splitter.className = "splitter dragging";
        document.onmousemove = function (move) {
            var width = Math.max(180, Math.min(move.clientX - left, workArea.clientWidth - 220));
            treePanel.style.width = width + "px";
        };
        document.onmouseup = function () {
            splitter.className = "splitter";
            document.onmousemove = null;
            document.onmouseup = null;
        };
    };
}

function renderReport() {
    var holder = document.getElementById("SSDWearGaugeReport");
    clear(holder);
    if (typeof SSDWearGaugeReportJSON === "undefined" || !SSDWearGaugeReportJSON ||
        !SSDWearGaugeReportJSON.SSDWearGaugeReport) {
        renderBanner({});
        holder.appendChild(element("div", "loadError",
                                   "The report data (ZentaSSDWearGaugeReport.js) could not be loaded. " +
                                   "Keep it in the same folder as this page."));
        return;
    }
    var report = SSDWearGaugeReportJSON.SSDWearGaugeReport;
    renderBanner(report);
    wearPage.ssds = [];
    collectSsds(report.DeviceList, null, wearPage.ssds);

    var panels = holder.appendChild(element("div", "panelRow"));
    var statusPanel = panels.appendChild(division("panel", "overallStatus"));
    var viewPanel = panels.appendChild(division("panel viewPanel", "viewPanel"));
    var workArea = holder.appendChild(element("div", "workArea"));
    var treePanel = workArea.appendChild(division("treePanel", "ssdTree"));
    var splitter = workArea.appendChild(division("splitter", "splitter"));
    workArea.appendChild(division("detailPanel", "ssdDetail"));
    attachSplitter(splitter, treePanel, workArea);

    renderStatusPanel(statusPanel);
    renderViewPanel(viewPanel);
    wearPage.selected = null;
    renderView();
}

window.addEventListener("load", renderReport);
</script>
</head>
<body>
<div id="banner"></div>
<div id="SSDWearGaugeReport"></div>
</body>
</html>
)wearpage";

// The refused nodes' banner: its rules, put at the style sheet's end, make
// the body a column in which the report takes the height the banners leave.
const char *const ssdWearRefusedStyle = R"wearrefused(body {
    display: flex;
    flex-direction: column;
}
#refusedNodes {
    flex: 0 0 auto;
    margin: 10px 18px 0 18px;
    padding: 6px 12px;
    background: #fdf3dc;
    border: 1px solid #e0a526;
    border-radius: 4px;
    color: #8a5f00;
}
#refusedNodes p {
    margin: 2px 0;
    overflow-wrap: break-word;
}
#SSDWearGaugeReport {
    flex: 1 1 auto;
    height: auto;
}
)wearrefused";

// Rules put before this tag come last in the sheet, and that position is what makes them work:
// both rules for the report element have the same weight, so the later one wins. Its automatic
// height replaces the calculated one, which takes off 62 pixels for the top banner alone; in a
// window 900 pixels high that would claim 838 and leave no room for a second banner. What the
// added rules do not mention stays in force, such as the report's least height of 420 pixels and
// the full height of the body.
const char *const ssdWearStyleEnd = "</style>";
// The refusals go before this element, not into it, because renderReport empties it before
// drawing, and renderBanner does the same to the top banner. Text placed inside either would
// vanish on load. The whole opening tag is searched for, since the bare name also occurs in the
// style rules and the script, where an insertion would break the page. Adding an attribute to the
// tag in the page means changing it here too.
const char *const ssdWearReportElement = "<div id=\"SSDWearGaugeReport\">";

} // namespace

// Gives the same text on each call, without reading a file. Whoever stores it must put the data
// file beside it under the name the page loads, and that file must set SSDWearGaugeReportJSON to
// an object with a member SSDWearGaugeReport; otherwise the page shows its load error in place of
// the drives. The data script stands before the page's own script, and drawing waits for the load
// event, so the object is there by the time it is read.
const std::string &ssdWearGaugePageText() {
    // Built from the literal at the first call and kept until the program ends, so later calls
    // copy nothing. The script in this text finds drives by their SSDWearGauge array at any depth
    // of the device lists, and hands each controller or host bus adapter down to the devices below
    // it; a drive thus belongs to the nearest one above, or to none. The script also keeps its own
    // table of drive states and their severities, so a change to the report's status rules has to
    // be made in that table as well.
    static const std::string page(ssdWearPageSource);
    // How worn a drive looks and how severe its status is are worked out separately in the
    // browser. A utilization of "80" leaves 20 percent, and the bar turns amber because 20 is
    // below 25 but not below 10, while the status stays informational unless a drive state or a
    // warning flag raises it. Values are held between 0 and 100, so "120" counts as 100 and shows
    // nothing left. A drive with no known value shows "n/a" and sorts behind the others when
    // ordered by wear.
    return page;
}

// Returns a page of the caller's own, which it may change or keep. Without refusals the result
// equals the built-in page byte for byte; with them, it differs in two insertions only, one in the
// body and one in the style sheet. The messages become fixed markup rather than script data, so
// they are readable even when the data file fails to load or scripts do not run. They appear in
// the order given, one paragraph each, and repeated messages are repeated.
std::string ssdWearGaugePage(const std::vector<std::string> &refusals) {
    // A reference is enough here, as the shared text is only read. It must not be edited in place:
    // the next caller would then get the banner of this run, and a further call would add a second
    // one.
    const std::string &page = ssdWearGaugePageText();
    // This return copies the page into the result. Leaving early also keeps the column layout out
    // of a run without refusals: an empty banner would still show its border and padding, and the
    // report would lose the height calculated for it.
    if (refusals.empty())
        return page;
    // The id is what the added rules select by, and a rule for paragraphs inside it sets their
    // spacing and breaks long words, so a long device path does not widen the page. Changing the
    // id or the kind of element used for a message means changing those rules with it. The script
    // does not look this id up, so nothing on the page alters the banner after loading.
    std::string banner = "<div id=\"refusedNodes\">\n";
    // The list is known to hold at least one message here, so the banner is never an empty box.
    // The whole banner is put together first and inserted in one go, which keeps the search for
    // its place to a single one.
    for (const std::string &message : refusals) {
        // The paragraph tags are added raw, around the escaped message and not through the
        // escaping, which would turn them into visible text.
        banner += "<p>";
        // This is the one place where text from the run is parsed by the browser as markup; what
        // the script shows is set as text and needs no escaping. Without it, a message with a
        // less-than sign could open an element and swallow the rest of the banner, and an
        // ampersand could be read as the start of an entity. The function appends to the banner,
        // so what was gathered before stays.
        appendHtmlEntityEscape(message, banner);
        // The line end only keeps the page's source readable; between two paragraphs the browser
        // shows nothing for it.
        banner += "</p>\n";
    }
    // The banner has to be closed before it is inserted. A browser does not end such an element by
    // itself when the next one opens, so the report would become a child of the banner; it would
    // then no longer be an item of the body's column and could not take the height that is left.
    banner += "</div>\n";
    // Both places are the built-in page's own: its one style sheet, and
    // its body's element for the report.
    std::string shown = page;
    // The position found is the first character of the report element's tag, so the banner lands
    // directly before it and below the top banner, as a neighbour of both. Searching from the end
    // reaches the body without passing through the script. The search must succeed: if the page's
    // tag and the constant differ, the position is npos and insert throws std::out_of_range. That
    // shows up only in runs with refusals, so an edit to the page should be tried with at least
    // one message.
    shown.insert(shown.rfind(ssdWearReportElement), banner);
    // The banner just inserted lies behind the style sheet, so it has not moved this place, and a
    // search from the front meets the sheet's own end before any text of the body. Each place is
    // looked up right before its insertion. If both were looked up first, the body would still
    // have to be filled first, because the added rules push everything behind them back by their
    // length. A missing closing tag throws here just as above.
    shown.insert(shown.find(ssdWearStyleEnd), ssdWearRefusedStyle);
    // Only the local copy was changed, so the next call starts again from the unaltered page and
    // refusals do not add up from one report to the next.
    return shown;
}

} // namespace OSTRAPLN_PRIVATE
