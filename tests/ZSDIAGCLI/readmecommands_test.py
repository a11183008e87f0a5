#!/usr/bin/env python3
"""Runs every tool command line the README shows on the demo program.

readmecommands_test.py DEMO README runs, in one empty folder and in the order
they appear, each `ARGS='...'` example of README and each command in its code
(inline or in a block) that starts with "vardex" or the path of a built
vardex, on the demo program DEMO. Each must exit with the status the README's
exit-code table gives its command line (a command not in the table: 0) and
write nothing to standard error. A row of the table that cannot be read fails
the test, and so does a README without the table or without an example.
"""

import os
import re
import shlex
import subprocess
import sys
import tempfile

# The names a README command line may start the tool under.
TOOL_NAMES = ("vardex", "./vardex", "/usr/local/sbin/vardex",
              "./build/release/projects/ZSDIAGCLI/vardex", "build/release/projects/ZSDIAGCLI/vardex",
              "./build/demo/tests/vardex_demo", "build/demo/tests/vardex_demo")
ARGS_EXAMPLE = re.compile(r"ARGS='([^']*)'")
CODE_SPAN = re.compile(r"`([^`]+)`")
TABLE_ROW = re.compile(r"^\|(.*)\|\s*$")


def tool_arguments(text):
    """The arguments of a command line that starts the tool, else None."""
    try:
        words = shlex.split(text)
    except ValueError:
        return None
    if not words or words[0] not in TOOL_NAMES:
        return None
    return words[1:]


def read_readme(path):
    """The exit-code table (arguments -> status) and the command lines in
    order of appearance, each (line number, arguments); errors, as texts."""
    with open(path, encoding="utf-8") as readme:
        lines = readme.read().split("\n")
    table, commands, errors = {}, [], []
    in_table = False
    in_block = False
    for number, line in enumerate(lines, 1):
        if line.startswith("```"):
            in_block = not in_block
            continue
        row = TABLE_ROW.match(line)
        if not in_block and row:
            cells = [cell.strip() for cell in row.group(1).split("|")]
            if cells and cells[-1].lower() == "exit status":
                in_table = True
                continue
            if in_table and not set("".join(cells)) <= set("-: "):
                command = CODE_SPAN.fullmatch(cells[0])
                arguments = tool_arguments(command.group(1)) if command else None
                if arguments is None or not cells[-1].isdigit():
                    errors.append("README:%d: an exit-code row without a vardex command and a "
                                  "status: %s" % (number, line))
                    continue
                table[tuple(arguments)] = int(cells[-1])
        else:
            in_table = False
        pieces = [line] if in_block else CODE_SPAN.findall(line)
        for piece in pieces:
            for example in ARGS_EXAMPLE.findall(piece):
                commands.append((number, shlex.split(example)))
            arguments = tool_arguments(piece.strip())
            if arguments is not None:
                commands.append((number, arguments))
    if in_block:
        errors.append("README: a code block is not closed")
    if not table:
        errors.append("README: no exit-code table (a table whose last column is 'exit status')")
    if not any(ARGS_EXAMPLE.search(line) for line in lines):
        errors.append("README: no ARGS='...' example")
    return table, commands, errors


def main(demo, readme):
    table, commands, failures = read_readme(readme)
    missing = set(table) - {tuple(arguments) for _, arguments in commands}
    if missing:
        failures.append("README: table rows not run: %s" % sorted(missing))
    seen = set()
    with tempfile.TemporaryDirectory() as folder:
        for number, arguments in commands:
            if tuple(arguments) in seen:
                continue
            seen.add(tuple(arguments))
            expected = table.get(tuple(arguments), 0)
            run = subprocess.run([demo] + arguments, cwd=folder, capture_output=True,
                                 timeout=600)
            shown = " ".join(shlex.quote(argument) for argument in arguments)
            if run.returncode != expected:
                failures.append("README:%d: vardex %s exited %d, the README says %d\n%s" %
                                (number, shown, run.returncode, expected,
                                 run.stdout.decode("utf-8", "replace")[-2000:]))
            if run.stderr:
                failures.append("README:%d: vardex %s wrote to standard error:\n%s" %
                                (number, shown, run.stderr.decode("utf-8", "replace")[-2000:]))
            print("README:%d: vardex %s -> %d" % (number, shown, run.returncode))
    for failure in failures:
        print("FAILED " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: readmecommands_test.py DEMO README")
    sys.exit(main(os.path.abspath(sys.argv[1]), sys.argv[2]))
