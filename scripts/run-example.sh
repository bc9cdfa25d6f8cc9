#!/usr/bin/env bash
# Installs what is missing, builds quarvel and converts the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
scripts/install-deps.sh "${BUILD_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUARVEL_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
build/quarvel --version </dev/null
