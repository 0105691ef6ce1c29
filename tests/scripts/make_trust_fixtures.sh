#!/usr/bin/env bash
# The files that the installer-signature tests run against, made with the
# signing tools the release uses (openssl, osslsigncode):
#   make_trust_fixtures.sh <out-dir> <ClassicSwitch.exe> <installer.exe> <plain installer.exe>
#
# Certificates (<out-dir>/pki): a test root that the tests make trusted in the
# prefix, with a code-signing authority under it, and under that
#   - publisher A,
#   - A renewed: the same subject, a new key and serial, from a second
#     authority under the same root (a publisher's renewal may come from a
#     new intermediate),
#   - publisher B;
# and a root that nobody trusts, under which an impostor carries A's subject.
#
# Files (<out-dir>):
#   ClassicSwitch-A.exe                 the program under test, signed by A
#   ClassicSwitch-B.exe                 the same, signed by B
#   ClassicSwitch-bad-signature.exe     signed by A, one signed byte changed
#   setup-A.exe setup-A-renewed.exe setup-B.exe setup-impostor.exe
#   setup-impostor-alone.exe (its chain cannot be completed)
#   setup-unsigned.exe setup-A-tampered.exe
#   plain-setup-A.exe                   the plain stand-in installer signed by A:
#                                       it records its start before anything
#                                       else, reading nothing of itself
#   plain-setup-A-large.exe             the same with 128 MB appended before
#                                       signing: its check takes the better
#                                       part of a second
#   hostile-*.exe                       hostile variants of setup-A.exe
#                                       (tests/scripts/hostile_installers.py)
# Everything is written aside and moved into place last, so that a failed
# run leaves no half-made folder that a later build would take as done.
set -euo pipefail

out=$1
program=$2
installer=$3
plain_installer=$4
here=$(cd "$(dirname "$0")" && pwd)

for tool in openssl osslsigncode python3; do
    command -v "$tool" >/dev/null || { echo "make_trust_fixtures: $tool is missing (tools/install-deps.sh installs it)" >&2; exit 1; }
done

work="$out.tmp.$$"
rm -rf "$work"
mkdir -p "$work/pki"
trap 'rm -rf "$work"' EXIT
pki="$work/pki"

cat >"$pki/ca.cnf" <<'EOF'
[req]
distinguished_name = dn
prompt = no
[dn]
CN = unused
[root]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[intermediate]
basicConstraints = critical, CA:true, pathlen:0
keyUsage = critical, keyCertSign, cRLSign
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[signer]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
EOF

# Long-lived: a build folder may keep these for years of test runs.
days=7300
quiet() { "$@" >/dev/null 2>&1 || { echo "make_trust_fixtures: failed: $*" >&2; exit 1; }; }
make_root() { # name subject
    quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout "$pki/$1.key" -out "$pki/$1.pem" -days $days \
        -config "$pki/ca.cnf" -extensions root -subj "$2"
}
make_cert() { # name subject issuer extensions
    quiet openssl req -newkey rsa:2048 -nodes -keyout "$pki/$1.key" -out "$pki/$1.csr" -subj "$2"
    quiet openssl x509 -req -in "$pki/$1.csr" -CA "$pki/$3.pem" -CAkey "$pki/$3.key" -set_serial "0x$(openssl rand -hex 8)" \
        -out "$pki/$1.pem" -days $days -extfile "$pki/ca.cnf" -extensions "$4"
}

# The subjects are whole distinguished names: A and the impostor share every
# attribute, B differs in its organisation only, as a look-alike would.
subject_a="/C=CN/ST=Shanghai/L=Shanghai/O=Ovrillo Test Software Co., Ltd./CN=Ovrillo Test Software Co., Ltd."
subject_b="/C=CN/ST=Shanghai/L=Shanghai/O=Ovrillo Test Software Co. Ltd/CN=Ovrillo Test Software Co., Ltd."

make_root root "/O=ClassicSwitch Tests/CN=ClassicSwitch Test Root"
make_cert ca1 "/O=ClassicSwitch Tests/CN=ClassicSwitch Test Code Signing CA 1" root intermediate
make_cert ca2 "/O=ClassicSwitch Tests/CN=ClassicSwitch Test Code Signing CA 2" root intermediate
make_cert A "$subject_a" ca1 signer
make_cert A-renewed "$subject_a" ca2 signer
make_cert B "$subject_b" ca1 signer
make_root untrusted "/O=ClassicSwitch Tests/CN=Nobody Trusts This Root"
make_cert impostor "$subject_a" untrusted signer
quiet openssl x509 -in "$pki/root.pem" -outform DER -out "$pki/root.der"

chain() { # signer issuer root -> the certificates that go into the signature
    cat "$pki/$1.pem" "$pki/$2.pem" >"$pki/$1.chain.pem"
}
chain A ca1
chain A-renewed ca2
chain B ca1
# An impostor ships its own root in the signature, as a home-made authority
# would; the other one ships its certificate alone, so that the chain cannot
# even be completed.
cat "$pki/impostor.pem" "$pki/untrusted.pem" >"$pki/impostor.chain.pem"
cp "$pki/impostor.key" "$pki/impostor-alone.key"
cp "$pki/impostor.pem" "$pki/impostor-alone.chain.pem"

sign() { # signer in out
    quiet osslsigncode sign -certs "$pki/$1.chain.pem" -key "$pki/$1.key" -h sha256 \
        -n "ClassicSwitch test" -i "https://example.invalid/classicswitch" -in "$2" -out "$3"
}

sign A "$program" "$work/ClassicSwitch-A.exe"
sign B "$program" "$work/ClassicSwitch-B.exe"
cp "$installer" "$work/setup-unsigned.exe"
for who in A A-renewed B impostor impostor-alone; do
    sign "$who" "$installer" "$work/setup-$who.exe"
done
sign A "$plain_installer" "$work/plain-setup-A.exe"
{ cat "$plain_installer" && head -c 128M /dev/zero; } >"$work/plain-large.exe"
sign A "$work/plain-large.exe" "$work/plain-setup-A-large.exe"
rm "$work/plain-large.exe"
python3 "$here/hostile_installers.py" tamper "$work/setup-A.exe" "$work/setup-A-tampered.exe"
python3 "$here/hostile_installers.py" tamper "$work/ClassicSwitch-A.exe" "$work/ClassicSwitch-bad-signature.exe"
python3 "$here/hostile_installers.py" hostile "$work/setup-A.exe" "$work/setup-B.exe" "$work"

rm -f "$pki"/*.csr "$pki"/*.srl
rm -rf "$out"
mv "$work" "$out"
trap - EXIT
