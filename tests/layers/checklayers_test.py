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
    # The simulated system without the test framework, its fixtures with it,
    # and the programs on the simulated system.
    "projects/ZSDIAGCLI/inc/frontend.h": '#include "list.h"\n',
    "tests/testutil/faketime.h": '#include "list.h"\n',
    "tests/testutil/freshprocess.h": "#include <gtest/gtest.h>\n",
    "tests/sim/simmachine.h": '#include "devicenode.h"\n#include "testutil/faketime.h"\n',
    "tests/simtest/simmachinetest.h": '#include "sim/simmachine.h"\n#include <gtest/gtest.h>\n',
    "tests/SYSMOD/node_test.cpp": '#include "simtest/simmachinetest.h"\n',
    "tests/demo/demoserver.h": '#include "sim/simmachine.h"\n',
    "tests/demo/demomain.cpp": '#include "demo/demoserver.h"\n#include "frontend.h"\n',
    "bench/reportbench.cpp": '#include "demo/demoserver.h"\n#include "frontend.h"\n'
                             "#include <benchmark/benchmark.h>\n",
    "fuzz/discovery_fuzz.cpp": '#include "fuzzreplies.h"\n#include "sim/simmachine.h"\n',
    "fuzz/fuzzreplies.h": "#include <vector>\n",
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

    def test_programs_on_the_simulated_system_reach_no_test_support(self):
        # bench/ and fuzz/ reach tests/ only through the simulated system's
        # headers; the simulated system, the product and the programs never
        # reach the test framework.
        support = {"tests/STORAGEMOD/operations/discoverytestsupport.h": "#pragma once\n"}
        cases = [
            ("bench: a test-support header",
             dict(support, **{"bench/reportbench.cpp":
                              '#include "STORAGEMOD/operations/discoverytestsupport.h"\n'}),
             ['bench/reportbench.cpp:1: includes "STORAGEMOD/operations/discoverytestsupport.h" of '
              "tests/STORAGEMOD/operations; bench reaches tests/ only through tests/sim, tests/demo"]),
            ("fuzz: a test-support header",
             dict(support, **{"fuzz/discovery_fuzz.cpp":
                              '#include "STORAGEMOD/operations/discoverytestsupport.h"\n'}),
             ['fuzz/discovery_fuzz.cpp:1: includes "STORAGEMOD/operations/discoverytestsupport.h" of '
              "tests/STORAGEMOD/operations; fuzz reaches tests/ only through tests/sim, tests/demo"]),
            ("bench: a test helper the simulated system uses",
             {"bench/reportbench.cpp": '#include "testutil/faketime.h"\n'},
             ['bench/reportbench.cpp:1: includes "testutil/faketime.h" of tests/testutil; bench '
              "reaches tests/ only through tests/sim, tests/demo"]),
            ("fuzz: the test fixtures",
             {"fuzz/discovery_fuzz.cpp": '#include "simtest/simmachinetest.h"\n'},
             ["fuzz/discovery_fuzz.cpp:1: reaches the test framework (tests/simtest/simmachinetest.h "
              "-> gtest/gtest.h); fuzz builds without it"]),
            ("fuzz: the test framework itself",
             {"fuzz/fuzzreplies.h": "#include <gtest/gtest.h>\n"},
             ["fuzz/fuzzreplies.h:1: reaches the test framework (gtest/gtest.h); fuzz builds "
              "without it",
              "fuzz/discovery_fuzz.cpp:1: reaches the test framework (fuzz/fuzzreplies.h -> "
              "gtest/gtest.h); fuzz builds without it"]),
            ("bench: the test framework through the simulated system",
             {"tests/sim/simmachine.h": '#include "testutil/freshprocess.h"\n'},
             ["tests/sim/simmachine.h:1: reaches the test framework (tests/testutil/freshprocess.h "
              "-> gtest/gtest.h); tests/sim builds without it",
              "tests/demo/demoserver.h:1: reaches the test framework (tests/sim/simmachine.h -> "
              "tests/testutil/freshprocess.h -> gtest/gtest.h); tests/demo builds without it",
              "tests/demo/demomain.cpp:1: reaches the test framework (tests/demo/demoserver.h -> "
              "tests/sim/simmachine.h -> tests/testutil/freshprocess.h -> gtest/gtest.h); "
              "tests/demo builds without it",
              "bench/reportbench.cpp:1: reaches the test framework (tests/demo/demoserver.h -> "
              "tests/sim/simmachine.h -> tests/testutil/freshprocess.h -> gtest/gtest.h); bench "
              "builds without it",
              "fuzz/discovery_fuzz.cpp:2: reaches the test framework (tests/sim/simmachine.h -> "
              "tests/testutil/freshprocess.h -> gtest/gtest.h); fuzz builds without it"]),
            ("the product: the test framework",
             {"projects/COMMON/src/list.cpp": '#include "list.h"\n#include "gmock/gmock.h"\n'},
             ["projects/COMMON/src/list.cpp:2: reaches the test framework (gmock/gmock.h); "
              "projects/COMMON builds without it"]),
        ]
        for what, extra, expected in cases:
            with self.subTest(what):
                tree = self.check(extra)
                self.assertEqual(sorted(tree.faults()), sorted(expected))
                self.assertEqual(tree.run_by_hand(), 1)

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
