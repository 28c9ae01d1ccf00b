# The front door: `make demo` and `make test` do all the set-up on a fresh Debian 12 machine.
# PRESET picks the CMake preset of build, test and package (CI uses `ci`, warnings as errors);
# ASAN_PRESET the one of test-asan and test-asan-core (CI uses `ci-asan`).
PRESET      ?= default
ASAN_PRESET ?= asan
JOBS        ?= $(shell nproc)

# Sanitizer runs: leak checking on, suppressions only for reports inside uninstrumented libraries
# (the tests that run the embedded browser get their own file, see cmake/Sanitizers.cmake).
SAN_DIR := $(CURDIR)/scripts/sanitizers
export ASAN_OPTIONS  ?= detect_leaks=1:abort_on_error=0:strict_init_order=1
export LSAN_OPTIONS  ?= suppressions=$(SAN_DIR)/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS  ?= suppressions=$(SAN_DIR)/tsan.supp:halt_on_error=0:second_deadlock_stack=1

# The tests that need no window: the core library, StateFlip and orvane-sim.
CORE_TARGETS := common_tests stateflip_tests stateflip_sim_tests StateFlip orvane-sim sim_tests
CORE_TESTS   := ^(common\.|stateflip\.|sim_)

.PHONY: all deps configure build test package test-asan test-asan-core test-tsan demo bench fuzz clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

# Every test, the installed-tree and package tests included (they build the package themselves).
test: build
	@ctest --preset $(PRESET) -j $(JOBS)

# build/orvane-clients_<version>_<arch>.deb (the programs), liborvane-client-dev_... (the library
# for developers) and orvane-sim_... (the simulated server)
package: build
	@cmake --build --preset $(PRESET) --target package

test-asan:
	@$(MAKE) --no-print-directory test PRESET=$(ASAN_PRESET)

test-tsan:
	@$(MAKE) --no-print-directory test PRESET=tsan

# The windowless tests under AddressSanitizer + UBSan: a quicker check than test-asan.
test-asan-core: deps
	@cmake --preset $(ASAN_PRESET) >/dev/null
	@cmake --build --preset $(ASAN_PRESET) -j $(JOBS) --target $(CORE_TARGETS)
	@ctest --preset $(ASAN_PRESET) -j $(JOBS) -R '$(CORE_TESTS)'

demo: build
	@scripts/demo

bench: build
	@scripts/bench

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@scripts/fuzz

clean:
	rm -rf build build-asan build-tsan build-fuzz
