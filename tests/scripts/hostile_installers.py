#!/usr/bin/env python3
"""Signed files changed the ways an attacker or a broken download changes them.

  hostile_installers.py tamper <signed.exe> <out.exe>
      one byte of the signed part changed (in the DOS stub's text, so that a
      tampered program still runs and must be refused by its signature alone)
  hostile_installers.py hostile <signed-by-A.exe> <signed-by-B.exe> <out-dir>
      writes hostile-*.exe into out-dir, each a variant of the file signed by A
"""
import os
import struct
import sys

SECURITY_DIRECTORY = 4


def security_entry_offset(data):
    """File offset of the certificate table's data-directory entry."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    optional = pe + 4 + 20
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    return directories + 8 * SECURITY_DIRECTORY


def certificate_table(data):
    entry = security_entry_offset(data)
    offset, size = struct.unpack_from("<II", data, entry)
    if size == 0:
        raise ValueError("not signed")
    return entry, offset, size


def with_table(data, entry, offset, size):
    out = bytearray(data)
    struct.pack_into("<II", out, entry, offset, size)
    return out


def tamper(path, out):
    data = bytearray(open(path, "rb").read())
    at = data.find(b"This program cannot be run")
    if at < 0:
        raise ValueError("no DOS stub text to change")
    data[at] ^= 0x20  # "This" becomes "this"
    open(out, "wb").write(data)


def hostile(signed_a, signed_b, out_dir):
    a = open(signed_a, "rb").read()
    b = open(signed_b, "rb").read()
    entry, offset, size = certificate_table(a)
    _, b_offset, b_size = certificate_table(b)
    if offset + size != len(a):
        raise ValueError("the certificate table is expected at the end of the file")
    variants = {}

    # A download cut short: the table, and the end of the data, are gone.
    variants["truncated"] = a[: len(a) * 3 // 5]

    # The table's place points past the end of the file.
    variants["table-past-end"] = with_table(a, entry, len(a) + 4096, size)

    # A table size that no file can hold.
    variants["huge-table-size"] = with_table(a, entry, offset, 0x7FFFFFF8)

    # A table that is really there and really huge: the signature followed by
    # 32 MB of padding, inside its own entry's length, where data can be
    # smuggled past a check that reads the first signature only.
    padding = 32 * 1024 * 1024
    cert = bytearray(a[offset:offset + size])
    struct.pack_into("<I", cert, 0, size + padding)
    variants["huge-table"] = with_table(a[:offset] + bytes(cert) + bytes(padding), entry, offset, size + padding)

    # The signature's bytes replaced by random ones, its header kept.
    random_blob = bytearray(a)
    random_blob[offset + 8:offset + size] = os.urandom(size - 8)
    variants["random-signature"] = random_blob

    # A's signature followed by a second entry holding B's: a check that reads
    # the first entry only sees A.
    second = b[b_offset:b_offset + b_size]
    variants["two-signatures"] = with_table(a + second, entry, offset, size + len(second))

    # Not a program at all.
    variants["not-a-program"] = b"MZ" + os.urandom(4094)

    for name, data in variants.items():
        with open(os.path.join(out_dir, "hostile-%s.exe" % name), "wb") as f:
            f.write(data)


def main(argv):
    if len(argv) == 4 and argv[1] == "tamper":
        tamper(argv[2], argv[3])
    elif len(argv) == 5 and argv[1] == "hostile":
        hostile(argv[2], argv[3], argv[4])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
