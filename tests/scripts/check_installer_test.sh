#!/usr/bin/env bash
# tools/check-installer.sh against the installer check's signed test files:
# the verdict, its exit status and its reason, in the program's own words,
# for every kind of file the program itself is tested with; and the release
# gate: unsigned programs, signatures without time stamps, and the likeliest
# refusal of a real pair, an EV certificate beside one that is not.
#   check_installer_test.sh <trust fixtures folder> <unsigned ClassicSwitch.exe>
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
fixtures=$1
unsigned_program=$2
failures=0
work=$(mktemp -d)
tsa_pid=""
cleanup() {
    [ -z "$tsa_pid" ] || kill "$tsa_pid" 2>/dev/null
    [ -z "$tsa_pid" ] || wait "$tsa_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# expect status program installer text [mode] [ca]: mode is the tool's
# option (--allow-unsigned, the default here, asks the program's question
# alone), "-" for none; an installer without a folder is a fixture.
expect() {
    local status=$1 program=$2 installer=$3 text=$4 mode=${5:---allow-unsigned} ca=${6:-$fixtures/pki/root.pem} out got
    local options=(--ca-file "$ca")
    if [ "$mode" != - ]; then
        read -r -a modes <<<"$mode"
        options=("${modes[@]}" "${options[@]}")
    fi
    [[ "$installer" == /* ]] || installer=$fixtures/$installer
    out=$("$repo/tools/check-installer.sh" "${options[@]}" "$program" "$installer" 2>&1)
    got=$?
    if [ "$got" != "$status" ] || [[ "$out" != *"$text"* ]]; then
        echo "FAIL: $(basename "$program") + $(basename "$installer") ($mode): status $got (expected $status): $out"
        echo "      expected to contain: $text"
        failures=$((failures + 1))
    fi
}
# refute program installer text: the program's question must not say it.
refute() {
    local out
    out=$("$repo/tools/check-installer.sh" --allow-unsigned --ca-file "$fixtures/pki/root.pem" "$1" "$2" 2>&1)
    if [[ "$out" == *"$3"* ]]; then
        echo "FAIL: $(basename "$1") + $(basename "$2"): says \"$3\": $out"
        failures=$((failures + 1))
    fi
}

# --- the program's question (--allow-unsigned) --------------------------------
# Subjects as the program logs them (CertNameToStrW, X.500 form, reversed).
subject_a='CN="Ovrillo Test Software Co., Ltd.", O="Ovrillo Test Software Co., Ltd.", L=Shanghai, S=Shanghai, C=CN'
subject_b='CN="Ovrillo Test Software Co., Ltd.", O=Ovrillo Test Software Co. Ltd, L=Shanghai, S=Shanghai, C=CN'
A=$fixtures/ClassicSwitch-A.exe
expect 0 "$A" setup-A.exe "would start it: signed by \"$subject_a\", the publisher of ClassicSwitch-A.exe"
expect 0 "$A" setup-A-renewed.exe 'would start it: '
expect 1 "$A" setup-B.exe "would refuse it: another publisher: \"$subject_b\" (ClassicSwitch.exe is signed by \"$subject_a\")"
expect 1 "$A" setup-impostor.exe "would refuse it: untrusted root: signed by \"$subject_a\""
expect 1 "$A" setup-impostor-alone.exe 'would refuse it: untrusted root: '
expect 1 "$A" setup-unsigned.exe 'would refuse it: unsigned'
# Word for word what Windows says, and so what the program logs.
expect 1 "$A" setup-A-tampered.exe \
    'would refuse it: signature invalid: error 0x80096010: The digital signature of the object did not verify.'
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
    "would refuse it: this program's signature cannot be verified: signature invalid: error 0x80096010: "
expect 0 "$unsigned_program" setup-unsigned.exe \
    'would start it unchecked: ClassicSwitch.exe is unsigned, and an unsigned ClassicSwitch.exe checks nothing, logging "installer not verified: this program is unsigned"'
# Roots that do not include the test root trust nobody here.
expect 1 "$A" setup-A.exe "would refuse it: this program's signature cannot be verified: untrusted root" \
    --allow-unsigned "$fixtures/pki/untrusted.pem"
# Files that are not there give no answer.
expect 2 "$A" no-such-setup.exe 'cannot answer: no file '
# Subjects that differ in more than EV fields say nothing of EV.
refute "$A" "$fixtures/setup-B.exe" 'EV'

# --- the release gate (the default, or --release) -----------------------------
pki=$fixtures/pki
quiet() { "$@" >"$work/last.log" 2>&1 || { cat "$work/last.log"; echo "FAIL: cannot make the release fixtures: $*"; exit 1; }; }

# A time-stamping authority under the test root, on 127.0.0.1.
printf '%s\n' '[tsa]' 'basicConstraints = critical, CA:false' 'keyUsage = critical, digitalSignature' \
    'extendedKeyUsage = critical, timeStamping' '[signer]' 'basicConstraints = critical, CA:false' \
    'keyUsage = critical, digitalSignature' 'extendedKeyUsage = codeSigning' 'subjectKeyIdentifier = hash' \
    'authorityKeyIdentifier = keyid' >"$work/ext.cnf"
quiet openssl req -newkey rsa:2048 -nodes -keyout "$work/tsa.key" -out "$work/tsa.csr" -subj "/CN=ClassicSwitch Test Time Stamps"
quiet openssl x509 -req -in "$work/tsa.csr" -CA "$pki/root.pem" -CAkey "$pki/root.key" -set_serial 0x7501 \
    -out "$work/tsa.pem" -days 30 -extfile "$work/ext.cnf" -extensions tsa
echo 01 >"$work/tsa.serial"
printf '%s\n' '[tsa]' 'default_tsa = tsa_config' '[tsa_config]' "serial = $work/tsa.serial" \
    "signer_cert = $work/tsa.pem" "certs = $pki/root.pem" "signer_key = $work/tsa.key" 'signer_digest = sha256' \
    'default_policy = 1.3.6.1.4.1.99999.1' 'digests = sha256, sha384, sha512' 'accuracy = secs:1' \
    'ess_cert_id_alg = sha256' >"$work/tsa.cnf"
python3 "$repo/tests/scripts/timestamp_authority.py" "$work/tsa.cnf" "$work/tsa.port" 2>"$work/tsa.log" &
tsa_pid=$!
for _ in $(seq 1 100); do [ -s "$work/tsa.port" ] && break; sleep 0.05; done
[ -s "$work/tsa.port" ] || { echo "FAIL: the time-stamping authority did not start"; exit 1; }
tsa_url="http://127.0.0.1:$(cat "$work/tsa.port")/"

# Publisher A's subject as an EV certificate carries it: the same names plus
# businessCategory, serialNumber (the company's registration number) and
# jurisdictionCountryName, from the same authority.
subject_a_ev="/businessCategory=Private Organization/serialNumber=91310000MA1FL0000X/jurisdictionC=CN"
subject_a_ev+="/C=CN/ST=Shanghai/L=Shanghai/O=Ovrillo Test Software Co., Ltd./CN=Ovrillo Test Software Co., Ltd."
quiet openssl req -newkey rsa:2048 -nodes -keyout "$work/A-EV.key" -out "$work/A-EV.csr" -subj "$subject_a_ev"
quiet openssl x509 -req -in "$work/A-EV.csr" -CA "$pki/ca1.pem" -CAkey "$pki/ca1.key" -set_serial 0x7502 \
    -out "$work/A-EV.pem" -days 30 -extfile "$work/ext.cnf" -extensions signer
cat "$work/A-EV.pem" "$pki/ca1.pem" >"$work/A-EV.chain.pem"

sign() { # certificates key in out [time stamp url]
    local stamp=()
    [ -z "${5:-}" ] || stamp=(-ts "$5")
    quiet osslsigncode sign -certs "$1" -key "$2" -h sha256 "${stamp[@]}" \
        -n "ClassicSwitch test" -i "https://example.invalid/classicswitch" -in "$3" -out "$4"
}
setup=$fixtures/setup-unsigned.exe
sign "$pki/A.chain.pem" "$pki/A.key" "$unsigned_program" "$work/ClassicSwitch.exe" "$tsa_url"
sign "$pki/A.chain.pem" "$pki/A.key" "$setup" "$work/setup-A-stamped.exe" "$tsa_url"
sign "$pki/A-renewed.chain.pem" "$pki/A-renewed.key" "$setup" "$work/setup-A-renewed-stamped.exe" "$tsa_url"
sign "$pki/B.chain.pem" "$pki/B.key" "$setup" "$work/setup-B-stamped.exe" "$tsa_url"
sign "$work/A-EV.chain.pem" "$work/A-EV.key" "$setup" "$work/setup-A-EV-stamped.exe" "$tsa_url"
sign "$work/A-EV.chain.pem" "$work/A-EV.key" "$unsigned_program" "$work/ClassicSwitch-EV.exe" "$tsa_url"
subject_a_ev_windows="$subject_a, OID.1.3.6.1.4.1.311.60.2.1.3=CN, SERIALNUMBER=91310000MA1FL0000X, OID.2.5.4.15=Private Organization"
P=$work/ClassicSwitch.exe

# The gate is the default; --release names it. Each case once, with either.
mode=-
gate() { # as expect, without a mode: every other case names --release
    expect "$@" "$mode"
    if [ "$mode" = - ]; then mode=--release; else mode=-; fi
}
gate 0 "$P" "$work/setup-A-stamped.exe" \
    "would start it: signed by \"$subject_a\", the publisher of ClassicSwitch.exe; both signatures time-stamped"
gate 0 "$P" "$work/setup-A-renewed-stamped.exe" 'would start it: '
gate 1 "$unsigned_program" setup-unsigned.exe \
    'not for release: ClassicSwitch.exe is unsigned: it would start any installer unchecked, logging "installer not verified: this program is unsigned"'
gate 1 "$unsigned_program" "$work/setup-A-stamped.exe" 'not for release: ClassicSwitch.exe is unsigned'
gate 1 "$P" setup-unsigned.exe 'would refuse it: unsigned'
# Refusals are the program's, whatever the time stamps.
gate 1 "$P" "$work/setup-B-stamped.exe" "would refuse it: another publisher: \"$subject_b\""
gate 1 "$P" setup-A-tampered.exe 'would refuse it: signature invalid: error 0x80096010: '
# A signature without a time stamp dies with its certificate.
gate 1 "$P" setup-A.exe \
    'not for release: would start it, but a signature has no time stamp: setup-A.exe (its certificate expires '
gate 1 "$A" "$work/setup-A-stamped.exe" \
    'not for release: would start it, but a signature has no time stamp: ClassicSwitch-A.exe (its certificate expires '
gate 1 "$A" setup-A.exe '), setup-A.exe (its certificate expires '
# An EV certificate on one side only: the subjects differ in the EV fields alone.
gate 1 "$P" "$work/setup-A-EV-stamped.exe" \
    "would refuse it: another publisher: \"$subject_a_ev_windows\" (ClassicSwitch.exe is signed by \"$subject_a\"; the installer's certificate is an EV (Extended Validation) certificate and ClassicSwitch.exe's is not: its subject adds serialNumber, businessCategory, jurisdictionCountryName; sign both with the same certificate)"
gate 1 "$work/ClassicSwitch-EV.exe" "$work/setup-A-stamped.exe" \
    "(ClassicSwitch.exe is signed by \"$subject_a_ev_windows\"; ClassicSwitch.exe's certificate is an EV (Extended Validation) certificate and the installer's is not: "
gate 0 "$work/ClassicSwitch-EV.exe" "$work/setup-A-EV-stamped.exe" 'would start it: '
# The development question lets signatures without time stamps pass.
expect 0 "$P" setup-A.exe 'would start it: signed by '
# One mode at a time.
expect 2 "$P" setup-A.exe 'usage: check-installer.sh' '--release --allow-unsigned'

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "check-installer: every verdict as expected"
