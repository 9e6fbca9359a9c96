#!/usr/bin/env bash
# Configures and builds Orvelan. Usage: build.sh BUILD_DIR BUILD_TYPE [extra cmake args...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?build dir}
type=${2:?build type}
shift 2
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
# New Q_OBJECT classes in an existing build folder are only seen when moc rescans.
rm -f "$dir"/*_autogen/timestamp
cmake --build "$dir" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
