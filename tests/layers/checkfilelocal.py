#!/usr/bin/env python3
"""Checks that the test files of one folder can share a unity build unit.

The build joins the *_test.cpp files of a tests/<DIR> folder, and the sources
of a module folder, into a few unity units (VARDEX_UNITY). There the
file-local names of one file meet those of the others: two files with a
constant, helper, type, enumerator or namespace alias of one name in their
anonymous namespaces (or two static functions of one name) fail to compile at
best and, when two helpers overload each other, call the wrong one silently. A
macro a file defines reaches the files after it. So this check fails on
  - a file-local name declared by two files of one folder (but for aliases
    and using-declarations that name the same),
  - a macro a source file defines and does not #undef before its end.
The sources of the source folders of one module (vardex_module SOURCES) are
checked together, since a unity unit may join files of two of them. The
sources of a module that its CMakeLists.txt builds file by file
(vardex_module NO_UNITY) and the test files compiled alone
(SKIP_UNITY_BUILD_INCLUSION in tests/CMakeLists.txt) are left out. Besides,
a file-local name fails when a namespace of the test headers has it too and
another file of the folder takes that namespace with a using-directive.

Run by hand from anywhere: python3 tests/layers/checkfilelocal.py [ROOT]
Exit status 0 when the tests are clean, 1 with one line per fault otherwise.
"""

import os
import re
import sys

TOKEN = re.compile(
    r"""(?P<skip>\s+|//[^\n]*|/\*.*?\*/)
      | (?P<string>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"
                  | (?:u8|u|U|L)?"(?:\\.|[^"\\\n])*"
                  | (?:u8|u|U|L)?'(?:\\.|[^'\\\n])*')
      | (?P<pp>\#(?:\\\n|[^\n])*)
      | (?P<name>[A-Za-z_]\w*)
      | (?P<number>\.?\d(?:[\w.']|[eEpP][+-])*)
      | (?P<punct>::|->|&&|\|\||<<=|>>=|[-+*/%&|^!=<>]=|<<|>>|.)""",
    re.S | re.X)

DEFINE = re.compile(r"#\s*define\s+(\w+)")
UNDEF = re.compile(r"#\s*undef\s+(\w+)")

# Words that never name what a declaration declares.
KEYWORDS = {
    "alignas", "auto", "bool", "char", "class", "const", "constexpr", "decltype", "double",
    "enum", "explicit", "extern", "float", "friend", "inline", "int", "long", "mutable",
    "noexcept", "operator", "override", "short", "signed", "static", "static_assert",
    "struct", "template", "thread_local", "typename", "union", "unsigned", "using", "virtual",
    "void", "volatile", "final", "return", "sizeof", "true", "false", "nullptr", "typedef",
    "namespace",
}


def tokens(text):
    """(kind, text) of every token, comments and blanks left out."""
    result = []
    position = 0
    while position < len(text):
        match = TOKEN.match(text, position)
        position = match.end()
        kind = match.lastgroup if match.lastgroup != "delim" else "string"
        for group in ("pp", "string", "name", "number", "punct"):
            if match.group(group) is not None:
                kind = group
                break
        else:
            continue
        result.append((kind, match.group(kind)))
    return result


def skip_angles(toks, index):
    """Index after the template argument list opening at toks[index] ('<')."""
    depth = 0
    while index < len(toks):
        text = toks[index][1]
        if text == "<":
            depth += 1
        elif text == ">":
            depth -= 1
        elif text == ">>":
            depth -= 2
        elif text in ("(", "{", "["):
            index = skip_group(toks, index)
            continue
        index += 1
        if depth <= 0:
            return index
    return index


CLOSING = {"(": ")", "{": "}", "[": "]"}


def skip_group(toks, index):
    """Index after the bracketed group opening at toks[index]."""
    stack = []
    while index < len(toks):
        text = toks[index][1]
        if text in CLOSING:
            stack.append(CLOSING[text])
        elif stack and text == stack[-1]:
            stack.pop()
            if not stack:
                return index + 1
        index += 1
    return index


def declared_names(statement):
    """(name, alias) of each name one namespace-scope declaration declares (its
    tokens, without the closing ';' or body): types, functions, variables,
    aliases, using-declarations and the enumerators of an unscoped enum. alias
    is the text a type alias or using-declaration stands for (which may be
    declared again alike), None for the others."""
    toks = [t for t in statement if t[0] != "pp"]
    while toks and toks[0][1] == "template" and len(toks) > 1 and toks[1][1] == "<":
        toks = toks[skip_angles(toks, 1):]
    if not toks:
        return []
    first = toks[0][1]
    if first in ("static_assert", "TEST", "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_SUITE",
                 "INSTANTIATE_TEST_SUITE_P", "extern"):
        return []
    if first == "using":
        if len(toks) > 2 and toks[1][0] == "name" and toks[2][1] == "=":
            return [(toks[1][1], "".join(t[1] for t in toks[3:]))]
        if len(toks) > 1 and toks[1][1] != "namespace" and toks[-1][0] == "name":
            return [(toks[-1][1], "".join(t[1] for t in toks[1:]).lstrip(":"))]
        return []
    if first == "typedef":
        body = toks[1:]
        if body and body[-1][0] == "name" and body[-1][1] not in KEYWORDS:
            return [(body[-1][1], "".join(t[1] for t in body[:-1]))]
        # A pointer or reference to a function, member or array, or an array:
        # typedef R (*Name)(A); typedef R (Class::*Name)(A); typedef T Name[N].
        at = None
        for index, (kind, text) in enumerate(body):
            if text == "(":
                end = skip_group(body, index)
                inner = [i for i in range(index + 1, end - 1) if body[i][0] == "name"]
                if inner and body[inner[-1] - 1][1] in ("*", "&"):
                    at = inner[-1]
                break
            if text == "[":
                if index > 0 and body[index - 1][0] == "name":
                    at = index - 1
                break
        if at is None:
            return []
        return [(body[at][1], "".join(t[1] for i, t in enumerate(body) if i != at))]
    if first == "enum":
        rest = toks[1:]
        scoped = bool(rest) and rest[0][1] in ("class", "struct")
        if scoped:
            rest = rest[1:]
        names = []
        if rest and rest[0][0] == "name":
            names.append((rest[0][1], None))
        if not scoped:
            body = next((i for i, t in enumerate(rest) if t[1] == "{"), None)
            if body is not None:
                depth = 0
                expect = True
                for kind, text in rest[body + 1:]:
                    if text in ("(", "{", "[", "<"):
                        depth += 1
                    elif text in (")", "}", "]", ">"):
                        depth -= 1
                    elif text == "," and depth == 0:
                        expect = True
                    elif expect and kind == "name" and depth == 0:
                        names.append((text, None))
                        expect = False
        return names
    if first in ("struct", "class", "union"):
        for kind, text in toks[1:]:
            if kind == "name" and text not in KEYWORDS and text != "alignas":
                return [(text, None)]
            if text in ("{", ":", ";"):
                break
        return []
    # A function, a variable or a list of variables: the last name before the
    # first '(', '=', '{', '[' or ',' at the outermost level; after a ',' the
    # next declarator's name. A qualified last name (Outer::member) defines a
    # member, no file-local name.
    names = []
    last = None
    qualified = False
    previous = None
    index = 0
    while index < len(toks):
        kind, text = toks[index]
        if text == "<" and last is not None:
            index = skip_angles(toks, index)
            previous = ">"
            continue
        if text == "operator":
            return names
        if kind == "name" and text not in KEYWORDS:
            last = text
            qualified = previous == "::"
        elif text in ("(", "=", "{", "[", ",", ":"):
            if last is not None and not qualified and text != ":":
                names.append((last, None))
            last = None
            previous = text
            if text == ",":
                index += 1
                continue
            # Skip to the next declarator of the list, if any.
            while index < len(toks) and toks[index][1] != ",":
                if toks[index][1] in CLOSING:
                    index = skip_group(toks, index)
                elif toks[index][1] == "<":
                    index = skip_angles(toks, index)
                else:
                    index += 1
            index += 1
            continue
        previous = text
        index += 1
    if last is not None and not qualified:
        names.append((last, None))
    return names


def file_locals(text, every=False, directives=None):
    """(scope, name, alias) of every file-local declaration: everything in an
    anonymous namespace, every static declaration at namespace scope and every
    namespace alias; scope is the enclosing named namespaces, alias what an
    alias or using-declaration names (None for the others). With every, of
    every namespace-scope declaration. The namespaces of the using-directives
    outside any named namespace are added to the set directives."""
    toks = tokens(text)
    found = []
    # Each entry: ("anon" | "named" | "block", name); namespaces are scanned,
    # other blocks are skipped whole.
    stack = []
    statement = []
    index = 0
    while index < len(toks):
        kind, text = toks[index]
        if kind == "pp":
            index += 1
            continue
        if text == "namespace" and not statement:
            names = []
            index += 1
            while index < len(toks) and toks[index][1] not in ("{", "=", ";"):
                if toks[index][0] == "name" and toks[index][1] != "inline":
                    names.append(toks[index][1])
                index += 1
            if index < len(toks) and toks[index][1] == "{":
                stack.append(("named", "::".join(names)) if names else ("anon", ""))
                index += 1
                continue
            # A namespace alias, file-local wherever a source file declares it.
            target = []
            while index < len(toks) and toks[index][1] != ";":
                target.append(toks[index][1])
                index += 1
            index += 1
            if names:
                scope = "::".join(name for kind, name in stack if kind == "named" and name)
                found.append((scope, names[0], "".join(target[1:]).lstrip(":")))
            continue
        if text == "}" and not statement:
            if stack:
                stack.pop()
            index += 1
            if index < len(toks) and toks[index][1] == ";":
                index += 1
            continue
        if text == "extern" and index + 1 < len(toks) and toks[index + 1][0] == "string":
            index += 2
            if index < len(toks) and toks[index][1] == "{":
                stack.append(("named", ""))
                index += 1
            continue
        if text in ("(", "[", "{"):
            group_end = skip_group(toks, index)
            head = [t[1] for t in statement]
            while head[:2] == ["template", "<"]:
                depth = 0
                for i, word in enumerate(head):
                    depth += {"<": 1, ">": -1, ">>": -2}.get(word, 0)
                    if i > 0 and depth <= 0:
                        break
                head = head[i + 1:]
            is_type = bool(head) and head[0] in ("struct", "class", "union", "enum")
            # A function's body ends its declaration; the body of a type or an
            # initializer is followed by a ';' (or more declarators).
            if text == "{" and "(" in head and "=" not in top_level(statement) and not is_type:
                record(found, stack, statement, every, directives)
                statement = []
            else:
                statement.extend(toks[index:group_end])
            index = group_end
            continue
        if text == ";":
            record(found, stack, statement, every, directives)
            statement = []
            index += 1
            continue
        statement.append((kind, text))
        index += 1
    return found


def top_level(statement):
    """The texts of a statement's tokens outside brackets."""
    words = []
    depth = 0
    for _, text in statement:
        if text in CLOSING:
            depth += 1
        elif text in (")", "}", "]"):
            depth -= 1
        elif depth == 0:
            words.append(text)
    return words


def record(found, stack, statement, every, directives):
    if not statement:
        return
    scope = "::".join(name for kind, name in stack if kind == "named" and name)
    words = [text for _, text in statement]
    if words[:2] == ["using", "namespace"]:
        if directives is not None and not scope:
            directives.add("".join(words[2:]).lstrip(":"))
        return
    anonymous = any(kind == "anon" for kind, _ in stack)
    static = statement[0][1] == "static" or (
        len(statement) > 1 and statement[0][1] in ("inline", "constexpr") and
        statement[1][1] == "static")
    if not (anonymous or static or every):
        return
    for name, alias in declared_names(statement):
        found.append((scope, name, alias))


def unclosed_macros(text):
    """Macros the file defines and does not #undef after their definition."""
    open_macros = {}
    for number, line in enumerate(text.split("\n"), 1):
        match = DEFINE.match(line.strip())
        if match:
            open_macros[match.group(1)] = number
            continue
        match = UNDEF.match(line.strip())
        if match:
            open_macros.pop(match.group(1), None)
    return sorted(open_macros.items(), key=lambda item: item[1])


MODULE = re.compile(r"\bvardex_module\(([^)]*)\)")
MODULE_KEYWORDS = ("NO_UNITY", "SOURCES", "INCLUDES", "DEPENDS", "EXCLUDE")


def modules(root):
    """(no_unity, source folders) of each module the CMakeLists.txt files
    declare (vardex_module), the folders relative to root."""
    found = []
    for top in ("projects", "tests"):
        for folder, dirs, names in os.walk(os.path.join(root, top)):
            dirs.sort()
            if "CMakeLists.txt" not in names:
                continue
            with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
                text = f.read()
            for match in MODULE.finditer(text):
                words = match.group(1).split()[1:]
                sources = []
                section = None
                for word in words:
                    if word in MODULE_KEYWORDS:
                        section = word
                    elif section == "SOURCES":
                        path = os.path.relpath(os.path.join(folder, word), root)
                        sources.append(path.replace(os.sep, "/"))
                found.append(("NO_UNITY" in words, sources))
    return found


def not_unity(root):
    """The source folders of the modules that CMakeLists.txt files build file by
    file (vardex_module NO_UNITY)."""
    return set(folder for no_unity, sources in modules(root) if no_unity for folder in sources)


def shared_folders(root):
    """folder -> group of the source folders of a module built as unity units
    from more than one folder: their sources may share a unit."""
    shared = {}
    for no_unity, sources in modules(root):
        if not no_unity and len(sources) > 1:
            for folder in sources:
                shared[folder] = " ".join(sources)
    return shared


SKIPPED = re.compile(r"set_source_files_properties\(([^)]*?)\bPROPERTIES\s+SKIP_UNITY_BUILD_INCLUSION\s+ON")


def skipped_files(root):
    """The test files tests/CMakeLists.txt leaves out of the unity units."""
    path = os.path.join(root, "tests", "CMakeLists.txt")
    if not os.path.exists(path):
        return set()
    with open(path, encoding="utf-8") as f:
        text = f.read()
    return set("tests/" + name for match in SKIPPED.finditer(text) for name in match.group(1).split())


def unity_groups(root):
    """The .cpp files that may share unity units, by group: each source folder
    under projects/ and tests/, its *_test.cpp files apart from the others, and
    the source folders of one module together."""
    groups = {}
    skipped = not_unity(root)
    shared = shared_folders(root)
    alone = skipped_files(root)
    for top in ("projects", "tests"):
        for folder, dirs, names in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(names):
                if name.endswith(".cpp") and os.path.relpath(folder, root) not in skipped:
                    relative = os.path.relpath(os.path.join(folder, name), root)
                    if relative.replace(os.sep, "/") in alone:
                        continue
                    folder_key = os.path.dirname(relative).replace(os.sep, "/")
                    test = name.endswith("_test.cpp")
                    if not test:
                        folder_key = shared.get(folder_key, folder_key)
                    key = (folder_key, test)
                    groups.setdefault(key, []).append(relative.replace(os.sep, "/"))
    return [groups[key] for key in sorted(groups)]


def header_names(root):
    """namespace -> {name: header} of the namespace-scope names the headers
    under tests/ declare."""
    declared = {}
    for folder, dirs, names in os.walk(os.path.join(root, "tests")):
        dirs.sort()
        for name in sorted(names):
            if not name.endswith((".h", ".hpp")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            for scope, local, _ in file_locals(text, every=True):
                declared.setdefault(scope, {}).setdefault(local, relative)
    return declared


def check(root):
    faults = []
    count = 0
    declared = header_names(root)
    for group in unity_groups(root):
        owners = {}
        directives = set()
        taken = {}
        for relative in group:
            count += 1
            with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for macro, line in unclosed_macros(text):
                faults.append("%s:%d: macro %s is not #undef'd at the end of the file"
                              % (relative, line, macro))
            own = set()
            for scope, local, alias in sorted(set(file_locals(text, directives=own)), key=str):
                owners.setdefault((scope, local), []).append((relative, alias))
            directives |= own
            taken[relative] = own
        # A using-directive of one file reaches the files after it: the
        # namespace's names must meet no file-local name of a file that does
        # not see them already (an alias of a type that differs fails to
        # compile; a helper would overload silently).
        for namespace in sorted(directives):
            for local in sorted(declared.get(namespace, {})):
                for relative, alias in owners.get(("", local), []):
                    if alias is not None or namespace in taken[relative]:
                        continue
                    faults.append("%s: file-local name %s is also %s::%s (%s), which a file"
                                  " beside it takes with a using-directive"
                                  % (relative, local, namespace, local,
                                     declared[namespace][local]))
        for (scope, local), owned in sorted(owners.items()):
            files = [relative for relative, _ in owned]
            # An alias or using-declaration may be declared again alike.
            aliases = set(alias for _, alias in owned)
            if len(files) > 1 and (None in aliases or len(aliases) > 1):
                shown = "%s::%s" % (scope, local) if scope else local
                faults.append("file-local name %s in more than one file of a folder: %s"
                              % (shown, ", ".join(files)))
    return faults, count


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    root = os.path.abspath(root)
    faults, count = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print("file-local check: %d fault(s) in %s" % (len(faults), root))
        return 1
    print("file-local check: %d files, no file-local name twice in a folder, no macro left defined"
          % count)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
