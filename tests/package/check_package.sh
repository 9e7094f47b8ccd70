#!/usr/bin/env bash
# Builds the .deb from a finished build folder, unpacks it into a scratch
# root and checks what it installs, its dependencies, its documentation, that
# lintian finds no error in it, that the installed program carries no
# library search path, and that it starts and keeps running.
#   check_package.sh BUILD_DIR
# Exits 77 (skipped) where lintian or AppStream's composer is missing and every
# other check passed.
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
for needed in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins fonts-liberation2 fonts-symbola; do
    grep -q "$needed" <<<"$depends" || { echo "FAIL: no dependency on $needed"; fail=1; }
done
version=$(dpkg-deb -f "$deb" Version)
[ "$version" = "1.02" ] || { echo "FAIL: version is not 1.02"; fail=1; }

dpkg-deb -x "$deb" "$scratch/root"
for file in usr/bin/verrowin \
    usr/share/applications/org.verrowin.verrowin.desktop \
    usr/share/metainfo/org.verrowin.verrowin.metainfo.xml \
    usr/share/icons/hicolor/16x16/apps/org.verrowin.verrowin.png \
    usr/share/icons/hicolor/32x32/apps/org.verrowin.verrowin.png \
    usr/share/icons/hicolor/48x48/apps/org.verrowin.verrowin.png \
    usr/share/icons/hicolor/64x64/apps/org.verrowin.verrowin.png \
    usr/share/icons/hicolor/128x128/apps/org.verrowin.verrowin.png \
    usr/share/icons/hicolor/256x256/apps/org.verrowin.verrowin.png \
    usr/share/man/man1/verrowin.1.gz \
    usr/share/doc/verrowin/copyright \
    usr/share/doc/verrowin/changelog.gz; do
    [ -e "$scratch/root/$file" ] || { echo "FAIL: $file is not installed"; fail=1; }
done

# No symbol table and no debug information: the binary is stripped.
if readelf -S --wide "$scratch/root/usr/bin/verrowin" | grep -Eq ' \.(symtab|debug_[a-z]+) '; then
    echo "FAIL: usr/bin/verrowin is not stripped"
    fail=1
fi

# The installed program needs no search path of its own and looks for no
# library in the folder it is started in.
"$(dirname "$0")/check_search_path.sh" --none --start "$scratch/root/usr/bin/verrowin" \
    "$scratch/root/usr/bin/verrowin" || fail=1

# The changelog's newest entry is this version, and the copyright file says MIT.
changelog=$scratch/root/usr/share/doc/verrowin/changelog.gz
if [ -e "$changelog" ]; then
    top=$(gzip -dc "$changelog" | head -n 1)
    [[ $top == "verrowin ($version) "* ]] || { echo "FAIL: the changelog starts with \"$top\""; fail=1; }
fi
copyright=$scratch/root/usr/share/doc/verrowin/copyright
if [ -e "$copyright" ]; then
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$copyright" &&
        grep -q '^License: MIT$' "$copyright" || { echo "FAIL: the copyright file is not MIT in Debian's format"; fail=1; }
fi

# Started, the program runs until it is stopped: timeout's 124 says it was
# still running after three seconds.
status=0
(cd "$scratch" && QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$scratch" timeout 3 "$scratch/root/usr/bin/verrowin") || status=$?
if [ "$status" -ne 124 ]; then
    echo "FAIL: the installed program ended with $status instead of running"
    fail=1
fi

# Each icon is the size its folder names.
for icon in "$scratch"/root/usr/share/icons/hicolor/*/apps/org.verrowin.verrowin.png; do
    size=$(basename "$(dirname "$(dirname "$icon")")")
    file "$icon" | grep -q "PNG image data, ${size%x*} x ${size#*x}," ||
        { echo "FAIL: the icon in $size is not that size: $(file -b "$icon")"; fail=1; }
done

# The manual page reads without a warning from man.
manpage=$scratch/root/usr/share/man/man1/verrowin.1.gz
if [ -e "$manpage" ]; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manpage" 2>&1 >/dev/null) || {
        echo "FAIL: man cannot format the manual page"
        fail=1
    }
    [ -z "$warnings" ] || { echo "FAIL: man warns about the manual page:"; echo "$warnings"; fail=1; }
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES; do
        LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$manpage" 2>/dev/null | grep -q "^$section" ||
            { echo "FAIL: the manual page has no $section"; fail=1; }
    done
fi

# A software centre lists the program: AppStream's composer, run on the
# installed files as a distribution's catalogue build does, keeps the
# component and its icon of 64 pixels and more.
if [ -x /usr/libexec/appstreamcli-compose ]; then
    if appstreamcli compose --no-color --origin=verrowin --result-root="$scratch/catalogue" \
        "$scratch/root" >"$scratch/compose.log" 2>&1; then
        catalogue=$(gzip -dc "$scratch"/catalogue/usr/share/swcatalog/xml/verrowin.xml.gz)
        grep -q '<id>org.verrowin.verrowin</id>' <<<"$catalogue" ||
            { echo "FAIL: the software catalogue has no component"; fail=1; }
        for size in 64 128; do
            grep -q "<icon type=\"cached\" width=\"$size\" height=\"$size\">" <<<"$catalogue" ||
                { echo "FAIL: the software catalogue has no ${size}x$size icon"; fail=1; }
        done
    else
        echo "FAIL: appstreamcli compose drops the component:"
        cat "$scratch/compose.log"
        fail=1
    fi
else
    compose_missing=1
fi

# Errors fail, warnings are shown.
if command -v lintian >/dev/null; then
    lintian "$deb" || { echo "FAIL: lintian reports errors"; fail=1; }
else
    lintian_missing=1
fi

[ "$fail" -eq 0 ] || exit 1
if [ -n "${lintian_missing:-}${compose_missing:-}" ]; then
    echo "SKIP: lintian or AppStream's composer (appstream-compose) is not installed (./test.sh installs them); everything else passed"
    exit 77
fi
echo "package ok"
