#include "reportpages.h"

// The page that shows the diagnostic report in a browser. The archive puts
// the HTML fragment in place of the marker line inside the container; the
// fragment's links call the scroll functions and its tables use the style
// classes defined here. AsyncLoadXML can show an XML document through an XSL
// style sheet; the fragment does not call it.
namespace OSTRAPLN_PRIVATE {

namespace {

const char KVR_VIEWER_PAGE[] = R"VIEWERPAGE(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>KVR Report Viewer</title>
<style type="text/css">
body {
    font-family: Arial, Helvetica, sans-serif;
    font-size: 70%;
    margin: 0;
    overflow: hidden;
}
table {
    font-size: 100%;
}
.dataTable {
    border: 1px solid #8c8c8c;
    border-collapse: collapse;
    margin-bottom: 10px;
}
.dataTable td, .dataTable th {
    border: 1px solid #c8c8c8;
    background: #ececec;
    padding: 2px 5px;
    text-align: left;
    vertical-align: top;
}
.dataTable tr.altRowColor td {
    background: #f7f7f7;
}
caption, .captionRow th, .captionRow td, .dataTable .captionRow th {
    background: #34495e;
    color: #fff;
    font-weight: bold;
    text-align: left;
    padding: 3px 5px;
}
caption a, .captionRow a {
    color: #fff;
}
.nestedTable {
    border-collapse: collapse;
}
.nestedTable td, .dataTable .nestedTable td {
    color: #1a3f9c;
    background: #fff;
}
.xmlLoadError {
    color: #d00000;
    font-weight: bold;
    white-space: pre-wrap;
}
.xmlLoadPending {
    color: #666;
    font-style: italic;
}
b.severityCritical, b.severityWarning {
    padding: 0 3px;
    margin-right: 3px;
    border-radius: 2px;
}
b.severityCritical {
    color: #fff;
    background: #c0392b;
}
b.severityWarning {
    color: #4a3200;
    background: #f4c542;
}
@media print {
    /* On paper the whole report runs on over as many pages as it needs,
       instead of a box the size of the window that scrolls. */
    body {
        overflow: visible;
    }
    #KVR_CONTAINER_AREA {
        position: static !important;
        overflow: visible !important;
        width: auto !important;
        height: auto !important;
    }
    tr {
        break-inside: avoid;
    }
    caption, .captionRow th, .captionRow td, b.severityCritical, b.severityWarning {
        -webkit-print-color-adjust: exact;
        print-color-adjust: exact;
    }
}
</style>
<script type="text/javascript">
function reportContainer() {
    return document.getElementById("KVR_CONTAINER_AREA");
}

function onLoadHandler() {
    onResizeHandler();
    markSeverityLabels();
}

// Each message's severity comes as a bold label ("Critical: ", "Warning: ");
// the label gets the class of its severity, so that the two stand out.
function markSeverityLabels() {
    var classes = { "Critical:": "severityCritical", "Warning:": "severityWarning" };
    var labels = document.getElementsByTagName("b");
    for (var i = 0; i < labels.length; i++) {
        var word = labels[i].textContent.trim();
        if (classes.hasOwnProperty(word))
            labels[i].className = classes[word];
    }
}

function onResizeHandler() {
    var container = reportContainer();
    if (!container)
        return;
    var root = document.documentElement;
    var width = root.clientWidth || document.body.clientWidth;
    var height = root.clientHeight || document.body.clientHeight;
    container.style.width = width + "px";
    container.style.height = height + "px";
}

// The element's distance from the top of the container (or of the page).
function offsetInReport(element) {
    var container = reportContainer();
    var offset = 0;
    while (element && element != container) {
        offset += element.offsetTop;
        element = element.offsetParent;
    }
    return offset;
}

function scrollReportTo(offset) {
    var container = reportContainer();
    if (container)
        container.scrollTop = offset;
    else
        window.scrollTo(0, offset);
}

function ScrollToKVRReportTop() {
    scrollReportTo(0);
}

function ScrollToKVRReportDevice(sID) {
    var element = document.getElementById(sID);
    if (element)
        scrollReportTo(offsetInReport(element));
}

function ScrollToKVRReportDeviceSection(sID, sectionID) {
    var element = document.getElementById(sID);
    if (!element)
        return;
    var rows = element.getElementsByTagName("tr");
    for (var i = 0; i < rows.length; i++) {
        if (rows[i].className == "captionRow" && rows[i].id == sectionID) {
            scrollReportTo(offsetInReport(element) + rows[i].offsetTop);
            return;
        }
    }
}

function AddFilterToIcon(parentID, iconFileName, iconHeight, iconWidth, iconClass, iconID) {
}

function ResetKVRReportSections() {
}

function clearXMLTarget(target) {
    while (target.firstChild)
        target.removeChild(target.firstChild);
}

function showXMLLoadError(target, text) {
    clearXMLTarget(target);
    var message = document.createElement("div");
    message.className = "xmlLoadError";
    message.appendChild(document.createTextNode(text));
    target.appendChild(message);
}

// Calls both() once the XML document and the style sheet are both loaded;
// a failure of either shows its error instead.
function xmlLoadPair(target, both) {
    var pair = { xml: null, xsl: null, failed: false };
    pair.loaded = function (which, xmlDocument) {
        if (pair.failed)
            return;
        pair[which] = xmlDocument;
        if (pair.xml && pair.xsl)
            both(pair.xml, pair.xsl);
    };
    pair.fail = function (text) {
        if (pair.failed)
            return;
        pair.failed = true;
        showXMLLoadError(target, text);
    };
    return pair;
}

function hasMicrosoftXML() {
    return typeof window.ActiveXObject != "undefined" || "ActiveXObject" in window;
}

function loadMicrosoftXMLDocument(progID, path, which, pair) {
    var xmlDocument = new ActiveXObject(progID);
    xmlDocument.async = true;
    xmlDocument.validateOnParse = false;
    xmlDocument.onreadystatechange = function () {
        if (xmlDocument.readyState != 4)
            return;
        if (xmlDocument.parseError.errorCode != 0)
            pair.fail(path + ": " + xmlDocument.parseError.reason + " (line " +
                      xmlDocument.parseError.line + ")");
        else
            pair.loaded(which, xmlDocument);
    };
    xmlDocument.load(path);
}

function transformWithMicrosoftXML(documentXMLPath, documentXSLPath, target) {
    var pair = xmlLoadPair(target, function (xml, xsl) {
        try {
            var template = new ActiveXObject("MSXML2.XSLTemplate");
            template.stylesheet = xsl;
            var processor = template.createProcessor();
            processor.input = xml;
            processor.transform();
            target.innerHTML = processor.output;
        } catch (error) {
            showXMLLoadError(target, documentXSLPath + ": " + error.message);
        }
    });
    try {
        // The template needs a free-threaded style sheet document.
        loadMicrosoftXMLDocument("MSXML2.FreeThreadedDOMDocument", documentXSLPath, "xsl", pair);
        loadMicrosoftXMLDocument("MSXML2.DOMDocument", documentXMLPath, "xml", pair);
    } catch (error) {
        pair.fail(error.message);
    }
}

// The parser's message when the text did not parse, else null.
function xmlParseFailure(xmlDocument) {
    if (!xmlDocument || !xmlDocument.documentElement)
        return "the document is empty";
    var errors = xmlDocument.getElementsByTagName("parsererror");
    if (errors.length > 0)
        return errors[0].textContent;
    return null;
}

function requestXMLDocument(path, which, pair) {
    var request = new XMLHttpRequest();
    request.onreadystatechange = function () {
        if (request.readyState != 4)
            return;
        if (request.status != 0 && request.status != 200) {
            pair.fail(path + ": " + request.status + " " + request.statusText);
            return;
        }
        var xmlDocument = null;
        if (request.responseText)
            xmlDocument = new DOMParser().parseFromString(request.responseText, "application/xml");
        var failure = xmlParseFailure(xmlDocument);
        if (failure)
            pair.fail(path + ": " + failure);
        else
            pair.loaded(which, xmlDocument);
    };
    request.onerror = function () {
        pair.fail(path + ": could not be loaded");
    };
    request.open("GET", path, true);
    request.send(null);
}

function transformWithXSLTProcessor(documentXMLPath, documentXSLPath, target) {
    var pair = xmlLoadPair(target, function (xml, xsl) {
        try {
            var processor = new XSLTProcessor();
            processor.importStylesheet(xsl);
            var fragment = processor.transformToFragment(xml, document);
            if (!fragment) {
                showXMLLoadError(target, documentXSLPath + ": the transformation gave nothing");
                return;
            }
            clearXMLTarget(target);
            target.appendChild(fragment);
        } catch (error) {
            showXMLLoadError(target, documentXSLPath + ": " + error.message);
        }
    });
    try {
        requestXMLDocument(documentXSLPath, "xsl", pair);
        requestXMLDocument(documentXMLPath, "xml", pair);
    } catch (error) {
        pair.fail(error.message);
    }
}

// Loads the XML document and the XSL style sheet, transforms the one with
// the other and puts the result into the element documentDOMID.
function AsyncLoadXML(documentXMLPath, documentXSLPath, documentDOMID) {
    var target = document.getElementById(documentDOMID);
    if (!target)
        return;
    clearXMLTarget(target);
    var pending = document.createElement("div");
    pending.className = "xmlLoadPending";
    pending.appendChild(document.createTextNode("Loading " + documentXMLPath + " ..."));
    target.appendChild(pending);
    if (hasMicrosoftXML())
        transformWithMicrosoftXML(documentXMLPath, documentXSLPath, target);
    else
        transformWithXSLTProcessor(documentXMLPath, documentXSLPath, target);
}
</script>
</head>
<body onload="onLoadHandler();" onresize="onResizeHandler();" scroll="no">
<div id="KVR_CONTAINER_AREA" style="position:absolute;overflow:auto;background:#fff;">
<!.DiagHtmlOutput>
</div>
</body>
</html>
)VIEWERPAGE";

} // namespace

const std::string &viewerPageText() {
    static const std::string page(KVR_VIEWER_PAGE);
    return page;
}

} // namespace OSTRAPLN_PRIVATE
