#!/usr/bin/env python3
"""Checks README.md and docs/*.md:

  - every link to a file of the repository points at a file that exists, and
    every #anchor at a heading that exists (GitHub's way of naming them);
  - every code example marked <!-- example: <path> --> is the file at that
    path, exactly: the example a reader copies is the code a test compiles.

  docs_check.py <repository root>
Prints one line per fault; exit status 1 when there is any.
"""
import os
import re
import sys
import unicodedata

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
EXAMPLE = re.compile(r"<!-- example: (\S+) -->\n```[a-z]*\n(.*?)```", re.S)
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^(```|~~~)")


def slug(heading):
    """The anchor GitHub gives a heading."""
    text = re.sub(r"`([^`]*)`", r"\1", heading)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = text.strip().lower()
    kept = []
    for ch in text:
        category = unicodedata.category(ch)
        if ch in " -_" or category[0] in "LN":
            kept.append(ch)
    return "".join(kept).replace(" ", "-")


def anchors(path):
    """Every anchor of a markdown file, duplicates numbered as GitHub does."""
    seen, result, in_fence = {}, set(), False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if FENCE.match(line):
                in_fence = not in_fence
                continue
            match = None if in_fence else HEADING.match(line)
            if not match:
                continue
            base = slug(match.group(2))
            count = seen.get(base, 0)
            seen[base] = count + 1
            result.add(base if count == 0 else "%s-%d" % (base, count))
    return result


def links_outside_code(text):
    in_fence = False
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            in_fence = not in_fence
            continue
        if in_fence:
            continue
        line = re.sub(r"`[^`]*`", "", line)
        for match in LINK.finditer(line):
            yield number, match.group(1)


def check(root):
    faults = []
    documents = [os.path.join(root, "README.md")]
    docs = os.path.join(root, "docs")
    if os.path.isdir(docs):
        documents += sorted(os.path.join(docs, name) for name in os.listdir(docs) if name.endswith(".md"))
    for document in documents:
        if not os.path.isfile(document):
            faults.append("%s: missing" % os.path.relpath(document, root))
            continue
        here = os.path.dirname(document)
        name = os.path.relpath(document, root)
        text = open(document, encoding="utf-8").read()
        for number, target in links_outside_code(text):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                continue  # http:, https:, mailto: - not the repository's
            path, _, anchor = target.partition("#")
            file = os.path.normpath(os.path.join(here, path)) if path else document
            if not os.path.exists(file):
                faults.append("%s:%d: link to a file that does not exist: %s" % (name, number, target))
                continue
            if anchor and file.endswith(".md") and anchor not in anchors(file):
                faults.append("%s:%d: link to a heading that does not exist: %s" % (name, number, target))
        for match in EXAMPLE.finditer(text):
            source = os.path.normpath(os.path.join(here, match.group(1)))
            number = text[:match.start()].count("\n") + 1
            if not os.path.isfile(source):
                faults.append("%s:%d: example of a file that does not exist: %s" % (name, number, match.group(1)))
            elif open(source, encoding="utf-8").read() != match.group(2):
                faults.append("%s:%d: the example differs from %s, which the tests compile"
                              % (name, number, match.group(1)))
    return faults


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    faults = check(argv[1])
    for fault in faults:
        print("FAIL: " + fault)
    if not faults:
        print("docs: every link and every example holds")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
