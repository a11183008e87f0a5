#!/bin/busybox sh
# The guest's /init: loads the storage modules, waits for the disks, runs the
# tool's commands and the reference tools, then the runs that must fail
# cleanly (as a user other than root, with and without the NVMe nodes open to
# it, and in group disk with the disks' nodes as udev makes them; as root
# refused two disks' nodes, then every disk's; with a namespace's node
# removed), and
# writes everything as a base64 gzip tar between two marker lines to the
# second serial port. Powers off at the end whatever happened.
/bin/busybox --install -s /bin
export PATH=/bin:/sbin:/usr/bin:/usr/sbin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mkdir -p /tmp && mount -t tmpfs tmpfs /tmp

OUT=/tmp/out
mkdir -p $OUT/cmd $OUT/ref $OUT/sys $OUT/files

finish() {
    cd /tmp
    stty -F /dev/ttyS1 raw -echo clocal 2>/dev/null
    { echo VDX-RESULTS-BEGIN
      tar -c -C $OUT . | gzip -c | base64
      echo VDX-RESULTS-END; } >/dev/ttyS1
    sync
    poweroff -f
}

while read -r module; do
    insmod "$module" || echo "insmod $module failed" >>$OUT/sys/modules.err
done </etc/modules.order

# The disks the host attached (vdx_disks on the kernel command line): NVMe
# namespace heads and SATA and SCSI disks, each with its node. A device that
# does not come up ends the wait after 60 s; the host names it.
want=${vdx_disks:-1}
disks() { ls /sys/block | grep -E '^(sd[a-z]+|nvme[0-9]+n[0-9]+)$'; }
i=0
while [ $i -lt 60 ]; do
    have=$(disks | grep -c .)
    nodes=0
    for b in $(disks); do
        [ -b /dev/$b ] && nodes=$((nodes + 1))
    done
    [ "$have" -ge "$want" ] && [ "$nodes" -ge "$want" ] && break
    sleep 1
    i=$((i + 1))
done
echo "disks $have nodes $nodes of $want after $i s" >$OUT/sys/wait.txt
sleep 1

# What the machine holds, for the checks.
for d in /sys/bus/pci/devices/*; do
    drv=$(readlink $d/driver 2>/dev/null)
    echo "$(basename $d) $(cat $d/vendor) $(cat $d/device) $(cat $d/class) ${drv##*/}"
done >$OUT/sys/pci.txt
for b in /sys/block/*; do
    n=$(basename $b)
    {
        echo "path=$(readlink -f $b)"
        echo "size=$(cat $b/size)"
        echo "logical_block_size=$(cat $b/queue/logical_block_size)"
        [ -f $b/wwid ] && echo "wwid=$(cat $b/wwid 2>/dev/null)"
        [ -f $b/nsid ] && echo "nsid=$(cat $b/nsid 2>/dev/null)"
        [ -f $b/device/wwid ] && echo "device_wwid=$(cat $b/device/wwid 2>/dev/null)"
        [ -f $b/device/model ] && echo "model=$(cat $b/device/model 2>/dev/null)"
    } >$OUT/sys/block-$n.txt
    [ -f $b/device/vpd_pg80 ] && cat $b/device/vpd_pg80 >$OUT/sys/vpd80-$n.bin 2>/dev/null
done
# Each NVMe controller: its PCI function, serial number and the namespaces
# below it (a hidden per-path disk nvmeAcBnC stands for the head nvmeAnC).
for c in /sys/class/nvme/*; do
    echo "$(basename $c) $(basename $(readlink -f $c/device)) $(cat $c/serial)" \
        "$(cd $c && ls -d nvme*n* 2>/dev/null | tr '\n' ' ')"
done >$OUT/sys/nvme.txt
for h in /sys/class/scsi_host/*; do
    echo "$(basename $h) $(cat $h/proc_name) $(readlink -f $h)"
done >$OUT/sys/scsi_host.txt
find /dev >$OUT/sys/dev.txt
ls -l /dev >$OUT/sys/dev-long.txt

# run NAME COMMAND...: output, errors and exit status of one command.
run() {
    name=$1
    shift
    timeout 240 "$@" >$OUT/cmd/$name.out 2>$OUT/cmd/$name.err
    echo $? >$OUT/cmd/$name.rc
}
ref() {
    name=$1
    shift
    timeout 60 "$@" >$OUT/ref/$name 2>$OUT/ref/$name.err
    echo $? >$OUT/ref/$name.rc
}

cd $OUT/files
run usage vardex
run kvr-txt vardex -kvr -txt
run kvr vardex -kvr -f $OUT/files/kvr.zip
run ssd vardex -ssd -f $OUT/files/ssd.zip
run val vardex -val -f $OUT/files/kvr.zip -v
run val-ssd vardex -val -f $OUT/files/ssd.zip -v
run ctrlinfo vardex -ctrlinfo
run eventlog vardex -eventlog
run logs vardex -logs -f $OUT/files/logs.zip
run badopt vardex -no-such-option

ref nvme-list.json nvme list -o json
for c in /dev/nvme*; do
    n=${c#/dev/}
    case "${n#nvme}" in
    *n*) ref id-ns-$n.json nvme id-ns $c -o json ;;
    *)
        ref id-ctrl-$n.json nvme id-ctrl $c -o json
        ref smart-log-$n.json nvme smart-log $c -o json
        ;;
    esac
done
for d in /dev/sd*; do
    n=${d#/dev/}
    ref smartctl-i-$n.txt smartctl -i $d
    ref smartctl-a-$n.txt smartctl -a $d
    ref sg_inq-$n.txt sg_inq $d
    ref sg_readcap-$n.txt sg_readcap -l $d
    ref sg_vpd-80-$n.txt sg_vpd -p 0x80 $d
    ref sg_vpd-83-$n.txt sg_vpd -p 0x83 $d
done

# A user other than root: the tool may open no device node, so it must fail
# and leave no output file. The user is in group disk (6), which owns no node
# until the runs that give the disks' nodes to it.
printf 'root:x:0:0:root:/:/bin/sh\nvdxuser:x:1000:1000::/tmp/user:/bin/sh\n' >/etc/passwd
printf 'root:x:0:\ndisk:x:6:vdxuser\nvdxuser:x:1000:\n' >/etc/group
mkdir -p /tmp/user && chown 1000:1000 /tmp/user
run user-kvr su -s /bin/sh vdxuser -c 'cd /tmp/user && exec vardex -kvr -f /tmp/user/kvr.zip'
ls -a /tmp/user >$OUT/cmd/user-kvr.files
# The same user with every NVMe node open to it: only the SATA and SCSI
# disks' block nodes refuse it its opens now (the kernel still refuses it the
# NVMe admin commands), and a report without what lies behind them must
# still fail, in either form, and leave no output file.
chmod 0666 /dev/nvme*
ls -l /dev/nvme* >$OUT/cmd/user-nvme.dev
run user-nvme-kvr su -s /bin/sh vdxuser -c 'cd /tmp/user && exec vardex -kvr -f /tmp/user/kvr.zip'
run user-nvme-txt su -s /bin/sh vdxuser -c 'cd /tmp/user && exec vardex -kvr -txt'
ls -a /tmp/user >$OUT/cmd/user-nvme.files
# The same user, the disks' block and SCSI generic nodes as Debian's udev
# makes them (0660, group disk) and every NVMe node still open to it: every
# open succeeds, and the kernel refuses the commands a report sends (SG_IO's
# ATA pass-through, the NVMe admin command) to a caller without root's
# capabilities. The run must fail, in either form, and leave no output file.
chgrp 6 /dev/sd* /dev/sg*
chmod 0660 /dev/sd* /dev/sg*
ls -l /dev/sd* /dev/sg* /dev/nvme* >$OUT/cmd/disk-user.dev
su -s /bin/sh vdxuser -c id >$OUT/cmd/disk-user.id 2>&1
run disk-kvr su -s /bin/sh vdxuser -c 'cd /tmp/user && exec vardex -kvr -f /tmp/user/kvr.zip'
run disk-txt su -s /bin/sh vdxuser -c 'cd /tmp/user && exec vardex -kvr -txt'
ls -a /tmp/user >$OUT/cmd/disk-user.files
chgrp 0 /dev/sd* /dev/sg*
chmod 0600 /dev/sd* /dev/sg* /dev/nvme*

# Root that may not open some disks' block nodes (vdx_denied: their serial
# numbers, comma-separated): the nodes' mode 000 and the file-access
# capabilities dropped, as a container's device rules or a security module
# refuse root. The report must be written with every other drive, the nodes
# named, the exit status 1. Then the same with every disk's and namespace's
# block node refused.
denied=
for b in $(disks); do
    case $b in
    sd*)
        for serial in $(echo "${vdx_denied:-none}" | tr , ' '); do
            grep -q "$serial" /sys/block/$b/device/vpd_pg80 2>/dev/null && denied="$denied $b"
        done
        ;;
    esac
done
echo $denied >$OUT/sys/denied.txt
root_refused() {
    name=$1
    shift
    for b in "$@"; do chmod 000 /dev/$b; done
    for b in "$@"; do ls -l /dev/$b; done >$OUT/cmd/$name.dev
    run $name /usr/bin/setpriv --inh-caps=-dac_override,-dac_read_search \
        --bounding-set=-dac_override,-dac_read_search vardex -kvr -f $OUT/files/$name.zip
    for b in "$@"; do chmod 0600 /dev/$b; done
}
[ -n "$denied" ] && root_refused root-denied $denied
all=$(disks)
echo $all >$OUT/sys/all-denied.txt
root_refused root-all-denied $all

# A namespace whose node has gone (vdx_gone: controller serial and namespace
# id): the tool must not name a node that does not exist.
gone=
for c in /sys/class/nvme/*; do
    [ "$(sed 's/ *$//' $c/serial)" = "${vdx_gone%:*}" ] || continue
    for ns in $(cd $c && ls -d nvme*n* 2>/dev/null); do
        head=$(echo $ns | sed 's/^\(nvme[0-9]*\)c[0-9]*\(n[0-9]*\)$/\1\2/')
        [ "$(cat /sys/block/$head/nsid 2>/dev/null)" = "${vdx_gone#*:}" ] && gone=$head
    done
done
echo "$gone" >$OUT/sys/gone.txt
if [ -n "$gone" ]; then
    rm -f /dev/$gone
    run gone-kvr vardex -kvr -f $OUT/files/gone.zip
    find /dev >$OUT/sys/dev-gone.txt
fi
dmesg >$OUT/sys/dmesg.txt
finish
