#!/usr/bin/env bash
# Sets everything up, builds with warnings as errors, checks the sources, and runs every test
# headless.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${RINTO_BUILD_DIR:-$root/build}

bash "$root/scripts/setup.sh" -DRINTO_WERROR=ON "$@"
bash "$root/scripts/check-sources.sh"
# With few cores the tests already fill them side by side; the software rasteriser's own threads
# would only compete with them (about a fifth more CPU for the same pictures).
if (($(nproc) <= 4)); then export LP_NUM_THREADS=${LP_NUM_THREADS:-0}; fi
ctest --test-dir "$build_dir" --output-on-failure -j "${RINTO_JOBS:-$(nproc)}" --timeout 600

# The browser build, and the player in headless Chromium.
web_dir=${RINTO_WEB_BUILD_DIR:-$root/build-web}
bash "$root/scripts/web.sh" --build
if [[ ! -d "$web_dir/node/node_modules/playwright-core" ]]; then
    npm install --prefix "$web_dir/node" --no-audit --no-fund --silent playwright-core@1.65.1
fi
node "$root/tests/host/WebPlayerTest.mjs" "$web_dir"
