# Set-up, build, run and test. Every target first installs the Debian packages
# of its own list that are missing (without their recommended packages: none
# of them is a service), so each works on a fresh Debian 12 or 13 machine as root.
# Building the tool needs the compiler, CMake, make, pkg-config, the three
# libraries and the PCI id database; each other tool only where it is used.
BUILD_PACKAGES := g++ cmake make pkg-config zlib1g-dev libminizip-dev libsafec-dev hwdata
# Headless Chromium. Its settings store needs a session bus: where none is
# installed, dbus-x11 is, so that apt does not pick dbus-user-session, which
# brings systemd and the system bus service onto a machine that has neither.
BROWSER_PACKAGES := chromium dbus-x11/dbus-user-session
# GoogleTest and what the tests run: python3 (the source-tree checks), the
# browser (the browser test), xmllint and unzip (the archive tests), acl's
# getfacl and setfacl (the output-name tests).
# lld links the test builds' executables faster than the default linker.
TEST_PACKAGES := $(BUILD_PACKAGES) libgtest-dev libgmock-dev lld python3 $(BROWSER_PACKAGES) \
                 libxml2-utils unzip acl
TSAN_PACKAGES := $(BUILD_PACKAGES) libgtest-dev libgmock-dev lld python3
# clang-format of one version, which Debian 12 and 13 both have: .ci/format
# uses it alone, since versions differ in their layout.
FORMAT_PACKAGES := clang-format-19 git
SCREENSHOT_PACKAGES := $(BUILD_PACKAGES) python3 $(BROWSER_PACKAGES)
BENCH_PACKAGES := $(BUILD_PACKAGES) libbenchmark-dev
# clang's run-time of the release's own clang (14 on Debian 12, 19 on 13).
FUZZ_PACKAGES := $(BUILD_PACKAGES) clang libclang-rt-dev
VM_PACKAGES := $(BUILD_PACKAGES) qemu-system-x86 kmod python3

JOBS ?= $(shell nproc)
ARGS ?=
SAN_ENV := ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:strict_string_checks=1 \
           UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
TSAN_ENV := TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

FUZZ_RUNS ?= 2000

# No "Entering directory" lines from the builds' own make.
MAKEFLAGS += --no-print-directory

# $(call install,PACKAGES): installs those of PACKAGES that are not installed.
# An entry "a/b" is met by either package; where neither is installed, a is.
define install
@missing=""; \
for entry in $(1); do \
  met=false; \
  for p in $$(echo "$$entry" | tr / ' '); do \
    dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' && met=true; \
  done; \
  $$met || missing="$$missing $${entry%%/*}"; \
done; \
if [ -n "$$missing" ]; then \
  echo "installing:$$missing"; \
  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
fi
endef

# $(call stage,NAME,COMMANDS): runs COMMANDS (one shell line, shown first)
# as the CI stage NAME and prints its wall time as it ends, also when it fails.
define stage
@echo '$(2)'; start=$$(date +%s); status=0; $(2) || status=$$?; \
seconds=$$(( $$(date +%s) - start )); \
echo "[time] $(1): $$(( seconds / 60 )) min $$(( seconds % 60 )) s$$([ $$status -eq 0 ] || echo ', failed')"; \
exit $$status
endef

# $(call quiet_build,DIR,TARGET,WHAT): configures DIR as a Release build without
# the tests and builds TARGET there, saying first in one line what it builds
# (WHAT, else TARGET); the output goes to DIR/build.log, printed only when the
# build fails.
define quiet_build
@echo "Building $(or $(3),$(2)) in $(1) (a few minutes the first time; log: $(1)/build.log)"; \
mkdir -p $(1); \
{ cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=Release -DVARDEX_TESTS=OFF && \
  cmake --build $(1) -j $(JOBS) --target $(2); } >$(1)/build.log 2>&1 || \
{ cat $(1)/build.log; echo "make: building $(2) failed (log: $(1)/build.log)" >&2; exit 1; }
endef

.PHONY: deps build run demo screenshots bench test tsan vm-test fuzz format format-check clean

# Every package any target installs.
deps:
	$(call install,$(sort $(TEST_PACKAGES) $(FORMAT_PACKAGES) $(BENCH_PACKAGES) $(FUZZ_PACKAGES) $(VM_PACKAGES)))

# The release binary, quietly as the demo: what shows is one line, and the
# build's output only when it fails.
build:
	$(call install,$(BUILD_PACKAGES))
	$(call quiet_build,build/release,vardex,the release binary)

run: build
	@./build/release/projects/ZSDIAGCLI/vardex $(ARGS)

# The tool's own front end on the built-in simulated server (tests/demo): no
# controller is needed, and output files land where ARGS say. The build is
# quiet, so what shows is the tool's own output.
demo:
	$(call install,$(BUILD_PACKAGES))
	$(call quiet_build,build/demo,vardex_demo,the demo program)
	@./build/demo/tests/vardex_demo $(ARGS)

# The pictures of the README: the viewer page of the demo's "-kvr" archive and
# the SSD wear page of its "-ssd" archive, rendered in headless Chromium to
# docs/report.png and docs/ssd-wear.png, at a fixed report time.
screenshots:
	$(call install,$(SCREENSHOT_PACKAGES))
	$(call quiet_build,build/demo,vardex_demo)
	python3 tests/browser/screenshots.py build/demo/tests/vardex_demo docs

# The report benchmark (bench/): a whole report on simulated servers of
# growing size, each in a child process; Release, a build dir of its own.
bench:
	$(call install,$(BENCH_PACKAGES))
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DVARDEX_TESTS=OFF -DVARDEX_BENCH=ON
	cmake --build build/bench -j $(JOBS) --target vardex_bench
	./build/bench/bench/vardex_bench $(ARGS)

# The test build is separate and runs under AddressSanitizer and
# UndefinedBehaviorSanitizer; any sanitizer report fails its test. Both test
# stages run CTest with a temporary folder of their own, removed as it ends
# (tests/intestfolder.py), which checks before the build that the tests will
# have a folder they can use.
test:
	$(call install,$(TEST_PACKAGES))
	$(call stage,test build,cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DVARDEX_SANITIZE=ON \
	  -DVARDEX_LINKER=lld && (cd build/test && python3 ../../tests/intestfolder.py --check) && \
	  cmake --build build/test -j $(JOBS))
	$(call stage,tests,cd build/test && $(SAN_ENV) python3 ../../tests/intestfolder.py ctest --output-on-failure -j $(JOBS))

# The tests that run threads (listed in tests/CMakeLists.txt) in a build of
# their own under ThreadSanitizer alone; any report fails its test.
tsan:
	$(call install,$(TSAN_PACKAGES))
	$(call stage,tsan build,cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DVARDEX_TSAN=ON \
	  -DVARDEX_LINKER=lld && (cd build/tsan && python3 ../../tests/intestfolder.py --check) && \
	  cmake --build build/tsan -j $(JOBS) --target threaded_tests)
	$(call stage,tsan tests,cd build/tsan && $(TSAN_ENV) python3 ../../tests/intestfolder.py ctest --output-on-failure -j $(JOBS) -L threaded)

# The release binary on a real kernel (tests/vm/run.sh, docs/vm-test.md):
# the host release's own kernel from its package (6.1 on Debian 12, 6.12 on
# Debian 13), an initramfs with the binary,
# busybox, the storage modules and nvme-cli, sg3_utils and smartmontools as
# references, booted under QEMU (TCG, 2 processors, no network) with the
# emulated NVMe, SATA and SCSI storage of one table (tests/vm/storage.py); the
# host checks the tool's exit statuses and what it reports against that table
# and the references. Downloads are kept in build/vm.
# The release binary is built first (make build), timed as a stage of its own.
vm-test:
	$(call stage,release build,$(MAKE) build)
	$(call install,$(VM_PACKAGES))
	$(call stage,vm-test,timeout 1200 bash tests/vm/run.sh)

# The libFuzzer targets of fuzz/ in a clang build of their own (optimised, with
# line tables; AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's
# coverage on every library), each then run briefly from its seeds (FUZZ_RUNS inputs; new ones and any crash
# go to build/fuzz/smoke/<target>). A long run: build/fuzz/fuzz/fuzz_<target>
# -runs=1000000 build/fuzz/corpus/<target> fuzz/corpus/<target>.
fuzz:
	$(call install,$(FUZZ_PACKAGES))
	cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DVARDEX_TESTS=OFF -DVARDEX_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS) --target fuzz_targets
	for target in build/fuzz/fuzz/fuzz_*; do \
	  name=$${target##*/fuzz_}; rm -rf build/fuzz/smoke/$$name; mkdir -p build/fuzz/smoke/$$name; \
	  $$target -runs=$(FUZZ_RUNS) -artifact_prefix=build/fuzz/smoke/$$name/ \
	    build/fuzz/smoke/$$name fuzz/corpus/$$name || exit 1; \
	done

# clang-format over the C++ files changed since the commit in .ci/format-base
# (every C++ file where that commit is not in the clone): format rewrites them,
# format-check (run by CI) fails when one differs.
format:
	$(call install,$(FORMAT_PACKAGES))
	bash .ci/format

format-check:
	$(call install,$(FORMAT_PACKAGES))
	$(call stage,format,bash .ci/format --check)

clean:
	rm -rf build
