#!/usr/bin/env bash
# expect_exit.sh CODE COMMAND...: passes when COMMAND exits with CODE and says why on stderr.
want=$1
shift
errfile=$(mktemp)
trap 'rm -f "$errfile"' EXIT
"$@" >/dev/null 2>"$errfile"
got=$?
# The sound and display libraries' own probing lines are not the game's message.
err=$(grep -v -e '^ALSA' -e 'XDG_RUNTIME_DIR' "$errfile")
if [ "$got" -ne "$want" ]; then
  echo "expected exit $want, got $got: $*" >&2
  echo "$err" >&2
  exit 1
fi
if [ -z "$err" ]; then
  echo "no message on stderr for: $*" >&2
  exit 1
fi
echo "exit $got as expected: $(echo "$err" | head -n 1)"
