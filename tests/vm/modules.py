#!/usr/bin/env python3
"""Prints the module files (relative to the modules directory) that the named
modules need, each after the modules it depends on, from modules.dep.
Usage: modules.py MODULES_DIR NAME..."""
import os
import sys


def main():
    moddir, names = sys.argv[1], sys.argv[2:]
    deps = {}
    by_name = {}
    with open(os.path.join(moddir, "modules.dep")) as f:
        for line in f:
            path, _, rest = line.partition(":")
            deps[path] = rest.split()
            name = os.path.basename(path).split(".ko")[0]
            by_name[name] = path
            by_name[name.replace("-", "_")] = path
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
        if path is None:
            sys.exit(f"modules.py: no module {name} in {moddir}/modules.dep")
        visit(path)
    print("\n".join(order))


if __name__ == "__main__":
    main()
