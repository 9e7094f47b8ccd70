#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs every test headless.
# Extra arguments go to ctest (for example: ./test.sh -R tag).
set -euo pipefail
cd "$(dirname "$0")"
source ./setup.sh
verrowin_setup build
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
