#!/usr/bin/env bash
# The release binary on Debian 12's own kernel: boots an initramfs holding the
# binary, busybox, the storage modules and the reference tools under QEMU with
# the storage of tests/vm/storage.py (NVMe namespaces, SATA drives on AHCI,
# SCSI disks behind virtio-scsi and two emulated SAS adapters), runs the
# tool's commands and the references in the guest (tests/vm/guest-init.sh),
# copies the results out through a second serial port and checks them on the
# host against that table and the references (tests/vm/check.py).
# Downloads and the unpacked kernel are kept in build/vm between runs.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
VM=$ROOT/build/vm
BIN=${VARDEX_BIN:-$ROOT/build/release/projects/ZSDIAGCLI/vardex}
DEBS=$VM/debs
BOOT_SECONDS=${VM_BOOT_SECONDS:-600}

# Debian packages unpacked into the guest: busybox, the PCI id database laid
# out as Debian lays it out (hwdata's link to pci.ids' file), the references
# with the libraries the host may lack, and util-linux for its setpriv
# (busybox's cannot drop a capability from the bounding set).
GUEST_PACKAGES="busybox-static pci.ids hwdata nvme-cli libnvme1 libjson-c5 sg3-utils
                libsgutils2-1.46-2 smartmontools libcap-ng0 util-linux"
STORAGE="python3 $ROOT/tests/vm/storage.py"
# The storage modules the adapters of the table need; their dependencies come
# from modules.dep.
MODULES=$($STORAGE modules)
REFERENCE_TOOLS="usr/sbin/nvme usr/bin/sg_inq usr/bin/sg_vpd usr/bin/sg_readcap usr/sbin/smartctl"
# Other programs the guest runs: util-linux's setpriv, as /usr/bin/setpriv
# (busybox's own comes first on the guest's PATH).
GUEST_TOOLS="usr/bin/setpriv"

log() { printf 'vm-test: %s\n' "$*"; }
die() { printf 'vm-test: error: %s\n' "$*" >&2; exit 1; }

[ -x "$BIN" ] || die "no release binary at $BIN (make build)"
mkdir -p "$DEBS"

# apt-get download into the cache, updating the package lists once when a
# name is not found in them.
download() {
    local missing=() p
    for p in "$@"; do
        compgen -G "$DEBS/${p}_*.deb" >/dev/null || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    log "downloading ${missing[*]}"
    (cd "$DEBS" && timeout 300 apt-get -o APT::Sandbox::User=root download "${missing[@]}") ||
        { timeout 300 apt-get update >/dev/null &&
          (cd "$DEBS" && timeout 300 apt-get -o APT::Sandbox::User=root download "${missing[@]}"); } ||
        die "apt-get download ${missing[*]} failed"
}

# The kernel: the image package that linux-image-amd64 depends on.
KERNEL_DEB=$(compgen -G "$DEBS/linux-image-6.1.*-amd64_*.deb" | head -n 1 || true)
if [ -z "$KERNEL_DEB" ]; then
    kernel_pkg=$(timeout 60 apt-cache depends linux-image-amd64 2>/dev/null |
                 awk '/Depends: linux-image-6/ {print $2; exit}')
    if [ -z "$kernel_pkg" ]; then
        timeout 300 apt-get update >/dev/null
        kernel_pkg=$(timeout 60 apt-cache depends linux-image-amd64 |
                     awk '/Depends: linux-image-6/ {print $2; exit}')
    fi
    [ -n "$kernel_pkg" ] || die "no kernel package behind linux-image-amd64"
    download "$kernel_pkg"
    KERNEL_DEB=$(compgen -G "$DEBS/${kernel_pkg}_*.deb" | head -n 1)
fi
download $GUEST_PACKAGES

# Unpacked once per package file; modules.dep made by depmod, as the
# package's own postinst would.
KDIR=$VM/kernel
if [ "$(cat "$KDIR/.from" 2>/dev/null)" != "$(basename "$KERNEL_DEB")" ]; then
    log "unpacking $(basename "$KERNEL_DEB")"
    rm -rf "$KDIR" && mkdir -p "$KDIR"
    timeout 300 dpkg-deb -x "$KERNEL_DEB" "$KDIR"
    KVER=$(ls "$KDIR/lib/modules")
    timeout 120 depmod -b "$KDIR" "$KVER"
    basename "$KERNEL_DEB" >"$KDIR/.from"
fi
KVER=$(ls "$KDIR/lib/modules")
VMLINUZ=$KDIR/boot/vmlinuz-$KVER

PKGROOT=$VM/pkgroot
rm -rf "$PKGROOT" && mkdir -p "$PKGROOT"
for p in $GUEST_PACKAGES; do
    timeout 60 dpkg-deb -x "$(compgen -G "$DEBS/${p}_*.deb" | head -n 1)" "$PKGROOT"
done

# The initramfs tree.
RFS=$VM/rootfs
rm -rf "$RFS"
mkdir -p "$RFS"/{bin,sbin,dev,proc,sys,tmp,etc,usr/bin,usr/sbin,usr/share/misc,usr/share/hwdata}
mkdir -p "$RFS"/lib/x86_64-linux-gnu "$RFS"/lib64 "$RFS/lib/modules/$KVER"
cp "$PKGROOT/bin/busybox" "$RFS/bin/busybox"
cp "$ROOT/tests/vm/guest-init.sh" "$RFS/init"
chmod 755 "$RFS/init"
cp "$BIN" "$RFS/usr/bin/vardex"
cp "$PKGROOT/usr/share/misc/pci.ids" "$RFS/usr/share/misc/pci.ids"
cp -P "$PKGROOT/usr/share/hwdata/pci.ids" "$RFS/usr/share/hwdata/pci.ids"
[ -L "$RFS/usr/share/hwdata/pci.ids" ] || die "hwdata's pci.ids is no longer a link"
for t in $REFERENCE_TOOLS $GUEST_TOOLS; do
    cp "$PKGROOT/$t" "$RFS/$t"
done

# Every binary with the shared libraries it links, the unpacked packages'
# libraries first.
LIBPATH=$PKGROOT/lib/x86_64-linux-gnu:$PKGROOT/usr/lib/x86_64-linux-gnu
for exe in "$RFS/usr/bin/vardex" $(printf "$RFS/%s " $REFERENCE_TOOLS $GUEST_TOOLS); do
    LD_LIBRARY_PATH=$LIBPATH timeout 30 ldd "$exe" >"$VM/ldd.out" ||
        die "ldd $exe failed"
    if grep -q 'not found' "$VM/ldd.out"; then
        cat "$VM/ldd.out" >&2
        die "a library of $exe is missing"
    fi
    awk '/=> \// {print $3} /^\t\/lib/ {print $1}' "$VM/ldd.out" | while read -r lib; do
        cp -L "$lib" "$RFS/lib/x86_64-linux-gnu/$(basename "$lib")"
    done
done
ln -sf ../lib/x86_64-linux-gnu/ld-linux-x86-64.so.2 "$RFS/lib64/ld-linux-x86-64.so.2"

# The modules with their dependencies, in the order insmod loads them.
python3 "$ROOT/tests/vm/modules.py" "$KDIR/lib/modules/$KVER" $MODULES >"$VM/modules.list"
: >"$RFS/etc/modules.order"
while read -r rel; do
    mkdir -p "$RFS/lib/modules/$KVER/$(dirname "$rel")"
    cp "$KDIR/lib/modules/$KVER/$rel" "$RFS/lib/modules/$KVER/$rel"
    echo "/lib/modules/$KVER/$rel" >>"$RFS/etc/modules.order"
done <"$VM/modules.list"

log "packing the initramfs"
(cd "$RFS" && find . | sort | timeout 120 "$PKGROOT/bin/busybox" cpio -o -H newc -R 0:0 2>/dev/null) |
    gzip -1 >"$VM/initramfs.gz"

# The storage of the table (tests/vm/storage.py), every disk and namespace of
# a size in blocks of its own; the disk images are sparse files, new for every
# run:
# - four NVMe controllers: one with a namespace of more than 2^32 blocks
#   (backed by a block device that reads zeroes); one inside a
#   multi-controller subsystem, so that the kernel's native multipath makes a
#   head node (nvmeXnY) beside the hidden per-path disk (nvmeXcYnZ); one with
#   namespaces 2 and 3 only and critical-warning bits 0 to 3 set; one with a
#   namespace of 4096-byte blocks and critical-warning bit 4 alone set;
# - a SATA disk and a SATA SSD on the chipset's AHCI controller;
# - a SCSI disk each on virtio-scsi and on QEMU's two emulated SAS adapters,
#   megasas and mptsas1068 (whose driver attaches a disk only when it has a
#   SAS address, its world-wide name).
# The kernel command line tells the guest how many disks to wait for, which
# namespace's node to remove before its last report and which disk's node
# root may not open in one report.
DISKS=$VM/disks
rm -rf "$DISKS" && mkdir -p "$DISKS"
storage_args=$($STORAGE qemu-args "$DISKS") || die "tests/vm/storage.py failed"
mapfile -t STORAGE_ARGS <<<"$storage_args"
QEMU_ARGS=(
    -machine q35 -accel tcg,thread=multi -smp 2 -m 1024 -nic none -nographic -no-reboot
    -kernel "$VMLINUZ" -initrd "$VM/initramfs.gz"
    -append "console=ttyS0 quiet panic=-1 rdinit=/init vdx_disks=$($STORAGE disk-count) vdx_gone=$($STORAGE gone) vdx_denied=$($STORAGE denied)"
    -serial "file:$VM/console.log"
    -chardev "file,id=results,path=$VM/results.b64" -device isa-serial,chardev=results
    "${STORAGE_ARGS[@]}"
)

rm -f "$VM/console.log" "$VM/results.b64"
rm -rf "$VM/results"
log "booting (log in $VM/console.log)"
start=$(date +%s)
rc=0
timeout "$BOOT_SECONDS" qemu-system-x86_64 "${QEMU_ARGS[@]}" </dev/null >"$VM/qemu.out" 2>&1 || rc=$?
log "guest ran $(( $(date +%s) - start )) s (qemu exit status $rc)"
if [ "$rc" -ne 0 ]; then
    tail -n 40 "$VM/console.log" >&2 || true
    cat "$VM/qemu.out" >&2
    die "qemu failed or timed out"
fi

mkdir -p "$VM/results"
timeout 60 python3 "$ROOT/tests/vm/check.py" --unpack "$VM/results.b64" "$VM/results" ||
    { tail -n 40 "$VM/console.log" >&2; die "no results came out of the guest"; }
timeout 120 python3 "$ROOT/tests/vm/check.py" --pci-ids "$PKGROOT/usr/share/misc/pci.ids" \
    --vardex "$BIN" "$VM/results"
