#!/usr/bin/env bash
# Tells an integrator, before shipping, whether a ClassicSwitch.exe would
# start an installer, and if not, why not, in the program's own words:
#   tools/check-installer.sh [--release | --allow-unsigned] [--ca-file ROOTS.pem] ClassicSwitch.exe Setup.exe
# It applies the program's own rule with the release's signing tools
# (osslsigncode, openssl): the installer must be signed by the very publisher
# (the same distinguished name) that signed ClassicSwitch.exe, with a chain
# to a trusted root (--ca-file, default the system's roots), in the one shape
# signing tools write. By default (--release) it is a release gate as well:
# an unsigned program or a signature without a time stamp may not ship.
# --allow-unsigned asks the program's question alone, for development builds.
# Exit status 0: it would start (and may ship); 1: it would refuse, or may
# not ship; 2: no answer. See tools/check_installer.py.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/install-deps.sh" osslsigncode openssl python3 >&2
exec python3 "$here/check_installer.py" "$@"
