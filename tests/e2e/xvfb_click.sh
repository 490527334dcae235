#!/usr/bin/env bash
# Starts the game in a real window under Xvfb on the home scene, clicks "Play" and then "Shooter"
# with xdotool, and checks that the game went to the shooter's menu.
set -uo pipefail
korvex=$1
work=$2
command -v Xvfb >/dev/null || { echo "Xvfb is missing (scripts/install-deps.sh installs it); skipping"; exit 77; }
command -v xdotool >/dev/null || { echo "xdotool is missing; skipping"; exit 77; }

# Xvfb picks a free display itself and writes its number to the pipe: a guessed number can be one
# that another server (or another run of this test) already holds.
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x720x24 -nolisten tcp 2>"$work/xvfb.log")
xvfb=$!
trap 'kill $game $xvfb 2>/dev/null; wait 2>/dev/null' EXIT
game=
read -r -t 30 number <&3 || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
display=:$number
for _ in $(seq 50); do
  DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1 && break
  sleep 0.1
done
export DISPLAY=$display
dump=$work/click.json
rm -f "$dump"
"$korvex" --scene MainMenu --frames 300 --fixed-dt 0.0333 --dump-state "$dump" --screenshot "$work/after-click.png" \
  >"$work/game.log" 2>&1 &
game=$!
win=$(timeout 60 xdotool search --sync --name Korvex | head -n 1)
[ -n "$win" ] || { echo "the game window never appeared" >&2; cat "$work/game.log" >&2; exit 1; }
sleep 1
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool mousemove --window "$win" 200 300
sleep 0.3
xdotool mousemove --window "$win" 201 300 click 1
sleep 1
xdotool mousemove --window "$win" 760 290
sleep 0.3
xdotool mousemove --window "$win" 761 290 click 1
for _ in $(seq 5000); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
wait $game
code=$?
[ $code -eq 0 ] || { echo "the game exited with $code" >&2; cat "$work/game.log" >&2; exit 1; }
grep -q '"name": "ShooterMenu"' "$dump" || { echo "the clicks did not open ShooterMenu:" >&2; cat "$dump" >&2; exit 1; }
echo "clicked through to ShooterMenu"
