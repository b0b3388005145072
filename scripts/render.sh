#!/usr/bin/env bash
# Installs what the project needs, builds the drivers and the orvane command, and renders the
# built-in desktop to a PNG. Arguments go to `orvane render`, e.g. --build drv800 --firmware 16.
# Usage: scripts/render.sh [-j N] [orvane render options]; JOBS=N does the same as -j N.
set -euo pipefail
cd "$(dirname "$0")/.."
build="build"
jobs="${JOBS:-$(nproc)}"
if [ "${1:-}" = "-j" ] && [ $# -ge 2 ]; then
  jobs="$2"
  shift 2
fi

bash scripts/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target orvane -j "$jobs"
png="$PWD/$build/desktop.png"
"$build/tools/orvane" render -o "$png" "$@"
echo "The desktop is in $png"
