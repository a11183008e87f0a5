#!/usr/bin/env python3
"""The host side of the virtual-machine test.

check.py --unpack RESULTS_STREAM DIR
    Takes the base64 gzip tar between the guest's marker lines out of the
    stream written to the second serial port and unpacks it into DIR.
check.py --pci-ids PCI_IDS DIR
    Checks the unpacked results against the references the guest ran beside
    the tool; prints one line per check and exits 1 when one fails.

Every check has a name; the names in PENDING are checks that fail on the code
as it is for a reason known and being mended elsewhere: they are shown, and
do not fail the run until they are taken off the list.
"""
import base64
import collections
import gzip
import html
import io
import json
import os
import re
import sys
import tarfile
import zipfile

PENDING = frozenset()

# Exit status of each command the guest ran, as the README gives it: "-logs"
# has no controller with a console here, so it fails with status 1.
EXPECTED_EXIT = {
    "usage": 0,
    "kvr-txt": 0,
    "kvr": 0,
    "ssd": 0,
    "val": 0,
    "val-ssd": 0,
    "ctrlinfo": 0,
    "eventlog": 0,
    "logs": 1,
    "badopt": 1,
}

# The NVMe critical-warning bits and the drive attributes that show them.
WARNING_BITS = [
    (0, "Warning Available Spare Space Below Threshold"),
    (1, "Warning Temperature Exceeded Critical Threshold"),
    (2, "Warning Device Reliability Degraded"),
    (3, "Warning Media In Read Only Mode"),
    (4, "Warning Volatile Memory Backup Device Failed"),
]

# The same bits in the text reports' SSD wear sections.
WARNING_TEXT_BITS = [
    (0, "Has Available Spare Space Below Threshold Warning"),
    (1, "Has Temperature Exceeded Critical Threshold Warning"),
    (2, "Has Device Reliability Warning"),
    (3, "Has Media In Read Only Mode Warning"),
    (4, "Has Volatile Memory Backup Device Failed Warning"),
]

DRIVE_TYPE = "ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE"
VOLUME_TYPE = "ATTR_VALUE_TYPE_STORAGE_VOLUME"


def unpack(stream_path, dest):
    data = open(stream_path, "rb").read().replace(b"\r", b"")
    begin_mark, end_mark = b"VDX-RESULTS-BEGIN\n", b"VDX-RESULTS-END"
    begin, end = data.find(begin_mark), data.find(end_mark)
    if begin < 0 or end < begin:
        sys.exit("check.py: the results stream holds no complete archive")
    blob = gzip.decompress(base64.b64decode(data[begin + len(begin_mark):end]))
    with tarfile.open(fileobj=io.BytesIO(blob)) as tar:
        for member in tar.getmembers():
            if member.name.startswith("/") or ".." in member.name.split("/"):
                sys.exit(f"check.py: unsafe member {member.name}")
        tar.extractall(dest)


class Checks:
    def __init__(self):
        self.failed, self.pending, self.pending_passed, self.passed = [], [], [], 0

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
            if name in PENDING:
                self.pending_passed.append(name)
                print(f"PASS {name} (on the pending list: take it off)")
            return
        line = f"{name}: {detail}" if detail else name
        if name in PENDING:
            self.pending.append(line)
            print(f"PENDING {line}")
        else:
            self.failed.append(line)
            print(f"FAIL {line}")

    def equal(self, name, got, want):
        self.check(name, got == want, f"reported {got!r}, expected {want!r}")


def read(path, default=None):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        if default is None:
            raise
        return default


def read_pci_ids(path):
    names, vendor = {}, None
    for line in read(path).splitlines():
        if line.startswith("C "):
            break
        m = re.match(r"^([0-9a-f]{4})  (.*)$", line)
        if m:
            vendor = m.group(1)
            continue
        m = re.match(r"^\t([0-9a-f]{4})  (.*)$", line)
        if m and vendor:
            names[(vendor, m.group(1))] = m.group(2).strip()
    return names


def parse_dump(text):
    """The device tree dump: a list of (type, attributes, controller index)
    for controllers and devices, and the adapter listing's entries as
    (attributes, is a child entry)."""
    tree_text, _, listing_text = text.partition("\t\t\tProp Table")
    devices, controller, current = [], -1, None
    for line in tree_text.splitlines():
        if line.startswith("Controller:    "):
            devices.append(("controller", {}, len(devices)))
            controller = len(devices) - 1
            current = devices[-1][1]
            continue
        m = re.match(r"^Controller: .*\tDevice: (\S+)", line)
        if m:
            devices.append((m.group(1), {}, controller))
            current = devices[-1][1]
            continue
        if "Supported Operations" in line:
            current = None
            continue
        m = re.match(r"^\t(?!\t)(.+?) : (.*)$", line)
        if m and current is not None:
            current[m.group(1)] = html.unescape(m.group(2)).strip()
    entries = []
    for block in re.split(r"^\*+$", listing_text, flags=re.M):
        attrs, child = {}, False
        for line in block.splitlines():
            m = re.match(r"^( *)(\S.*?)\s*:(.*)$", line)
            if m:
                child = child or len(m.group(1)) > 0
                attrs[m.group(2)] = html.unescape(m.group(3)).strip()
        if attrs:
            entries.append((attrs, child))
    return devices, entries


def report_sections(text):
    """The plain-text report's sections: (heading, {label: value})."""
    sections, heading, values = [], None, {}
    for line in text.splitlines():
        if line and not line.startswith(" ") and " : " in line:
            if heading is not None:
                sections.append((heading, values))
            heading, values = line, {}
        elif heading is not None and line.startswith("   "):
            # Label and value stand two spaces apart or more, or one when
            # the label is longer than its column.
            m = re.match(r"^   (\S.*?)\s{2,}(.*)$", line) or re.match(r"^   (\S.*) (\S+)$", line)
            if m:
                values[m.group(1)] = m.group(2).strip()
    if heading is not None:
        sections.append((heading, values))
    return sections


def blocks_of(results):
    """The guest's block devices with their sysfs values."""
    out = {}
    for name in os.listdir(os.path.join(results, "sys")):
        m = re.match(r"^block-(.+)\.txt$", name)
        if m:
            values = {}
            for line in read(os.path.join(results, "sys", name)).splitlines():
                key, _, value = line.partition("=")
                values[key] = value
            out[m.group(1)] = values
    return out


def smartctl_value(text, label):
    m = re.search(r"^" + re.escape(label) + r":\s*(.*)$", text, re.M)
    return m.group(1).strip() if m else None


def check_exits(c, results):
    for name, want in EXPECTED_EXIT.items():
        rc = read(os.path.join(results, "cmd", name + ".rc"), "missing").strip()
        c.equal(f"exit:{name}", rc, str(want))
    out = lambda name: read(os.path.join(results, "cmd", name + ".out"), "")
    c.check("output:usage", "Usage: vardex" in out("usage") and
            ("Diagnosable devices:" in out("usage") or
             "No diagnosable devices found." in out("usage")), "no usage text or device list")
    c.check("output:badopt", "Usage: vardex" in out("badopt"), "no usage text")
    c.check("output:logs", "Error: Unable to create logs report." in out("logs") and
            not os.path.exists(os.path.join(results, "files", "logs.zip")),
            "no error message, or a logs archive was left")
    event_log = out("eventlog")
    try:
        json.loads(event_log[event_log.index("{"):])
        parsed = True
    except ValueError:
        parsed = False
    c.check("output:eventlog", parsed, "the event-log summary is not JSON")
    c.check("output:ctrlinfo", "Controller List:" in out("ctrlinfo"), "no controller summary")
    for name in ("val", "val-ssd"):
        c.check(f"output:{name}", "Report File is valid." in out(name), out(name).strip())


def check_archives(c, results):
    for name in ("kvr", "ssd"):
        path = os.path.join(results, "files", name + ".zip")
        try:
            with zipfile.ZipFile(path) as archive:
                bad = archive.testzip()
                members = archive.namelist()
            c.check(f"archive:{name}", bad is None and "report.checksum" in members,
                    f"bad member {bad}" if bad else "no report.checksum")
        except (OSError, zipfile.BadZipFile) as error:
            c.check(f"archive:{name}", False, str(error))


def nvme_expectations(results, blocks):
    """One expected drive per NVMe namespace head, from nvme-cli."""
    expected = []
    listing = json.loads(read(os.path.join(results, "ref", "nvme-list.json")))
    for entry in listing["Devices"]:
        head = entry["DevicePath"].rsplit("/", 1)[1]
        ns = json.loads(read(os.path.join(results, "ref", f"id-ns-{head}.json")))
        controller = controller_of(head, blocks[head])
        ctrl = json.loads(read(os.path.join(results, "ref", f"id-ctrl-{controller}.json")))
        smart = json.loads(read(os.path.join(results, "ref", f"smart-log-{controller}.json")))
        lbaf = ns["lbafs"][ns["flbas"] & 0xF]
        expected.append({
            "head": head,
            "key": f"nvme:{ctrl['sn'].strip()}/ns{blocks[head].get('nsid', entry['NameSpace'])}",
            "Drive Model": ctrl["mn"].strip(),
            "Serial Number": ctrl["sn"].strip(),
            "Firmware Revision": ctrl["fr"].strip(),
            "Total Blocks": str(ns["nsze"]),
            "Block Size": str(1 << lbaf["ds"]),
            "Wwid": ns["eui64"].upper(),
            "Current Temperature": str(smart["temperature"] - 273),
            "Exinfo Ssd Utilization": str(smart["percent_used"]),
            "Exinfo Power On Hours": str(int(smart["power_on_hours"])),
            "critical_warning": smart["critical_warning"],
        })
    return expected


def controller_of(head, block):
    """The controller whose answers describe a namespace head: the one it
    lies under, or for a multipath head the controller of the same number."""
    m = re.search(r"/nvme/(nvme\d+)/", block["path"])
    return m.group(1) if m else re.match(r"^(nvme\d+)n\d+$", head).group(1)


def check_nvme(c, devices, sections, expected):
    drives = [attrs for kind, attrs, _ in devices if kind == DRIVE_TYPE]
    for want in expected:
        key, node = want["key"], "/dev/" + want["head"]
        found = [d for d in drives if d.get("Device Node Name") == node]
        c.check(f"{key}:drive", len(found) == 1,
                f"{len(found)} drives with node {node}")
        if len(found) != 1:
            continue
        drive = found[0]
        for field, label in [("Drive Model", "model"), ("Serial Number", "serial"),
                             ("Firmware Revision", "firmware"), ("Total Blocks", "blocks"),
                             ("Block Size", "block-size"), ("Wwid", "eui64"),
                             ("Current Temperature", "temperature"),
                             ("Exinfo Ssd Utilization", "percentage-used"),
                             ("Exinfo Power On Hours", "power-on-hours")]:
            if field == "Wwid" and set(want[field]) <= {"0"}:
                continue
            c.equal(f"{key}:{label}", drive.get(field), want[field])
        for bit, field in WARNING_BITS:
            c.equal(f"{key}:warning-bit-{bit}", drive.get(field),
                    "True" if want["critical_warning"] & (1 << bit) else "False")
        c.equal(f"{key}:interface", drive.get("Interface", "").lower(),
                "nvme ssd 4k" if want["Block Size"] == "4096" else "nvme ssd")
    # The text report's drives, as a whole: each namespace with its own
    # identity and size, the 4096-byte one with its "_4K" interface.
    got = sorted(
        (v.get("Serial Number", ""), v.get("Total Blocks", ""), v.get("Logical Block Size", ""),
         v.get("Interface", "")) for h, v in sections
        if h.endswith(": Physical Drive Info") and v.get("Interface", "").startswith("NVME"))
    want = sorted(
        (w["Serial Number"], w["Total Blocks"], w["Block Size"],
         "NVME_SSD_4K" if w["Block Size"] == "4096" else "NVME_SSD") for w in expected)
    c.equal("text:nvme-drives", got, want)


def check_wear(c, name, sections, expected):
    """A text report's SSD wear sections of each NVMe drive: the smart log's
    percentage used, power-on hours and critical-warning bits; the status OK
    unless one of bits 0 to 3 is set (bit 4 does not count)."""
    for want in expected:
        serial = want["Serial Number"]
        key = f"{name}-wear:{serial}"
        found = [v for h, v in sections
                 if h.endswith(": SSD Wear Gauge") and f"(SN: {serial})" in h]
        c.check(f"{key}:present", bool(found), "no SSD Wear Gauge section")
        for values in found:
            c.equal(f"{key}:utilization", values.get("Utilization"),
                    want["Exinfo Ssd Utilization"])
            c.equal(f"{key}:power-on-hours", values.get("Power On Hours"),
                    want["Exinfo Power On Hours"])
            for bit, label in WARNING_TEXT_BITS:
                c.equal(f"{key}:warning-bit-{bit}", values.get(label),
                        "TRUE" if want["critical_warning"] & (1 << bit) else "FALSE")
            ok = values.get("Status") == "OK"
            c.check(f"{key}:status", ok == (want["critical_warning"] & 0x0F == 0),
                    f"status {values.get('Status')} with critical warning "
                    f"0x{want['critical_warning']:02x}")


def check_volumes(c, devices, blocks):
    volumes = [attrs for kind, attrs, _ in devices if kind == VOLUME_TYPE]
    for head in sorted(b for b in blocks if re.match(r"^nvme\d+n\d+$", b)):
        node = "/dev/" + head
        found = [v for v in volumes if v.get("Drive Access Name") == node]
        c.check(f"volume:{head}", len(found) == 1, f"{len(found)} volumes named {node}")
        if len(found) == 1:
            v = found[0]
            c.equal(f"volume:{head}:bytes", v.get("Useable Bytes"),
                    str(int(blocks[head]["size"]) * 512))


def check_sata(c, results, devices, sections, blocks):
    drives = [attrs for kind, attrs, _ in devices if kind == DRIVE_TYPE]
    sata = [b for b, v in blocks.items() if "/ata" in v["path"] and b.startswith("sd")]
    c.check("sata:present", len(sata) == 1, f"{len(sata)} SATA disks in the guest")
    for disk in sata:
        info = read(os.path.join(results, "ref", f"smartctl-i-{disk}.txt"))
        cap = read(os.path.join(results, "ref", f"sg_readcap-{disk}.txt"))
        serial = smartctl_value(info, "Serial Number")
        want = {
            "Drive Model": smartctl_value(info, "Device Model"),
            "Serial Number": serial,
            "Firmware Revision": smartctl_value(info, "Firmware Version"),
            "Total Blocks": re.search(r"Number of logical blocks=(\d+)", cap).group(1),
            "Block Size": re.search(r"Logical block length=(\d+)", cap).group(1),
            "Wwid": (smartctl_value(info, "LU WWN Device Id") or "").replace(" ", "").upper(),
        }
        found = [d for d in drives if d.get("Serial Number") == serial]
        c.check("sata:drive", len(found) == 1, f"{len(found)} drives with serial {serial}")
        if len(found) == 1:
            for field, label in [("Drive Model", "model"), ("Serial Number", "serial"),
                                 ("Firmware Revision", "firmware"), ("Total Blocks", "blocks"),
                                 ("Block Size", "block-size"), ("Wwid", "wwid")]:
                c.equal(f"sata:{label}", found[0].get(field), want[field])
        text = [v for h, v in sections
                if h.endswith(": Physical Drive Info") and v.get("Serial Number") == serial]
        c.check("text:sata-drive", len(text) == 1 and
                text[0].get("Total Blocks") == want["Total Blocks"] and
                text[0].get("Logical Block Size") == want["Block Size"],
                f"text report sections for {serial}: {text}")


def check_adapters(c, results, devices, report, pci_names):
    controllers = [attrs for kind, attrs, _ in devices if kind == "controller"]
    summary = report.replace("\r\n", "\n").partition("Device Summary:")[2].partition("\n\n")[0]
    summary_names = [line.strip() for line in summary.splitlines() if line.strip()]
    for line in read(os.path.join(results, "sys", "pci.txt")).splitlines():
        address, vendor, device, klass, *driver = line.split()
        if not klass.startswith("0x01") or not driver:
            continue
        name = pci_names.get((vendor[2:], device[2:]))
        bus, dev, fn = re.match(r"^[0-9a-f]{4}:([0-9a-f]{2}):([0-9a-f]{2})\.(\d)$",
                                address).groups()
        found = [a for a in controllers if a.get("Pci Bus") == str(int(bus, 16)) and
                 a.get("Pci Device") == str(int(dev, 16)) and
                 a.get("Pci Function") == fn and a.get("Device Id Hex", "").lower() ==
                 vendor[2:] + device[2:]]
        c.check(f"adapter:{address}", len(found) == 1, f"{len(found)} adapters at {address}")
        if len(found) != 1 or name is None:
            continue
        c.equal(f"adapter-name:{address}", found[0].get("Marketing Name"), name)
        if found[0].get("Adapter Type") != "Nvme":
            c.check(f"adapter-summary:{address}", name in summary_names,
                    f"{name!r} not in the device summary {summary_names}")


def check_kept(c, results, devices, entries, blocks):
    """Kept as they are: SCSI disks behind a plain adapter are listed as
    volumes, not drives; SCSI hosts of other drivers get a "DUMB_HBA" entry
    at location "0000000000"."""
    drives = [attrs for kind, attrs, _ in devices if kind == DRIVE_TYPE]
    drive_nodes = {d.get("Device Node Name") for d in drives}
    listed = {attrs.get("Volume OS Name") for attrs, child in entries if child}
    for disk, values in sorted(blocks.items()):
        if not disk.startswith("sd") or "/ata" in values["path"]:
            continue
        c.check(f"kept:scsi-volume:{disk}", "/dev/" + disk in listed and
                "/dev/" + disk not in drive_nodes,
                "not listed as a volume, or reported as a drive")
    for line in read(os.path.join(results, "sys", "scsi_host.txt")).splitlines():
        host, proc_name, path = line.split()
        if proc_name == "ahci":
            continue
        path = path.rsplit("/scsi_host/", 1)[0]
        found = [a for a, child in entries if not child and a.get("Device Base ID") == path]
        c.check(f"kept:dumb-hba:{proc_name}", len(found) == 1 and
                found[0].get("Device Type") == "DUMB_HBA" and
                found[0].get("PCI Address (DBDF)") == "0000000000" and
                found[0].get("Driver Name") == proc_name,
                f"listing entries for {path}: {found}")


def check_nodes(c, results, texts):
    """No output names a device node that the guest's /dev does not hold."""
    existing = set(read(os.path.join(results, "sys", "dev.txt")).split())
    missing = set()
    for text in texts:
        for node in re.findall(r"/dev/[A-Za-z0-9_\-/]+", text):
            if node.rstrip("/") not in existing and node != "/dev/":
                missing.add(node)
        for node in re.findall(r"/DEV/[A-Z0-9_\-/]+", text):
            if node.lower() not in existing:
                missing.add(node)
    c.check("nodes-exist", not missing, "named but absent: " + ", ".join(sorted(missing)))


def archive_texts(path):
    texts = []
    try:
        with zipfile.ZipFile(path) as archive:
            for member in archive.namelist():
                texts.append(html.unescape(archive.read(member).decode("utf-8", "replace")))
    except (OSError, zipfile.BadZipFile):
        pass
    return texts


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--unpack":
        unpack(sys.argv[2], sys.argv[3])
        return 0
    if len(sys.argv) != 4 or sys.argv[1] != "--pci-ids":
        sys.exit(__doc__)
    pci_names, results = read_pci_ids(sys.argv[2]), sys.argv[3]
    c = Checks()
    check_exits(c, results)
    check_archives(c, results)
    kvr = os.path.join(results, "files", "kvr.zip")
    try:
        with zipfile.ZipFile(kvr) as archive:
            dump = archive.read("koralapiDump.txt").decode("utf-8", "replace")
            report = archive.read("KVRReport.txt").decode("utf-8", "replace")
    except (OSError, KeyError, zipfile.BadZipFile) as error:
        c.check("archive:kvr-members", False, str(error))
        dump = report = ""
    try:
        with zipfile.ZipFile(os.path.join(results, "files", "ssd.zip")) as archive:
            ssd_text = archive.read("ZentaSSDWearGaugeReport.txt").decode("utf-8", "replace")
    except (OSError, KeyError, zipfile.BadZipFile) as error:
        c.check("archive:ssd-members", False, str(error))
        ssd_text = ""
    devices, entries = parse_dump(dump)
    sections = report_sections(report)
    blocks = blocks_of(results)
    expected = nvme_expectations(results, blocks)
    check_nvme(c, devices, sections, expected)
    check_wear(c, "text", sections, expected)
    check_wear(c, "ssd-text", report_sections(ssd_text), expected)
    check_volumes(c, devices, blocks)
    check_sata(c, results, devices, sections, blocks)
    check_adapters(c, results, devices, report, pci_names)
    check_kept(c, results, devices, entries, blocks)
    outputs = [read(os.path.join(results, "cmd", n + ".out"), "") for n in EXPECTED_EXIT]
    check_nodes(c, results, outputs + archive_texts(kvr) +
                archive_texts(os.path.join(results, "files", "ssd.zip")))
    if c.pending:
        print(f"vm-test: {len(c.pending)} pending checks failed, as listed in PENDING")
    if c.pending_passed:
        print(f"vm-test: {len(c.pending_passed)} checks on the pending list pass now")
    print(f"vm-test: {c.passed} passed, {len(c.failed)} failed")
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())
