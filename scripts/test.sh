#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test three times: a
# normal build (which also compiles the benchmarks, without running them), an
# AddressSanitizer + UndefinedBehaviorSanitizer build and a ThreadSanitizer
# build; then the Windows tests under Wine and the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
scripts/install-deps.sh "${TEST_PACKAGES[@]}"
jobs="$(nproc)"
# The sample levels are present here: a test that finds them absent fails
# instead of skipping itself.
export QUARVEL_REQUIRE_SAMPLES=1

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_WERROR=ON -DQUARVEL_BENCH=ON \
  >/dev/null
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs" </dev/null

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUARVEL_SANITIZE=ON -DQUARVEL_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" </dev/null

# ThreadSanitizer: the threads of the run (the worker pool, the writing
# beside the report) under a race detector. Optimised, so that its tests take
# about 25 s; the build about as long as the normal one.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_SANITIZE_THREAD=ON \
  -DQUARVEL_WERROR=ON >/dev/null
cmake --build build-tsan -j"$jobs"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j"$jobs" </dev/null

scripts/wine-test.sh

# Every fuzz target run for a bounded time (QUARVEL_FUZZ_SECONDS per target).
scripts/fuzz.sh
