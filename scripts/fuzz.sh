#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers) and runs each
# on a seed corpus taken from the repository's own files.
#   scripts/fuzz.sh              a long run: 10 minutes per target
#   scripts/fuzz.sh --ci         the short run CI makes: 20 seconds per target
#   scripts/fuzz.sh --seconds N  N seconds per target
#   scripts/fuzz.sh --runs N     N executions per target
#   --parallel                   runs the three targets at the same time (one core each)
# KX_JOBS sets the number of compiler jobs (default: every core).
# Exits non-zero when a target finds a crash, a leak or a hang; the input is kept in build-fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

limit=(-max_total_time=600)
parallel=0
while [ $# -gt 0 ]; do
  case $1 in
    --ci) limit=(-max_total_time=20) ;;
    --seconds) limit=(-max_total_time="$2"); shift ;;
    --runs) limit=(-runs="$2"); shift ;;
    --parallel) parallel=1 ;;
    *) echo "usage: scripts/fuzz.sh [--ci | --seconds N | --runs N] [--parallel]" >&2; exit 2 ;;
  esac
  shift
done

dir=build-fuzz
jobs=${KX_JOBS:-$(nproc 2>/dev/null || echo 2)}
# With the compiler cache, sources compile through it; without (a fresh machine), the standard and
# JSON headers are precompiled once instead (by default the cache passes over sources that use them).
build_opts=(-DKX_PCH=ON)
command -v ccache >/dev/null && build_opts=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache -DKX_PCH=OFF)
mkdir -p "$dir"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_UNITY_BUILD=ON -DKX_FUZZ=ON "${build_opts[@]}" >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; exit 1; }
cmake --build "$dir" -j"$jobs" --target fuzz_scene fuzz_settings fuzz_recording

# Seed corpora: scenes, templates and data records of the game and the test fixtures; a settings
# file; the end-to-end input recording.
seed() {
  local name=$1
  shift
  rm -rf "$dir/seeds/$name"
  mkdir -p "$dir/seeds/$name" "$dir/corpus/$name"
  for f in "$@"; do cp "$f" "$dir/seeds/$name/$(echo "$f" | tr '/' '_')"; done
}
seed scene content/scenes/*.json content/templates/*.json content/data/*.json content/build.json \
  $(find tests/content/fixtures -name '*.json')
seed settings fuzz/seeds/settings/*.json
seed recording tests/e2e/*.input

mkdir -p "$dir/crashes"
status=0
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# fuzz TARGET: one target's run; its log is build-fuzz/fuzz_TARGET.log.
fuzz() {
  local target=$1 max_len=4096
  [ "$target" = scene ] && max_len=16384
  "$dir/fuzz/fuzz_$target" "${limit[@]}" -max_len=$max_len -timeout=60 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/crashes/${target}-" \
    "$dir/corpus/$target" "$dir/seeds/$target" >"$dir/fuzz_$target.log" 2>&1
}
# report TARGET CODE: what the run did, and the end of its log when it failed.
report() {
  local target=$1 code=$2 log=$dir/fuzz_$1.log
  echo "== fuzz_$target ${limit[*]}"
  if [ "$code" -ne 0 ]; then
    echo "fuzz_$target FAILED; the input is in $dir/crashes/:" >&2
    tail -n 40 "$log" >&2
    status=1
  fi
  grep -E '^stat::number_of_executed_units|^Done [0-9]+ runs' "$log" | tail -n 2 || true
}
targets=(scene settings recording)
if [ $parallel -eq 1 ]; then
  pids=()
  for target in "${targets[@]}"; do
    fuzz "$target" &
    pids+=($!)
  done
  for i in "${!targets[@]}"; do
    code=0
    wait "${pids[$i]}" || code=$?
    report "${targets[$i]}" $code
  done
else
  for target in "${targets[@]}"; do
    code=0
    fuzz "$target" || code=$?
    report "$target" $code
  done
fi
exit $status
