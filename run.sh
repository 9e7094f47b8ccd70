#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the program in the
# directory this script was called from.
set -euo pipefail
start_dir=$PWD
cd "$(dirname "$0")"
source ./setup.sh
verrowin_setup build
cd "$start_dir"
exec "$OLDPWD/build/verrowin"
