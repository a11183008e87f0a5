#!/usr/bin/env python3
"""Runs the file-local name check on small trees."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checkfilelocal  # noqa: E402

# A test file whose names but its type are local to functions, members or TEST
# bodies, or declared in a named namespace: two of them, with types of two
# names, in one folder are clean.
PLAIN = """#include <gtest/gtest.h>
namespace Helpers {
int shared(int value);
}
namespace {
struct %s {
    int count;
    int run() const { int local = count; return local; }
};
} // namespace
TEST(Plain, Runs) {
    const int count = 3;
    EXPECT_EQ(3, count);
}
"""

CASES = [
    # (what, {path: text}, expected fault fragments)
    ("clean folder", {"tests/COMMON/a_test.cpp": PLAIN % "RowA",
                      "tests/COMMON/b_test.cpp": PLAIN % "RowB"}, []),
    ("one constant in two test files",
     {"tests/SYSMOD/a_test.cpp": 'namespace {\nconst char *const NODE = "/dev/a";\n}\n',
      "tests/SYSMOD/b_test.cpp": 'namespace {\nconst char *const NODE = "/dev/b";\n}\n'},
     ["file-local name NODE", "tests/SYSMOD/a_test.cpp, tests/SYSMOD/b_test.cpp"]),
    ("two static helpers that would overload each other",
     {"projects/COMMON/src/a.cpp": "static int width(int v) { return v; }\n",
      "projects/COMMON/src/b.cpp": "static long width(long v, long w) { return v + w; }\n"},
     ["file-local name width"]),
    ("a type and an enumerator in a named namespace",
     {"tests/KORALMOD/a_test.cpp": "namespace Core {\nnamespace {\nenum Kind { SENSE, SET };\n}\n}\n",
      "tests/KORALMOD/b_test.cpp": "namespace Core {\nnamespace {\nstruct SET {};\n}\n}\n"},
     ["file-local name Core::SET"]),
    ("one name in two folders",
     {"tests/COMMON/a_test.cpp": "namespace {\nint g_count = 0;\n}\n",
      "tests/SYSMOD/a_test.cpp": "namespace {\nint g_count = 0;\n}\n"},
     []),
    ("a test file and a source of the folder apart",
     {"tests/COMMON/a_test.cpp": "namespace {\nint g_count = 0;\n}\n",
      "tests/COMMON/helper.cpp": "namespace {\nint g_count = 0;\n}\n"},
     []),
    ("two aliases of one namespace and of two",
     {"tests/COMMON/a_test.cpp": "namespace {\nnamespace AC = Storage::Controller;\nnamespace R = A::R;\n}\n",
      "tests/COMMON/b_test.cpp": "namespace {\nnamespace AC = Storage::Controller;\nnamespace R = B::R;\n}\n"},
     ["file-local name R "]),
    ("two function pointer types of one name",
     {"tests/COMMON/a_test.cpp": "namespace {\ntypedef int (*Runner)(Device &, int);\n}\n",
      "tests/COMMON/b_test.cpp": "namespace {\ntypedef long (*Runner)(Device &);\n}\n"},
     ["file-local name Runner "]),
    ("two array and member pointer types of one name",
     {"tests/COMMON/a_test.cpp": "namespace {\ntypedef int Row[4];\n}\n",
      "tests/COMMON/b_test.cpp": "namespace {\ntypedef int (Table::*Row)() const;\n}\n"},
     ["file-local name Row "]),
    ("one function pointer type declared alike twice",
     {"tests/COMMON/a_test.cpp": "namespace {\ntypedef int (*Runner)(Device &);\n}\n",
      "tests/COMMON/b_test.cpp": "namespace {\ntypedef int (*Runner)(Device &);\n}\n"},
     []),
    ("a module built file by file",
     {"projects/SYSMOD/CMakeLists.txt": "vardex_module(sysmod NO_UNITY\n  SOURCES core/src\n  INCLUDES core/inc)\n",
      "projects/SYSMOD/core/src/a.cpp": "namespace {\nint g_count = 0;\n}\n",
      "projects/SYSMOD/core/src/b.cpp": "namespace {\nint g_count = 0;\n}\n"},
     []),
    ("one name in the two source folders of one module",
     {"tests/CMakeLists.txt": "vardex_module(sim SOURCES sim demo INCLUDES sim demo .\n"
                              "  EXCLUDE main.cpp DEPENDS common)\n",
      "tests/sim/a.cpp": "namespace {\nint g_count = 0;\n}\n",
      "tests/demo/b.cpp": "namespace {\nint g_count = 0;\n}\n"},
     ["file-local name g_count", "tests/demo/b.cpp, tests/sim/a.cpp"]),
    ("a helper that a using-directive beside it would overload",
     {"tests/COMMON/support.h": "namespace Support {\nint pattern(long size);\n}\n",
      "tests/COMMON/a_test.cpp": '#include "support.h"\nusing namespace Support;\n',
      "tests/COMMON/b_test.cpp": "namespace {\nint pattern(int size) { return size; }\n}\n"},
     ["tests/COMMON/b_test.cpp: file-local name pattern is also Support::pattern"]),
    ("the same helper in a file that takes the namespace itself",
     {"tests/COMMON/support.h": "namespace Support {\nint pattern(long size);\n}\n",
      "tests/COMMON/a_test.cpp": "using namespace Support;\nnamespace {\nint pattern(int s) { return s; }\n}\n"},
     []),
    ("a macro left defined",
     {"tests/COMMON/a_test.cpp": "#define ROW(x) {x}\nint a[] = ROW(1);\n"},
     ["tests/COMMON/a_test.cpp:1: macro ROW"]),
    ("a macro undefined after its use",
     {"tests/COMMON/a_test.cpp": "#define ROW(x) {x}\nint a[] = ROW(1);\n#undef ROW\n"},
     []),
]


class FileLocalCheckTest(unittest.TestCase):
    def test_cases(self):
        for what, files, expected in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                for path, text in files.items():
                    full = os.path.join(root, path)
                    os.makedirs(os.path.dirname(full), exist_ok=True)
                    with open(full, "w") as f:
                        f.write(text)
                faults = checkfilelocal.check(root)[0]
                if not expected:
                    self.assertEqual(faults, [])
                    self.assertEqual(checkfilelocal.main(["checkfilelocal.py", root]), 0)
                    continue
                self.assertEqual(len(faults), 1, faults)
                for fragment in expected:
                    self.assertIn(fragment, faults[0])
                self.assertEqual(checkfilelocal.main(["checkfilelocal.py", root]), 1)


if __name__ == "__main__":
    unittest.main()
