#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time, starting from
# its kept corpus (fuzz/corpus/<target>), the seeds made by
# fuzz/seeds/make_seeds.py and, for the readers, the bundled examples and the
# shared sample levels; each target with its dictionary (fuzz/dict). Prints
# per target the executions, the coverage reached and the corpus size; fails
# when any target finds a crash, a hang, a sanitizer report or a failure
# outside the program's own kinds. Inputs that did are kept in
# build-fuzz/artifacts: drop one into fuzz/corpus/<target>/ (after the fix)
# and the normal test suite replays it as a regression test.
#
# Environment:
#   QUARVEL_FUZZ_SECONDS   run time per target (default 30)
#   QUARVEL_FUZZ_RUNS      stop a target after this many executions instead
#                          (long campaigns: QUARVEL_FUZZ_SECONDS then only
#                          bounds the time, default a day)
#   QUARVEL_FUZZ_TARGETS   targets to run, e.g. "map_reader_fuzz obj_reader_fuzz"
#                          (default: every target built)
#   QUARVEL_FUZZ_MERGE=1   afterwards add what the run found to the kept corpus
#                          (libFuzzer -merge=1 without hit counts: only inputs
#                          that reach new code edges are added, and none is
#                          removed, so that regression inputs stay). The sample levels are then
#                          left out of the seeds: the kept corpus derives from
#                          the project's own seeds only.
#   QUARVEL_FUZZ_MINIMISE=1  no fuzzing: each kept corpus is cut down to the
#                          smallest inputs that reach all of its code edges
#                          (libFuzzer -merge=1 into an empty folder, without
#                          hit counts); named regression inputs always stay.
#   QUARVEL_FUZZ_MAX_LEN   largest input in bytes (default 65536, 1 MiB for the
#                          WAD3 reader; 2048 with QUARVEL_FUZZ_MERGE=1, so that
#                          the kept corpus stays a few hundred KiB in all:
#                          longer seeds are cut)
#   QUARVEL_SAMPLES_DIR    sample levels (default ../shared/samples beside the repository)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
scripts/install-deps.sh "${FUZZ_PACKAGES[@]}"

runs_wanted="${QUARVEL_FUZZ_RUNS:-}"
seconds="${QUARVEL_FUZZ_SECONDS:-$([ -n "$runs_wanted" ] && echo 86400 || echo 30)}"
merge="${QUARVEL_FUZZ_MERGE:-0}"
minimise="${QUARVEL_FUZZ_MINIMISE:-0}"
[ "$minimise" = 0 ] && minimise=""
[ "$merge" = 0 ] && merge=""
samples="${QUARVEL_SAMPLES_DIR:-$(pwd)/../shared/samples}"
[ -n "$merge" ] && samples=""
build=build-fuzz
artifacts="$build/artifacts"

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUARVEL_FUZZ=ON -DQUARVEL_SANITIZE=ON -DQUARVEL_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

# Every reader input is written to a file and read back: on a memory file
# system that costs microseconds, on a disk milliseconds.
scratch="${TMPDIR:-/tmp}"
[ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
work="$(mktemp -d "$scratch/quarvel-fuzz-run.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts" "$build/logs" "$work/tmp"
python3 fuzz/seeds/make_seeds.py "$work/seeds"

# Seeds of one format: the generated ones, the bundled examples and the sample
# levels of at most 128 KiB (larger ones would only slow every mutation down).
collect_seeds() {  # format (also the file extension) folder
  local format="$1" ext="$1" into="$2"
  mkdir -p "$into"
  cp "$work/seeds/$format"/* "$into"/
  find examples -maxdepth 1 -iname "*.$ext" -exec cp {} "$into"/ \;
  if [ -n "$samples" ] && [ -d "$samples/$format" ]; then
    find "$samples/$format" -maxdepth 1 -iname "*.$ext" -size -129k -exec cp {} "$into"/ \;
  fi
}

# Seeds of a whole-conversion target: the format's seeds and its reader's
# kept corpus, each behind the choice bytes of a few runs
# (fuzz/pipeline_support.hpp): no smoothing at 64 x 64; a threshold of 30
# degrees with the fit at 192 x 32; every edge with the fit at 13 x 49.
pipeline_choices=('\000\000\077\077' '\006\035\213\201' '\005\000\014\060')
collect_pipeline_seeds() {  # format reader-corpus-folder into-folder
  local format="$1" reader_corpus="$2" into="$3" plain="$3.plain" file i
  collect_seeds "$format" "$plain"
  [ -d "$reader_corpus" ] && cp "$reader_corpus"/* "$plain"/ 2>/dev/null || true
  mkdir -p "$into"
  for file in "$plain"/*; do
    for i in "${!pipeline_choices[@]}"; do
      { printf "${pipeline_choices[$i]}"; cat "$file"; } >"$into/$i-$(basename "$file")"
    done
  done
}

if [ -n "${QUARVEL_FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$QUARVEL_FUZZ_TARGETS"
else
  mapfile -t targets < <(grep -v '^$' "$build/fuzz/targets.txt")
fi

# One input may take at most 25 s and 512 MiB at once. Within the readers'
# own limits the slowest 64 KiB file known (a cone of 64 sides) takes about
# 12 s with the sanitizers; honest files take milliseconds.
max_len="${QUARVEL_FUZZ_MAX_LEN:-$([ -n "$merge" ] && echo 2048 || echo 65536)}"
limits=(-timeout=25 -max_len="$max_len" -rss_limit_mb=2048 -malloc_limit_mb=512)
# A reader alone holds little more than its input and what it read from it,
# so a reader target may take 64 MiB at once: a size taken from the input
# without the bytes behind it crosses that. The WAD3 reader takes inputs up to
# 1 MiB, among its seeds a package of 14,500 lumps over one run of bytes: a
# reader that copied each lump when opening would take gigabytes on it and
# cross the 2 GiB limit on the whole process at once.
target_limits() {  # target name
  local name="$1" len="$max_len" malloc=512
  case "$name" in
    *_reader) malloc=64 ;;
  esac
  [ "$name" = wad3_reader ] && [ -z "$merge" ] && [ -z "${QUARVEL_FUZZ_MAX_LEN:-}" ] && len=1048576
  echo -timeout=25 -max_len="$len" -rss_limit_mb=2048 -malloc_limit_mb="$malloc"
}
bound=(-max_total_time="$seconds")
[ -n "$runs_wanted" ] && bound+=(-runs="$runs_wanted")
# Inputs are chosen for mutation with weights that fall with their run time.
# A whole conversion with 1-pixel pictures cuts a brush into thousands of
# pieces and takes ~100 times as long as an ordinary input; without this a
# pipeline target spends most of its time on such inputs (measured on
# map_pipeline over 150 s: 331 against 4,191 executions per second, with the
# same code edges and more features reached).
scheduling=(-entropic_scale_per_exec_time=1)

# The bytes of a corpus' inputs (du would count the folder itself too).
corpus_bytes() { find "$1" -type f -printf '%s\n' | awk '{ n += $1 } END { print n + 0 }'; }

# A kept corpus minimised in place: the inputs libFuzzer keeps go to a new
# folder, the named ones (not a 40-digit hash) are kept beside them.
if [ -n "$minimise" ]; then
  for target in "${targets[@]}"; do
    kept="fuzz/corpus/${target%_fuzz}"
    [ -d "$kept" ] || continue
    into="$work/minimised/${target%_fuzz}"
    mkdir -p "$into"
    TMPDIR="$work/tmp" "$build/fuzz/$target" -merge=1 "$into" "$kept" -use_counters=0 "${limits[@]}" \
      >"$work/$target.minimise.log" 2>&1 || { echo "$target: minimising failed:"; tail -n 20 "$work/$target.minimise.log"; exit 1; }
    # A named input replaces the copy the merge keeps under its hash.
    while IFS= read -r -d '' named; do
      rm -f "$into/$(sha1sum "$named" | cut -d' ' -f1)"
      cp "$named" "$into"/
    done < <(find "$kept" -type f -regextype posix-extended ! -regex '.*/[0-9a-f]{40}' -print0)
    before="$(find "$kept" -type f | wc -l) inputs, $(corpus_bytes "$kept") bytes"
    rm -rf "$kept" && mv "$into" "$kept"
    printf '%-18s kept corpus %s -> %s inputs, %s bytes\n' "$target" "$before" \
      "$(find "$kept" -type f | wc -l)" "$(corpus_bytes "$kept")"
  done
  exit 0
fi

passed=0
failed=0
found=()
for target in "${targets[@]}"; do
  name="${target%_fuzz}"        # wad3_reader, map_reader, map_pipeline, settings, cmdline ...
  format="${name%_reader}"      # wad3, map, ..., settings, cmdline
  format="${format%_pipeline}"
  seeds_format="$format"
  [ "$format" = wad3 ] && seeds_format=wad
  kept="fuzz/corpus/$name"
  mkdir -p "$kept"
  new="$work/new/$name"         # what this run finds; the fuzzer writes here
  seeds="$work/start/$name"
  mkdir -p "$new"
  if [ "$name" != "${name%_pipeline}" ]; then
    collect_pipeline_seeds "$format" "fuzz/corpus/${format}_reader" "$seeds"
  else
    collect_seeds "$seeds_format" "$seeds"
  fi
  dict=()
  [ -f "fuzz/dict/$format.dict" ] && dict=(-dict="fuzz/dict/$format.dict")
  log="$work/$target.log"
  status=0
  started=$SECONDS
  read -r -a own_limits <<<"$(target_limits "$name")"
  TMPDIR="$work/tmp" QUARVEL_FUZZ_TEXTURES="examples${samples:+:$samples/$seeds_format}" \
    "$build/fuzz/$target" "$new" "$kept" "$seeds" "${dict[@]}" "${bound[@]}" \
    "${scheduling[@]}" "${own_limits[@]}" -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
    >"$log" 2>&1 || status=$?
  took=$((SECONDS - started))
  cp "$log" "$build/logs/"      # the run's record outlives the scratch folder

  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  last="$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)"
  cov="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")"
  ft="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")"
  corp="$(sed -n 's/.* corp: \([0-9]*\/[0-9a-zA-Z]*\).*/\1/p' <<<"$last")"
  printf '%-18s %9s executions in %s s, coverage %s edges / %s features, corpus %s inputs/bytes\n' \
    "$target" "${runs:-?}" "$took" "${cov:-?}" "${ft:-?}" "${corp:-?}"
  # Interrupted by hand (kill -INT on the fuzzer): a long campaign ended
  # early, not a finding; what it found is still merged.
  if [ "$status" -eq 72 ] && grep -q 'libFuzzer: run interrupted' "$log"; then
    echo "$target interrupted after $took s; what it found is kept"
    status=0
  fi
  if [ "$status" -ne 0 ]; then
    failed=$((failed + 1))
    found+=("$target")
    echo "$target FAILED (status $status); its report:"
    grep -E 'FINDING|ERROR|SUMMARY|ALARM|Test unit written|deadly signal|out-of-memory|timeout' "$log" | head -n 40 || true
    continue
  fi
  passed=$((passed + 1))
  if [ -n "$merge" ]; then
    before="$(find "$kept" -type f | wc -l)"
    TMPDIR="$work/tmp" "$build/fuzz/$target" -merge=1 "$kept" "$new" "$seeds" -use_counters=0 "${limits[@]}" \
      >"$work/$target.merge.log" 2>&1 || { echo "$target: merging failed, see its log:"; tail -n 20 "$work/$target.merge.log"; exit 1; }
    after="$(find "$kept" -type f | wc -l)"
    printf '%-18s kept corpus %s -> %s inputs, %s\n' "$target" "$before" "$after" \
      "$(corpus_bytes "$kept") bytes"
  fi
done

if [ "${#found[@]}" -gt 0 ]; then
  echo "Findings in: ${found[*]}. Inputs kept in $artifacts; replay one with: $build/fuzz/<target> <input>"
fi
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
