#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quorlin need,
# and only those that are missing. Usage: scripts/setup.sh [run|test]
set -euo pipefail

# One build tree serves both commands, so it always has the tests and benchmarks.
packages=(g++ cmake ninja-build pkg-config qt6-base-dev fonts-liberation2
          libgtest-dev libgmock-dev libbenchmark-dev)
# rsvg-convert renders the application icon's sizes at build time.
packages+=(librsvg2-bin)
# FST input: the reference reader's sources come with verilator, and need zlib.
packages+=(verilator zlib1g-dev)
if [ "${1:-run}" = test ]; then
  # The simulators of the end-to-end tests (Verilator builds with make), and
  # clang for the fuzzing build.
  packages+=(iverilog verilator make ghdl clang libclang-rt-14-dev python3)
  # Yosys's own simulator, for the end-to-end tests of dumps it writes.
  packages+=(yosys)
  # The install test: desktop entry and MIME package validators, the caches
  # Debian's triggers build, GIO to ask them, groff for the manual pages, and
  # dpkg-shlibdeps for the Debian package.
  packages+=(desktop-file-utils libxml2-utils shared-mime-info libglib2.0-bin groff-base dpkg-dev)
  # vcd2fst and fst2vcd, for the FST tests.
  packages+=(gtkwave)
  # The desktop test: a virtual X server, a window manager, X input events
  # and xwininfo for the windows' places.
  packages+=(xvfb openbox xdotool x11-utils)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
