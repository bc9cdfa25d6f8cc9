# Shared by the scripts: the packages every build needs.
BUILD_PACKAGES=(g++ cmake make libgtest-dev libgmock-dev libstb-dev python3)
# The test run also compiles the benchmarks.
TEST_PACKAGES=("${BUILD_PACKAGES[@]}" libbenchmark-dev)
# The level the example run and the Windows tests convert.
QUARVEL_EXAMPLE=examples/props.map
# The fuzz targets: clang with its libFuzzer and sanitizer runtimes.
FUZZ_PACKAGES=("${BUILD_PACKAGES[@]}" clang-14 libclang-rt-14-dev)
