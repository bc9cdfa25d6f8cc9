#!/usr/bin/env bash
# Windows tests under Wine: the test suite cross-built for Windows, then the
# end-to-end tests of quarvel.exe with Windows paths (tests/wine/).
# Expects a host build in build-test (scripts/test.sh makes it).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
scripts/install-deps.sh wine64 wine
scripts/build-windows.sh -DQUARVEL_TESTS=ON -DQUARVEL_WERROR=ON

export WINE="${WINE:-$(command -v wine || echo /usr/lib/wine/wine64)}"
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$PWD/build-win/wineprefix}"
"$WINE" wineboot -i >/dev/null 2>&1 || true   # Wine's first start is slow: once, here
ctest --test-dir build-win --output-on-failure </dev/null

python3 tests/wine/wine_e2e.py --exe build-win/quarvel.exe \
  --studiomdl build-win/tests/studiomdl.exe --pipe-holder build-win/tests/pipe_holder.exe \
  --host-exe build-test/quarvel \
  --example "$QUARVEL_EXAMPLE" --samples ../shared/samples </dev/null
