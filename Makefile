# Screensaver Setup: build, test and demo from a fresh Debian 12 machine.
#   make test   installs what is missing, builds every configuration and
#               runs every test (unit tests, again in a release build and under
#               the sanitizers, the end-to-end tests under Wine, each fuzz
#               harness briefly); on a machine that cannot run
#               32-bit code the i686 tests are skipped, and the last lines
#               say how many ran where, how many were skipped and why
#   make test-stress  the end-to-end suite three times over under load
#   make release-check  the i686 tests, which must run and pass here
#   make demo   builds everything, packs the example screensaver and shows
#               what the installer does with it
#   make dist   the release packages in build/dist: saverpack_VERSION_amd64.deb,
#               a Linux .tar.gz and the Windows .zip
SHELL := /bin/bash
JOBS ?= 2

PACKAGES := cmake make g++ googletest \
            g++-mingw-w64-x86-64 g++-mingw-w64-i686 \
            wine64 fonts-wine fonts-ipafont-gothic xvfb xauth xdotool x11-utils imagemagick liblnk-utils \
            osslsigncode openssl locales debootstrap python3-yaml python3-jsonschema dpkg-dev lintian \
            libfuse3-dev fuse3 clang libfuzzer-14-dev \
            nlohmann-json3-dev lzma-dev libx11-dev

.PHONY: all deps deps-apt deps-wow64 build build-native build-win64 build-win32 build-win32-unit \
        build-native-release build-native-asan test test-stress unit fuzz release-check demo bench dist clean

all: build

deps: deps-apt deps-wow64 deps-vm

# Installs the Debian packages that are missing (does nothing when all are there).
deps-apt:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null \
	    | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  export DEBIAN_FRONTEND=noninteractive; \
	  apt-get update -qq && apt-get install -y -qq --no-install-recommends $$missing >/dev/null; \
	fi

# The 32-bit Wine environment that runs the i686 programs, a Debian trixie
# chroot in WOW64_ROOT (outside the repository, shared by every clone; about
# a minute and 1.8 GB the first time, nothing afterwards).
WOW64_ROOT ?= /var/cache/scrsetup/wine-wow64
deps-wow64: deps-apt
	@WOW64_ROOT=$(WOW64_ROOT) bash tests/e2e/wow64/make_env.sh

# Only where this machine runs no 32-bit code: the virtual machine that runs
# the i686 tests there (tests/e2e/vm/make_image.sh: qemu, and an image made
# from the environment above in VM_ROOT; about 6 minutes and 4 GB the first
# time). E2E_ASSUME_NO_32BIT_SEGMENT=1 builds it anywhere.
VM_ROOT ?= /var/cache/scrsetup/vm-i686
.PHONY: deps-vm
deps-vm: deps-wow64
	@VM_ROOT=$(VM_ROOT) WOW64_ROOT=$(WOW64_ROOT) bash tests/e2e/vm/make_image.sh --if-needed

build-win64 build-win32 build-win32-unit build-native: build-%: deps-apt
	cmake --preset $* >/dev/null
	cmake --build build/$* -j$(JOBS)

# The Windows programs first: the native tests run them under Wine. Building
# needs only Debian's packages; the 32-bit Wine environment and the virtual
# machine are made by the targets that run tests (deps).
build: deps-apt build-win64 build-win32 build-win32-unit build-native

# The core, saverpack and the unit tests as a release build (optimised as a
# distribution builds them, warnings still errors); `make test` runs its unit
# tests too.
build-native-release: deps-apt
	cmake --preset native-release >/dev/null
	cmake --build --preset native-release -j$(JOBS)

# The unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer:
# only unit_tests and the saverpack tool they run.
build-native-asan: deps-apt
	cmake --preset native-asan >/dev/null
	cmake --build --preset native-asan -j$(JOBS)

# Each fuzz harness runs FUZZ_TEST_SECONDS over its seeds and kept findings.
# The last lines name the tests that were skipped and why.
FUZZ_TEST_SECONDS ?= 10
test: deps build build-native-release build-native-asan
	ctest --preset native -j$(JOBS) --output-junit results.xml
	ctest --preset native-release -j$(JOBS) --output-junit results.xml
	ctest --preset native-asan -j$(JOBS) --output-junit results.xml
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(FUZZ_TEST_SECONDS)
	@python3 tests/run_summary.py --report "tests=build/native/results.xml" \
	    --report "release build=build/native-release/results.xml" \
	    --report "under the sanitizers=build/native-asan/results.xml" --fuzz build/fuzz

# The end-to-end suite STRESS_ROUNDS times in a row while a bounded
# background load keeps every core busy (tests/e2e/stress.sh): a test that
# passes only at one speed fails here.
STRESS_ROUNDS ?= 3
test-stress: deps build
	bash tests/e2e/stress.sh $(STRESS_ROUNDS)

# What ships is the i686 stub: before a release, its tests must run and pass
# on a machine that runs 32-bit code. Here a skip is a failure.
# Where this machine runs none, every one of them runs in the virtual machine
# (E2E_VM_ALL=1), which takes long: the last line says how long.
release-check: deps build
	@start=$$(date +%s); status=0; \
	E2E_REQUIRE_32BIT=1 E2E_VM_ALL=1 VM_ROOT=$(VM_ROOT) \
	  ctest --preset native -j$(JOBS) --no-tests=error -R '_i686$$' || status=$$?; \
	echo "release-check: the i686 tests took $$(( $$(date +%s) - start )) s"; exit $$status

unit: build-native
	ctest --preset native -j$(JOBS) -L unit

# libFuzzer harnesses (tests/fuzz), each run for FUZZ_SECONDS from the seed
# corpus in build/fuzz/corpus, which keeps what they learn, after the inputs
# that once broke it (tests/fuzz/regressions/NAME, read only). An input that
# breaks one is left in build/fuzz/findings; keep it in regressions/ once
# the fault is mended.
FUZZ_SECONDS ?= 60
# Every tests/fuzz/NAME_fuzzer.cc is a harness (tests/fuzz/CMakeLists.txt reads the same).
FUZZ_HARNESSES := $(patsubst tests/fuzz/%_fuzzer.cc,%,$(sort $(wildcard tests/fuzz/*_fuzzer.cc)))
fuzz: deps-apt
	cmake --preset fuzz >/dev/null
	cmake --build build/fuzz -j$(JOBS) --target fuzz_all
	build/fuzz/bin/fuzz_seed_corpus build/fuzz/corpus
	@mkdir -p build/fuzz/findings
	@for h in $(FUZZ_HARNESSES); do \
	  build/fuzz/bin/fuzz_$$h -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 \
	      -artifact_prefix=build/fuzz/findings/$$h- build/fuzz/corpus/$$h \
	      $$(ls -d tests/fuzz/regressions/$$h 2>/dev/null) >build/fuzz/$$h.log 2>&1 \
	    || { tail -n 60 build/fuzz/$$h.log; echo "fuzz_$$h: FAILED (log: build/fuzz/$$h.log)"; exit 1; }; \
	  echo "fuzz_$$h: $$(grep -m1 -o 'Done [0-9]* runs in [0-9]* second(s)' build/fuzz/$$h.log)"; \
	done

demo: build
	cmake --build --preset native --target demo

# Benchmarks that print figures beside their references (bench/run.sh; see
# docs/performance.md). BENCH_LARGE=1 adds the 1 GiB silent installation
# under Wine, which takes minutes and 3+ GiB of disk.
bench: PACKAGES += time e2fsprogs nsis
bench: build
	cmake --build --preset native --target bench

# The release packages (packaging/): saverpack with both stubs, for Linux
# (.deb, .tar.gz) and Windows (.zip, the i686 saverpack.exe).
dist: build-win64 build-win32 build-native
	cmake --build --preset native --target dist

clean:
	rm -rf build out
