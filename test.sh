#!/usr/bin/env bash
# Installs what is missing, builds everything into build/ and runs the tests
# headless. Extra arguments go to ctest: ./test.sh -L unit for the quick
# tests, ./test.sh -R tag for some by name.
set -euo pipefail
cd "$(dirname "$0")"
source ./setup.sh
verrowin_install test
verrowin_configure dev
verrowin_build dev
ctest --preset dev -j "$(nproc)" "$@"
