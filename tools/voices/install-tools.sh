#!/usr/bin/env bash
# Installs the tools that remake the committed voice lines (tools/voices/make_voices.py):
# the speech synthesiser, the sound editor and the OGG encoder. The build and the tests
# never need them. Only missing packages are installed; sudo is used only when not root.
set -euo pipefail

exec bash "$(dirname "$0")/../apt-install-missing.sh" espeak-ng sox vorbis-tools
