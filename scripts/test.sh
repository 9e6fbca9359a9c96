#!/usr/bin/env bash
# Installs what is missing, builds Orvelan with its tests and runs the whole suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
dir="$root/build/test"
bash "$root/scripts/build.sh" "$dir" RelWithDebInfo -DORVELAN_TESTS=ON -DORVELAN_BENCH=ON
export QT_QPA_PLATFORM=offscreen
cd "$dir"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
