#!/usr/bin/env bash
# Runs every test through ctest; ctest prints the closing summary line.
set -euo pipefail
build=$1
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
