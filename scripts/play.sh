#!/usr/bin/env bash
# Builds the release player and its tools, then opens the display demonstration with sound.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF
cmake --build "$build" -j"$(nproc)"
cat <<'MSG'
The scenes and the frame loop that play a game are not built yet, so there is no sample game
to play. What runs now: the sound demonstration (a MIDI song with sound effects), then the
display demonstration: a window that shows a test picture and echoes the keys, the mouse
buttons and a joystick. F4 or Alt+Enter switches to full screen, F5 toggles the zoom; close
the window to end.
MSG
"$build/bin/SoundDemo" 6 &
sound=$!
# Without a display the demonstration says so and ends; the sound goes with it.
status=0
"$build/bin/DisplayDemo" || status=$?
kill "$sound" 2>/dev/null || true
exit "$status"
