#!/usr/bin/env python3
"""docs_check.py on small made-up repositories: each fault it must find, and
a repository without faults that it must pass."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import docs_check  # noqa: E402


def repository(files):
    root = tempfile.mkdtemp()
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
    return root


GOOD = {
    "README.md": "# Tool\n\nSee [integrating](docs/integrating.md#every-outcome), [the picture](docs/images/a.png),\n"
                 "[a heading here](#tool) and [the web](https://example.com/x).\n",
    "docs/images/a.png": "png",
    "docs/integrating.md": "# Integrating\n\n## Every outcome\n\n## Every outcome\n\n## `--Scale` and DPI\n\n"
                           "Back to [the top](../README.md#tool), [the second](#every-outcome-1),"
                           " [scale](#--scale-and-dpi).\n\n"
                           "<!-- example: examples/start.h -->\n```cpp\nint start();\n```\n\n"
                           "```\n[not a link](nowhere.md)\n```\n",
    "docs/examples/start.h": "int start();\n",
}


class DocsCheck(unittest.TestCase):
    def faults(self, changes):
        files = dict(GOOD)
        files.update(changes)
        return docs_check.check(repository(files))

    def test_a_repository_without_faults_passes(self):
        self.assertEqual(self.faults({}), [])

    def test_each_fault_is_found(self):
        cases = {
            "a missing file": ({"README.md": "[x](docs/none.md)\n"}, "does not exist: docs/none.md"),
            "a missing heading": ({"README.md": "[x](docs/integrating.md#nothing)\n"}, "heading that does not exist"),
            "a missing heading here": ({"README.md": "# A\n[x](#b)\n"}, "heading that does not exist: #b"),
            "an example that differs": ({"docs/examples/start.h": "int start(int);\n"}, "the example differs"),
            "an example of no file": ({"docs/examples/start.h": None}, "example of a file that does not exist"),
        }
        for label, (changes, expected) in cases.items():
            with self.subTest(label):
                files = {k: v for k, v in changes.items() if v is not None}
                removed = [k for k, v in changes.items() if v is None]
                merged = {k: v for k, v in GOOD.items() if k not in removed}
                merged.update(files)
                found = docs_check.check(repository(merged))
                self.assertTrue(any(expected in fault for fault in found), (label, found))


if __name__ == "__main__":
    unittest.main()
