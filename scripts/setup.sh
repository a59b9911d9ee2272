# Sourced by demo.sh and test.sh: installs the Debian packages the build, the
# tests and the demo need when any is missing, and builds the toolkit.
#
#   wm_setup            install what is missing (as root), or print the line to run
#   wm_build DIR [ARGS] configure and build into DIR with extra CMake arguments

WM_PACKAGES="cmake g++ make libnetpbm-dev netpbm libgtest-dev python3 python3-numpy
python3-scipy python3-pywt imagemagick"

WM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

wm_setup() {
    local missing=() p
    for p in $WM_PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "These Debian packages are missing. Install them, then run this again:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

wm_build() {
    local dir=$1
    shift
    cmake -S "$WM_ROOT" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)" -- --no-print-directory >/dev/null
}
