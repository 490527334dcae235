#!/usr/bin/env bash
# A copy of the game's content with two faults: the checker must fail and name both.
set -uo pipefail
korvex=$1
work=$2
src=$3
copy=$work/broken-content
rm -rf "$copy"
cp -r "$src" "$copy"
# An unknown field on the first component of the home scene, and a file that is not JSON.
sed -i '0,/"components": \[/s//"components": [{"type": "Camera", "fields": {"noSuchField": 1}},/' "$copy/scenes/MainMenu.json"
printf '{"objects": [\n' >"$copy/scenes/Credits.json"
out=$(KORVEX_CONTENT_DIR=$copy "$korvex" --check-content 2>&1)
code=$?
echo "$out"
[ $code -ne 0 ] || { echo "the checker passed broken content" >&2; exit 1; }
echo "$out" | grep -q 'scenes/MainMenu.json.*noSuchField' || { echo "the unknown field was not named" >&2; exit 1; }
echo "$out" | grep -q 'scenes/Credits.json.*malformed' || { echo "the malformed file was not named" >&2; exit 1; }
