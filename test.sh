#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs every test headless. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
JOBS="${ZELTO_JOBS:-$(nproc)}"
# Parallel tests; the build's jobs unless set.
TEST_JOBS="${ZELTO_TEST_JOBS:-$JOBS}"
# Unoptimised: the suites spend their time in Qt and in waiting, not in our
# code, so -O1 made the tests no faster while the build took a third longer.
# Compiled with Clang: unoptimised and with the sanitizers' checks it
# compiles in half the CPU time and half the memory GCC takes, which keeps
# a clean build on two cores short. The release build stays with GCC.
# A folder configured for another compiler starts afresh: CMake would drop
# its cache itself, and with it the options given here.
if [ -f build/test/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' build/test/CMakeCache.txt; then
  rm -rf build/test/CMakeCache.txt build/test/CMakeFiles
fi
cmake -S . -B build/test -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DZELTO_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O0" -DZELTO_BUILD_BENCH=ON >/dev/null
# The build's output stays for the test OwnCompilerWarnings, which fails on
# a compiler warning in our own code.
cmake --build build/test -j "$JOBS" 2>&1 | tee build/test/build-output.log
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd build/test
ctest --output-on-failure -j "$TEST_JOBS" "$@"
