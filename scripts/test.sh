#!/usr/bin/env bash
# Installs what the project needs, configures, builds and runs the whole test suite.
# Usage: scripts/test.sh [-j N] [build-dir]; JOBS=N does the same as -j N.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
if [ "${1:-}" = "-j" ] && [ $# -ge 2 ]; then
  jobs="$2"
  shift 2
fi
build="${1:-build}"

bash scripts/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
