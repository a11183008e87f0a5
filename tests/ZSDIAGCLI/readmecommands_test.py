#!/usr/bin/env python3
"""Runs every tool command line the README shows on the demo program.

readmecommands_test.py DEMO README runs each `ARGS='...'` example of README
and each command in its code (inline or in a block) that starts with "vardex"
or the path of a built vardex, on the demo program DEMO, twice: on the demo
server, then on the server without array controllers that the demo lays out
when its first argument is WITHOUT_CONTROLLERS. Each pass runs the commands in
the order they appear, in one empty folder of its own.

The README's exit-code table gives each command line one status per server,
in its columns headed "exit status ..." (one naming the demo, one "without
array controllers"); a command not in the table must exit 0. A command that
starts with the demo's switch runs on that server alone. A command line that
goes on into a pipe or a redirection, or expands a "$", runs whole in bash
(with pipefail), the demo program standing in for the tool's name; a ".json"
file it writes must hold JSON. Nothing may reach standard error. Every file
the commands leave in their folder must be one the .gitignore beside README
ignores at the top of the source tree, where the README's commands run, and
so must the file each "git archive" line of the README writes there (its
-o or --output). A row of the table that cannot be read fails the test, and so
does a README without the table or without an example.
"""

import fnmatch
import json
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
# The demo program's own first argument: the server without array controllers.
WITHOUT_CONTROLLERS = "--without-array-controllers"
# The two servers, by the words of their status column's heading.
DEMO, ADAPTERS = "the demo server", "a server without array controllers"
ARGS_EXAMPLE = re.compile(r"ARGS='([^']*)'")
CODE_SPAN = re.compile(r"`([^`]+)`")
TABLE_ROW = re.compile(r"^\|(.*)\|\s*$")
SHELL_OPERATORS = ("|", "||", "&&", ";", ">", ">>", "<", "&")


class Command:
    """One README command line: its arguments (the demo's switch taken off),
    the server it is for (None: both) and, for a shell line, its text."""

    def __init__(self, number, arguments, shell=None):
        self.number = number
        self.server = None
        if arguments[:1] == [WITHOUT_CONTROLLERS]:
            arguments = arguments[1:]
            self.server = ADAPTERS
        self.arguments = arguments
        self.shell = shell

    def key(self):
        return (self.shell,) + tuple(self.arguments)


def tool_words(text):
    """The words of a command line that starts the tool, shell operators as
    words of their own; else None."""
    try:
        lexer = shlex.shlex(text, posix=True, punctuation_chars=True)
        lexer.whitespace_split = True
        words = list(lexer)
    except ValueError:
        return None
    if not words or words[0] not in TOOL_NAMES:
        return None
    return words


def command_of(number, text):
    """The Command of a README text that starts the tool, else None. A text
    that goes on into a pipeline or a redirection, or expands a "$", is a
    shell line; its arguments are those before the first operator."""
    words = tool_words(text)
    if words is None:
        return None
    operators = [i for i, word in enumerate(words) if word in SHELL_OPERATORS]
    if not operators and "$" not in text:
        return Command(number, words[1:])
    return Command(number, words[1:operators[0] if operators else len(words)], shell=text)


def status_column(heading):
    """The server a status column's heading names, else None."""
    text = heading.lower()
    if not text.startswith("exit status"):
        return None
    if "without array controllers" in text:
        return ADAPTERS
    if "demo" in text:
        return DEMO
    return None


def read_readme(path):
    """The exit-code table (server -> arguments -> status) and the command
    lines in order of appearance; errors, as texts."""
    with open(path, encoding="utf-8") as readme:
        lines = readme.read().split("\n")
    table, commands, errors, archives = {}, [], [], []
    columns = None
    in_block = False
    for number, line in enumerate(lines, 1):
        if line.lstrip().startswith("```"):
            in_block = not in_block
            continue
        row = TABLE_ROW.match(line)
        if not in_block and row:
            cells = [cell.strip() for cell in row.group(1).split("|")]
            if any(cell.lower().startswith("exit status") for cell in cells):
                columns = {i: status_column(cell) for i, cell in enumerate(cells)
                           if cell.lower().startswith("exit status")}
                if None in columns.values() or set(columns.values()) != {DEMO, ADAPTERS}:
                    errors.append("README:%d: the exit-code table needs one status column "
                                  "for the demo and one without array controllers: %s" %
                                  (number, line))
                    columns = None
                continue
            if columns and not set("".join(cells)) <= set("-: "):
                command = CODE_SPAN.fullmatch(cells[0])
                words = tool_words(command.group(1)) if command else None
                statuses = {server: cells[i] if i < len(cells) else ""
                            for i, server in columns.items()}
                if (words is None or set(words) & set(SHELL_OPERATORS) or
                        not all(status.isdigit() for status in statuses.values())):
                    errors.append("README:%d: an exit-code row without a vardex command and a "
                                  "status per server: %s" % (number, line))
                    continue
                for server, status in statuses.items():
                    table.setdefault(server, {})[tuple(words[1:])] = int(status)
        else:
            columns = None
        pieces = [line] if in_block else CODE_SPAN.findall(line)
        for piece in pieces:
            for example in ARGS_EXAMPLE.findall(piece):
                commands.append(Command(number, shlex.split(example)))
            command = command_of(number, piece.strip())
            if command is not None:
                commands.append(command)
            archives.extend(archive_outputs(number, piece.strip()))
    if in_block:
        errors.append("README: a code block is not closed")
    if not table:
        errors.append("README: no exit-code table (a table with columns 'exit status ...' "
                      "for the demo and without array controllers)")
    if not any(ARGS_EXAMPLE.search(line) for line in lines):
        errors.append("README: no ARGS='...' example")
    return table, commands, archives, errors


def archive_outputs(number, text):
    """(line number, name) of the file a "git archive" command line writes."""
    try:
        words = shlex.split(text)
    except ValueError:
        return []
    if words[:2] != ["git", "archive"]:
        return []
    outputs = []
    for i, word in enumerate(words):
        if word in ("-o", "--output") and i + 1 < len(words):
            outputs.append((number, words[i + 1]))
        elif word.startswith("--output="):
            outputs.append((number, word[len("--output="):]))
    return outputs


def json_outputs(text):
    """The names of the ".json" files a shell line writes with ">"."""
    words = tool_words(text) or []
    return [words[i + 1] for i, word in enumerate(words[:-1])
            if word in (">", ">>") and words[i + 1].endswith(".json")]


def run(demo, server, command, folder):
    """Runs the command on the server; answers the completed process. The
    timeouts only catch a command that hangs; one takes seconds."""
    prefix = [demo] + ([WITHOUT_CONTROLLERS] if server == ADAPTERS else [])
    if command.shell is None:
        return subprocess.run(prefix + command.arguments, cwd=folder, capture_output=True,
                              timeout=600)
    words = tool_words(command.shell)
    line = " ".join(shlex.quote(word) for word in prefix) + command.shell[
        command.shell.index(words[0]) + len(words[0]):]
    return subprocess.run(["bash", "-o", "pipefail", "-c", line], cwd=folder,
                          capture_output=True, timeout=600)


def top_level_ignored(readme):
    """The .gitignore patterns beside README that name files at the top of
    the tree: "/name", no other slash, no negation."""
    try:
        with open(os.path.join(os.path.dirname(os.path.abspath(readme)), ".gitignore"),
                  encoding="utf-8") as listing:
            lines = [line.strip() for line in listing]
    except OSError:
        return []
    return [line[1:] for line in lines if line.startswith("/") and "/" not in line[1:]]


def run_server(demo, server, table, commands, failures, ignored):
    statuses = table.get(server, {})
    seen = set()
    with tempfile.TemporaryDirectory() as folder:
        for command in commands:
            if command.server not in (None, server) or command.key() in seen:
                continue
            seen.add(command.key())
            expected = statuses.get(tuple(command.arguments), 0)
            done = run(demo, server, command, folder)
            shown = command.shell or "vardex " + " ".join(
                shlex.quote(argument) for argument in command.arguments)
            where = "README:%d: %s, on %s" % (command.number, shown, server)
            if done.returncode != expected:
                failures.append("%s, exited %d, the README says %d\n%s" %
                                (where, done.returncode, expected,
                                 done.stdout.decode("utf-8", "replace")[-2000:]))
            if done.stderr:
                failures.append("%s, wrote to standard error:\n%s" %
                                (where, done.stderr.decode("utf-8", "replace")[-2000:]))
            for name in json_outputs(command.shell or ""):
                try:
                    with open(os.path.join(folder, name), encoding="utf-8") as output:
                        json.load(output)
                except (OSError, ValueError) as error:
                    failures.append("%s: %s holds no JSON: %s" % (where, name, error))
            print("%s -> %d" % (where, done.returncode))
        for name in sorted(os.listdir(folder)):
            if not any(fnmatch.fnmatchcase(name, pattern) for pattern in ignored):
                failures.append("README's commands on %s leave %s, which .gitignore does not "
                                "ignore" % (server, name))


def main(demo, readme):
    table, commands, archives, failures = read_readme(readme)
    given = {tuple(command.arguments) for command in commands if command.shell is None}
    for server in (DEMO, ADAPTERS):
        missing = set(table.get(server, {})) - given
        if missing:
            failures.append("README: table rows not run: %s" % sorted(missing))
    ignored = top_level_ignored(readme)
    for number, name in archives:
        if not any(fnmatch.fnmatchcase(name, pattern) for pattern in ignored):
            failures.append("README:%d: git archive writes %s, which .gitignore does not "
                            "ignore" % (number, name))
    for server in (DEMO, ADAPTERS):
        run_server(demo, server, table, commands, failures, ignored)
    for failure in failures:
        print("FAILED " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: readmecommands_test.py DEMO README")
    sys.exit(main(os.path.abspath(sys.argv[1]), sys.argv[2]))
