#!/usr/bin/env bash
# Installs what is missing, builds Korvex twice (plain, and with address and undefined-behaviour
# sanitizers) and runs every test in both builds, the end-to-end ones included.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
status=0

run_config() {
  local dir=$1 opt=$2
  shift 2
  # Line tables only: sanitizer reports and backtraces keep file and line, and the two build
  # trees stay a few gigabytes smaller than with full debug information. Unity builds (a few
  # sources compiled as one) take about a fifth less compiler time on two cores, and gold links in
  # half the time of the default linker. The headers are not precompiled here (KX_PCH): with them
  # GCC 12 reports false warnings inside the standard library, and these builds keep every warning.
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$opt -g1 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$opt -g1 -DNDEBUG" -DCMAKE_UNITY_BUILD=ON -DKX_LINKER=gold \
    "$@" >"$dir/configure.log" 2>&1 ||
    { cat "$dir/configure.log"; return 1; }
  cmake --build "$dir" -j"$jobs" || return 1
  local log=$dir/ctest-output.log
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 600) 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] && return 0
  # Now and then the leak checker itself crashes at the exit of a process that used the software GL
  # driver ("LeakSanitizer has encountered a fatal error", after the test passed). When that is the
  # only kind of failure, those tests run once more; any other failure fails at once.
  local failed crashed
  failed=$(grep -c -- '\*\*\*Failed\|\*\*\*Exception\|\*\*\*Timeout\|Not Run' "$log" || true)
  crashed=$(grep -c 'LeakSanitizer has encountered a fatal error' "$log" || true)
  [ "$failed" -gt 0 ] && [ "$failed" -eq "$crashed" ] || return 1
  echo "== $failed test(s) failed only by the leak checker's own crash at exit; running them again"
  (cd "$dir" && ctest --rerun-failed --output-on-failure --timeout 600) || return 1
}

mkdir -p build build-asan
echo "== plain build and tests"
run_config build -O2 -DKX_SANITIZE=OFF || status=1
echo "== sanitizer build and tests"
# Leaks fail the run; only those inside the system's GL driver and D-Bus library are forgiven
# (scripts/lsan.supp).
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1 run_config build-asan -O1 -DKX_SANITIZE=ON -DKX_BUILD_BENCH=OFF || status=1

if [ $status -ne 0 ]; then
  echo "FAILED"
else
  echo "all tests passed"
fi
exit $status
