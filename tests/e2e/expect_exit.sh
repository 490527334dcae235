#!/usr/bin/env bash
# expect_exit.sh CODE COMMAND...: passes when COMMAND exits with CODE and says why on stderr.
want=$1
shift
err=$("$@" 2>&1 >/dev/null)
got=$?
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
