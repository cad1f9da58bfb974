#!/usr/bin/env bash
# Builds the main window's random-input test in a GUI build with
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer and runs it.
#   tests/sanitizer/run_monkey.sh BUILD [SECONDS [SEED]]
# BUILD is configured here if it is not yet; only the test's own target is
# built. SECONDS defaults to 60 (600 is the long run); without SEED a fresh
# one is printed. Leaks in foreign libraries are suppressed by lsan.supp.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "$1")
export KESTREL_MONKEY_SECONDS=${2:-60}
[ $# -ge 3 ] && export KESTREL_MONKEY_SEED=$3
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKESTREL_STRICT=1 -DKESTREL_SANITIZE=ON
fi
cmake --build "$build" --target main_window_monkey_tests
# A small quarantine lets the memory settle within the first seconds, and
# the sanitizer's allocator hands freed pages back to the system every half
# second, so that the resident memory the test prints stays closer to what
# the program holds (the test limits the growth of the heap it holds).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=32:allocator_release_to_os_interval_ms=500
export LSAN_OPTIONS=suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$root/tests"
"$build/bin/main_window_monkey_tests"
