#!/usr/bin/env bash
# The release binary on the host release's own kernel (Debian 12's 6.1, Debian
# 13's 6.12): boots an initramfs holding the binary, busybox, the storage
# modules and the reference tools, all from the host release's packages, under
# QEMU with the storage of tests/vm/storage.py (NVMe namespaces, SATA drives on
# AHCI, SCSI disks behind virtio-scsi and two emulated SAS adapters), runs the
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
# out as Debian lays it out (hwdata's link to pci.ids' file), the references,
# and util-linux for its setpriv (busybox's cannot drop a capability from the
# bounding set). The shared libraries of these that the host lacks come from
# the packages they depend on (resolve_libraries), whatever the release names
# them.
GUEST_PACKAGES="busybox-static pci.ids hwdata nvme-cli sg3-utils smartmontools util-linux"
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

# The package file of a package in the cache.
deb_of() { compgen -G "$DEBS/${1}_*.deb" | head -n 1; }

# The kernel: the image package that linux-image-amd64 depends on in the host
# release (6.1 on Debian 12, 6.12 on Debian 13).
kernel_package() {
    timeout 60 apt-cache depends linux-image-amd64 2>/dev/null |
        awk '/Depends: linux-image-[0-9]/ {print $2; exit}'
}
kernel_pkg=$(kernel_package)
if [ -z "$kernel_pkg" ]; then
    timeout 300 apt-get update >/dev/null
    kernel_pkg=$(kernel_package)
fi
[ -n "$kernel_pkg" ] || die "no kernel package behind linux-image-amd64"
download "$kernel_pkg" $GUEST_PACKAGES
KERNEL_DEB=$(deb_of "$kernel_pkg")

# Unpacked once per package file; modules.dep made by depmod, as the
# package's own postinst would. Debian 13's package keeps the modules in
# usr/lib/modules, where its depmod -b does not look: lib/modules is made a
# link to them, as the merged /usr of an installed system has it.
KDIR=$VM/kernel
if [ "$(cat "$KDIR/.from" 2>/dev/null)" != "$(basename "$KERNEL_DEB")" ]; then
    log "unpacking $(basename "$KERNEL_DEB")"
    rm -rf "$KDIR" && mkdir -p "$KDIR"
    timeout 300 dpkg-deb -x "$KERNEL_DEB" "$KDIR"
    if [ ! -d "$KDIR/lib/modules" ] && [ -d "$KDIR/usr/lib/modules" ]; then
        mkdir -p "$KDIR/lib" && ln -s ../usr/lib/modules "$KDIR/lib/modules"
    fi
    KVER=$(ls "$KDIR/lib/modules")
    timeout 120 depmod -b "$KDIR" "$KVER"
    basename "$KERNEL_DEB" >"$KDIR/.from"
fi
KVER=$(ls "$KDIR/lib/modules")
VMLINUZ=$KDIR/boot/vmlinuz-$KVER

PKGROOT=$VM/pkgroot
rm -rf "$PKGROOT" && mkdir -p "$PKGROOT"
unpack() {
    local p
    for p in "$@"; do
        timeout 60 dpkg-deb -x "$(deb_of "$p")" "$PKGROOT"
    done
}
unpack $GUEST_PACKAGES
# busybox: bin/busybox on Debian 12, usr/bin/busybox on Debian 13.
BUSYBOX=$(compgen -G "$PKGROOT/usr/bin/busybox" || compgen -G "$PKGROOT/bin/busybox") ||
    die "busybox-static holds no busybox"

# The binaries of the guest, and the shared libraries they link, the unpacked
# packages' first.
BINARIES="$BIN $(printf "$PKGROOT/%s " $REFERENCE_TOOLS $GUEST_TOOLS)"
LIBPATH=$PKGROOT/lib/x86_64-linux-gnu:$PKGROOT/usr/lib/x86_64-linux-gnu
libraries_not_found() {
    local exe
    for exe in $BINARIES; do
        LD_LIBRARY_PATH=$LIBPATH timeout 30 ldd "$exe" || die "ldd $exe failed"
    done | awk '/ => not found/ {print $1}' | sort -u
}
# The package file's dependencies (Depends and Pre-Depends, the first of each
# set of alternatives), by name.
dependencies() {
    dpkg-deb -f "$1" Depends Pre-Depends | sed -E 's/^(Pre-)?Depends: //' | tr ',' '\n' |
        sed -E 's/\|.*//; s/\(.*\)//; s/:[a-z]+//; s/[[:space:]]//g' | grep -v '^$' || true
}
installed() {
    case $(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null) in
    ii*) return 0 ;;
    esac
    return 1
}
# Each library a binary needs that neither the host nor the unpacked packages
# hold: the packages those depend on and the host lacks are downloaded, and
# the ones holding such a library unpacked, until none is missing (a library's
# own libraries come in the next round).
resolve_libraries() {
    local packages=$GUEST_PACKAGES missing candidates added p d
    while :; do
        missing=$(libraries_not_found) || exit 1
        [ -n "$missing" ] || break
        candidates=
        for p in $packages; do
            for d in $(dependencies "$(deb_of "$p")"); do
                case " $packages $candidates " in *" $d "*) continue ;; esac
                installed "$d" || candidates="$candidates $d"
            done
        done
        [ -n "$candidates" ] ||
            die "no package the guest's packages depend on holds $(echo $missing)"
        download $candidates
        added=
        for p in $candidates; do
            # grep reads the whole list: with -q, an early exit could make
            # the pipe fail.
            if dpkg-deb -c "$(deb_of "$p")" | awk '{sub(/.*\//, "", $6); print $6}' |
                grep -xF "$missing" >/dev/null; then
                added="$added $p"
            fi
        done
        [ -n "$added" ] ||
            die "none of$candidates holds $(echo $missing)"
        log "libraries from$added"
        unpack $added
        packages="$packages$added"
    done
}
resolve_libraries

# The initramfs tree. Its folders and files get their modes below, whatever
# the umask they were made under.
RFS=$VM/rootfs
rm -rf "$RFS"
mkdir -p "$RFS"/{bin,sbin,dev,proc,sys,tmp,etc,usr/bin,usr/sbin,usr/share/misc,usr/share/hwdata}
mkdir -p "$RFS"/lib/x86_64-linux-gnu "$RFS"/lib64 "$RFS/lib/modules/$KVER"
cp "$BUSYBOX" "$RFS/bin/busybox"
cp "$ROOT/tests/vm/guest-init.sh" "$RFS/init"
chmod 755 "$RFS/init"
cp "$BIN" "$RFS/usr/bin/vardex"
cp "$PKGROOT/usr/share/misc/pci.ids" "$RFS/usr/share/misc/pci.ids"
cp -P "$PKGROOT/usr/share/hwdata/pci.ids" "$RFS/usr/share/hwdata/pci.ids"
[ -L "$RFS/usr/share/hwdata/pci.ids" ] || die "hwdata's pci.ids is no longer a link"
for t in $REFERENCE_TOOLS $GUEST_TOOLS; do
    cp "$PKGROOT/$t" "$RFS/$t"
done

# The shared libraries every binary links, the unpacked packages' first.
for exe in $BINARIES; do
    LD_LIBRARY_PATH=$LIBPATH timeout 30 ldd "$exe" >"$VM/ldd.out" || die "ldd $exe failed"
    awk '/=> \// {print $3} /^\t\/lib/ {print $1}' "$VM/ldd.out" | while read -r lib; do
        cp -L "$lib" "$RFS/lib/x86_64-linux-gnu/$(basename "$lib")"
    done
done
ln -sf ../lib/x86_64-linux-gnu/ld-linux-x86-64.so.2 "$RFS/lib64/ld-linux-x86-64.so.2"

# The modules with their dependencies, in the order insmod loads them, each
# as a plain .ko (Debian 13 compresses them with xz).
python3 "$ROOT/tests/vm/modules.py" "$KDIR/lib/modules/$KVER" "$RFS/lib/modules/$KVER" \
    $MODULES >"$VM/modules.list" || die "tests/vm/modules.py failed"
sed "s|^|/lib/modules/$KVER/|" "$VM/modules.list" >"$RFS/etc/modules.order"

# Every folder 0755 (/tmp 1777), every file 0755 where its owner may run it,
# else 0644: the user the guest runs the tool as must reach /bin/sh, the
# tool and their libraries also when this ran under a umask such as 077.
find "$RFS" -type d -exec chmod 0755 {} +
chmod 1777 "$RFS/tmp"
find "$RFS" -type f -perm -u+x -exec chmod 0755 {} +
find "$RFS" -type f ! -perm -u+x -exec chmod 0644 {} +

log "packing the initramfs"
(cd "$RFS" && find . | sort | timeout 120 "$BUSYBOX" cpio -o -H newc -R 0:0 2>/dev/null) |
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
