#!/usr/bin/env bash
# Installs what the project needs, builds the drivers and the orvane command, and renders the
# built-in desktop to a PNG. Arguments go to `orvane render`, e.g. --build drv800 --firmware 16.
# Usage: scripts/render.sh [orvane render options]
set -euo pipefail
cd "$(dirname "$0")/.."
build="build"

bash scripts/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target orvane -j "$(nproc)"
png="$PWD/$build/desktop.png"
"$build/tools/orvane" render -o "$png" "$@"
echo "The desktop is in $png"
