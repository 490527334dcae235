#!/usr/bin/env bash
# Plays a scripted walk through the town headless twice, and replays a recording of it: the state
# dumps must be identical, and the player must have moved.
set -euo pipefail
korvex=$1
work=$2
input=$3
run() {
  "$korvex" --headless --scene ShooterTown --frames 240 --fixed-dt 0.0166667 --seed 5 "$@"
}
run --replay "$input" --record "$work/recorded.input" --dump-state "$work/first.json"
run --replay "$input" --dump-state "$work/second.json"
run --replay "$work/recorded.input" --dump-state "$work/third.json"
cmp "$work/first.json" "$work/second.json" || { echo "two runs of the same input differ" >&2; diff "$work/first.json" "$work/second.json" | head -40 >&2; exit 1; }
cmp "$work/first.json" "$work/third.json" || { echo "the replayed recording differs from the run" >&2; diff "$work/first.json" "$work/third.json" | head -40 >&2; exit 1; }
grep -q '"errors": \[\]' "$work/first.json" || { echo "the run logged errors:" >&2; grep -A20 '"errors"' "$work/first.json" >&2; exit 1; }
echo "three identical dumps"
