#!/usr/bin/env python3
"""Checks the layer order of the source tree.

Every C++ file under projects/, tests/, bench/ and fuzz/ belongs to the
module folder of the table below (the longest folder that holds it). A
quoted include may name a header of its own module or of a module listed as
lower (directly or through another lower module); any other include points
upward or sideways and fails. Two headers of one name anywhere in the tree
fail as well: with flat includes the first folder on the include path would
win.

The product, the simulated system (tests/sim, tests/demo) and the programs
built on it (bench/, fuzz/) build without the test framework: a file of
theirs that includes a GoogleTest header, itself or through the headers it
includes, fails. The programs reach tests/ only through the headers of the
simulated system: any other header under tests/ they include fails.

Run by hand from anywhere: python3 tests/layers/checklayers.py [ROOT]
Exit status 0 when the tree is clean, 1 with one line per fault otherwise.
"""

import os
import re
import sys

# module folder -> (layer rank, modules directly below it that it may include).
# A module may include only modules of a lower rank; the allowed set is the
# listed modules together with everything they may include.
LAYERS = {
    "projects/COMMON": (0, []),
    "projects/KORALMOD": (1, ["projects/COMMON"]),
    "projects/SYSMOD": (1, ["projects/COMMON"]),
    "projects/COMMANDMOD": (2, ["projects/KORALMOD", "projects/SYSMOD"]),
    "projects/STORAGEMOD/schema": (3, ["projects/COMMANDMOD"]),
    "projects/STORAGEMOD/operations": (4, ["projects/STORAGEMOD/schema"]),
    "projects/DIAGNOSTICMOD/operations": (5, ["projects/STORAGEMOD/operations"]),
    "projects/FLASHMOD/operations": (5, ["projects/STORAGEMOD/operations"]),
    "projects/ZSDIAGCLI/startup": (6, ["projects/DIAGNOSTICMOD/operations", "projects/FLASHMOD/operations"]),
    "projects/LIBOSTRAPLN": (7, ["projects/ZSDIAGCLI/startup"]),
    "projects/ZSDIAGCLI": (8, ["projects/LIBOSTRAPLN"]),
    # Test support and the tests of each module, each just above what it uses.
    "tests/testutil": (1, ["projects/COMMON"]),
    "tests/agent": (1, []),
    # The simulated system (without the test framework) and its test fixtures.
    "tests/sim": (2, ["projects/SYSMOD", "tests/testutil"]),
    "tests/simtest": (3, ["tests/sim"]),
    "tests/COMMON": (2, ["projects/COMMON", "tests/testutil"]),
    "tests/KORALMOD": (2, ["projects/KORALMOD", "tests/testutil"]),
    "tests/SYSMOD": (4, ["projects/SYSMOD", "tests/simtest", "tests/testutil"]),
    "tests/COMMANDMOD": (5, ["projects/COMMANDMOD", "tests/SYSMOD", "tests/KORALMOD"]),
    "tests/STORAGEMOD/schema": (6, ["projects/STORAGEMOD/schema", "tests/COMMANDMOD"]),
    "tests/STORAGEMOD/operations": (7, ["projects/STORAGEMOD/operations", "tests/STORAGEMOD/schema"]),
    "tests/DIAGNOSTICMOD": (8, ["projects/DIAGNOSTICMOD/operations", "tests/STORAGEMOD/operations"]),
    "tests/FLASHMOD": (8, ["projects/FLASHMOD/operations", "tests/STORAGEMOD/operations"]),
    # The demo and scaled servers and the demo program on the tool's front end.
    "tests/demo": (9, ["tests/sim", "projects/ZSDIAGCLI"]),
    "tests/LIBOSTRAPLN": (10, ["projects/LIBOSTRAPLN", "tests/STORAGEMOD/operations", "tests/demo"]),
    "tests/ZSDIAGCLI": (11, ["projects/ZSDIAGCLI", "tests/DIAGNOSTICMOD", "tests/FLASHMOD",
                             "tests/STORAGEMOD/operations", "tests/demo"]),
    # The benchmark and the fuzz targets, on the simulated system.
    "bench": (10, ["projects/ZSDIAGCLI", "tests/demo"]),
    "fuzz": (10, ["projects/ZSDIAGCLI", "tests/demo"]),
}

# The modules built without the test framework: every module of projects/ and these.
WITHOUT_TEST_FRAMEWORK = ("tests/sim", "tests/demo", "bench", "fuzz")
# The simulated system, and the programs that reach tests/ only through its headers.
SIMULATED_SYSTEM = ("tests/sim", "tests/demo")
ON_SIMULATED_SYSTEM = ("bench", "fuzz")

TOP_FOLDERS = ("projects", "tests", "bench", "fuzz")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
HEADER_SUFFIXES = (".h", ".hpp")
INCLUDE = re.compile(r'\s*#\s*include\s*"([^"]+)"')
TEST_FRAMEWORK = re.compile(r'\s*#\s*include\s*[<"]((?:gtest|gmock)/[^>"]+)[>"]')


def table_faults(layers):
    """Faults of the table itself: unknown or not strictly lower modules."""
    faults = []
    for module, (rank, lower) in sorted(layers.items()):
        for below in lower:
            if below not in layers:
                faults.append("layer table: %s lists unknown module %s" % (module, below))
            elif layers[below][0] >= rank:
                faults.append(
                    "layer table: %s (layer %d) lists %s (layer %d), which is not lower"
                    % (module, rank, below, layers[below][0]))
    return faults


def allowed_modules(layers):
    """Each module with the set it may include: itself and everything below."""
    allowed = {}

    def closure(module):
        if module not in allowed:
            allowed[module] = {module}
            for below in layers[module][1]:
                if below in layers:
                    allowed[module] |= closure(below)
        return allowed[module]

    for module in layers:
        closure(module)
    return allowed


def module_of(path, layers):
    """The longest module folder holding path (relative, '/'-separated)."""
    best = None
    for module in layers:
        if path.startswith(module + "/") and (best is None or len(module) > len(best)):
            best = module
    return best


def source_files(root):
    files = []
    for top in TOP_FOLDERS:
        for folder, dirs, names in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    full = os.path.join(folder, name)
                    files.append(os.path.relpath(full, root).replace(os.sep, "/"))
    return files


def resolve(include, including, headers, by_name):
    """The header an include names: relative to the including file first, then
    the one header whose path ends with the include text; None when the tree
    holds no such header (a system or library header)."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including), include))
    beside = beside.replace(os.sep, "/")
    if beside in headers:
        return beside
    for header in by_name.get(os.path.basename(include), []):
        if header == include or header.endswith("/" + include):
            return header
    return None


def without_test_framework(module):
    return module.startswith("projects/") or module in WITHOUT_TEST_FRAMEWORK


def read_includes(root, files, headers, by_name):
    """path -> [(line number, include text, resolved header or None, framework include)]."""
    includes = {}
    for path in files:
        found = []
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                framework = TEST_FRAMEWORK.match(line)
                if framework:
                    found.append((number, framework.group(1), None, True))
                    continue
                match = INCLUDE.match(line)
                if match:
                    found.append((number, match.group(1),
                                  resolve(match.group(1), path, headers, by_name), False))
        includes[path] = found
    return includes


def framework_reach(includes):
    """header -> the test framework header it includes, itself or through the headers it
    includes, as a chain "a.h -> b.h -> gtest/gtest.h"; None when it reaches none."""
    reach = {}

    def visit(header):
        if header in reach:
            return reach[header]
        reach[header] = None  # a cycle reaches nothing more
        for _, text, target, framework in includes.get(header, []):
            if framework:
                reach[header] = text
                break
            if target is not None:
                below = visit(target)
                if below is not None:
                    reach[header] = target + " -> " + below
                    break
        return reach[header]

    for header in includes:
        visit(header)
    return reach


def check(root, layers=LAYERS):
    faults = table_faults(layers)
    allowed = allowed_modules(layers)
    files = source_files(root)
    headers = set(f for f in files if f.endswith(HEADER_SUFFIXES))

    by_name = {}
    for header in sorted(headers):
        by_name.setdefault(os.path.basename(header), []).append(header)
    for name, paths in sorted(by_name.items()):
        if len(paths) > 1:
            faults.append("header name %s used more than once: %s" % (name, ", ".join(paths)))

    includes = read_includes(root, files, headers, by_name)
    reach = framework_reach(includes)
    for path in files:
        module = module_of(path, layers)
        if module is None:
            faults.append("%s: folder not in the layer table of %s" % (path, __file__))
            continue
        for number, text, target, framework in includes[path]:
            if without_test_framework(module):
                through = None
                if framework:
                    through = text
                elif target is not None and reach.get(target) is not None:
                    through = target + " -> " + reach[target]
                if through is not None:
                    faults.append("%s:%d: reaches the test framework (%s); %s builds without it"
                                  % (path, number, through, module))
                    continue
            if target is None:
                continue
            target_module = module_of(target, layers)
            if (module in ON_SIMULATED_SYSTEM and target.startswith("tests/")
                    and target_module not in SIMULATED_SYSTEM):
                faults.append('%s:%d: includes "%s" of %s; %s reaches tests/ only through %s'
                              % (path, number, text, target_module, module,
                                 ", ".join(SIMULATED_SYSTEM)))
                continue
            if target_module is None or target_module in allowed[module]:
                continue
            faults.append(
                '%s:%d: includes "%s" of %s (layer %d); %s (layer %d) may include only %s'
                % (path, number, text, target_module, layers[target_module][0],
                   module, layers[module][0], ", ".join(sorted(allowed[module]))))
    return faults, len(files)


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    root = os.path.abspath(root)
    faults, count = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print("layer check: %d fault(s) in %s" % (len(faults), root))
        return 1
    print("layer check: %d files in %d modules, no include upward, no header name twice, "
          "no test framework where none is built" % (count, len(LAYERS)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
