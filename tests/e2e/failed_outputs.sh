#!/usr/bin/env bash
# failed_outputs.sh KORVEX WORK: every output that cannot be written and every input that is not a
# recording ends the run non-zero with a message naming it; none of them says success.
korvex=$1
work=$2/failed_outputs
mkdir -p "$work"
status=0
# expect CODE FRAGMENT ARGS...
expect() {
  local want=$1 fragment=$2
  shift 2
  local err
  err=$(timeout 120 "$korvex" "$@" 2>&1 >/dev/null)
  local got=$?
  if [ "$got" -ne "$want" ] || ! grep -qF -- "$fragment" <<<"$err"; then
    echo "FAIL: korvex $* exited $got (wanted $want) and said:" >&2
    echo "$err" | grep -v -e '^ALSA' | head -n 5 >&2
    status=1
  else
    echo "ok: korvex $*: $(grep -F -- "$fragment" <<<"$err" | head -n 1)"
  fi
}
base=(--headless --frames 3 --fixed-dt 0.0166667)
expect 1 'cannot create /no/such/folder/shot.png' "${base[@]}" --screenshot /no/such/folder/shot.png
expect 1 'cannot write /dev/full: No space left on device' "${base[@]}" --screenshot /dev/full
expect 1 'cannot write /dev/full: No space left on device' "${base[@]}" --dump-state /dev/full
expect 1 "cannot write the input recording '/dev/full'" "${base[@]}" --record /dev/full
expect 1 "$work is a folder, not a file" "${base[@]}" --replay "$work"
expect 1 '/dev/zero is not a regular file' "${base[@]}" --replay /dev/zero
head -c 10000 /dev/zero | tr '\0' '1' >"$work/long.input"
expect 1 'line 1: longer than 4096 characters' "${base[@]}" --replay "$work/long.input"
expect 2 '--scene needs a value, not an empty text' "${base[@]}" --scene ''
# The good run still says nothing and exits 0.
if ! timeout 120 "$korvex" "${base[@]}" --dump-state "$work/state.json" 2>/dev/null || ! [ -s "$work/state.json" ]; then
  echo "FAIL: a good run with --dump-state did not exit 0 with the state written" >&2
  status=1
fi
exit $status
