#!/usr/bin/env bash
# The field check's signed pair case under Wine (--pair-only: the switch's own
# cases run in the fieldcheck test), on the installer check's signed test
# files, with the test's root trusted in the prefix for the run: the program
# signed by A with an installer signed by A passes, with both of Windows'
# answers and "subjects match: yes"; with an installer signed by B it fails
# with "subjects match: no"; the exit code says which.
#   field_check_pair_test.sh <runner...> <ClassicSwitchFieldCheck.exe> <trust fixtures> <trust_root.exe> <report folder>
set -u
args=("$@")
n=${#args[@]}
runner=("${args[@]:0:n-4}")
check=${args[n-4]}
fixtures=${args[n-3]}
trust_root=${args[n-2]}
reports=${args[n-1]}
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

"${runner[@]}" "$trust_root" add "$(windows_path "$fixtures/pki/root.der")" || { echo "FAIL: cannot trust the test root"; exit 1; }
trap '"${runner[@]}" "$trust_root" remove "$(windows_path "$fixtures/pki/root.der")"' EXIT

# pair <name> <installer> <expected exit code>: prints the pair's case.
pair() {
    local name=$1 installer=$2 expected=$3 status=0 report="$reports/pair-$1.txt"
    rm -f -- "$report"
    "${runner[@]}" "$check" --report "$(windows_path "$report")" \
        --pair-only "$(windows_path "$fixtures/ClassicSwitch-A.exe")" "$(windows_path "$fixtures/$installer")" >/dev/null ||
        status=$?
    [ -f "$report" ] || { fail "$name: no report"; return; }
    sed '1s/^\xEF\xBB\xBF//; s/\r$//' "$report" | sed -n '/signed pair/,/^$/p' >"$reports/pair-$name.case"
    cat "$reports/pair-$name.case"
    [ "$status" -eq "$expected" ] || fail "$name: exit code $status, expected $expected"
    [ "$(grep -cE '^(PASS|FAIL|SKIPPED)  ' "$report")" -eq 1 ] || fail "$name: --pair-only ran more than the pair's case"
    return 0
}

pair same-publisher setup-A.exe 0
grep -q '^PASS  signed pair' "$reports/pair-same-publisher.case" || fail "same-publisher: not PASS"
grep -q 'subjects match: yes' "$reports/pair-same-publisher.case" || fail "same-publisher: subjects not said to match"
[ "$(grep -c 'WinVerifyTrust: 0 ' "$reports/pair-same-publisher.case")" -eq 2 ] ||
    fail "same-publisher: Windows' answer for both files is not 0"

pair another-publisher setup-B.exe 1
grep -q '^FAIL  signed pair' "$reports/pair-another-publisher.case" || fail "another-publisher: not FAIL"
grep -q 'subjects match: no' "$reports/pair-another-publisher.case" || fail "another-publisher: subjects not said to differ"

pair unsigned setup-unsigned.exe 1
grep -q '^FAIL  signed pair' "$reports/pair-unsigned.case" || fail "unsigned: not FAIL"
grep -q 'WinVerifyTrust: 0x800B0100 ' "$reports/pair-unsigned.case" || fail "unsigned: Windows' TRUST_E_NOSIGNATURE not shown"
grep -q 'would refuse it: unsigned' "$reports/pair-unsigned.case" || fail "unsigned: the check's reason not shown"

[ "$failed" -eq 0 ] && echo "the field check's --pair case passed under Wine"
exit "$failed"
