#!/usr/bin/env bash
# Builds and runs the test suite under a sanitizer: sanitize.sh thread|address|undefined [ctest args...]
# Every report fails the test that caused it. CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL
# limit the build and the test run (default: every core).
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
# The tray test starts X tools (xwininfo) through QProcess from a process with threads; the child
# execs at once, yet without die_after_fork=0 the sanitizer refuses the test's next thread.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 die_after_fork=0 ${TSAN_OPTIONS:-}"
# Leaks are checked too, in the program the tests start as well; the suppressions are system
# libraries' own, each with its reason.
export ASAN_OPTIONS="detect_leaks=1 ${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize-leaks.supp print_suppressions=0 ${LSAN_OPTIONS:-}"
# The build makes undefined behaviour abort (CMakeLists.txt); these say where, and stop a check
# that recovers all the same.
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 ${UBSAN_OPTIONS:-}"
cd "$dir"
ctest --output-on-failure --parallel "${CTEST_PARALLEL_LEVEL:-$(nproc)}" "$@"
