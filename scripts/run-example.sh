#!/usr/bin/env bash
# Installs what is missing, builds quarvel and converts the bundled example
# level (examples/props.map, whose "wad" key names examples/props.wad) into a
# temporary folder, with the compile step off.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
scripts/install-deps.sh "${BUILD_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUARVEL_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"

# The executable keeps config.ini and logs/ beside itself: give it a folder
# of its own, with settings that leave studiomdl alone.
run_dir="$(mktemp -d "${TMPDIR:-/tmp}/quarvel-example.XXXXXX")"
cp build/quarvel "$run_dir/"
printf '[AppConfig]\nautocompile = no\n' >"$run_dir/config.ini"

"$run_dir/quarvel" "$PWD/$QUARVEL_EXAMPLE" -o "$run_dir/out" </dev/null
echo
echo "Converted $QUARVEL_EXAMPLE into $run_dir/out:"
ls -l "$run_dir/out"
