#!/usr/bin/env bash
# Builds the release benchmarks and runs every one of them (one program per file in bench/).
# Each benchmark reports its figure beside its baseline through a counter: x_copy is a multiple
# of a plain copy of the same bytes timed in the same run, frame_share a share of the 16.7 ms
# frame (bench/FrameShare.h), core_share a share of one core over the time a movie plays; any
# other counter is printed as it stands.
# Arguments go to every program, e.g. --benchmark_filter=Draw. BENCH_BUILD picks the build
# folder (default build/bench), BENCH_JOBS the number of build jobs (default 8). The full
# results stay in <build>/results/<program>.json.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build=${BENCH_BUILD:-$root/build/bench}
mapfile -t targets < <(cd "$root/bench" && ls -- *.cpp | sed 's/\.cpp$//; s/^/bench_/')
[ ${#targets[@]} -gt 0 ] || { echo "no benchmarks in $root/bench" >&2; exit 2; }

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQM_BENCH=ON -DQM_TESTS=OFF >/dev/null
cmake --build "$build" -j"${BENCH_JOBS:-8}" --target "${targets[@]}"

# One line per benchmark from the JSON results: name, time, then its counters.
summarise() {
  awk '
    function flush(  i) {
      if (name == "") return
      printf "  %-46s %12s", name, time
      for (i = 1; i <= n; i++) printf "   %s", extra[i]
      printf "\n"
      name = ""
    }
    BEGIN {
      split("name family_index per_family_instance_index run_name run_type repetitions " \
            "repetition_index threads iterations real_time cpu_time time_unit " \
            "bytes_per_second items_per_second aggregate_name aggregate_unit " \
            "error_occurred error_message label", known, " ")
      for (k in known) standard[known[k]] = 1
    }
    /"benchmarks": \[/ { inside = 1; next }
    !inside { next }
    /^ *\{/ { name = ""; n = 0; next }
    /^ *\}/ { flush(); next }
    {
      line = $0
      sub(/^ *"/, "", line)
      key = line; sub(/".*/, "", key)
      value = line; sub(/^[^:]*: */, "", value); sub(/,$/, "", value); gsub(/"/, "", value)
      if (key == "name") name = value
      else if (key == "real_time") real = value
      else if (key == "time_unit") time = sprintf("%.1f %s", real, value)
      else if (key == "x_copy") extra[++n] = sprintf("%.2f x copy", value)
      else if (key == "frame_share") extra[++n] = sprintf("%.3g%% of a frame", 100 * value)
      else if (key == "core_share") extra[++n] = sprintf("%.3g%% of a core", 100 * value)
      else if (key == "label") extra[++n] = value
      else if (key == "error_message") extra[++n] = "ERROR " value
      else if (!(key in standard)) extra[++n] = sprintf("%s %.4g", key, value)
    }
  ' "$1"
}

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
mkdir -p "$build/results"
status=0
for target in "${targets[@]}"; do
  results="$build/results/${target#bench_}.json"
  echo "${target#bench_}"
  if "$build/bench/$target" --benchmark_format=json "$@" >"$results"; then
    summarise "$results"
  else
    echo "  FAILED (see $results)"
    status=1
  fi
done
exit $status
