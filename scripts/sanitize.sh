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
# Qt is not instrumented: memory it allocates and copies on its own threads (the raster
# engine's pool) is handed over through locks the sanitizer cannot see, so its calls into the
# allocator and memcpy are not checked; our code's own accesses still are.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 suppressions=$root/scripts/tsan.supp ${TSAN_OPTIONS:-}"
export ASAN_OPTIONS="detect_leaks=0 ${ASAN_OPTIONS:-}"
cd "$dir"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900 "$@"
