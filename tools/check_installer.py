#!/usr/bin/env python3
"""Would this ClassicSwitch.exe start this installer? And if not, why not.
And may the pair be shipped?

  check_installer.py [--release | --allow-unsigned] [--ca-file ROOTS.pem] ClassicSwitch.exe Setup.exe

Applies the program's own rule, with the release's signing tools instead of
Windows': a signed ClassicSwitch.exe starts an installer only when the
installer's certificate table has the one shape signing tools write (one
signature, at the end of the file, nothing beside it), its signature verifies,
its chain ends at a trusted root (--ca-file, default the system's roots), and
its signer has the very subject of the program's own signer: the encoded
distinguished names are compared byte for byte, as the program compares them,
not their display strings. An unsigned ClassicSwitch.exe checks nothing.

--release (the default) also asks what a release needs: a signed program (an
unsigned one starts any installer unchecked) and two time-stamped signatures
(a signature without a time stamp stops verifying when its certificate
expires). --allow-unsigned asks the program's question alone, for
development builds.

Exit status: 0 the installer would be started (and, with --release, the pair
may ship), 1 it would be refused or the pair may not ship, 2 the question
could not be answered (a file or tool missing). One line says why, in the
program's own words where it logs a reason.
"""
import os
import struct
import subprocess
import sys
import tempfile

MAX_TABLE = 1024 * 1024

# What Windows says, and so the program logs, for a file changed after signing.
BAD_DIGEST = "error 0x80096010: The digital signature of the object did not verify."
# What the program logs, once, when it is unsigned.
UNSIGNED_PROGRAM_LOG = "installer not verified: this program is unsigned"


class Refused(Exception):
    pass


# --- the certificate table's shape, by the program's own rules -------------

def certificate_table(data):
    """(offset, size) of the table; None when unsigned. Raises Refused for
    a file that is no program or whose table has another shape."""
    try:
        if data[:2] != b"MZ":
            raise ValueError
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError
        optional_size = struct.unpack_from("<H", data, pe + 4 + 16)[0]
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        if magic not in (0x10B, 0x20B):
            raise ValueError
        count_at, dirs = (optional + 92, optional + 96) if magic == 0x10B else (optional + 108, optional + 112)
        count = struct.unpack_from("<I", data, count_at)[0]
    except (ValueError, struct.error):
        raise Refused("signature invalid: not a Windows program")
    entry = dirs + 8 * 4
    if count <= 4 or entry + 8 > optional + optional_size:
        return None
    offset, size = struct.unpack_from("<II", data, entry)
    if size == 0:
        return None
    if offset + size > len(data):
        raise Refused("signature invalid: certificate table past the end of the file")
    if size > MAX_TABLE:
        raise Refused("signature invalid: certificate table of %d bytes, larger than any signature" % size)
    if offset + size < len(data):
        raise Refused("signature invalid: data after the certificate table: %d bytes" % (len(data) - offset - size))
    table = data[offset:offset + size]
    at, signatures = 0, 0
    while at < len(table):
        if len(table) - at < 8:
            if any(table[at:]):
                raise Refused("signature invalid: certificate table malformed: bytes after its last entry")
            break
        length, revision, kind = struct.unpack_from("<IHH", table, at)
        if length < 8 or length > len(table) - at:
            raise Refused("signature invalid: certificate table malformed: an entry's length does not fit")
        if revision != 0x0200 or kind != 0x0002:
            raise Refused("signature invalid: certificate table malformed: an entry of an unknown kind")
        signatures += 1
        der = table[at + 8:at + length]
        tag, header, content = der_head(der, 0)
        if tag != 0x30 or header + content > len(der):
            raise Refused("signature invalid: certificate table malformed: the signature is cut short")
        rest = der[header + content:]
        if len(rest) >= 8 or any(rest):
            raise Refused("signature invalid: certificate table malformed: data beside the signature")
        at += (length + 7) & ~7
    if signatures == 0:
        raise Refused("signature invalid: certificate table malformed: no signature in it")
    if signatures > 1:
        raise Refused("signature invalid: %d signatures in the certificate table" % signatures)
    return offset, size


# --- just enough DER to find the signer's subject ----------------------------

def der_head(data, at):
    """(tag, header length, content length) of the element at `at`; a
    header that does not fit gives content length beyond the data."""
    if at + 2 > len(data):
        return 0, 0, len(data) + 1
    tag, first = data[at], data[at + 1]
    if first < 0x80:
        return tag, 2, first
    count = first & 0x7F
    if count == 0 or count > 4 or at + 2 + count > len(data):
        return tag, 2, len(data) + 1
    return tag, 2 + count, int.from_bytes(data[at + 2:at + 2 + count], "big")


def der_children(data, at=0):
    """The elements inside the constructed element at `at`, as (tag, start, end)."""
    tag, header, content = der_head(data, at)
    pos, end, children = at + header, at + header + content, []
    while pos < end:
        child_tag, child_header, child_content = der_head(data, pos)
        children.append((child_tag, pos, pos + child_header + child_content))
        pos += child_header + child_content
    return children


def oid_der(dotted):
    """The DER of an OBJECT IDENTIFIER, tag and length included."""
    parts = [int(p) for p in dotted.split(".")]
    body = bytearray([parts[0] * 40 + parts[1]])
    for part in parts[2:]:
        chunk = [part & 0x7F]
        part >>= 7
        while part:
            chunk.append(0x80 | (part & 0x7F))
            part >>= 7
        body += bytes(reversed(chunk))
    return bytes([0x06, len(body)]) + bytes(body)


def oid_text(der):
    """Dotted text of an OBJECT IDENTIFIER's content bytes."""
    first, rest, value, parts = der[0], der[1:], 0, []
    parts += [min(first // 40, 2), first - 40 * min(first // 40, 2)]
    for byte in rest:
        value = (value << 7) | (byte & 0x7F)
        if not byte & 0x80:
            parts.append(value)
            value = 0
    return ".".join(str(p) for p in parts)


# Attribute names as Windows writes them (CertNameToStrW, CERT_X500_NAME_STR);
# any other type is written as OID.<dotted>.
WINDOWS_NAMES = {
    "2.5.4.3": "CN", "2.5.4.4": "SN", "2.5.4.5": "SERIALNUMBER", "2.5.4.6": "C", "2.5.4.7": "L", "2.5.4.8": "S",
    "2.5.4.9": "STREET", "2.5.4.10": "O", "2.5.4.11": "OU", "2.5.4.12": "T", "2.5.4.42": "G", "2.5.4.43": "I",
    "1.2.840.113549.1.9.1": "E", "0.9.2342.19200300.100.1.25": "DC",
}

# The attributes that an Extended Validation certificate adds to its subject.
EV_FIELDS = {
    "2.5.4.5": "serialNumber", "2.5.4.15": "businessCategory",
    "1.3.6.1.4.1.311.60.2.1.1": "jurisdictionLocalityName",
    "1.3.6.1.4.1.311.60.2.1.2": "jurisdictionStateOrProvinceName",
    "1.3.6.1.4.1.311.60.2.1.3": "jurisdictionCountryName",
}


def name_attributes(name):
    """A Name's relative distinguished names, in encoded order, each a list of
    (dotted type, value text, the attribute's DER)."""
    rdns = []
    for _, rdn_start, _ in der_children(name):
        rdn = []
        for _, start, end in der_children(name, rdn_start):
            (oid_tag, oid_start, oid_end), (value_tag, value_start, value_end) = der_children(name, start)[:2]
            _, oid_header, _ = der_head(name, oid_start)
            _, value_header, _ = der_head(name, value_start)
            raw = name[value_start + value_header:value_end]
            if value_tag == 0x1E:
                text = raw.decode("utf-16-be", "replace")
            elif value_tag == 0x1C:
                text = raw.decode("utf-32-be", "replace")
            elif value_tag == 0x0C:
                text = raw.decode("utf-8", "replace")
            else:
                text = raw.decode("latin-1")
            rdn.append((oid_text(name[oid_start + oid_header:oid_end]), text, name[start:end]))
        rdns.append(rdn)
    return rdns


def windows_name_text(name):
    """The subject as the program logs it: CertNameToStrW with
    CERT_X500_NAME_STR | CERT_NAME_STR_REVERSE_FLAG, the last RDN first,
    values with special characters quoted and their quotes doubled."""
    def value(text):
        if text == "" or text != text.strip(" ") or any(c in text for c in ',+="\r\n<>#;'):
            return '"%s"' % text.replace('"', '""')
        return text
    return ", ".join(" + ".join("%s=%s" % (WINDOWS_NAMES.get(oid, "OID." + oid), value(text)) for oid, text, _ in rdn)
                     for rdn in reversed(name_attributes(name)))


def ev_difference(theirs, own):
    """When two subjects differ only in the fields that an Extended Validation
    certificate adds, a sentence that says so; None otherwise."""
    def split(name):
        rest, ev = [], set()
        for rdn in name_attributes(name):
            kept = [der for oid, _, der in rdn if oid not in EV_FIELDS]
            ev.update(oid for oid, _, _ in rdn if oid in EV_FIELDS)
            if kept:
                rest.append(kept)
        return rest, ev
    try:
        (their_rest, their_ev), (own_rest, own_ev) = split(theirs), split(own)
    except (IndexError, ValueError):
        return None
    if their_rest != own_rest or not (their_ev or own_ev):
        return None
    fields = ", ".join(EV_FIELDS[oid] for oid in EV_FIELDS if oid in their_ev | own_ev)
    if their_ev and not own_ev:
        return ("the installer's certificate is an EV (Extended Validation) certificate and ClassicSwitch.exe's is "
                "not: its subject adds %s; sign both with the same certificate" % fields)
    if own_ev and not their_ev:
        return ("ClassicSwitch.exe's certificate is an EV (Extended Validation) certificate and the installer's is "
                "not: its subject adds %s; sign both with the same certificate" % fields)
    return "the subjects differ only in their EV (Extended Validation) fields %s; sign both with the same certificate" % fields


TIME_STAMP_ATTRIBUTES = (
    oid_der("1.2.840.113549.1.9.6"),        # an Authenticode counter-signature
    oid_der("1.3.6.1.4.1.311.3.3.1"),       # an RFC 3161 time stamp, as signing tools write it
    oid_der("1.2.840.113549.1.9.16.2.14"),  # an RFC 3161 time-stamp token
)


def signer_info(pkcs7):
    explicit = der_children(pkcs7)[1]  # ContentInfo: type, [0] EXPLICIT SignedData
    signed_data = der_children(pkcs7, explicit[1])[0]
    parts = der_children(pkcs7, signed_data[1])
    return parts, der_children(pkcs7, [p for p in parts if p[0] == 0x31][-1][1])[0]


def time_stamped(pkcs7):
    """Whether the signer info carries a time stamp among its unsigned attributes."""
    try:
        _, info = signer_info(pkcs7)
        for tag, start, _ in der_children(pkcs7, info[1]):
            if tag != 0xA1:
                continue
            for _, attribute, _ in der_children(pkcs7, start):
                _, oid_start, oid_end = der_children(pkcs7, attribute)[0]
                if pkcs7[oid_start:oid_end] in TIME_STAMP_ATTRIBUTES:
                    return True
    except (IndexError, ValueError):
        pass
    return False


def signer_certificate(pkcs7):
    """(certificate DER, subject DER) of the certificate that made the
    signature: the one whose issuer and serial the signer info names."""
    try:
        parts, info = signer_info(pkcs7)
        certificates = [p for p in parts if p[0] == 0xA0]
        issuer_serial = der_children(pkcs7, info[1])[1]
        issuer, serial = [pkcs7[s:e] for _, s, e in der_children(pkcs7, issuer_serial[1])]
        for _, start, end in der_children(pkcs7, certificates[0][1]) if certificates else []:
            fields = der_children(pkcs7, der_children(pkcs7, start)[0][1])
            if fields[0][0] == 0xA0:  # the version comes first when present
                fields = fields[1:]
            cert_serial, cert_issuer, cert_subject = fields[0], fields[2], fields[4]
            if pkcs7[cert_serial[1]:cert_serial[2]] == serial and pkcs7[cert_issuer[1]:cert_issuer[2]] == issuer:
                return pkcs7[start:end], pkcs7[cert_subject[1]:cert_subject[2]]
    except (IndexError, ValueError):
        pass
    raise Refused("signature invalid: the signer's certificate is not in the signature")


def run(command):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def expiry_text(certificate):
    """The certificate's notAfter, as openssl writes it."""
    with tempfile.NamedTemporaryFile(suffix=".der") as f:
        f.write(certificate)
        f.flush()
        out = run(["openssl", "x509", "-inform", "DER", "-in", f.name, "-noout", "-enddate"])
    return out.stdout.strip().replace("notAfter=", "", 1)


class Signer:
    def __init__(self, subject, certificate, stamped):
        self.subject = subject  # the encoded name, compared as the program compares it
        self.name = windows_name_text(subject)  # as the program logs it
        self.certificate = certificate
        self.stamped = stamped


def verified_signer(path, data, ca_file):
    """The Signer of a file whose signature verifies and whose chain ends at a
    trusted root; Refused otherwise; None when unsigned."""
    if certificate_table(data) is None:
        return None
    with tempfile.TemporaryDirectory() as work:
        signature = os.path.join(work, "signature.p7")
        out = run(["osslsigncode", "extract-signature", "-in", path, "-out", signature])
        if out.returncode != 0:
            raise Refused("signature invalid: the signature cannot be read")
        pkcs7 = open(signature, "rb").read()
    certificate, subject = signer_certificate(pkcs7)
    signer = Signer(subject, certificate, time_stamped(pkcs7))
    verify = ["osslsigncode", "verify", "-in", path]
    if ca_file:
        verify += ["-CAfile", ca_file, "-TSA-CAfile", ca_file]
    out = run(verify)
    if out.returncode != 0:
        if "MISMATCH" in out.stdout:
            raise Refused("signature invalid: " + BAD_DIGEST)
        raise Refused('untrusted root: signed by "%s"' % signer.name)
    return signer


USAGE = "usage: check-installer.sh [--release | --allow-unsigned] [--ca-file ROOTS.pem] ClassicSwitch.exe Setup.exe\n"


def main(argv):
    args = argv[1:]
    ca_file, release, modes = None, True, set()
    while args and args[0].startswith("--"):
        if args[0] in ("--release", "--allow-unsigned"):
            modes.add(args[0])
            release = args[0] == "--release"
            args = args[1:]
        elif args[0] == "--ca-file" and len(args) > 1:
            ca_file, args = args[1], args[2:]
        else:
            break
    if len(args) != 2 or len(modes) > 1:
        sys.stderr.write(USAGE)
        return 2
    program, installer = args
    for path in (program, installer):
        if not os.path.isfile(path):
            print("cannot answer: no file %s" % path)
            return 2
    if ca_file and not os.path.isfile(ca_file):
        print("cannot answer: no file %s" % ca_file)
        return 2
    program_name, installer_name = os.path.basename(program), os.path.basename(installer)
    try:
        try:
            own = verified_signer(program, open(program, "rb").read(), ca_file)
        except Refused as fault:
            raise Refused("this program's signature cannot be verified: %s" % fault)
        if own is None:
            if release:
                print('not for release: %s is unsigned: it would start any installer unchecked, logging "%s" '
                      "(--allow-unsigned for development builds)" % (program_name, UNSIGNED_PROGRAM_LOG))
                return 1
            print('would start it unchecked: %s is unsigned, and an unsigned ClassicSwitch.exe checks nothing, logging '
                  '"%s" (development builds only: never ship one)' % (program_name, UNSIGNED_PROGRAM_LOG))
            return 0
        theirs = verified_signer(installer, open(installer, "rb").read(), ca_file)
        if theirs is None:
            raise Refused("unsigned")
        if theirs.subject != own.subject:
            why = ev_difference(theirs.subject, own.subject)
            raise Refused('another publisher: "%s" (ClassicSwitch.exe is signed by "%s"%s)'
                          % (theirs.name, own.name, "; " + why if why else ""))
    except Refused as refusal:
        print("would refuse it: %s" % refusal)
        return 1
    if release:
        missing = [(name, signer) for name, signer in ((program_name, own), (installer_name, theirs))
                   if not signer.stamped]
        if missing:
            print("not for release: would start it, but a signature has no time stamp: %s; a signature without one "
                  "stops verifying when its certificate expires: sign with a time-stamping authority"
                  % ", ".join("%s (its certificate expires %s)" % (name, expiry_text(signer.certificate))
                              for name, signer in missing))
            return 1
    print('would start it: signed by "%s", the publisher of %s%s'
          % (theirs.name, program_name, "; both signatures time-stamped" if release else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
