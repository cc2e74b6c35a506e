#!/usr/bin/env bash
# Builds the player for the browser into build-web/ and serves it on this machine.
#
#   bash scripts/web.sh            install, build, serve, print the address to open
#   bash scripts/web.sh --build    install and build only
#
# Everything comes from Debian: emscripten and Chromium as packages, the player's dependencies
# (SDL2, libogg, Tremor, zlib, libpng, tinyxml2) from their Debian source packages, unpacked
# into build-web/deps/ and compiled by the web configuration itself. The content and rinto-tool
# come from the desktop build in build/.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${RINTO_BUILD_DIR:-$root/build}
web_dir=${RINTO_WEB_BUILD_DIR:-$root/build-web}
port=${RINTO_WEB_PORT:-8470}
jobs=${RINTO_JOBS:-$(nproc)}
serve=1
[[ "${1:-}" == "--build" ]] && serve=0

if [[ $(id -u) -eq 0 ]]; then sudo=(); else sudo=(sudo); fi
apt() { "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"; }

packages=(emscripten chromium)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "web: installing ${missing[*]}"
    apt update -q
    apt install -y -q --no-install-recommends "${missing[@]}"
fi

# The sources: Debian's upstream tarballs of the release this machine runs, from its own
# archive. The main suite's version, so that a security update without published sources
# cannot stop the build.
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
sources=(libsdl2 libogg libvorbisidec zlib libpng1.6 tinyxml2)
download="$web_dir/deps/download"
unpacked="$web_dir/deps/src"
mkdir -p "$download" "$unpacked"
need=()
for source in "${sources[@]}"; do
    compgen -G "$download/${source}_*.orig.tar.*" >/dev/null || need+=("$source/$codename")
done
if ((${#need[@]})); then
    if ! apt-get source --download-only -q --print-uris "${need[0]}" >/dev/null 2>&1; then
        echo "web: enabling Debian's source packages"
        list=/etc/apt/sources.list.d/debian.sources
        [[ -f $list ]] || { echo "web: no $list to take the source archive from" >&2; exit 1; }
        sed 's/^Types: deb$/Types: deb-src/' "$list" | "${sudo[@]}" tee /etc/apt/sources.list.d/rinto-deb-src.sources >/dev/null
        apt update -q
    fi
    # Only the upstream tarballs are used; a missing Debian diff does not matter.
    (cd "$download" && apt-get source --download-only -q "${need[@]}" >/dev/null 2>&1 || true)
fi
for source in "${sources[@]}"; do
    tarball=$(compgen -G "$download/${source}_*.orig.tar.*" | head -n 1 || true)
    [[ -n $tarball ]] || { echo "web: the source package $source could not be fetched" >&2; exit 1; }
    stamp="$unpacked/.$(basename "$tarball")"
    if [[ ! -f $stamp ]]; then
        tar -xf "$tarball" -C "$unpacked"
        touch "$stamp"
    fi
done

# The desktop build: the content to serve and rinto-tool to publish and serve it.
if [[ ! -x "$build_dir/rinto-tool" || ! -f "$build_dir/build.ninja" ]]; then
    bash "$root/scripts/setup.sh" >/dev/null
fi
cmake --build "$build_dir" -j "$jobs" --target rinto-tool rinto-game-assets >/dev/null

# The content: the desktop build's published server tree beside the page, so the first boot
# downloads it from the page's own server; without one, the built archives packed into the page.
preload=""
mkdir -p "$web_dir"
if [[ -d "$build_dir/server/release" ]]; then
    rm -rf "$web_dir/release" "$web_dir/test"
    cp -a "$build_dir/server/." "$web_dir/"
else
    preload="$web_dir/preload"
    rm -rf "$preload"
    mkdir -p "$preload"
    cp "$build_dir"/assets/*.rom "$preload/"
fi

# emscripten's optimiser finds Debian's node modules only here.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$root" -B "$web_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRINTO_WERROR=ON \
    -DRINTO_WEB_SOURCES="$unpacked" -DRINTO_BUILD_TESTS=OFF -DRINTO_BUILD_BENCH=OFF \
    -DRINTO_HOST_IMAGE_DIR=/host-images -DRINTO_WEB_HOST_IMAGES="$build_dir/host-images" \
    -DRINTO_WEB_PRELOAD="$preload" >/dev/null
cmake --build "$web_dir" -j "$jobs"
echo "web: built into $web_dir"

((serve)) || exit 0
echo "web: open http://127.0.0.1:$port/index.html"
exec "$build_dir/rinto-tool" serve "$web_dir" --port "$port" --isolate
