# Shared by run.sh, test.sh and .ci/run: installs what is missing on a Debian
# machine, then configures and builds one of the presets of CMakePresets.json.
# Sourced, not run.
#   verrowin_install build|test         the packages for building and running
#                                       the program; "test" adds those the tests use
#   verrowin_configure PRESET [cmake arguments...]
#   verrowin_build PRESET [TARGET]
# apt's, cmake's and ninja's output goes to a log that is shown only when a
# step fails, so that a run that works prints a few lines.

# Building and running the program. The fonts are the window's first choice
# among the families Debian ships (Liberation Sans), and one with the control
# pictures that names with control characters show (Symbola).
VERROWIN_BUILD_PACKAGES=(
    cmake g++ ninja-build pkgconf
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libxcb1-dev libwayland-dev
    fonts-liberation2 fonts-symbola
)
# The tests on top: GoogleTest for the tag tests, an X server and a window
# manager for the real window, weston with its XWayland and Qt's Wayland
# platform for the window on a Wayland desktop, the validators of the desktop
# files, for the package test dpkg-shlibdeps (dpkg-dev), file (used by CPack
# to find the binaries), lintian, man and AppStream's composer (as a software
# catalogue is built), for the screen reader's view a session bus, the
# AT-SPI bus and its Python client, and for the disk that stops answering a
# FUSE mirror (bindfs, on fuse3) and unshare (util-linux) for a private mount
# namespace.
VERROWIN_TEST_PACKAGES=(
    libgtest-dev fonts-dejavu-core
    xvfb python3-xlib openbox weston xwayland qt6-wayland
    dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
    desktop-file-utils appstream appstream-compose
    dpkg-dev file lintian man-db
    bindfs fuse3 util-linux
)

# The build folder of a preset, as CMakePresets.json names it.
verrowin_build_dir() {
    if [ "$1" = dev ]; then echo build; else echo "build-$1"; fi
}

# Copies ninja's "[3/120]" lines as one line that keeps being overwritten,
# where stderr is a terminal. Everything goes on to stdout unchanged.
verrowin_progress() {
    local line shown=
    while IFS= read -r line; do
        printf '%s\n' "$line"
        if [ -t 2 ] && [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
            printf '\r  %s/%s' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" >&2
            shown=1
        fi
    done
    if [ -n "$shown" ]; then printf '\r\033[K' >&2; fi
    return 0
}

# Runs a command with its output in LOG. On failure the log is printed,
# without ninja's progress lines, and the status is 1.
#   verrowin_quietly LOG command...
verrowin_quietly() {
    local log=$1
    shift
    if { "$@" 2>&1 | verrowin_progress >"$log"; [ "${PIPESTATUS[0]}" -eq 0 ]; }; then
        return 0
    fi
    grep -v '^\[[0-9]*/[0-9]*\] ' "$log" >&2 || true
    echo "FAILED: $* (the whole output is in $log)" >&2
    return 1
}

verrowin_install() {
    local wanted=("${VERROWIN_BUILD_PACKAGES[@]}") kind=build
    if [ "${1:-build}" = test ]; then
        wanted+=("${VERROWIN_TEST_PACKAGES[@]}")
        kind=test
    fi
    local missing=() pkg
    for pkg in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null; then
            sudo=(sudo)
        else
            echo "Missing packages: ${missing[*]} (run as root or install sudo)" >&2
            return 1
        fi
    fi
    echo "Installing $kind dependencies: ${missing[*]}"
    local log status=0
    log=$(mktemp "${TMPDIR:-/tmp}/verrowin-apt.XXXXXX.log")
    verrowin_quietly "$log" "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update &&
        verrowin_quietly "$log" "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y --no-install-recommends "${missing[@]}" || status=1
    [ "$status" -eq 0 ] && rm -f "$log"
    return "$status"
}

# Configures on every run, not only the first: a CI=true run in a folder
# that was configured without it must still turn warnings into errors, and
# new arguments must take effect. On an unchanged cache this is quick, and
# the build that follows has nothing to do.
verrowin_configure() {
    local preset=$1
    shift
    local dir werror=OFF
    dir=$(verrowin_build_dir "$preset")
    [ "${CI:-}" = true ] && werror=ON
    mkdir -p "$dir/logs"
    verrowin_quietly "$dir/logs/configure.log" \
        cmake --preset "$preset" -DCMAKE_COMPILE_WARNING_AS_ERROR="$werror" "$@"
}

verrowin_build() {
    local preset=$1 target=${2:-} dir
    dir=$(verrowin_build_dir "$preset")
    echo "Building ${target:-everything} in $dir/"
    local log=$dir/logs/build.log
    verrowin_quietly "$log" cmake --build --preset "$preset" ${target:+--target "$target"} || return 1
    # Warnings are no errors outside CI, but they are still worth seeing.
    if grep -q 'warning:' "$log"; then
        grep -v '^\[[0-9]*/[0-9]*\] ' "$log"
    fi
    return 0
}
