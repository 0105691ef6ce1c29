#!/usr/bin/env bash
# Runs ClassicSwitchFieldCheck.exe under Wine, unattended, against a suite's
# ClassicSwitch.exe, and checks its exit code and its report: every case PASS
# or SKIPPED with a reason, none FAIL, and the cases that Wine can run ran.
#   field_check_test.sh <runner...> <ClassicSwitchFieldCheck.exe> <ClassicSwitch.exe> <report file>
set -u
args=("$@")
n=${#args[@]}
runner=("${args[@]:0:n-3}")
check=${args[n-3]}
program=${args[n-2]}
report=${args[n-1]}
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

rm -f -- "$report"
status=0
"${runner[@]}" "$check" "$(windows_path "$program")" --unattended --report "$(windows_path "$report")" || status=$?
fail() {
    echo "FAIL: $*"
    [ -f "$report" ] && sed 's/^/  | /' "$report"
    exit 1
}
[ -f "$report" ] || fail "no report written (exit code $status)"
# The report is UTF-8 with a byte order mark and CR LF line ends.
text=$(sed '1s/^\xEF\xBB\xBF//; s/\r$//' "$report")
verdicts=$(grep -E '^(PASS|FAIL|SKIPPED)  ' <<<"$text")
echo "$verdicts"
grep -q '^FAIL' <<<"$verdicts" && fail "a case failed (exit code $status)"
[ "$status" -eq 0 ] || fail "exit code $status with no case failed"
# Every skipped case says why on the next line.
while IFS= read -r line; do
    why=$(grep -A1 -F -x -- "$line" <<<"$text" | sed -n 2p)
    [[ "$why" =~ ^\ {8}[^\ ] ]] || fail "skipped without a reason: $line"
done < <(grep '^SKIPPED' <<<"$verdicts")
# What Wine can run must have run: the window, the reader, the busy file, the
# whole switch with the installer that asks for elevation.
for name in 'window size and place' "screen reader's view" 'installer held open' 'elevation prompt answered yes' \
    'the window animates' 'installer seen running'; do
    grep -q "^PASS  $name" <<<"$verdicts" || fail "not passed under Wine: $name"
done
# The prompt that Wine never shows is skipped, and says so.
grep -A1 '^SKIPPED  elevation prompt answered no' <<<"$text" | grep -q 'no elevation prompt here: Wine ' ||
    fail "the declined prompt is not skipped for Wine"
grep -qE '^Windows: .*\(Wine ' <<<"$text" || fail "the report does not say that it ran under Wine"
grep -qE '^  SHA-256: +[0-9a-f]{64}$' <<<"$text" || fail "no SHA-256 of ClassicSwitch.exe"
grep -qE '^[0-9]+ passed, 0 failed, [0-9]+ skipped$' <<<"$text" || fail "no closing count"
echo "field check passed under Wine"
