# Shared by run.sh and test.sh: installs what the build needs on a Debian
# machine (only what is missing), then configures and builds into a folder.
#   verrowin_setup BUILD_DIR [extra cmake arguments...]
# Sourced, not run.

VERROWIN_PACKAGES=(
    cmake g++ ninja-build pkgconf libgtest-dev
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    fonts-dejavu-core fonts-liberation2
    xvfb xauth x11-utils python3-xlib
    desktop-file-utils appstream dpkg-dev file
)

verrowin_install_missing() {
    local missing=() pkg
    for pkg in "${VERROWIN_PACKAGES[@]}"; do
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
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

verrowin_setup() {
    local build_dir=$1
    shift
    verrowin_install_missing || return 1
    local werror=OFF
    [ "${CI:-}" = true ] && werror=ON
    if [ ! -f "$build_dir/CMakeCache.txt" ]; then
        cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_COMPILE_WARNING_AS_ERROR="$werror" "$@" || return 1
    fi
    cmake --build "$build_dir"
}
