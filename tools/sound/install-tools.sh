#!/usr/bin/env bash
# Installs the tools that remake the committed music and sound effects (tools/sound/make_sounds.py):
# the OGG encoder and the level meter. The build and the tests
# never need them. Only missing packages are installed; sudo is used only when not root.
set -euo pipefail

exec bash "$(dirname "$0")/../apt-install-missing.sh" sox vorbis-tools
