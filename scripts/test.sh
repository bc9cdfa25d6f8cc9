#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal
# build (which also compiles the benchmarks, without running them) and an
# AddressSanitizer + UndefinedBehaviorSanitizer build; then the Windows tests
# under Wine and the fuzz targets.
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

scripts/wine-test.sh

# Every fuzz target run for a bounded time (QUARVEL_FUZZ_SECONDS per target).
scripts/fuzz.sh
