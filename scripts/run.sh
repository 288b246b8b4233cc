#!/usr/bin/env bash
# Starts the viewer on a VCD file (the bundled example by default), showing
# the traces of the configuration file beside it (FILE.do) when there is one.
# Without a display it says so and writes a screenshot of the window instead.
set -euo pipefail
build=$1 file=$2
program="$build/src/ui/quorlin"
args=("$file")
config="${file%.*}.do"
if [ -f "$config" ]; then
  args+=(--config "$config")
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  shot="$(cd "$build" && pwd)/quorlin-screenshot.png"
  echo "No display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so the viewer cannot open a window."
  QT_QPA_PLATFORM=offscreen "$program" "${args[@]}" --screenshot "$shot"
  echo "Wrote a screenshot of the window instead: $shot"
  exit 0
fi
exec "$program" "${args[@]}"
