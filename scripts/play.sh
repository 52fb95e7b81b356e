#!/usr/bin/env bash
# Builds the release player and the sample game, then plays it in a window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=ON
cmake --build "$build" -j"$(nproc)"
echo "The player's frame loop is not built yet: this builds the libraries and tools only."
