#!/usr/bin/env bash
# Sets up and builds the release player with the sample game, then plays it in a window.
# Given a folder, plays that game folder instead: ./scripts/play.sh ~/Games/MyGame
# JOBS picks the number of build jobs run at once (default: the number of processors).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF
cmake --build "$build" -j"${JOBS:-$(nproc)}"
game=${1:-"$build/sample-game"}
# A normal start in a window: the logos, then the title.
exec "$build/bin/quillmark" --game "$game" "" "" Window
