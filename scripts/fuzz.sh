#!/usr/bin/env bash
# Builds the expression fuzz target with clang, ASan and UBSan and runs it.
# Usage: fuzz.sh [SECONDS] [extra libFuzzer arguments...]   (default 60 seconds)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
bash "$root/scripts/install-deps.sh"
# The fuzzer needs clang and its runtime; only this script does, so it installs them itself.
missing=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
dir="$root/build/fuzz"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DORVELAN_FUZZ=ON -DORVELAN_TESTS=OFF -DORVELAN_BENCH=OFF >/dev/null
cmake --build "$dir" --target fuzz_expression --parallel "$(nproc)"
corpus="$dir/corpus"
mkdir -p "$corpus"
cp -n "$root"/tests/fuzz/seeds/* "$corpus"/
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1 ${UBSAN_OPTIONS:-}"
# Sources are at most 255 characters; longer inputs still reach the stack and nesting limits.
"$dir/tests/fuzz/fuzz_expression" "$corpus" -dict="$root/tests/fuzz/expression.dict" \
  -max_total_time="$seconds" -max_len=4096 -timeout=5 -print_final_stats=1 "$@"
