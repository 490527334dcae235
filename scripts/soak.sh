#!/usr/bin/env bash
# A soak run (not in CI): one scripted replay that visits every shooter level, dies, replays from the
# finish screen, pauses and replays, pauses and goes home, over and over, for 216,000 frames (an
# hour of game time) headless in the release build. Resident memory is sampled every second; the run
# passes when, after the first minute, its highest value stays within 5% of the highest of the 30
# seconds that follow that minute, and no error or exception is logged.
#   scripts/soak.sh [FRAMES]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
frames=${1:-216000}
dir=build-release
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
mkdir -p "$dir"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DKX_BUILD_TESTS=OFF -DKX_BUILD_BENCH=OFF "${launcher[@]}" \
  >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; exit 1; }
cmake --build "$dir" -j"$(nproc 2>/dev/null || echo 2)" --target korvex

work=$dir/soak
mkdir -p "$work"
python3 scripts/soak_input.py $(((frames + 2099) / 2100)) >"$work/soak.input"
export SDL_AUDIODRIVER=dummy KORVEX_DATA_DIR=$PWD/$work/data
"$dir/app/korvex" --headless --frames "$frames" --fixed-dt 0.0166667 --replay "$work/soak.input" \
  --dump-state "$work/state.json" >"$work/stdout.log" 2>"$work/stderr.log" &
pid=$!
start=$(date +%s)
: >"$work/rss.txt"
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS:/ {print $2}' /proc/$pid/status 2>/dev/null || true)
  [ -n "$rss" ] && echo "$(($(date +%s) - start)) $rss" >>"$work/rss.txt"
  sleep 1
done
wait "$pid" && code=0 || code=$?
seconds=$(($(date +%s) - start))

status=0
echo "korvex exited $code after $seconds s for $frames frames"
[ "$code" -eq 0 ] || status=1
python3 - "$work/rss.txt" <<'PY' || status=1
import sys
samples = [tuple(map(int, line.split())) for line in open(sys.argv[1]) if line.strip()]
if not samples:
    sys.exit("no memory samples")
# A round of the script takes about a second, so the largest value of any 30 seconds covers every
# scene of the round; the window that starts at one minute is the reference.
after = [(t, kb) for t, kb in samples if t >= 60] or samples[-1:]
t0 = after[0][0]
base = max(kb for t, kb in after if t < t0 + 30)
last = max(kb for t, kb in after if t >= after[-1][0] - 30)
hi = max(kb for _, kb in after)
print(f"resident memory: peak of the first minute {max(kb for t, kb in samples if t < 60) if samples[0][0] < 60 else '-'} kB; "
      f"peak of the 30 s from one minute {base} kB; peak of the last 30 s {last} kB ({100.0 * (last - base) / base:+.2f}%); "
      f"highest after one minute {hi} kB ({100.0 * (hi - base) / base:+.2f}%); {len(samples)} samples")
if hi > base * 1.05:
    sys.exit("resident memory grew more than 5% after the first minute")
PY
if grep -E '^\[(error|exception)\]' "$work/stderr.log" >/dev/null; then
  echo "errors were logged:" >&2
  grep -E '^\[(error|exception)\]' "$work/stderr.log" | sort | uniq -c | sort -rn | head -n 10 >&2
  status=1
else
  echo "no error logged"
fi
python3 -c "import json,sys; d=json.load(open(sys.argv[1])); print('end state: frame', d['frame'], 'scene', d['scene']['name'], 'errors', len(d['errors']))" "$work/state.json" || status=1
exit $status
