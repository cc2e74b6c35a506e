#!/usr/bin/env bash
# Sets everything up, builds with warnings as errors, checks the sources, and runs every test
# headless.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${RINTO_BUILD_DIR:-$root/build}

bash "$root/scripts/setup.sh" -DRINTO_WERROR=ON "$@"
RINTO_CHECK_FORMAT=${RINTO_CHECK_FORMAT:-0} bash "$root/scripts/check-sources.sh"
ctest --test-dir "$build_dir" --output-on-failure -j "${RINTO_JOBS:-$(nproc)}" --timeout 600
