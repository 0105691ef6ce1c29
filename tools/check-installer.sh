#!/usr/bin/env bash
# Tells an integrator, before shipping, whether a ClassicSwitch.exe would
# start an installer, and if not, why not:
#   tools/check-installer.sh [--ca-file ROOTS.pem] ClassicSwitch.exe Setup.exe
# It applies the program's own rule with the release's signing tools
# (osslsigncode, openssl): the installer must be signed by the very publisher
# (the same distinguished name) that signed ClassicSwitch.exe, with a chain
# to a trusted root (--ca-file, default the system's roots), in the one shape
# signing tools write. Exit status 0: it would start; 1: it would refuse; 2:
# no answer. See tools/check_installer.py.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/install-deps.sh" osslsigncode openssl python3 >&2
exec python3 "$here/check_installer.py" "$@"
