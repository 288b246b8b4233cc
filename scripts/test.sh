#!/usr/bin/env bash
# Runs the whole test suite three ways, each ending with ctest's summary line:
#   1. the normal build given as $1 (already built by the caller);
#   2. $1-asan: the same tests built with AddressSanitizer and
#      UndefinedBehaviorSanitizer, so memory errors, leaks and undefined
#      behaviour fail them;
#   3. $1-fuzz: every fuzz target (clang, libFuzzer) replays its checked-in
#      corpus and fuzzes for a few seconds.
# Exits non-zero when any of the three fails.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1%/}
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
run_ctest() {
  echo "== $1: $2"
  ctest --test-dir "$2" --output-on-failure -j "${3:-$jobs}" --timeout 600 || status=1
}
configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null && cmake --build "$dir" -j "$jobs"
}

run_ctest "normal build" "$build"

if configure_and_build "$build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -DQUORLIN_SANITIZE=ON -DQUORLIN_BUILD_BENCH=OFF; then
  run_ctest "sanitizer build" "$build-asan"
else
  echo "sanitizer build failed"; status=1
fi

if CC=clang CXX=clang++ configure_and_build "$build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -DQUORLIN_FUZZ=ON -DQUORLIN_BUILD_UI=OFF -DQUORLIN_BUILD_TESTS=OFF \
     -DQUORLIN_BUILD_BENCH=OFF; then
  # Each fuzz target keeps one core busy for its whole run.
  run_ctest "fuzz targets" "$build-fuzz/fuzz" $((jobs < 4 ? jobs : 4))
else
  echo "fuzz build failed"; status=1
fi

exit $status
