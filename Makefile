# Set-up, build, run and test. Every target installs the Debian packages that
# are missing first, so each works on a fresh Debian 12 machine as root.
PACKAGES := g++ cmake make pkg-config zlib1g-dev libminizip-dev libsafec-dev hwdata \
            python3 git clang-format libxml2-utils unzip chromium
# GoogleTest, for the test builds only: the demo, the benchmark and the fuzz
# targets build without it.
TEST_PACKAGES := libgtest-dev libgmock-dev
JOBS ?= $(shell nproc)
ARGS ?=
SAN_ENV := ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:strict_string_checks=1 \
           UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
TSAN_ENV := TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan.supp

FUZZ_PACKAGES := clang libclang-rt-14-dev
FUZZ_RUNS ?= 2000

.PHONY: deps build run demo screenshots bench test tsan vm-test fuzz format format-check clean

deps:
	@missing=""; \
	for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	fi

build: deps
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVARDEX_TESTS=OFF
	cmake --build build/release -j $(JOBS) --target vardex

run: build
	./build/release/projects/ZSDIAGCLI/vardex $(ARGS)

# The tool's own front end on the built-in simulated server (tests/demo): no
# controller is needed, and output files land where ARGS say.
demo: deps
	cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=Release -DVARDEX_TESTS=OFF
	cmake --build build/demo -j $(JOBS) --target vardex_demo
	./build/demo/tests/vardex_demo $(ARGS)

# The pictures of the README: the viewer page of the demo's "-kvr" archive and
# the SSD wear page of its "-ssd" archive, rendered in headless Chromium to
# docs/report.png and docs/ssd-wear.png.
screenshots: deps
	cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=Release -DVARDEX_TESTS=OFF
	cmake --build build/demo -j $(JOBS) --target vardex_demo
	python3 tests/browser/screenshots.py build/demo/tests/vardex_demo docs

# The report benchmark (bench/): a whole report on simulated servers of
# growing size, each in a child process; Release, a build dir of its own.
BENCH_PACKAGES := libbenchmark-dev
bench: deps
	@dpkg -s $(BENCH_PACKAGES) >/dev/null 2>&1 || { apt-get update && \
	  DEBIAN_FRONTEND=noninteractive apt-get install -y $(BENCH_PACKAGES); }
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DVARDEX_TESTS=OFF -DVARDEX_BENCH=ON
	cmake --build build/bench -j $(JOBS) --target vardex_bench
	./build/bench/bench/vardex_bench $(ARGS)

# The test build is separate and runs under AddressSanitizer and
# UndefinedBehaviorSanitizer; any sanitizer report fails its test.
test: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(TEST_PACKAGES)"
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DVARDEX_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
	cd build/test && $(SAN_ENV) ctest --output-on-failure -j $(JOBS)

# The tests that run threads (listed in tests/CMakeLists.txt) in a build of
# their own under ThreadSanitizer alone; any report fails its test.
tsan: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(TEST_PACKAGES)"
	cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DVARDEX_TSAN=ON
	cmake --build build/tsan -j $(JOBS) --target threaded_tests
	cd build/tsan && $(TSAN_ENV) ctest --output-on-failure -j $(JOBS) -L threaded

# The release binary on a real kernel (tests/vm/run.sh, docs/vm-test.md):
# Debian 12's own kernel from its package, an initramfs with the binary,
# busybox, the storage modules and nvme-cli, sg3_utils and smartmontools as
# references, booted under QEMU (TCG, 2 processors, no network) with emulated
# NVMe, SATA and SCSI storage; the host checks the tool's exit statuses and
# what it reports against the references. Downloads are kept in build/vm.
VM_PACKAGES := qemu-system-x86 kmod
vm-test: build
	@missing=""; \
	for p in $(VM_PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi
	timeout 1200 bash tests/vm/run.sh

# The libFuzzer targets of fuzz/ in a clang build of their own (optimised, with
# line tables; AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's
# coverage on every library), each then run briefly from its seeds (FUZZ_RUNS inputs; new ones and any crash
# go to build/fuzz/smoke/<target>). A long run: build/fuzz/fuzz/fuzz_<target>
# -runs=1000000 build/fuzz/corpus/<target> fuzz/corpus/<target>.
fuzz: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(FUZZ_PACKAGES)"
	cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DVARDEX_TESTS=OFF -DVARDEX_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS) --target fuzz_targets
	for target in build/fuzz/fuzz/fuzz_*; do \
	  name=$${target##*/fuzz_}; rm -rf build/fuzz/smoke/$$name; mkdir -p build/fuzz/smoke/$$name; \
	  $$target -runs=$(FUZZ_RUNS) -artifact_prefix=build/fuzz/smoke/$$name/ \
	    build/fuzz/smoke/$$name fuzz/corpus/$$name || exit 1; \
	done

# clang-format over the C++ files changed since the commit in .ci/format-base:
# format rewrites them, format-check (run by CI) fails when one differs.
format: deps
	bash .ci/format

format-check: deps
	bash .ci/format --check

clean:
	rm -rf build
