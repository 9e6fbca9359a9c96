#!/usr/bin/env bash
# Builds the fuzz targets with clang, ASan and UBSan and runs them, each on its own corpus.
# Usage: fuzz.sh [SECONDS] [TARGET...] [-libFuzzer-option...]
#   SECONDS  how long each target runs (default 60)
#   TARGET   one of the names of tests/fuzz/*.dict (default: all of them)
#   options starting with "-" go to every target (for example -runs=1000 or -jobs=1)
# Environment: FUZZ_PARALLEL=N runs up to N targets side by side (default 1); BUILD_JOBS=N
# builds with N jobs (default: all cores).
# Each corpus grows in build/fuzz/corpus/<target> from tests/fuzz/seeds/<target>; a finding
# is kept in build/fuzz/findings/<target>/ and the run's output in build/fuzz/logs/<target>.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
targets=()
options=()
for arg in "$@"; do
  if [[ $arg == -* ]]; then options+=("$arg"); else targets+=("$arg"); fi
done
if [ ${#targets[@]} -eq 0 ]; then
  for dict in "$root"/tests/fuzz/*.dict; do targets+=("$(basename "$dict" .dict)"); done
fi
for t in "${targets[@]}"; do
  [ -f "$root/tests/fuzz/$t.dict" ] || { echo "no fuzz target named $t" >&2; exit 2; }
done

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
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build "$dir" --target "${build_targets[@]}" --parallel "${BUILD_JOBS:-$(nproc)}"

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1 ${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0 ${LSAN_OPTIONS:-}"

# The longest input worth trying: a frame stream or request of a few kB, a whole project file.
max_len() {
  case $1 in
    project | catalogue) echo 65536 ;;
    urlresponse) echo 2048 ;;
    *) echo 4096 ;;
  esac
}

run_target() {
  local t=$1
  local corpus="$dir/corpus/$t" findings="$dir/findings/$t" log="$dir/logs/$t.log"
  mkdir -p "$corpus" "$findings" "$dir/logs"
  cp -n "$root/tests/fuzz/seeds/$t"/* "$corpus"/
  local rc=0
  (cd "$dir" && "$dir/tests/fuzz/fuzz_$t" "$corpus" -dict="$root/tests/fuzz/$t.dict" \
    -artifact_prefix="$findings/" -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=10 \
    -print_final_stats=1 "${options[@]}") >"$log" 2>&1 || rc=$?
  echo "$rc" >"$dir/logs/$t.rc"
}

summary() {
  local t=$1 log="$dir/logs/$1.log"
  local runs rate corpus
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  corpus=$(find "$dir/corpus/$t" -type f | wc -l)
  echo "$t: ${runs:-?} inputs, ${rate:-?} per second, corpus of $corpus inputs"
}

parallel=${FUZZ_PARALLEL:-1}
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  echo "fuzzing $t for $seconds s (log: $dir/logs/$t.log)"
  rm -f "$dir/logs/$t.rc"
  run_target "$t" &
done
wait
failed=0
for t in "${targets[@]}"; do
  summary "$t"
  if [ "$(cat "$dir/logs/$t.rc" 2>/dev/null)" != 0 ]; then
    echo "$t: FINDING, see $dir/logs/$t.log and $dir/findings/$t/" >&2
    failed=1
  fi
done
exit $failed
