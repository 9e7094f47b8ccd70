#!/usr/bin/env bash
# Builds the .deb from a finished build folder, unpacks it into a scratch
# root and checks what it installs, its dependencies, and that the installed
# program starts and keeps running.
#   check_package.sh BUILD_DIR
set -euo pipefail
build_dir=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log"
    exit 1
}
deb=$(ls "$scratch"/out/verrowin_*.deb)
echo "built $(basename "$deb")"

fail=0
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins; do
    grep -q "$needed" <<<"$depends" || { echo "FAIL: no dependency on $needed"; fail=1; }
done
[ "$(dpkg-deb -f "$deb" Version)" = "1.02" ] || { echo "FAIL: version is not 1.02"; fail=1; }

dpkg-deb -x "$deb" "$scratch/root"
for file in usr/bin/verrowin \
    usr/share/applications/org.verrowin.verrowin.desktop \
    usr/share/metainfo/org.verrowin.verrowin.metainfo.xml \
    usr/share/icons/hicolor/16x16/apps/org.verrowin.verrowin.png \
    usr/share/icons/hicolor/32x32/apps/org.verrowin.verrowin.png \
    usr/share/icons/hicolor/48x48/apps/org.verrowin.verrowin.png; do
    [ -e "$scratch/root/$file" ] || { echo "FAIL: $file is not installed"; fail=1; }
done

# Started, the program runs until it is stopped: timeout's 124 says it was
# still running after three seconds.
status=0
(cd "$scratch" && QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$scratch" timeout 3 "$scratch/root/usr/bin/verrowin") || status=$?
if [ "$status" -ne 124 ]; then
    echo "FAIL: the installed program ended with $status instead of running"
    fail=1
fi
[ "$fail" -eq 0 ] && echo "package ok"
exit "$fail"
