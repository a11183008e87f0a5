#!/usr/bin/env python3
"""The host side of the virtual-machine test.

check.py --unpack RESULTS_STREAM DIR
    Takes the base64 gzip tar between the guest's marker lines out of the
    stream written to the second serial port and unpacks it into DIR.
check.py --pci-ids PCI_IDS --vardex BINARY DIR
    Checks the unpacked results against the table of the guest's storage
    (storage.py) and the references the guest ran beside the tool, and runs
    the binary's "-val" on damaged copies of the guest's archive; prints one
    line per check and exits 1 when one fails.

Every expectation comes from the table: a device the guest does not show, or
that a reference tool does not see, is a failed check naming it, never a
check left out. Every check has a name; the names in PENDING are checks that
fail on the code as it is for a reason known and being mended elsewhere: they
are shown, and do not fail the run until they are taken off the list.
"""
import base64
import gzip
import html
import io
import json
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import storage  # noqa: E402

PENDING = frozenset()

# Exit status of each command the guest ran, as the README gives it: "-logs"
# has no controller with a console here, so it fails with status 1; so does a
# report as a user other than root, also where only the SATA and SCSI disks'
# nodes refuse the user its opens, and where no node refuses it but the kernel
# refuses the commands sent through them; so does root's report with one
# disks' nodes refused, or every disk's, though written. A report with a
# namespace's node removed is still written.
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
    "user-kvr": 1,
    "user-nvme-kvr": 1,
    "user-nvme-txt": 1,
    "disk-kvr": 1,
    "disk-txt": 1,
    "root-denied": 1,
    "root-all-denied": 1,
    "gone-kvr": 0,
}

# The line of a node refused to a user other than root: its open, or the
# commands sent through it, with the errno's text.
PERMISSION_MESSAGE = re.compile(r"^Error: (?:Opening (/dev/\S+) was refused|Commands sent through "
                                r"(/dev/\S+) were refused) \([^)]+\); run vardex as root\.$",
                                re.M)
ROOT_PERMISSION_MESSAGE = ("Error: Opening {} was refused (Permission denied), though vardex runs "
                           "as root; the report may lack what lies behind it.")
# The nodes a run as root names refused, in either form.
ROOT_REFUSED = re.compile(r"^Error: (?:Opening (/dev/\S+) was refused|Commands sent through "
                          r"(/dev/\S+) were refused) \([^)]+\), though vardex runs as root; the "
                          r"report may lack what lies behind it\.$", re.M)
# The entry of a refused node in a report's consolidated error report, under
# its controller or adapter.
REFUSED_ENTRY = ("   Controller: {}\r\n     Severity: Warning\r\n      Message: The system refused "
                 "access to {} (Permission denied); the report may lack what lies behind it.\r\n")
# The nodes a consolidated error report names refused.
REFUSED_IN_REPORT = re.compile(r"Message: The system refused access to (/dev/\S+) \(")


def refused_node(found):
    """The node a permission message names."""
    return found.group(1) or found.group(2)


def consolidated_errors(text):
    """The consolidated error report of a plain-text report."""
    start = text.find("Consolidated Error Report:")
    if start < 0:
        return ""
    end = text.find("\r\n\r\n", start)
    return text[start:] if end < 0 else text[start:end + 2]

# "-val" on damaged copies of the guest's archive: exit status and message.
VAL_MESSAGES = {
    1: "Report File cannot be validated: Checksum file is corrupt.",
    2: "Report File cannot be validated: The report file is not a ZIP archive.",
    3: "Report File is Invalid: The file is either incomplete, or one of the individual files "
       "failed the validation tests.",
    4: "Report File cannot be validated: Checksum file not found.",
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
        # Python's own filter where it has one (3.12, and later 3.11s).
        if hasattr(tarfile, "data_filter"):
            tar.extractall(dest, filter="data")
        else:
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


def read_json(path):
    """A reference's JSON output; None when it is missing or not JSON."""
    try:
        return json.loads(read(path, ""))
    except ValueError:
        return None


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


def shown(value):
    """An attribute value as the device tree dump words it ("Nvme Ssd 4k")."""
    return " ".join(w.capitalize() for w in value.split("_"))


def smartctl_value(text, label):
    m = re.search(r"^" + re.escape(label) + r":\s*(.*)$", text, re.M)
    return m.group(1).strip() if m else None


def sg_value(text, label):
    """A field of sg_inq's output, as it prints it (padding kept)."""
    m = re.search(r"^ " + re.escape(label) + r": (.*)$", text, re.M)
    return m.group(1) if m else None


def unit_serial(text):
    """The serial number of sg_vpd's page 0x80: "Unit serial number" in
    sg3_utils 1.46 (Debian 12), "Product serial number" in 1.48 (Debian 13),
    whose sg_inq no longer prints it."""
    m = re.search(r"^ +(?:Unit|Product) serial number: (.*)$", text, re.M)
    return m.group(1).strip() if m else None


def readcap(text):
    blocks = re.search(r"Number of logical blocks=(\d+)", text)
    length = re.search(r"Logical block length=(\d+)", text)
    return (int(blocks.group(1)) if blocks else None, int(length.group(1)) if length else None)


class Guest:
    """What the guest's sysfs and /dev held, matched to the table."""

    def __init__(self, results):
        self.results = results
        sys_dir = os.path.join(results, "sys")
        self.blocks = {}
        for name in os.listdir(sys_dir):
            m = re.match(r"^block-(.+)\.txt$", name)
            if m:
                values = {}
                for line in read(os.path.join(sys_dir, name)).splitlines():
                    key, _, value = line.partition("=")
                    values[key] = value
                self.blocks[m.group(1)] = values
        self.pci = []
        for line in read(os.path.join(sys_dir, "pci.txt"), "").splitlines():
            address, vendor, device, klass, *driver = line.split()
            self.pci.append({"address": address, "pci": (vendor[2:], device[2:]),
                             "class": klass, "driver": driver[0] if driver else None})
        # NVMe controllers by serial: name, PCI address and namespace heads.
        self.nvme = {}
        for line in read(os.path.join(sys_dir, "nvme.txt"), "").splitlines():
            fields = line.split()
            if len(fields) < 3:
                continue
            heads = [re.sub(r"^(nvme\d+)c\d+(n\d+)$", r"\1\2", ns) for ns in fields[3:]]
            self.nvme[fields[2]] = {"name": fields[0], "address": fields[1], "heads": heads}
        self.dev = set(read(os.path.join(sys_dir, "dev.txt"), "").split())
        self.hosts = [line.split() for line in
                      read(os.path.join(sys_dir, "scsi_host.txt"), "").splitlines()]
        self.wait = read(os.path.join(sys_dir, "wait.txt"), "").strip()
        # SATA and SCSI disks by the serial number of their VPD page 0x80.
        self.disks = {}
        for name in self.blocks:
            if not re.match(r"^sd[a-z]+$", name):
                continue
            try:
                page = open(os.path.join(sys_dir, f"vpd80-{name}.bin"), "rb").read()
            except OSError:
                continue
            serial = page[4:4 + page[3]].decode("ascii", "replace").strip() if len(page) > 4 else ""
            self.disks[serial] = name

    def head_of(self, controller, ns):
        """The block device of a table namespace, or None."""
        found = self.nvme.get(controller["serial"])
        if not found:
            return None
        for head in found["heads"]:
            if self.blocks.get(head, {}).get("nsid") == str(ns["nsid"]):
                return head
        return None

    def adapter_addresses(self, table_adapter):
        """PCI addresses of the guest's functions of a table adapter: an NVMe
        controller by its serial, any other by its PCI ids."""
        if table_adapter["driver"] == "nvme":
            serial = next(c["serial"] for c in storage.NVME
                          if c["adapter"] == table_adapter["name"])
            found = self.nvme.get(serial)
            return [found["address"]] if found else []
        return [p["address"] for p in self.pci if p["pci"] == table_adapter["pci"]]


def check_guest(c, guest):
    """The guest shows every device of the table, each with the table's size,
    and no device more."""
    m = re.match(r"^disks (\d+) nodes (\d+) of (\d+) after \d+ s$", guest.wait)
    want = storage.disk_count()
    c.check("guest:wait", m is not None and m.groups() == (str(want),) * 3,
            f"the guest's wait for {want} disks with nodes ended with {guest.wait!r}")
    for a in storage.ADAPTERS:
        addresses = guest.adapter_addresses(a)
        c.check(f"guest:adapter:{a['name']}", len(addresses) == 1,
                f"{len(addresses)} PCI functions {a['pci'][0]}:{a['pci'][1]} of {a['name']}")
        for p in (p for p in guest.pci if p["address"] in addresses):
            c.equal(f"guest:adapter:{a['name']}:driver", p["driver"], a["driver"])
    for pci in sorted({a["pci"] for a in storage.ADAPTERS}):
        c.equal(f"guest:adapter-count:{pci[0]}:{pci[1]}",
                sum(p["pci"] == pci for p in guest.pci),
                sum(a["pci"] == pci for a in storage.ADAPTERS))

    def sized(name, block, block_size, blocks):
        values = guest.blocks[block]
        c.check(f"guest:{name}:node", "/dev/" + block in guest.dev, f"no /dev/{block}")
        c.equal(f"guest:{name}:block-size", values.get("logical_block_size"), str(block_size))
        c.equal(f"guest:{name}:blocks", int(values.get("size", "0")) * 512 // block_size, blocks)

    for controller, ns in storage.namespaces():
        name = storage.namespace_name(controller, ns)
        head = guest.head_of(controller, ns)
        c.check(f"guest:{name}", head is not None, "not in the guest")
        if head:
            sized(name, head, ns["block_size"], ns["blocks"])
    for d in storage.SATA + storage.SCSI:
        disk = guest.disks.get(d["serial"])
        c.check(f"guest:{d['serial']}", disk is not None, f"{d['name']} not in the guest")
        if disk is None:
            continue
        sized(d["serial"], disk, d["block_size"], d["blocks"])
        addresses = guest.adapter_addresses(storage.adapter(d["adapter"]))
        c.check(f"guest:{d['serial']}:adapter",
                any(f"/{a}/" in guest.blocks[disk]["path"] for a in addresses),
                f"{guest.blocks[disk]['path']} is not below {d['adapter']}")
    heads = [b for b in guest.blocks if re.match(r"^nvme\d+n\d+$", b)]
    disks = [b for b in guest.blocks if re.match(r"^sd[a-z]+$", b)]
    c.equal("guest:nvme-controllers", len(guest.nvme), len(storage.NVME))
    c.equal("guest:nvme-namespaces", len(heads), len(storage.namespaces()))
    c.equal("guest:disks", len(disks), len(storage.SATA) + len(storage.SCSI))


def check_references(c, results, guest):
    """The reference tools see what the table holds."""
    ref = lambda name: os.path.join(results, "ref", name)
    for controller in storage.NVME:
        found = guest.nvme.get(controller["serial"])
        name = controller["serial"]
        ctrl = read_json(ref(f"id-ctrl-{found['name']}.json")) if found else None
        smart = read_json(ref(f"smart-log-{found['name']}.json")) if found else None
        c.check(f"ref:{name}:id-ctrl", ctrl is not None, "nvme id-ctrl gave nothing")
        c.check(f"ref:{name}:smart-log", smart is not None, "nvme smart-log gave nothing")
        if ctrl:
            c.equal(f"ref:{name}:serial", ctrl["sn"].strip(), controller["serial"])
            c.equal(f"ref:{name}:model", ctrl["mn"].strip(), storage.QEMU_NVME_MODEL)
        if smart:
            c.equal(f"ref:{name}:critical-warning", smart["critical_warning"],
                    controller["critical_warning"])
        for ns in controller["namespaces"]:
            name = storage.namespace_name(controller, ns)
            head = guest.head_of(controller, ns)
            data = read_json(ref(f"id-ns-{head}.json")) if head else None
            c.check(f"ref:{name}:id-ns", data is not None, "nvme id-ns gave nothing")
            if data:
                lbaf = data["lbafs"][data["flbas"] & 0xF]
                c.equal(f"ref:{name}:blocks", data["nsze"], ns["blocks"])
                c.equal(f"ref:{name}:block-size", 1 << lbaf["ds"], ns["block_size"])
                c.equal(f"ref:{name}:eui64", data["eui64"], ns["eui64"])
    for d in storage.SATA:
        disk = guest.disks.get(d["serial"])
        info = read(ref(f"smartctl-i-{disk}.txt"), "") if disk else ""
        c.check(f"ref:{d['serial']}:smartctl", "=== START OF INFORMATION SECTION ===" in info,
                "smartctl -i gave nothing")
        rotation = "Solid State Device" if d["rotation_rate"] == 1 else f"{d['rotation_rate']} rpm"
        for label, want in [("Device Model", d["model"]), ("Serial Number", d["serial"]),
                            ("Firmware Version", d["firmware"]), ("Rotation Rate", rotation)]:
            c.equal(f"ref:{d['serial']}:{label.lower().replace(' ', '-')}",
                    smartctl_value(info, label), want)
        c.equal(f"ref:{d['serial']}:wwn",
                (smartctl_value(info, "LU WWN Device Id") or "").replace(" ", ""), d["wwn"])
    for d in storage.SCSI:
        disk = guest.disks.get(d["serial"])
        inq = read(ref(f"sg_inq-{disk}.txt"), "") if disk else ""
        c.check(f"ref:{d['serial']}:sg_inq", "standard INQUIRY:" in inq, "sg_inq gave nothing")
        for label, field in [("Vendor identification", "vendor"),
                             ("Product identification", "product"),
                             ("Product revision level", "revision")]:
            c.equal(f"ref:{d['serial']}:{field}", (sg_value(inq, label) or "").strip(), d[field])
        page = read(ref(f"sg_vpd-80-{disk}.txt"), "") if disk else ""
        c.equal(f"ref:{d['serial']}:serial", unit_serial(page), d["serial"])
    for d in storage.SATA + storage.SCSI:
        disk = guest.disks.get(d["serial"])
        cap = readcap(read(ref(f"sg_readcap-{disk}.txt"), "") if disk else "")
        c.equal(f"ref:{d['serial']}:readcap", cap, (d["blocks"], d["block_size"]))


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


def check_user_run(c, results):
    """Reports as a user other than root: the permission message, and no
    output file left behind (nor a temporary one). With every NVMe node open
    to the user (the guest says so in user-nvme.dev), the node the message
    names is a SATA or SCSI disk's block node, whose open is refused, or an
    NVMe controller's node, whose admin commands the kernel refuses a user;
    its last line the message."""
    cmd = os.path.join(results, "cmd")
    for name in ("user-kvr", "user-nvme-kvr", "user-nvme-txt"):
        out = read(os.path.join(cmd, name + ".out"), "")
        found = PERMISSION_MESSAGE.search(out)
        c.check(f"{name}:message", found is not None, out.strip()[-300:])
        if name.startswith("user-nvme") and found:
            c.check(f"{name}:refused-node",
                    re.fullmatch(r"/dev/(sd[a-z]+|nvme[0-9]+)", refused_node(found)),
                    found.group(0))
            c.check(f"{name}:message-last", out.rstrip("\n").endswith(found.group(0)),
                    out.strip()[-300:])
    modes = read(os.path.join(cmd, "user-nvme.dev"), "").splitlines()
    c.check("user-nvme:nodes-open", modes and all(m.startswith(("crw-rw-rw-", "brw-rw-rw-"))
                                                  for m in modes), "\n".join(modes))
    for listing in ("user-kvr", "user-nvme", "disk-user"):
        left = set(read(os.path.join(cmd, listing + ".files"), "").split()) - {".", ".."}
        c.check(f"{listing}:no-output-file", not left, "left behind: " + ", ".join(sorted(left)))


def check_disk_user_run(c, results):
    """Reports as that user in group disk, the disks' block and SCSI generic
    nodes as Debian's udev makes them (0660, group disk) and the NVMe nodes
    open to all: every node the user may open, so what refuses it is the
    kernel's answer to a command sent through one (the message names a node
    of the listing, open to the user); the permission message, last, in
    either form, and no output file left."""
    cmd = os.path.join(results, "cmd")
    c.check("disk-user:in-group", re.search(r"groups=.*\b6\(disk\)",
                                            read(os.path.join(cmd, "disk-user.id"), "")),
            read(os.path.join(cmd, "disk-user.id"), "").strip())
    open_to_user = {}
    for line in read(os.path.join(cmd, "disk-user.dev"), "").splitlines():
        fields = line.split()
        if len(fields) >= 4 and fields[-1].startswith("/dev/"):
            mode, group = fields[0], fields[3]
            open_to_user[fields[-1]] = (mode[4:6] == "rw" and group in ("disk", "6")) or \
                mode[7:9] == "rw"
    c.check("disk-user:nodes", open_to_user and all(open_to_user.values()) and
            any(n.startswith("/dev/sd") for n in open_to_user),
            "not all open to the user: " + read(os.path.join(cmd, "disk-user.dev"), "")[-600:])
    for name in ("disk-kvr", "disk-txt"):
        out = read(os.path.join(cmd, name + ".out"), "")
        found = PERMISSION_MESSAGE.search(out)
        c.check(f"{name}:message", found is not None, out.strip()[-300:])
        if found:
            node = refused_node(found)
            c.check(f"{name}:a-command-refused",
                    open_to_user.get(node, False) and found.group(2) is not None,
                    f"{node} is not a node the listing shows open to the user, or its open "
                    f"was refused: {found.group(0)}")
            c.check(f"{name}:message-last", out.rstrip("\n").endswith(found.group(0)),
                    out.strip()[-300:])


def read_archive(c, name, path):
    """The dump and the text report of an archive the guest wrote, after
    checking it is whole for Python's zipfile; None when it is not."""
    try:
        with zipfile.ZipFile(path) as archive:
            bad = archive.testzip()
            dump = archive.read("koralapiDump.txt").decode("utf-8", "replace")
            text = archive.read("KVRReport.txt").decode("utf-8", "replace")
    except (OSError, KeyError, zipfile.BadZipFile) as error:
        c.check(f"{name}:archive", False, str(error))
        return None
    c.check(f"{name}:archive", bad is None, f"bad member {bad}")
    return dump, text


def check_refused_run(c, name, results, vardex, nodes):
    """A report as root refused the nodes: exit status 1 (checked with the
    others), one line naming each node refused, the lines last; the archive
    valid (for Python's zipfile and for "-val"); the nodes the console names
    are those its consolidated error report names, each once; its dump's
    adapter listing says each node refused. The dump and text, or None."""
    out = read(os.path.join(results, "cmd", name + ".out"), "")
    console = [refused_node(m) for m in ROOT_REFUSED.finditer(out)]
    c.equal(f"{name}:console-nodes", sorted(console), sorted(nodes))
    c.equal(f"{name}:messages", out.count("Error:"), len(nodes))
    c.check(f"{name}:messages-last",
            bool(console) and out.rstrip("\n").endswith(ROOT_PERMISSION_MESSAGE.format(console[-1])),
            out.strip()[-300:])
    path = os.path.join(results, "files", name + ".zip")
    members = read_archive(c, name, path)
    if members is None:
        return None
    dump, text = members
    errors = consolidated_errors(text)
    named = REFUSED_IN_REPORT.findall(errors)
    c.equal(f"{name}:report-nodes", sorted(named), sorted(console))
    run = subprocess.run([vardex, "-val", "-v", "-f", path], capture_output=True, text=True,
                         timeout=60)
    c.equal(f"{name}:val", run.returncode, 0)
    _, entries = parse_dump(dump)
    said = {a.get("Refused Device Node") for a, _ in entries}
    for node in nodes:
        c.check(f"{name}:{node}:dump", f"Opening {node} was refused (Permission denied)" in said,
                "the dump's adapter listing does not say it")
    return members


def check_root_denied(c, results, guest, vardex, pci_names):
    """Root's report with two disks' nodes refused (mode 000, the file-access
    capabilities dropped): a SATA drive's, and that of the SCSI disk behind
    the adapter whose disks only the archive's adapter listing opens. Each
    node named on the console, in the consolidated error report of the
    archive's KVRReport.txt, as a warning under its adapter, and in the
    dump; the archive valid; every other drive of the table in it. Then root
    refused every disk's and namespace's node: the console and the
    consolidated error report name the same nodes, all of them."""
    denied = read(os.path.join(results, "sys", "denied.txt"), "").split()
    table = {d["serial"]: d for d in storage.SATA + storage.SCSI}
    want = {serial: guest.disks.get(serial) for serial in storage.DENIED}
    c.equal("root-denied:nodes", sorted(denied), sorted(n for n in want.values() if n))
    mode = read(os.path.join(results, "cmd", "root-denied.dev"), "").splitlines()
    c.check("root-denied:mode-000", len(mode) == len(storage.DENIED) and
            all(line.startswith("b---------") for line in mode), "\n".join(mode))
    nodes = ["/dev/" + n for n in denied]
    members = check_refused_run(c, "root-denied", results, vardex, nodes)
    if members is not None:
        dump, text = members
        errors = consolidated_errors(text)
        for serial, disk in want.items():
            name = pci_names.get(storage.adapter(table[serial]["adapter"])["pci"])
            c.check(f"root-denied:{serial}:entry", bool(disk) and name and
                    REFUSED_ENTRY.format(name, "/dev/" + disk) in errors,
                    errors[-900:] or "no consolidated error report")
        devices, _ = parse_dump(dump)
        serials = [d.get("Serial Number") for d in drives_of(devices)]
        drives = [ctrl["serial"] for ctrl, _ in storage.namespaces()] + \
            [d["serial"] for d in storage.SATA + storage.SCSI if d["shows"] == "drive"]
        for serial in set(drives) - set(storage.DENIED):
            c.equal(f"root-denied:{serial}:drives", serials.count(serial), drives.count(serial))
    every = read(os.path.join(results, "sys", "all-denied.txt"), "").split()
    c.equal("root-all-denied:disks", len(every), storage.disk_count())
    check_refused_run(c, "root-all-denied", results, vardex, ["/dev/" + n for n in every])


def check_archives(c, results):
    for name in ("kvr", "ssd", "gone"):
        path = os.path.join(results, "files", name + ".zip")
        try:
            with zipfile.ZipFile(path) as archive:
                bad = archive.testzip()
                members = archive.namelist()
            c.check(f"archive:{name}", bad is None and "report.checksum" in members,
                    f"bad member {bad}" if bad else "no report.checksum")
        except (OSError, zipfile.BadZipFile) as error:
            c.check(f"archive:{name}", False, str(error))


def nvme_expectations(results, guest):
    """One expected drive per namespace of the table: the table's identity
    and size, the firmware and health the guest's smart log gives."""
    expected = []
    for controller, ns in storage.namespaces():
        head = guest.head_of(controller, ns)
        found = guest.nvme.get(controller["serial"])
        ctrl = smart = None
        if found:
            ctrl = read_json(os.path.join(results, "ref", f"id-ctrl-{found['name']}.json"))
            smart = read_json(os.path.join(results, "ref", f"smart-log-{found['name']}.json"))
        expected.append({
            "name": storage.namespace_name(controller, ns),
            "head": head,
            "Drive Model": storage.QEMU_NVME_MODEL,
            "Serial Number": controller["serial"],
            "Firmware Revision": ctrl["fr"].strip() if ctrl else None,
            "Total Blocks": str(ns["blocks"]),
            "Block Size": str(ns["block_size"]),
            "Wwid": ns["eui64"].upper(),
            "Interface": shown(ns["interface"]),
            "Media Type": "Ssd",
            "Current Temperature": str(smart["temperature"] - 273) if smart else None,
            "Exinfo Ssd Utilization": str(smart["percent_used"]) if smart else None,
            "Exinfo Power On Hours": str(int(smart["power_on_hours"])) if smart else None,
            "interface": ns["interface"],
            "critical_warning": controller["critical_warning"],
        })
    return expected


def drives_of(devices):
    return [attrs for kind, attrs, _ in devices if kind == DRIVE_TYPE]


def check_nvme(c, devices, sections, expected):
    drives = drives_of(devices)
    for want in expected:
        key = want["name"]
        found = [d for d in drives if d.get("Serial Number") == want["Serial Number"] and
                 d.get("Wwid") == want["Wwid"]]
        c.check(f"{key}:drive", len(found) == 1, f"{len(found)} drives of this namespace")
        if len(found) != 1:
            continue
        drive = found[0]
        c.equal(f"{key}:node", drive.get("Device Node Name"),
                "/dev/" + want["head"] if want["head"] else None)
        for field, label in [("Drive Model", "model"), ("Firmware Revision", "firmware"),
                             ("Total Blocks", "blocks"), ("Block Size", "block-size"),
                             ("Interface", "interface"), ("Media Type", "media"),
                             ("Current Temperature", "temperature"),
                             ("Exinfo Ssd Utilization", "percentage-used"),
                             ("Exinfo Power On Hours", "power-on-hours")]:
            c.equal(f"{key}:{label}", drive.get(field), want[field])
        for bit, field in WARNING_BITS:
            c.equal(f"{key}:warning-bit-{bit}", drive.get(field),
                    "True" if want["critical_warning"] & (1 << bit) else "False")
    # The text report's drives, as a whole: each namespace with its own
    # identity and size, the 4096-byte one with its "_4K" interface.
    got = sorted(
        (v.get("Serial Number", ""), v.get("WWID", ""), v.get("Total Blocks", ""),
         v.get("Logical Block Size", ""), v.get("Interface", "")) for h, v in sections
        if h.endswith(": Physical Drive Info") and v.get("Interface", "").startswith("NVME"))
    want = sorted((w["Serial Number"], w["Wwid"], w["Total Blocks"], w["Block Size"],
                   w["interface"]) for w in expected)
    c.equal("text:nvme-drives", got, want)


def check_wear(c, name, sections, expected):
    """A text report's SSD wear sections of each NVMe controller, one for each
    of its namespaces: the smart log's percentage used, power-on hours and
    critical-warning bits; the status OK unless one of bits 0 to 3 is set (bit
    4 does not count)."""
    for serial in sorted({w["Serial Number"] for w in expected}):
        mine = [w for w in expected if w["Serial Number"] == serial]
        want = mine[0]
        key = f"{name}-wear:{serial}"
        found = [v for h, v in sections
                 if h.endswith(": SSD Wear Gauge") and f"(SN: {serial})" in h]
        c.equal(f"{key}:sections", len(found), len(mine))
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


def check_volumes(c, devices, guest):
    """One volume per namespace, with its own size."""
    volumes = [attrs for kind, attrs, _ in devices if kind == VOLUME_TYPE]
    for controller, ns in storage.namespaces():
        name = storage.namespace_name(controller, ns)
        head = guest.head_of(controller, ns)
        found = [v for v in volumes if head and v.get("Drive Access Name") == "/dev/" + head]
        c.check(f"{name}:volume", len(found) == 1,
                f"{len(found)} volumes named /dev/{head}" if head else "not in the guest")
        if len(found) == 1:
            c.equal(f"{name}:volume-bytes", found[0].get("Useable Bytes"),
                    str(ns["blocks"] * ns["block_size"]))


def check_drive(c, devices, sections, d):
    """A SATA drive of the table: its identity and size, an SSD or a disk as
    the table has it, in the device tree and the text report."""
    key = d["serial"]
    found = [x for x in drives_of(devices) if x.get("Serial Number") == d["serial"]]
    c.check(f"{key}:drive", len(found) == 1, f"{len(found)} drives with this serial")
    if len(found) == 1:
        for field, label, want in [
                ("Drive Model", "model", d["model"]),
                ("Firmware Revision", "firmware", d["firmware"]),
                ("Total Blocks", "blocks", str(d["blocks"])),
                ("Block Size", "block-size", str(d["block_size"])),
                ("Wwid", "wwid", d["wwn"].upper()),
                ("Interface", "interface", shown(d["interface"])),
                ("Media Type", "media", shown(d["media"]))]:
            c.equal(f"{key}:{label}", found[0].get(field), want)
    text = [(h, v) for h, v in sections
            if h.endswith(": Physical Drive Info") and v.get("Serial Number") == d["serial"]]
    c.check(f"{key}:text", len(text) == 1 and
            f" SATA {d['media']} (SN: {d['serial']})" in text[0][0] and
            text[0][1].get("Interface") == d["interface"] and
            text[0][1].get("Total Blocks") == str(d["blocks"]) and
            text[0][1].get("Logical Block Size") == str(d["block_size"]),
            f"text report sections: {text}")


def check_volume_only(c, results, devices, entries, guest, d):
    """A SCSI disk of the table behind an adapter that is not a RAID
    controller of the maker's: listed as a volume (below its adapter and its
    SCSI host) with the table's serial number (sg_vpd's, as the references'
    check has it) and sg_inq's model (the vendor in its 8 characters, then
    the product), and not a drive."""
    key = d["serial"]
    disk = guest.disks.get(d["serial"])
    node = "/dev/" + disk if disk else None
    inq = read(os.path.join(results, "ref", f"sg_inq-{disk}.txt"), "") if disk else ""
    model = (sg_value(inq, "Vendor identification") or "").ljust(8) + \
        (sg_value(inq, "Product identification") or "").strip()
    listed = [a for a, child in entries if child and node and a.get("Volume OS Name") == node]
    c.check(f"{key}:volume", bool(listed), f"no listed volume {node}")
    for attrs in listed:
        c.equal(f"{key}:volume-serial", attrs.get("Serial Number"), d["serial"])
        c.equal(f"{key}:volume-model", attrs.get("Device Model"), model)
        c.equal(f"{key}:volume-model-table", attrs.get("Device Model"),
                d["vendor"].ljust(8) + d["product"])
    c.check(f"{key}:not-a-drive",
            not [x for x in drives_of(devices) if x.get("Serial Number") == d["serial"] or
                 (node and x.get("Device Node Name") == node)],
            "reported as a drive")


def check_disks(c, results, devices, sections, entries, guest):
    """Each SATA and SCSI disk of the table, shown as the table says."""
    for d in storage.SATA + storage.SCSI:
        if d["shows"] == "drive":
            check_drive(c, devices, sections, d)
        else:
            check_volume_only(c, results, devices, entries, guest, d)


def check_drive_count(c, devices):
    c.equal("drives", len(drives_of(devices)), storage.drive_count())


def check_adapters(c, devices, report, pci_names, guest):
    """Every adapter of the table named from pci.ids, as Debian has it."""
    controllers = [attrs for kind, attrs, _ in devices if kind == "controller"]
    summary = report.replace("\r\n", "\n").partition("Device Summary:")[2].partition("\n\n")[0]
    summary_names = [line.strip() for line in summary.splitlines() if line.strip()]
    for a in storage.ADAPTERS:
        name = pci_names.get(a["pci"])
        c.check(f"pci-ids:{a['name']}", name is not None,
                f"pci.ids has no name for {a['pci'][0]}:{a['pci'][1]}")
        for address in guest.adapter_addresses(a):
            bus, dev, fn = re.match(r"^[0-9a-f]{4}:([0-9a-f]{2}):([0-9a-f]{2})\.(\d)$",
                                    address).groups()
            found = [x for x in controllers if x.get("Pci Bus") == str(int(bus, 16)) and
                     x.get("Pci Device") == str(int(dev, 16)) and x.get("Pci Function") == fn and
                     x.get("Device Id Hex", "").lower() == a["pci"][0] + a["pci"][1]]
            c.check(f"adapter:{a['name']}", len(found) == 1, f"{len(found)} adapters at {address}")
            if len(found) != 1 or name is None:
                continue
            c.equal(f"adapter-name:{a['name']}", found[0].get("Marketing Name"), name)
            if found[0].get("Adapter Type") != "Nvme":
                c.check(f"adapter-summary:{a['name']}", name in summary_names,
                        f"{name!r} not in the device summary {summary_names}")


def check_kept(c, entries, guest):
    """Kept as they are: each SCSI host of a driver outside the tool's own
    (AHCI's aside) gets a "DUMB_HBA" entry at location "0000000000"."""
    for a in storage.ADAPTERS:
        if a["scsi_host"] in (None, "ahci"):
            continue
        hosts = [h for h in guest.hosts if h[1] == a["scsi_host"]]
        c.check(f"kept:dumb-hba:{a['scsi_host']}:host", len(hosts) == 1,
                f"{len(hosts)} SCSI hosts of {a['scsi_host']} in the guest")
        for host, proc_name, path in hosts:
            path = path.rsplit("/scsi_host/", 1)[0]
            found = [x for x, child in entries if not child and x.get("Device Base ID") == path]
            c.check(f"kept:dumb-hba:{proc_name}", len(found) == 1 and
                    found[0].get("Device Type") == "DUMB_HBA" and
                    found[0].get("PCI Address (DBDF)") == "0000000000" and
                    found[0].get("Driver Name") == proc_name,
                    f"listing entries for {path}: {found}")


def check_host_adapters(c, devices, guest):
    """Each SCSI host of a driver outside the tool's own (AHCI's aside) is an
    adapter of its own in the device tree: named by its own driver, at the
    zero PCI location like every such host, with its host number in its
    unique id; no other adapter carries a host's driver name."""
    controllers = [attrs for kind, attrs, _ in devices if kind == "controller"]
    drivers = {a["scsi_host"] for a in storage.ADAPTERS} - {None, "ahci"}
    hosts = [h for h in guest.hosts if h[1] in drivers]
    c.equal("host-adapter:hosts", sorted(h[1] for h in hosts), sorted(drivers))
    for host, proc_name, _ in hosts:
        number = host[len("host"):]
        found = [x for x in controllers if x.get("Unique Id") == f"HBA:0_0_0_0:{number}"]
        c.check(f"host-adapter:{proc_name}", len(found) == 1 and
                found[0].get("Marketing Name") == proc_name and
                all(found[0].get(f"Pci {part}") == "0"
                    for part in ("Domain", "Bus", "Device", "Function")),
                f"device tree entries of {host}: {found}")
        named = [x.get("Unique Id") for x in controllers if x.get("Marketing Name") == proc_name]
        c.equal(f"host-adapter:{proc_name}:named", named, [f"HBA:0_0_0_0:{number}"])


def check_nodes(c, name, existing, texts):
    """No output names a device node that the guest's /dev does not hold."""
    missing = set()
    for text in texts:
        for node in re.findall(r"/dev/[A-Za-z0-9_\-/]+", text):
            if node.rstrip("/") not in existing and node != "/dev/":
                missing.add(node)
        for node in re.findall(r"/DEV/[A-Z0-9_\-/]+", text):
            if node.lower() not in existing:
                missing.add(node)
    c.check(name, not missing, "named but absent: " + ", ".join(sorted(missing)))


def check_gone(c, results, guest, expected):
    """The report after a namespace's node was removed: the namespace is still
    a drive of its own, reported without a node name, and no output names the
    removed node."""
    gone = read(os.path.join(results, "sys", "gone.txt"), "").strip()
    controller = next(x for x in storage.NVME if x["serial"] == storage.GONE["serial"])
    ns = next(n for n in controller["namespaces"] if n["nsid"] == storage.GONE["nsid"])
    name = storage.namespace_name(controller, ns)
    c.equal("gone:node", gone, guest.head_of(controller, ns))
    existing = set(read(os.path.join(results, "sys", "dev-gone.txt"), "").split())
    c.check("gone:removed", bool(gone) and "/dev/" + gone not in existing,
            f"/dev/{gone} was not removed")
    path = os.path.join(results, "files", "gone.zip")
    try:
        with zipfile.ZipFile(path) as archive:
            dump = archive.read("koralapiDump.txt").decode("utf-8", "replace")
    except (OSError, KeyError, zipfile.BadZipFile) as error:
        c.check("gone:archive", False, str(error))
        return
    devices, entries = parse_dump(dump)
    want = next(w for w in expected if w["name"] == name)
    found = [d for d in drives_of(devices) if d.get("Serial Number") == want["Serial Number"] and
             d.get("Wwid") == want["Wwid"]]
    c.check(f"gone:{name}:drive", len(found) == 1, f"{len(found)} drives of this namespace")
    for drive in found:
        c.equal(f"gone:{name}:node", drive.get("Device Node Name"), None)
        c.equal(f"gone:{name}:blocks", drive.get("Total Blocks"), want["Total Blocks"])
    c.equal("gone:drives", len(drives_of(devices)), storage.drive_count())
    out = read(os.path.join(results, "cmd", "gone-kvr.out"), "")
    check_nodes(c, "gone:nodes-exist", existing, [out] + archive_texts(path))


def check_validation(c, results, vardex):
    """"-val" on damaged copies of the guest's archive: each exits with its
    code and says why."""
    source = os.path.join(results, "files", "kvr.zip")
    try:
        with zipfile.ZipFile(source) as archive:
            members = [(info, archive.read(info.filename)) for info in archive.infolist()]
        data = open(source, "rb").read()
    except (OSError, zipfile.BadZipFile) as error:
        c.check("val-cases:archive", False, str(error))
        return

    def rewritten(change):
        out = io.BytesIO()
        with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
            for info, content in members:
                content = change(info.filename, content)
                if content is not None:
                    archive.writestr(info.filename, content)
        return out.getvalue()

    def one_byte(name, content):
        if name != "KVRReport.txt":
            return content
        middle = len(content) // 2
        return content[:middle] + bytes([content[middle] ^ 0x20]) + content[middle + 1:]

    cases = [
        ("member-changed", rewritten(one_byte), 3),
        ("checksum-changed", rewritten(
            lambda name, content: content.replace(b":", b"=", 1)
            if name == "report.checksum" else content), 1),
        ("cut-short", data[:len(data) // 2], 2),
        ("no-checksum", rewritten(
            lambda name, content: None if name == "report.checksum" else content), 4),
    ]
    with tempfile.TemporaryDirectory() as folder:
        for name, content, code in cases:
            path = os.path.join(folder, name + ".zip")
            with open(path, "wb") as f:
                f.write(content)
            run = subprocess.run([vardex, "-val", "-v", "-f", path], capture_output=True,
                                 text=True, timeout=60)
            c.equal(f"val-case:{name}:exit", run.returncode, code)
            c.check(f"val-case:{name}:message", VAL_MESSAGES[code] in run.stdout,
                    run.stdout.strip())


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
    if len(sys.argv) != 6 or sys.argv[1] != "--pci-ids" or sys.argv[3] != "--vardex":
        sys.exit(__doc__)
    pci_names, vardex, results = read_pci_ids(sys.argv[2]), sys.argv[4], sys.argv[5]
    c = Checks()
    guest = Guest(results)
    check_guest(c, guest)
    check_references(c, results, guest)
    check_exits(c, results)
    check_user_run(c, results)
    check_disk_user_run(c, results)
    check_root_denied(c, results, guest, vardex, pci_names)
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
    expected = nvme_expectations(results, guest)
    check_nvme(c, devices, sections, expected)
    check_wear(c, "text", sections, expected)
    check_wear(c, "ssd-text", report_sections(ssd_text), expected)
    check_volumes(c, devices, guest)
    check_disks(c, results, devices, sections, entries, guest)
    check_drive_count(c, devices)
    check_adapters(c, devices, report, pci_names, guest)
    check_kept(c, entries, guest)
    check_host_adapters(c, devices, guest)
    outputs = [read(os.path.join(results, "cmd", n + ".out"), "") for n in EXPECTED_EXIT
               if n != "gone-kvr"]
    check_nodes(c, "nodes-exist", guest.dev, outputs + archive_texts(kvr) +
                archive_texts(os.path.join(results, "files", "ssd.zip")))
    check_gone(c, results, guest, expected)
    check_validation(c, results, vardex)
    if c.pending:
        print(f"vm-test: {len(c.pending)} pending checks failed, as listed in PENDING")
    if c.pending_passed:
        print(f"vm-test: {len(c.pending_passed)} checks on the pending list pass now")
    print(f"vm-test: {c.passed} passed, {len(c.failed)} failed")
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())
