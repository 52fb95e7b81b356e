#!/usr/bin/env bash
# Builds the test flavour (AddressSanitizer and UndefinedBehaviorSanitizer, in build/test as
# scripts/test.sh builds it) and plays the sample game there for FRAMES frames of weighted random
# input with leak detection on; every CHECK_EVERY frames (default 100000) the running game is
# saved, loaded and saved again and the two saves compared. Prints the soak's report; exits
# non-zero on a fault in the game, saves that differ, or a sanitizer's finding.
# SEED picks the soak's seed (default 1), JOBS the number of build jobs (default: the number of
# processors). The game is played in a copy that is removed afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:?usage: scripts/soak.sh FRAMES}
"$root/scripts/install-deps.sh"
build="$root/build/test"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_SANITIZE=ON -DQM_TESTS=ON >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target SoakRun sample_game

play=$(mktemp -d)
trap 'rm -rf "$play"' EXIT
cp -r "$build/sample-game" "$play/game"
# The player's settings go to the copy's side, not to the user's.
export XDG_CONFIG_HOME="$play/config"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
"$build/bin/SoakRun" --game "$play/game" --frames "$frames" \
  --check-every "${CHECK_EVERY:-100000}" --seed "${SEED:-1}"
