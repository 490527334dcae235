#!/usr/bin/env bash
# A soak run (not in CI): one scripted replay that goes from the home scene through the menus into
# every shooter level in turn, dies, replays from the finish screen, pauses and replays, pauses and
# goes home, over and over, for 216,000 frames (an hour of game time) headless in the release build.
# Resident memory is sampled every second; the run passes when the first rounds reach their levels,
# after the first minute its highest value stays within 5% of the highest of the 30 seconds that
# follow that minute, and no error or exception is logged.
#   scripts/soak.sh [--korvex BINARY] [FRAMES]
# With --korvex, the given optimised executable is soaked and nothing is built; its notes go to
# build-release/soak/ all the same. KX_JOBS sets the number of compiler jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
korvex=
if [ "${1:-}" = --korvex ]; then
  korvex=$(realpath "$2")
  shift 2
fi
frames=${1:-216000}
dir=build-release
mkdir -p "$dir"
if [ -z "$korvex" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DKX_BUILD_TESTS=OFF -DKX_BUILD_BENCH=OFF "${launcher[@]}" \
    >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; exit 1; }
  cmake --build "$dir" -j"${KX_JOBS:-$(nproc 2>/dev/null || echo 2)}" --target korvex
  korvex=$dir/app/korvex
fi

work=$dir/soak
mkdir -p "$work"
python3 scripts/soak_input.py $(((frames + 3199) / 3200)) >"$work/soak.input"
export SDL_AUDIODRIVER=dummy KORVEX_DATA_DIR=$PWD/$work/data
# First, that the script still plays: each of the first three rounds reaches its level, and the
# player lies dead there with the finish screen up just before the round's replay.
levels=(ShooterTown ShooterZombies ShooterTownTouch)
for i in 0 1 2; do
  rm -rf "$work/data"
  "$korvex" --headless --frames $((i * 3200 + 2250)) --fixed-dt 0.0166667 --replay "$work/soak.input" \
    --dump-state "$work/round.json" >/dev/null 2>&1 || { echo "round $i of the script did not run" >&2; exit 1; }
  python3 - "$work/round.json" "${levels[$i]}" <<'PY' || exit 1
import json, sys
d = json.load(open(sys.argv[1]))
player = d["player"] or {}
if d["scene"]["name"] != sys.argv[2] or not d["isGameFinished"] or player.get("alive", True):
    sys.exit(f"the soak script no longer plays {sys.argv[2]}: at frame {d['frame']} the scene is "
             f"{d['scene']['name']}, finished {d['isGameFinished']}, player alive {player.get('alive')}")
print(f"round plays {sys.argv[2]}: the player died and the finish screen is up")
PY
done
rm -rf "$work/data"
"$korvex" --headless --frames "$frames" --fixed-dt 0.0166667 --replay "$work/soak.input" \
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
# Three rounds of the script (one per shooter level) take a few seconds, so the largest value of
# any 30 seconds covers every scene; the window that starts at one minute is the reference.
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
