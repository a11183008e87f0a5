#!/usr/bin/env python3
"""Runs the layer check on small trees laid out like the real one."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checklayers  # noqa: E402


class SmallTree:
    def __init__(self, files):
        self.dir = tempfile.TemporaryDirectory()
        for path, text in files.items():
            full = os.path.join(self.dir.name, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)

    def faults(self):
        return checklayers.check(self.dir.name)[0]

    def run_by_hand(self):
        return checklayers.main(["checklayers.py", self.dir.name])

    def close(self):
        self.dir.cleanup()


# A clean tree: each module includes its own headers and those below.
CLEAN = {
    "projects/COMMON/inc/list.h": "#pragma once\n",
    "projects/COMMON/src/list.cpp": '#include "list.h"\n#include <vector>\n',
    "projects/KORALMOD/core/inc/device.h": '#include "list.h"\n',
    "projects/SYSMOD/core/inc/devicenode.h": '#include "list.h"\n',
    "projects/COMMANDMOD/core/src/transport.cpp": '#include "device.h"\n#include "devicenode.h"\n',
    "projects/STORAGEMOD/schema/inc/schemaarray.h": '#include "device.h"\n',
    "projects/STORAGEMOD/operations/src/readarray.cpp": '#include "schemaarray.h"\n',
    "tests/KORALMOD/device_test.cpp": '#include "device.h"\n#include "gtest/gtest.h"\n',
}


class LayerCheckTest(unittest.TestCase):
    def check(self, extra):
        files = dict(CLEAN)
        files.update(extra)
        tree = SmallTree(files)
        self.addCleanup(tree.close)
        return tree

    def test_clean_tree_passes(self):
        tree = self.check({})
        self.assertEqual(tree.faults(), [])
        self.assertEqual(tree.run_by_hand(), 0)

    def test_upward_include_fails(self):
        # The storage model reaching up into the storage operations.
        tree = self.check({
            "projects/STORAGEMOD/operations/inc/busscans.h": "#pragma once\n",
            "projects/STORAGEMOD/schema/src/schemadelete.cpp":
                '#include "schemaarray.h"\n\n#include "busscans.h"\n',
        })
        faults = tree.faults()
        self.assertEqual(len(faults), 1, faults)
        self.assertTrue(faults[0].startswith(
            "projects/STORAGEMOD/schema/src/schemadelete.cpp:3: includes \"busscans.h\" of "
            "projects/STORAGEMOD/operations"), faults[0])
        self.assertEqual(tree.run_by_hand(), 1)

    def test_includes_outside_the_allowed_modules_fail(self):
        cases = [
            ("a relative path upward",
             {"projects/COMMON/src/log.cpp": '#include "../../KORALMOD/core/inc/device.h"\n'},
             "projects/COMMON/src/log.cpp:1: includes"),
            # Two modules of one layer do not use each other.
            ("a module of the same layer",
             {"projects/SYSMOD/core/src/node.cpp": '#include "device.h"\n'},
             "of projects/KORALMOD (layer 1)"),
            ("test support from production code",
             {"tests/sim/simkernel.h": "#pragma once\n",
              "projects/SYSMOD/core/src/node.cpp": '#include "simkernel.h"\n'},
             'includes "simkernel.h" of tests/sim'),
        ]
        for what, extra, expected in cases:
            with self.subTest(what):
                faults = self.check(extra).faults()
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(expected, faults[0])

    def test_commented_include_is_ignored(self):
        tree = self.check({"projects/COMMON/src/log.cpp": '// #include "device.h"\n'})
        self.assertEqual(tree.faults(), [])

    def test_duplicate_header_name_fails(self):
        tree = self.check({"projects/STORAGEMOD/schema/inc/list.h": "#pragma once\n"})
        faults = tree.faults()
        self.assertEqual(len(faults), 1, faults)
        self.assertEqual(faults[0], "header name list.h used more than once: "
                         "projects/COMMON/inc/list.h, projects/STORAGEMOD/schema/inc/list.h")
        self.assertEqual(tree.run_by_hand(), 1)

    def test_folder_missing_from_table_fails(self):
        faults = self.check({"projects/NEWMOD/src/thing.cpp": '#include "list.h"\n'}).faults()
        self.assertEqual(faults, ["projects/NEWMOD/src/thing.cpp: folder not in the layer table "
                                  "of %s" % checklayers.__file__])

    def test_table_with_a_module_not_lower_fails(self):
        layers = dict(checklayers.LAYERS)
        layers["projects/SYSMOD"] = (1, ["projects/COMMON", "projects/KORALMOD"])
        faults = checklayers.table_faults(layers)
        self.assertEqual(faults, ["layer table: projects/SYSMOD (layer 1) lists "
                                  "projects/KORALMOD (layer 1), which is not lower"])

    def test_real_table_is_sound(self):
        self.assertEqual(checklayers.table_faults(checklayers.LAYERS), [])


if __name__ == "__main__":
    unittest.main()
