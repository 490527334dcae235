#!/usr/bin/env bash
# Replays a recording in a level headless twice, and replays what the first run recorded: the three
# state dumps must be identical, no error may be logged, and against a run with no input the player
# must have moved, turned and fired.
set -euo pipefail
korvex=$1
work=$2
input=$3
scene=$4
name=$(basename "$input" .input)
run() {
  "$korvex" --headless --scene "$scene" --frames 240 --fixed-dt 0.0166667 --seed 5 "$@"
}
run --replay "$input" --record "$work/$name.recorded.input" --dump-state "$work/$name.first.json"
run --replay "$input" --dump-state "$work/$name.second.json"
run --replay "$work/$name.recorded.input" --dump-state "$work/$name.third.json"
run --dump-state "$work/$name.still.json"
first=$work/$name.first.json
cmp "$first" "$work/$name.second.json" || { echo "two runs of the same input differ" >&2; diff "$first" "$work/$name.second.json" | head -40 >&2; exit 1; }
cmp "$first" "$work/$name.third.json" || { echo "the replayed recording differs from the run" >&2; diff "$first" "$work/$name.third.json" | head -40 >&2; exit 1; }
grep -q '"errors": \[\]' "$first" || { echo "the run logged errors:" >&2; grep -A20 '"errors"' "$first" >&2; exit 1; }
# The player's block of the dump, one value per line.
player() { sed -n '/"player": {/,/^  }/p' "$1" | tr -d ' \n'; }
field() { player "$1" | grep -o "\"$2\":[^]}]*[]}]" | head -1; }
for f in position rotation; do
  [ "$(field "$first" $f)" != "$(field "$work/$name.still.json" $f)" ] || { echo "the player's $f did not change" >&2; exit 1; }
done
[ "$(player "$first" | grep -o '"bulletsInMag":[0-9]*')" != "$(player "$work/$name.still.json" | grep -o '"bulletsInMag":[0-9]*')" ] || { echo "the player did not fire" >&2; exit 1; }
echo "three identical dumps; the player moved, turned and fired"
