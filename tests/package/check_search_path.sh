#!/usr/bin/env bash
# Checks the library search paths of the binaries: no RPATH or RUNPATH entry
# may be empty or relative (an empty entry is the folder a program is started
# in, a relative one is found from there), and with --none there may be no
# search path at all. With --start, PROGRAM is also started in a folder that
# holds files named like the libraries it loads, and must look for none of
# them there and keep running.
#   check_search_path.sh [--none] [--start PROGRAM] FILE_OR_FOLDER...
# A folder is searched for every ELF file in it, CMake's own scratch files left out.
set -euo pipefail
none=
program=
while [ $# -gt 0 ]; do
    case $1 in
        --none) none=1; shift ;;
        --start) program=$(realpath "$2"); shift 2 ;;
        *) break ;;
    esac
done

fail=0
checked=0
check_binary() {
    local binary=$1 line entries entry
    [ "$(head -c 4 "$binary" | od -An -c | tr -d ' ')" = '177ELF' ] || return 0
    checked=$((checked + 1))
    while IFS= read -r line; do
        if [ -n "$none" ]; then
            echo "FAIL: $binary has a library search path: $line"
            fail=1
            continue
        fi
        entries=${line#*[}
        entries=${entries%]*}
        # A trailing ':' is an empty entry too; read would drop it.
        IFS=: read -r -a list <<<"$entries:"
        [ "${entries: -1}" = : ] && list+=("")
        for entry in "${list[@]}"; do
            if [[ $entry != /* ]]; then
                echo "FAIL: $binary searches an empty or relative folder (\"$entry\"): $line"
                fail=1
                break
            fi
        done
    done < <(readelf -d "$binary" | grep -E '\((RPATH|RUNPATH)\)' || true)
}

for target in "$@"; do
    if [ -d "$target" ]; then
        while IFS= read -r -d '' file; do
            check_binary "$file"
        done < <(find "$target" -path '*/CMakeFiles' -prune -o -type f -perm -u+x -print0)
    else
        check_binary "$target"
    fi
done
[ "$checked" -gt 0 ] || { echo "FAIL: no binary found in $*"; fail=1; }
echo "checked the search paths of $checked binaries"

if [ -n "$program" ]; then
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    start=$scratch/start
    mkdir -p "$start" "$scratch/runtime"
    chmod 700 "$scratch/runtime"
    # A file for each library the program names, and for one that every C++
    # program loads through them. A program that looked here would try them,
    # and fail on them.
    for name in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p') libgcc_s.so.1; do
        echo "planted, not a library" >"$start/$name"
    done
    status=0
    (cd "$start" && LD_DEBUG=libs LD_DEBUG_OUTPUT="$scratch/ld" QT_QPA_PLATFORM=offscreen \
        XDG_RUNTIME_DIR="$scratch/runtime" timeout 3 "$program" >/dev/null 2>&1) || status=$?
    tried=$(cat "$scratch"/ld.* 2>/dev/null | sed -n 's/.*trying file=//p')
    [ -n "$tried" ] || { echo "FAIL: the loader reported no library search"; fail=1; }
    if grep -v '^/' <<<"$tried" | grep -q . || grep -q "^$start/" <<<"$tried"; then
        echo "FAIL: the program looked for libraries in the folder it was started in:"
        { grep -v '^/' <<<"$tried"; grep "^$start/" <<<"$tried"; } | sort -u | head -n 5
        fail=1
    fi
    if [ "$status" -ne 124 ]; then
        echo "FAIL: started beside the planted files, the program ended with $status instead of running"
        fail=1
    fi
fi
[ "$fail" -eq 0 ] || exit 1
echo "search paths ok"
