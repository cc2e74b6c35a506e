#!/usr/bin/env bash
# Sets everything up, builds, and plays the demo game: in a window where there is a display,
# otherwise headless with a few scripted touches, writing a screenshot every second of play into
# build/screenshots and the sound into build/play-sound.wav.
#
# The build publishes the demo as a content server tree into build/server; the game is pointed at
# it as its server (a file URL, so nothing has to be served). The first run downloads, installs
# and mounts everything into build/play-data; later runs find it installed. RINTO_SERVER_URL
# points the game at another server instead (for instance `rinto-tool serve build/server`).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${RINTO_BUILD_DIR:-$root/build}

bash "$root/scripts/setup.sh"
data_dir="$build_dir/play-data"
server=${RINTO_SERVER_URL:-file://$build_dir/server/}
[[ $server == */ ]] || server="$server/"
servers=(--set "server-url=${server}release/" --set "test-server-url=${server}test/")
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    exec "$build_dir/rinto-game" --data-dir "$data_dir" "${servers[@]}" "$@"
fi
shots="$build_dir/screenshots"
mkdir -p "$shots"
echo "play: no display; running headless, screenshots go to $shots"
input=()
[[ " $* " == *" --input "* ]] || input=(--input "$root/game/play-touches.txt")
exec "$build_dir/rinto-game" --headless --frames 1500 --screenshot-every 60 --screenshot-dir "$shots" \
    --data-dir "$data_dir" --audio-wav "$build_dir/play-sound.wav" "${servers[@]}" "${input[@]}" "$@"
