#!/usr/bin/env bash
# The project's two commands, for a fresh Debian 12 machine (as root or with sudo):
#   ./build.sh run [FILE.vcd]   set up, build in Release, open FILE (the bundled example by default)
#   ./build.sh test             set up, build, run every test
# Set-up installs only the Debian packages that are missing.
set -euo pipefail
cd "$(dirname "$0")"

command=${1:-run}
build=${QUORLIN_BUILD_DIR:-build}
case $command in
  run | test) ;;
  *) echo "usage: ./build.sh run [FILE.vcd] | ./build.sh test" >&2; exit 2 ;;
esac

scripts/setup.sh "$command"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"

if [ "$command" = run ]; then
  exec scripts/run.sh "$build" "${2:-examples/demo.vcd}"
fi
exec scripts/test.sh "$build"
