#!/usr/bin/env bash
# Starts the program on a VCD file (the bundled example by default).
set -euo pipefail
build=$1 file=$2
exec "$build/tools/quorlin-inspect" "$file"
