#!/usr/bin/env bash
# Installs what building and running the program needs, builds the program
# into build/ and starts it in the directory this script was called from
# (where it looks for songs.txt).
set -euo pipefail
start_dir=$PWD
source_dir=$(cd "$(dirname "$0")" && pwd)
cd "$source_dir"
source ./setup.sh
verrowin_install build
verrowin_configure dev
verrowin_build dev verrowin
cd "$start_dir"
exec "$source_dir/build/verrowin"
