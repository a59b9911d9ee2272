# Sourced by demo.sh and test.sh: installs the Debian packages the build, the
# tests and the demo need when any is missing, and builds the toolkit.
#
#   pgm_watermark_setup [PKGS]     install what is missing (as root), or print the line to run
#   pgm_watermark_build DIR [ARGS] configure and build into DIR with extra CMake arguments

PGM_WATERMARK_PACKAGES="cmake g++ make libnetpbm-dev netpbm libgtest-dev python3 python3-numpy
python3-scipy python3-pywt imagemagick valgrind"

PGM_WATERMARK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The fuzzers' compiler and libFuzzer runtime (scripts/fuzz.sh only).
PGM_WATERMARK_FUZZ_PACKAGES="clang libclang-rt-14-dev"

# pgm_watermark_setup [PACKAGES]: the build's packages unless a list is given.
pgm_watermark_setup() {
    local missing=() p
    for p in ${1:-$PGM_WATERMARK_PACKAGES}; do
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

pgm_watermark_build() {
    local dir=$1
    shift
    cmake -S "$PGM_WATERMARK_ROOT" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)" -- --no-print-directory >/dev/null
}
