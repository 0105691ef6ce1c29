#!/usr/bin/env bash
# tools/check-installer.sh against the installer check's signed test files:
# the verdict, its exit status and its reason, for every kind of file the
# program itself is tested with.
#   check_installer_test.sh <trust fixtures folder> <unsigned ClassicSwitch.exe>
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
fixtures=$1
unsigned_program=$2
failures=0

expect() { # status program installer text [ca]
    local status=$1 program=$2 installer=$3 text=$4 ca=${5:-$fixtures/pki/root.pem} out got
    out=$("$repo/tools/check-installer.sh" --ca-file "$ca" "$program" "$fixtures/$installer" 2>&1)
    got=$?
    if [ "$got" != "$status" ] || [[ "$out" != *"$text"* ]]; then
        echo "FAIL: $(basename "$program") + $installer: status $got (expected $status): $out"
        echo "      expected to contain: $text"
        failures=$((failures + 1))
    fi
}

A=$fixtures/ClassicSwitch-A.exe
expect 0 "$A" setup-A.exe 'would start it: signed by "CN=Ovrillo Test Software Co.\, Ltd.,O=Ovrillo Test Software Co.\, Ltd.,'
expect 0 "$A" setup-A-renewed.exe 'would start it: '
expect 1 "$A" setup-B.exe 'would refuse it: another publisher: "CN=Ovrillo Test Software Co.\, Ltd.,O=Ovrillo Test Software Co. Ltd,'
expect 1 "$A" setup-impostor.exe 'would refuse it: untrusted root: signed by "CN=Ovrillo Test Software Co.'
expect 1 "$A" setup-impostor-alone.exe 'would refuse it: untrusted root: '
expect 1 "$A" setup-unsigned.exe 'would refuse it: unsigned'
expect 1 "$A" setup-A-tampered.exe 'would refuse it: signature invalid: the file was changed after it was signed'
expect 1 "$A" hostile-truncated.exe 'would refuse it: signature invalid: certificate table past the end of the file'
expect 1 "$A" hostile-table-past-end.exe 'would refuse it: signature invalid: certificate table past the end of the file'
expect 1 "$A" hostile-huge-table-size.exe 'would refuse it: signature invalid: certificate table past the end of the file'
expect 1 "$A" hostile-huge-table.exe 'would refuse it: signature invalid: certificate table of 33557'
expect 1 "$A" hostile-random-signature.exe 'would refuse it: signature invalid: certificate table malformed: '
expect 1 "$A" hostile-two-signatures.exe 'would refuse it: signature invalid: 2 signatures in the certificate table'
expect 1 "$A" hostile-not-a-program.exe 'would refuse it: signature invalid: not a Windows program'
# The program's own signature decides whose installers it trusts.
expect 0 "$fixtures/ClassicSwitch-B.exe" setup-B.exe 'would start it: '
expect 1 "$fixtures/ClassicSwitch-B.exe" setup-A.exe 'would refuse it: another publisher: '
expect 1 "$fixtures/ClassicSwitch-bad-signature.exe" setup-A.exe \
    "would refuse it: this program's signature cannot be verified: signature invalid: the file was changed"
expect 0 "$unsigned_program" setup-unsigned.exe 'would start it unchecked: ClassicSwitch.exe is unsigned'
# Roots that do not include the test root trust nobody here.
expect 1 "$A" setup-A.exe "would refuse it: this program's signature cannot be verified: untrusted root" \
    "$fixtures/pki/untrusted.pem"
# Files that are not there give no answer.
expect 2 "$A" no-such-setup.exe 'cannot answer: no file '

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "check-installer: every verdict as expected"
