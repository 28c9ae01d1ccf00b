# The front door: `make demo` and `make test` do all the set-up on a fresh Debian 12 machine.
PRESET ?= default
JOBS   ?= $(shell nproc)

.PHONY: all deps configure build test test-asan test-tsan demo bench fuzz clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

test-asan:
	@$(MAKE) --no-print-directory test PRESET=asan

test-tsan:
	@$(MAKE) --no-print-directory test PRESET=tsan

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
