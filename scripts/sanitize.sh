#!/usr/bin/env bash
# Builds and runs the test suite under a sanitizer: sanitize.sh thread|address|undefined [ctest args...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-thread}
shift || true
bash "$root/scripts/install-deps.sh"
dir="$root/build/$kind"
bash "$root/scripts/build.sh" "$dir" Debug -DORVELAN_SANITIZE="$kind" -DORVELAN_BENCH=OFF
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/tsan.supp ${TSAN_OPTIONS:-}"
export ASAN_OPTIONS="detect_leaks=0 ${ASAN_OPTIONS:-}"
cd "$dir"
exclude=()
if [ "$kind" = thread ]; then
  # Qt's raster engine fills large gradients on its own pooled threads, whose hand-over the
  # sanitizer cannot see (Qt is not instrumented); the cheetah pictures are drawn that way.
  exclude=(-E 'RunningCheetahTest')
fi
ctest "${exclude[@]}" --output-on-failure --parallel "$(nproc)" --timeout 900 "$@"
