#!/usr/bin/env python3
"""Copies the module files that the named modules need from MODULES_DIR into
DEST, each at its path relative to the modules directory, and prints those
paths, each after the modules it depends on, from modules.dep; a module built
into the kernel (modules.builtin: Debian 13's virtio_pci) needs none. A module
compressed with xz (Debian 13's) is written decompressed, as a plain .ko, so
that the guest's insmod need not read xz.
Usage: modules.py MODULES_DIR DEST NAME..."""
import lzma
import os
import shutil
import sys


def main():
    moddir, dest, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    deps = {}
    by_name = {}
    with open(os.path.join(moddir, "modules.dep")) as f:
        for line in f:
            path, _, rest = line.partition(":")
            deps[path] = rest.split()
            name = os.path.basename(path).split(".ko")[0]
            by_name[name] = path
            by_name[name.replace("-", "_")] = path
    builtin = set()
    try:
        with open(os.path.join(moddir, "modules.builtin")) as f:
            for line in f:
                name = os.path.basename(line.strip()).split(".ko")[0]
                builtin |= {name, name.replace("-", "_")}
    except FileNotFoundError:
        pass
    order, seen = [], set()

    def visit(path):
        if path in seen:
            return
        seen.add(path)
        for dep in deps[path]:
            visit(dep)
        order.append(path)

    for name in names:
        path = by_name.get(name) or by_name.get(name.replace("-", "_"))
        if path is None and (name in builtin or name.replace("-", "_") in builtin):
            continue
        if path is None:
            sys.exit(f"modules.py: no module {name} in {moddir}/modules.dep")
        visit(path)
    copied = []
    for path in order:
        if path.endswith(".ko.xz"):
            rel, opener = path[:-len(".xz")], lzma.open
        elif path.endswith(".ko"):
            rel, opener = path, open
        else:
            sys.exit(f"modules.py: {path} is neither a .ko nor a .ko.xz file")
        os.makedirs(os.path.join(dest, os.path.dirname(rel)), exist_ok=True)
        with opener(os.path.join(moddir, path), "rb") as src, \
                open(os.path.join(dest, rel), "wb") as out:
            shutil.copyfileobj(src, out)
        copied.append(rel)
    print("\n".join(copied))


if __name__ == "__main__":
    main()
