#!/usr/bin/env python3
"""Would this ClassicSwitch.exe start this installer? And if not, why not.

  check_installer.py [--ca-file ROOTS.pem] ClassicSwitch.exe Setup.exe

Applies the program's own rule, with the release's signing tools instead of
Windows': a signed ClassicSwitch.exe starts an installer only when the
installer's certificate table has the one shape signing tools write (one
signature, at the end of the file, nothing beside it), its signature verifies,
its chain ends at a trusted root (--ca-file, default the system's roots), and
its signer has the very subject of the program's own signer: the encoded
distinguished names are compared byte for byte, as the program compares them,
not their display strings. An unsigned ClassicSwitch.exe checks nothing.

Exit status: 0 the installer would be started, 1 it would be refused, 2 the
question could not be answered (a file or tool missing). One line says why.
"""
import os
import struct
import subprocess
import sys
import tempfile

MAX_TABLE = 1024 * 1024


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


def signer_certificate(pkcs7):
    """(certificate DER, subject DER) of the certificate that made the
    signature: the one whose issuer and serial the signer info names."""
    try:
        explicit = der_children(pkcs7)[1]  # ContentInfo: type, [0] EXPLICIT SignedData
        signed_data = der_children(pkcs7, explicit[1])[0]
        parts = der_children(pkcs7, signed_data[1])
        certificates = [p for p in parts if p[0] == 0xA0]
        signer_info = der_children(pkcs7, [p for p in parts if p[0] == 0x31][-1][1])[0]
        issuer_serial = der_children(pkcs7, signer_info[1])[1]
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


def subject_text(certificate):
    with tempfile.NamedTemporaryFile(suffix=".der") as f:
        f.write(certificate)
        f.flush()
        out = run(["openssl", "x509", "-inform", "DER", "-in", f.name, "-noout", "-subject", "-nameopt", "RFC2253"])
    return out.stdout.strip().replace("subject=", "", 1)


def verified_signer(path, data, ca_file):
    """(subject DER, subject text) of a file whose signature verifies and whose
    chain ends at a trusted root; Refused otherwise; None when unsigned."""
    if certificate_table(data) is None:
        return None
    with tempfile.TemporaryDirectory() as work:
        signature = os.path.join(work, "signature.p7")
        out = run(["osslsigncode", "extract-signature", "-in", path, "-out", signature])
        if out.returncode != 0:
            raise Refused("signature invalid: the signature cannot be read")
        certificate, subject = signer_certificate(open(signature, "rb").read())
    name = subject_text(certificate)
    verify = ["osslsigncode", "verify", "-in", path]
    if ca_file:
        verify += ["-CAfile", ca_file]
    out = run(verify)
    if out.returncode != 0:
        if "MISMATCH" in out.stdout:
            raise Refused("signature invalid: the file was changed after it was signed")
        raise Refused('untrusted root: signed by "%s"' % name)
    return subject, name


def main(argv):
    args = argv[1:]
    ca_file = None
    if len(args) == 4 and args[0] == "--ca-file":
        ca_file, args = args[1], args[2:]
    if len(args) != 2:
        sys.stderr.write(__doc__)
        return 2
    program, installer = args
    for path in (program, installer):
        if not os.path.isfile(path):
            print("cannot answer: no file %s" % path)
            return 2
    if ca_file and not os.path.isfile(ca_file):
        print("cannot answer: no file %s" % ca_file)
        return 2
    try:
        try:
            own = verified_signer(program, open(program, "rb").read(), ca_file)
        except Refused as fault:
            raise Refused("this program's signature cannot be verified: %s" % fault)
        if own is None:
            print("would start it unchecked: %s is unsigned, and an unsigned ClassicSwitch.exe checks nothing "
                  "(development builds only: never ship one)" % os.path.basename(program))
            return 0
        theirs = verified_signer(installer, open(installer, "rb").read(), ca_file)
        if theirs is None:
            raise Refused("unsigned")
        if theirs[0] != own[0]:
            raise Refused('another publisher: "%s" (ClassicSwitch.exe is signed by "%s")' % (theirs[1], own[1]))
    except Refused as refusal:
        print("would refuse it: %s" % refusal)
        return 1
    print('would start it: signed by "%s", the publisher of %s' % (theirs[1], os.path.basename(program)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
