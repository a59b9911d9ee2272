#!/usr/bin/env bash
# Installs what is missing, builds the toolkit and runs the whole test suite.
#   scripts/test.sh [build-dir] [extra cmake arguments]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
pgm_watermark_setup
build=${1:-$PGM_WATERMARK_ROOT/build}
[ $# -gt 0 ] && shift
pgm_watermark_build "$build" "$@"
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --timeout 600
