#!/usr/bin/env bash
# Runs one test program (under the Wine loader given first) for ctest, which
# waits until its output pipe closes. Windows programs that a test starts
# inherit that pipe, and under Wine a program that was ended while it was
# starting another one can leave that one half-started for good: the pipe
# would then stay open and the test would end only at its timeout, though
# the test program itself had long finished. So the program writes to a file
# of its own, which is passed on to ctest once the program has ended.
#   run-test-program.sh <loader> <program> [arguments...]
#   run-test-program.sh <command> [arguments...]
# When ctest hands the test a lane (tools/test.sh: a Wine prefix, wineserver
# and display that no other test uses meanwhile), it runs in that lane's
# environment (CS_TEST_LANES_DIR/<lane>/env); else in the caller's.
set -uo pipefail
lane=${CTEST_RESOURCE_GROUP_0_LANES:-}
if [ -n "$lane" ]; then
  lane=${lane#id:}
  lane=${lane%%,*}
  env_file="${CS_TEST_LANES_DIR:-}/$lane/env"
  if [ ! -f "$env_file" ]; then
    echo "run-test-program.sh: ctest gave lane $lane, but $env_file is missing (CS_TEST_LANES_DIR=${CS_TEST_LANES_DIR:-unset})" >&2
    exit 1
  fi
  . "$env_file"
fi
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$@" >"$output" 2>&1 </dev/null
status=$?
cat "$output"
exit "$status"
