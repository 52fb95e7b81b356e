#!/usr/bin/env bash
# Builds the fuzz flavour (clang, libFuzzer) and runs every fuzz target for SECONDS each.
# Usage: scripts/fuzz.sh SECONDS [TARGET...]    (targets by file name in fuzz/, e.g. CatalogFuzz)
# Corpora grow in fuzz-corpus/<target>/, findings land in fuzz-corpus/findings/<target>/ and the
# logs in <build>/fuzz-logs/. Exits non-zero when any target finds a crash, leak, hang or
# runaway allocation. FUZZ_BUILD picks the build folder (default build/fuzz); FUZZ_JOBS the
# number of targets run at once (default: the number of processors).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]] || [ "$1" -lt 1 ]; then
  echo "usage: $0 SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
"$root/scripts/install-deps.sh"

build=${FUZZ_BUILD:-$root/build/fuzz}
jobs=${FUZZ_JOBS:-$(nproc)}
if [ $# -gt 0 ]; then
  names=("$@")
else
  mapfile -t names < <(cd "$root/fuzz" && ls -- *.cpp | sed 's/\.cpp$//')
fi
[ ${#names[@]} -gt 0 ] || { echo "no fuzz targets in $root/fuzz" >&2; exit 2; }

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQM_FUZZ=ON -DQM_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${names[@]/#/fuzz_}"

logs="$build/fuzz-logs"
mkdir -p "$logs"
run_one() {
  local name=$1 corpus="$root/fuzz-corpus/$1" findings="$root/fuzz-corpus/findings/$1/"
  mkdir -p "$corpus" "$findings"
  # A unit slower than 10 s counts as a hang.
  local rc=0
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings" "$corpus" >"$logs/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$logs/$name.status"
}

for name in "${names[@]}"; do
  rm -f "$logs/$name.status"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$name" &
done
wait

status=0
for name in "${names[@]}"; do
  if [ "$(cat "$logs/$name.status" 2>/dev/null)" = 0 ]; then result=ok; else result=FINDING; status=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$name.log" | tail -1)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$logs/$name.log" | tail -1)
  printf '%-20s %-8s runs: %-10s %s\n' "$name" "$result" "${runs:-?}" "${cov:-}"
  [ "$result" = ok ] || echo "  see $logs/$name.log and $root/fuzz-corpus/findings/$name/"
done
exit $status
