# SPDX-License-Identifier: MIT
# The two set-up commands of the README, and a few helpers. Each installs what is missing first.
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_BUILD = cmake --build --preset $(1) --parallel $(JOBS)

.PHONY: run test build bench fuzz clean

run: build
	build/release/kestrum

build:
	scripts/install-deps
	cmake --preset release
	$(call CMAKE_BUILD,release)

# Every test in the release build, then the whole suite again under ASan + UBSan, then a bounded
# fuzzing run of the regional number layer.
test:
	scripts/install-deps --test
	cmake --preset release
	$(call CMAKE_BUILD,release)
	ctest --preset release --parallel $(JOBS)
	cmake --preset asan
	$(call CMAKE_BUILD,asan)
	ctest --preset asan --parallel $(JOBS)
	cmake --preset fuzz
	$(call CMAKE_BUILD,fuzz)
	ctest --preset fuzz

bench:
	scripts/install-deps --test
	cmake --preset release
	$(call CMAKE_BUILD,release)
	build/release/bench/balance_benchmark --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	bench/startup.sh build/release 21
	bench/close_together.sh build/release 11

clean:
	rm -rf build
