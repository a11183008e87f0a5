#!/usr/bin/env python3
"""The guest's storage, in one table: run.sh makes QEMU's devices and the
guest's modules from it, check.py its expectations.

storage.py qemu-args DISK_DIR
    Creates the disk images (sparse, new each run) and prints QEMU's storage
    arguments, one a line.
storage.py modules
    Prints the kernel modules the adapters need.
storage.py disk-count
    Prints how many block devices with a node the guest must show: one per
    NVMe namespace (its head) and one per SATA or SCSI disk.
storage.py gone
    Prints the namespace whose node the guest removes before a last report,
    as controller serial ":" namespace id.
storage.py denied
    Prints the serial numbers of the disks whose nodes root may not open in
    one report, joined by ",".

Every disk and namespace has a size in blocks of its own (one above 2^32
blocks, backed by a block device that reads zeroes), so that a size given to
the wrong device fails a check.
"""
import os
import sys

# What QEMU's NVMe controller calls itself (its model number is fixed).
QEMU_NVME_MODEL = "QEMU NVMe Ctrl"

# Block device backing a namespace too large for a file: reads give zeroes,
# writes are dropped.
NULL_BACKED = "null"

# The adapters: name, QEMU device (None for the chipset's own AHCI function),
# PCI vendor and device id, the Linux driver of the PCI function, the driver of
# its SCSI hosts (None where it has none) and the kernel modules it needs.
ADAPTERS = [
    {"name": "nvme-single", "qemu": "nvme", "pci": ("1b36", "0010"), "driver": "nvme",
     "scsi_host": None, "modules": ["nvme"]},
    {"name": "nvme-shared", "qemu": "nvme", "pci": ("1b36", "0010"), "driver": "nvme",
     "scsi_host": None, "modules": ["nvme"]},
    {"name": "nvme-multi", "qemu": "nvme", "pci": ("1b36", "0010"), "driver": "nvme",
     "scsi_host": None, "modules": ["nvme"]},
    {"name": "nvme-4k", "qemu": "nvme", "pci": ("1b36", "0010"), "driver": "nvme",
     "scsi_host": None, "modules": ["nvme"]},
    {"name": "ahci", "qemu": None, "pci": ("8086", "2922"), "driver": "ahci",
     "scsi_host": "ahci", "modules": ["ahci", "sd_mod", "sg"]},
    {"name": "vscsi", "qemu": "virtio-scsi-pci", "pci": ("1af4", "1004"), "driver": "virtio-pci",
     "scsi_host": "virtio_scsi", "modules": ["virtio_pci", "virtio_scsi", "sd_mod", "sg"]},
    {"name": "mega", "qemu": "megasas", "pci": ("1000", "0060"), "driver": "megaraid_sas",
     "scsi_host": "megaraid_sas", "modules": ["megaraid_sas", "sd_mod", "sg"]},
    {"name": "mpt", "qemu": "mptsas1068", "pci": ("1000", "0054"), "driver": "mptsas",
     "scsi_host": "mptsas", "modules": ["mptsas", "sd_mod", "sg"]},
]

# The NVMe controllers: serial number, the critical-warning bits of their
# smart log, the subsystem they share with another controller (the kernel's
# native multipath then makes a head node for each namespace) and their
# namespaces: id, block size, size in blocks, EUI-64 and the interface the
# tool must give the drive it shows for each (every namespace is a drive and a
# volume of its own, an SSD).
NVME = [
    {"adapter": "nvme-single", "serial": "VDXNVME0001", "critical_warning": 0x00,
     "subsystem": None, "shows": "drive",
     "namespaces": [{"nsid": 1, "block_size": 512, "blocks": 2**32 + 77824,
                     "eui64": "00a0b0c0d0e0f001", "interface": "NVME_SSD", "backing": NULL_BACKED}]},
    {"adapter": "nvme-shared", "serial": "VDXNVME0002", "critical_warning": 0x00,
     "subsystem": "vdx-shared-subsystem", "shows": "drive",
     "namespaces": [{"nsid": 1, "block_size": 512, "blocks": 147456,
                     "eui64": "00a0b0c0d0e0f002", "interface": "NVME_SSD"}]},
    # Namespaces 2 and 3 only, and critical-warning bits 0 to 3.
    {"adapter": "nvme-multi", "serial": "VDXNVME0003", "critical_warning": 0x0F,
     "subsystem": None, "shows": "drive",
     "namespaces": [{"nsid": 2, "block_size": 512, "blocks": 139264,
                     "eui64": "00a0b0c0d0e0f032", "interface": "NVME_SSD"},
                    {"nsid": 3, "block_size": 512, "blocks": 143360,
                     "eui64": "00a0b0c0d0e0f033", "interface": "NVME_SSD"}]},
    # 4096-byte blocks, and critical-warning bit 4 alone (the status stays OK).
    {"adapter": "nvme-4k", "serial": "VDXNVME0004", "critical_warning": 0x10,
     "subsystem": None, "shows": "drive",
     "namespaces": [{"nsid": 1, "block_size": 4096, "blocks": 20480,
                     "eui64": "00a0b0c0d0e0f004", "interface": "NVME_SSD_4K"}]},
]

# The SATA drives on the chipset's AHCI function: a spinning disk and an SSD
# (rotation rate 1: non-rotating media). Each is a drive in the tool's tree.
SATA = [
    {"name": "sata-disk", "adapter": "ahci", "port": 0, "serial": "VDXSATA0001",
     "model": "VDX_SATA_DISK", "firmware": "VDX1", "wwn": "5000c50000001001",
     "rotation_rate": 7200, "block_size": 512, "blocks": 151552,
     "shows": "drive", "interface": "SATA", "media": "HDD"},
    {"name": "sata-ssd", "adapter": "ahci", "port": 1, "serial": "VDXSATA0002",
     "model": "VDX_SATA_SSD", "firmware": "VDX2", "wwn": "5000c50000001002",
     "rotation_rate": 1, "block_size": 512, "blocks": 155648,
     "shows": "drive", "interface": "SATA_SSD", "media": "SSD"},
]

# The SCSI disks, one behind each SCSI adapter. Behind these adapters the tool
# lists them as volumes, not drives. A disk behind the SAS adapter needs a SAS
# address (its world-wide name) for the driver to attach it.
SCSI = [
    {"name": "vscsi-disk", "adapter": "vscsi", "serial": "VDXVSCSI0001", "vendor": "VDX",
     "product": "VDX_VSCSI_DISK", "revision": "VS01", "wwn": "5000c50000002001",
     "block_size": 512, "blocks": 159744, "shows": "volume"},
    {"name": "mega-disk", "adapter": "mega", "serial": "VDXMEGA0001", "vendor": "VDX",
     "product": "VDX_MEGA_DISK", "revision": "MG01", "wwn": "5000c50000002002",
     "block_size": 512, "blocks": 167936, "shows": "volume"},
    {"name": "mpt-disk", "adapter": "mpt", "serial": "VDXMPT0001", "vendor": "VDX",
     "product": "VDX_MPT_DISK", "revision": "MP01", "wwn": "5000c50000002003",
     "block_size": 512, "blocks": 172032, "shows": "volume"},
]

# The namespace whose /dev node the guest removes before its last report: the
# second of its controller, so that its sibling keeps its node.
GONE = {"serial": "VDXNVME0003", "nsid": 3}

# The disks whose /dev nodes root may not open in one report (mode 000, root's
# file-access capabilities dropped), by their serial numbers: a SATA drive, so
# that the others must all still be drives of the report, and the SCSI disk
# behind the adapter whose disks the report does not read (`megasas`: only the
# archive's adapter listing opens its node).
DENIED = ["VDXSATA0001", "VDXMEGA0001"]


def adapter(name):
    return next(a for a in ADAPTERS if a["name"] == name)


def namespaces():
    """Every NVMe namespace with its controller: (controller, namespace)."""
    return [(c, ns) for c in NVME for ns in c["namespaces"]]


def namespace_name(controller, ns):
    return f"{controller['serial']}/ns{ns['nsid']}"


def disk_count():
    return len(namespaces()) + len(SATA) + len(SCSI)


def drive_count():
    """How many drives the tool must show."""
    return sum(len(c["namespaces"]) for c in NVME if c["shows"] == "drive") + \
        sum(d["shows"] == "drive" for d in SATA + SCSI)


def modules():
    seen = []
    for a in ADAPTERS:
        seen += [m for m in a["modules"] if m not in seen]
    return seen


def qemu_args(disk_dir):
    """QEMU's storage arguments; creates the image files in disk_dir."""
    args = []

    def backing(name, size_bytes, kind=None):
        if kind == NULL_BACKED:
            args.extend(["-blockdev", f"driver=null-co,node-name={name},size={size_bytes},"
                                      "read-zeroes=on"])
            return
        path = os.path.join(disk_dir, name + ".img")
        with open(path, "wb") as image:
            image.truncate(size_bytes)
        args.extend(["-drive", f"if=none,id={name},file={path},format=raw,cache=unsafe"])

    for c in NVME:
        bus = c["adapter"]
        device = f"nvme,serial={c['serial']},id={bus}"
        if c["subsystem"]:
            args.extend(["-device", f"nvme-subsys,id={bus}-subsys,nqn={c['subsystem']}"])
            device += f",subsys={bus}-subsys"
        if c["critical_warning"]:
            device += f",smart_critical_warning={c['critical_warning']}"
        args.extend(["-device", device])
        for ns in c["namespaces"]:
            drive = f"{bus}-ns{ns['nsid']}"
            backing(drive, ns["blocks"] * ns["block_size"], ns.get("backing"))
            sizes = ""
            if ns["block_size"] != 512:
                sizes = (f",logical_block_size={ns['block_size']}"
                         f",physical_block_size={ns['block_size']}")
            args.extend(["-device", f"nvme-ns,drive={drive},bus={bus},nsid={ns['nsid']},"
                                    f"eui64=0x{ns['eui64']}{sizes}"])
    for d in SATA:
        backing(d["name"], d["blocks"] * d["block_size"])
        args.extend(["-device", f"ide-hd,drive={d['name']},bus=ide.{d['port']},"
                                f"serial={d['serial']},model={d['model']},ver={d['firmware']},"
                                f"wwn=0x{d['wwn']},rotation_rate={d['rotation_rate']}"])
    # The SCSI adapters (the NVMe controllers are made above, AHCI is the
    # chipset's).
    for a in ADAPTERS:
        if a["qemu"] not in (None, "nvme"):
            args.extend(["-device", f"{a['qemu']},id={a['name']}"])
    for d in SCSI:
        backing(d["name"], d["blocks"] * d["block_size"])
        args.extend(["-device", f"scsi-hd,drive={d['name']},bus={d['adapter']}.0,"
                                f"serial={d['serial']},vendor={d['vendor']},"
                                f"product={d['product']},ver={d['revision']},wwn=0x{d['wwn']}"])
    return args


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "qemu-args":
        print("\n".join(qemu_args(sys.argv[2])))
    elif len(sys.argv) == 2 and sys.argv[1] == "modules":
        print(" ".join(modules()))
    elif len(sys.argv) == 2 and sys.argv[1] == "disk-count":
        print(disk_count())
    elif len(sys.argv) == 2 and sys.argv[1] == "gone":
        print(f"{GONE['serial']}:{GONE['nsid']}")
    elif len(sys.argv) == 2 and sys.argv[1] == "denied":
        print(",".join(DENIED))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
