#!/usr/bin/env python3
"""Checks the README's run-time packages against what the tool links.

runtimepackages_test.py VARDEX README reads the `apt-get install` line of the
README's section on servers and fails unless every shared library that ldd
lists for VARDEX, outside the C and C++ run-time, belongs (dpkg -S) to a
package that line names, and the line names no package but those and the PCI
id database (hwdata). A package is named also by a name it provides, as apt
installs it for that name: Debian 13's libsafec3t64 for libsafec3, say. The
sanitizers' run-times of a test build are left out with the C and C++
run-time: the release build links none of them.

It also fails on any `apt-get install` in the README's code (a block or an
inline span) without -y: where apt would install more than the line names it
asks first, and where no one answers, as in a script, it aborts.
"""

import os
import re
import subprocess
import sys

# Libraries every C++ program links, from libc6, libstdc++6 and libgcc-s1, and
# the sanitizers' run-times (libasan8, libubsan1, libtsan2) of the test builds.
RUNTIME = re.compile(r"^(linux-vdso|ld-linux|libc|libm|libstdc\+\+|libgcc_s|libpthread|libdl|"
                     r"librt|libasan|libubsan|libtsan)\.so")
# Needed at run time, linked by none: the PCI id database the discovery names
# adapters from.
DATA_PACKAGES = {"hwdata"}
# apt-get's options that answer its question yes.
YES_OPTIONS = {"-y", "--yes", "--assume-yes"}
CODE_SPAN = re.compile(r"`([^`]+)`")
# Where one command of a shell line ends.
COMMAND_END = re.compile(r"&&|\|\||[;|)]")


def readme_packages(path):
    """The packages of the first `apt-get install` line in a code block of the
    section whose heading names servers; None when there is none."""
    section = False
    in_block = False
    with open(path, encoding="utf-8") as readme:
        for line in readme:
            if line.startswith("#"):
                section = "server" in line.lower()
            elif line.startswith("```"):
                in_block = not in_block
            elif section and in_block and "apt-get install" in line:
                words = line.split("apt-get install", 1)[1].split()
                return {word for word in words if not word.startswith("-")}
    return None


def unanswered_installs(path):
    """Line number and text of each `apt-get install` in the README's code
    (blocks, and inline spans outside them) whose options hold no -y."""
    found = []
    in_block = False
    with open(path, encoding="utf-8") as readme:
        for number, line in enumerate(readme, 1):
            if line.lstrip().startswith("```"):
                in_block = not in_block
                continue
            for code in [line] if in_block else CODE_SPAN.findall(line):
                for command in code.split("apt-get install")[1:]:
                    words = COMMAND_END.split(command, 1)[0].split()
                    if not YES_OPTIONS & set(words):
                        found.append((number, code.strip()))
    return found


def linked_libraries(binary):
    """Name and path of every shared library ldd lists with a path."""
    listing = subprocess.run(["ldd", binary], capture_output=True, text=True, check=True)
    libraries = []
    for line in listing.stdout.splitlines():
        match = re.match(r"\s*(\S+)\s+=>\s+(/\S+)", line)
        if match:
            libraries.append((match.group(1), match.group(2)))
        elif line.strip() and not re.match(r"\s*(linux-vdso|/\S*ld-linux)", line):
            raise RuntimeError("ldd: " + line.strip())
    return libraries


def owning_package(path):
    """The Debian package that holds path (tried as given, resolved, and with
    or without /usr, since the library folders are merged); None if none."""
    candidates = []
    for form in (path, os.path.realpath(path)):
        candidates.append(form)
        candidates.append(form[4:] if form.startswith("/usr/") else "/usr" + form)
    for candidate in candidates:
        query = subprocess.run(["dpkg", "-S", candidate], capture_output=True, text=True)
        if query.returncode == 0:
            # "libsafec3:amd64: /usr/lib/..." - the package, without its architecture.
            return query.stdout.split(": ", 1)[0].split(",")[0].split(":")[0].strip()
    return None


def provided_names(package):
    """The names the installed package provides (dpkg's Provides field,
    without versions)."""
    query = subprocess.run(["dpkg-query", "-W", "-f=${Provides}", package],
                           capture_output=True, text=True)
    if query.returncode != 0:
        return set()
    return {entry.split("(")[0].strip() for entry in query.stdout.split(",") if entry.strip()}


def main(binary, readme):
    named = readme_packages(readme)
    if not named:
        print("FAILED README: no `apt-get install` line in a section on servers")
        return 1
    failures = []
    needed = set(DATA_PACKAGES)
    for name, path in linked_libraries(binary):
        if RUNTIME.match(name):
            continue
        package = owning_package(path)
        if package is None:
            failures.append("%s (%s) belongs to no Debian package" % (name, path))
            continue
        names = {package} | provided_names(package)
        needed |= names
        print("%s: %s" % (name, " or ".join(sorted(names))))
        if not names & named:
            failures.append("%s links %s of %s, which the README does not name" %
                            (os.path.basename(binary), name, package))
    for package in sorted(named - needed):
        failures.append("the README names %s, which %s does not need" %
                        (package, os.path.basename(binary)))
    for number, code in unanswered_installs(readme):
        failures.append("README:%d: `apt-get install` without -y, which a script cannot answer: "
                        "%s" % (number, code))
    for failure in failures:
        print("FAILED " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: runtimepackages_test.py VARDEX README")
    sys.exit(main(sys.argv[1], sys.argv[2]))
