#!/usr/bin/env bash
# Cross-builds the self-contained Windows executable build-win/quarvel.exe
# with MinGW-w64 (installed when missing). Pass -DQUARVEL_TESTS=ON to build
# the test suite for Windows too.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
scripts/install-deps.sh "${BUILD_PACKAGES[@]}" g++-mingw-w64-x86-64
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DQUARVEL_TESTS=OFF "$@" >/dev/null
cmake --build build-win -j"$(nproc)"
echo "Windows executable: $PWD/build-win/quarvel.exe"
