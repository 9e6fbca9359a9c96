#!/usr/bin/env bash
# Builds Release and runs every benchmark program (or those named as arguments).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
dir="$root/build/bench"
bash "$root/scripts/build.sh" "$dir" Release -DORVELAN_TESTS=OFF -DORVELAN_BENCH=ON
export QT_QPA_PLATFORM=offscreen
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$root"/bench/*.cpp; do names+=("$(basename "$f" .cpp)"); done
fi
for n in "${names[@]}"; do
  echo "== $n"
  "$dir/bench/$n"
done
