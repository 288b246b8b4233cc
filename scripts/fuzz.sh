#!/usr/bin/env bash
# Builds the libFuzzer targets in their own clang tree and fuzzes each one.
#
#   scripts/fuzz.sh [-j PARALLEL] [-b BUILD_DIR] SECONDS [TARGET...]
#
# TARGET is a name from fuzz/*_fuzz.cpp (load_vcd, vcd_dump, parallel_load,
# decode_change, config_file, value_format, trace_shape, change_store); all by
# default. Each runs SECONDS on a working corpus in BUILD_DIR/corpus/TARGET,
# seeded from fuzz/corpus/TARGET and kept between runs; faulting inputs land in
# BUILD_DIR/artifacts/TARGET, the log in BUILD_DIR/logs/TARGET.log. At most
# PARALLEL targets run at once (1).
# The exit status is non-zero when any target found a fault.
set -euo pipefail
cd "$(dirname "$0")/.."

parallel=1 build=build-fuzz
while getopts "j:b:" opt; do
  case $opt in
    j) parallel=$OPTARG ;;
    b) build=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { sed -n '4,13p' "$0"; exit 2; }
seconds=$1; shift
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for f in fuzz/*_fuzz.cpp; do
    n=${f#fuzz/}; targets+=("${n%_fuzz.cpp}")
  done
fi

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORLIN_FUZZ=ON -DQUORLIN_BUILD_UI=OFF -DQUORLIN_BUILD_TESTS=OFF \
  -DQUORLIN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

run_one() {
  local name=$1 corpus=$build/corpus/$1 artifacts=$build/artifacts/$1/
  mkdir -p "$corpus" "$artifacts" "$build/logs"
  local dict=()
  case $name in
    *vcd* | parallel_load) dict=(-dict=fuzz/vcd.dict) ;;
    config_file) dict=(-dict=fuzz/config.dict) ;;
  esac
  cp -n fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "${dict[@]}" -artifact_prefix="$artifacts" "$corpus" \
    >"$build/logs/$name.log" 2>&1
}

status=0
pids=() names=()
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 1; done
  run_one "$name" & pids+=($!) names+=("$name")
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || status=1
done

# One line per target: executions, coverage, corpus size and faults kept.
for name in "${targets[@]}"; do
  log=$build/logs/$name.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+' || true)
  faults=$(find "$build/artifacts/$name" -type f | wc -l)
  printf '%-14s runs: %s  %s  faults kept: %s\n' "$name" "${runs:-?}" "${last:-?}" "$faults"
done
exit $status
