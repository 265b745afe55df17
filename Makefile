# SPDX-License-Identifier: MIT
# A developer's shorthand for the two set-up commands (scripts/run, scripts/test), and a few helpers.
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test bench clean

run:
	scripts/run

test:
	scripts/test

bench:
	scripts/install-deps --test
	cmake --preset release -DKESTRUM_TESTS=ON
	cmake --build --preset release --parallel $(JOBS)
	build/release/bench/balance_benchmark --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	build/release/bench/settings_benchmark --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
	bench/startup.sh build/release 21
	bench/close_together.sh build/release 11

clean:
	rm -rf build
