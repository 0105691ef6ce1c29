#!/usr/bin/env bash
# The test command: installs what is missing, builds the shipped 32-bit
# program, the 64-bit program and both test suites, and runs
#   - the 64-bit suite under wine64, against the 64-bit program;
#   - the 32-bit suite under the 32-bit Wine loader, against the shipped
#     build/i686/ClassicSwitch.exe (WoW64, as on users' 64-bit Windows),
# on virtual 1920x1080 displays, beside the code checks (format, clang-tidy,
# the clang builds). Arguments go to both ctest runs.
#
# The two suites run at the same time, each in CS_TEST_LANES (2) lanes: a
# lane is a Wine prefix made by wine64, a wineserver and a virtual display of
# its own, and runs one test at a time (tools/wine-env.sh, cs_lanes_start).
# Tests in different lanes share no process, Documents folder, trusted root,
# debugger output or screen; they share only the built files, which they read.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/script-common.sh

CS_STEP="installing what is missing"
tools/install-deps.sh
. tools/wine-env.sh

began=$SECONDS
for preset in i686 x86_64; do
  CS_STEP="building preset $preset"
  cs_build "$preset"
done
run32=yes
cs_runs_32bit || run32=
if [ -n "$run32" ]; then
  CS_STEP="building preset i686-tests"
  cs_build i686-tests
fi
built=$SECONDS
echo "== builds: $((built - began)) s"

lanes_dir="$PWD/build/test-lanes"
lanes=${CS_TEST_LANES:-2}
checks_log="$PWD/build/check-code.log"
checks=
cleanup() {
  [ -z "$checks" ] || kill "$checks" 2>/dev/null || true
  cs_lanes_stop "$lanes_dir"
}
trap cleanup EXIT

status=0
# Format, clang-tidy and the clang builds (each also runs alone), beside the
# suites: the suites mostly wait on Wine and on the programs they start.
CS_STEP="running the code checks"
echo "== code checks (format, clang-tidy, clang builds) beside the suites; their output follows the suites'"
tools/check-code.sh >"$checks_log" 2>&1 &
checks=$!

CS_STEP="making the test lanes"
lane_count=$lanes
[ -z "$run32" ] || lane_count=$((2 * lanes))
cs_lanes_start "$lanes_dir" "$lane_count"
echo "== $lanes lanes per suite ready: $((SECONDS - built)) s"

# run_suite <tag> <preset> <first lane>: the suite in its lanes, its lines tagged.
run_suite() {
  local tag=$1 preset=$2 first=$3 from=$SECONDS spec="$lanes_dir/$2.json" code=0
  cs_lanes_spec "$first" "$lanes" >"$spec"
  CS_TEST_LANES_DIR=$lanes_dir ctest --preset "$preset" -j "$lanes" --resource-spec-file "$spec" "${ctest_args[@]}" 2>&1 |
    sed -u "s/^/[$tag] /" || code=$?
  echo "[$tag] suite: $((SECONDS - from)) s, exit status $code"
  return "$code"
}
ctest_args=("$@")

CS_STEP="running the suites"
tests_began=$SECONDS
echo "== 64-bit suite [x86_64]: build/x86_64/ClassicSwitch.exe under $CS_WINE64"
run_suite x86_64 x86_64 0 &
suite64=$!
suite32=
if [ -n "$run32" ]; then
  echo "== 32-bit suite [i686]: the shipped build/i686/ClassicSwitch.exe under $CS_WINE32"
  run_suite i686 i686-tests "$lanes" &
  suite32=$!
else
  echo "SKIPPED, NOT PASSED: the 32-bit suite (the shipped program) did not run: $CS_NO_32BIT_REASON"
fi
wait "$suite64" || status=1
[ -z "$suite32" ] || wait "$suite32" || status=1
echo "== suites: $((SECONDS - tests_began)) s"

CS_STEP="waiting for the code checks"
wait "$checks" || status=1
checks=
echo "== code checks (build/check-code.log):"
cat "$checks_log"
echo "== the test command took $((SECONDS - began)) s after installing (builds $((built - began)) s)$(
  ((status)) && echo ', FAILED' || echo ', passed')"
exit $status
