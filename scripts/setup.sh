#!/usr/bin/env bash
# Installs every package the build, the tests and the game need, then configures and builds.
# Idempotent: packages already installed are not fetched again. Extra arguments go to cmake.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${RINTO_BUILD_DIR:-$root/build}

packages=(
    build-essential cmake ninja-build pkg-config git
    libsdl2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
    libvorbisidec-dev libvorbis-dev libogg-dev
    libcurl4-openssl-dev libssl-dev libtinyxml2-dev
    libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
    libfreetype-dev libpng-dev zlib1g-dev fonts-noto-cjk fonts-dejavu-core librsvg2-bin
    libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev clang-format
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    if [[ $(id -u) -eq 0 ]]; then sudo=(); else sudo=(sudo); fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

jobs=${RINTO_JOBS:-$(nproc)}
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$build_dir" -j "$jobs"
