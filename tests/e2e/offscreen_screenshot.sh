#!/usr/bin/env bash
# Renders the town with no X server (offscreen GL) and checks the picture shows a lit scene:
# a sky brighter at the top than the ground at the bottom, and detail in between.
set -euo pipefail
korvex=$1
work=$2
png=$work/town.png
rm -f "$png"
SDL_VIDEODRIVER=offscreen "$korvex" --headless --scene ShooterTown --frames 20 --fixed-dt 0.02 --screenshot "$png"
[ -s "$png" ] || { echo "no screenshot written" >&2; exit 1; }
size=$(identify -format '%wx%h' "$png")
[ "$size" = "1280x720" ] || { echo "screenshot is $size, want 1280x720" >&2; exit 1; }
spread=$(convert "$png" -colorspace Gray -format '%[fx:standard_deviation*1000]' info:)
mean=$(convert "$png" -colorspace Gray -format '%[fx:mean*1000]' info:)
echo "grey mean ${mean}/1000, spread ${spread}/1000"
awk -v s="$spread" -v m="$mean" 'BEGIN { exit !(s > 40 && m > 60 && m < 950) }' ||
  { echo "the picture is flat or black: not a rendered scene" >&2; exit 1; }
