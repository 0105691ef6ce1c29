#!/usr/bin/env bash
# The test command: installs what is missing, builds the shipped 32-bit
# program, the 64-bit program and both test suites, and runs
#   - the 64-bit suite under wine64, against the 64-bit program;
#   - the 32-bit suite under the 32-bit Wine loader, against the shipped
#     build/i686/ClassicSwitch.exe (WoW64, as on users' 64-bit Windows),
# on virtual 1920x1080 displays, with the release tests, and the code checks
# (format, clang-tidy, the clang builds) beside them. Arguments go to ctest.
#
# The two suites run at the same time, in one ctest run with CS_TEST_LANES
# (2) lanes per suite: a lane is a Wine prefix made by wine64, a wineserver
# and a virtual display of its own, and runs one test at a time
# (tools/wine-env.sh, cs_lanes_start).
# Tests in different lanes share no process, Documents folder, trusted root,
# debugger output or screen; they share only the built files, which they read.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/script-common.sh

CS_STEP="installing what is missing"
tools/install-deps.sh
. tools/wine-env.sh

lanes_dir="$PWD/build/test-lanes"
lanes=${CS_TEST_LANES:-2}
checks_log="$PWD/build/check-code.log"
checks=
cleanup() {
  [ -z "$checks" ] || { kill -CONT -- -"$checks" 2>/dev/null; kill -- -"$checks" 2>/dev/null; } || true
  cs_lanes_stop "$lanes_dir"
}
trap cleanup EXIT

began=$SECONDS
CS_STEP="building preset i686"
cs_build i686
# Format, clang-tidy (which reads the i686 build's compile commands) and the
# clang builds (each also runs alone), from here on at the lowest priority:
# beside the builds they take what a build's serial moments leave, beside
# the tests what the tests leave (they mostly wait on Wine), and a test that
# needs the processor gets it when it asks. The release tests' builds run the
# same way (tests/CMakeLists.txt).
# In a session of their own (setsid), so that their process group can be
# paused. With the kernel's automatic grouping, a session shares the
# processor with the others as a group, whatever its processes' nice value:
# the group itself is given the lowest priority.
CS_STEP="running the code checks"
setsid bash -c 'echo 19 >/proc/self/autogroup 2>/dev/null; exec nice -n 19 tools/check-code.sh' >"$checks_log" 2>&1 &
checks=$!
CS_STEP="building preset x86_64"
cs_build x86_64
run32=yes
cs_runs_32bit || run32=
if [ -n "$run32" ]; then
  CS_STEP="building preset i686-tests"
  cs_build i686-tests
fi
built=$SECONDS
echo "== builds: $((built - began)) s"

status=0
suites=("$PWD/build/x86_64")
[ -z "$run32" ] || suites+=("$PWD/build/i686-tests")
# $lanes lanes per suite, and one for the release command's test.
lane_count=$((lanes * ${#suites[@]} + 1))
CS_STEP="making the test lanes"
cs_lanes_start "$lanes_dir" "$lane_count"
echo "== $lane_count test lanes ready: $((SECONDS - built)) s"

# Both suites and the release tests in one ctest run, so that one count of
# tests at a time and the locks hold across them: a lane per Wine test.
printf 'subdirs("%s")\n' "${suites[@]}" >"$lanes_dir/CTestTestfile.cmake"
cs_lanes_spec 0 "$lane_count" >"$lanes_dir/lanes.json"
CS_STEP="running the tests"
tests_began=$SECONDS
echo "== 64-bit suite (<group>-x86_64): build/x86_64/ClassicSwitch.exe under $CS_WINE64"
if [ -n "$run32" ]; then
  echo "== 32-bit suite (<group>-i686): the shipped build/i686/ClassicSwitch.exe under $CS_WINE32"
else
  echo "SKIPPED, NOT PASSED: the 32-bit suite (the shipped program) did not run: $CS_NO_32BIT_REASON"
fi
run_tests() {
  CS_TEST_LANES_DIR=$lanes_dir ctest --test-dir "$lanes_dir" --output-on-failure -j $((lane_count + 2)) \
    --resource-spec-file "$lanes_dir/lanes.json" "$@"
}
# The painting groups read back from the display what the window painted;
# with the release builds and the code checks busy beside them, fresh
# prefixes were seen to show the high-contrast window's place empty on the
# display for seconds. They run first, with the checks paused.
echo "== the painting groups, alone"
kill -STOP -- -"$checks" 2>/dev/null || true
run_tests -L '^painting$' "$@" || status=1
kill -CONT -- -"$checks" 2>/dev/null || true
echo "== the other tests and the release tests, with the code checks beside them"
run_tests -LE '^painting$' "$@" || status=1
echo "== tests: $((SECONDS - tests_began)) s"

CS_STEP="waiting for the code checks"
wait "$checks" || status=1
checks=
echo "== code checks (format, clang-tidy, clang builds), begun after the i686 build: done $((SECONDS - began)) s after the builds began"
cat "$checks_log"
echo "== the test command took $((SECONDS - began)) s after installing (builds $((built - began)) s)$(
  ((status)) && echo ', FAILED' || echo ', passed')"
exit $status
