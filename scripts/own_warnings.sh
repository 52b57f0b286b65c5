#!/usr/bin/env bash
# Lists the compiler warnings of a build's output that point into our own
# files (the sources, tests, tools, benchmarks and generated code under
# ROOT), and fails when there is any. Warnings that point into the system's
# headers (Qt, the C++ library) are not ours and are not counted.
#
#   scripts/own_warnings.sh ROOT BUILD_OUTPUT
# test.sh keeps the test build's output in build/test/build-output.log, and
# the ctest test OwnCompilerWarnings runs this on it; a clean build (as CI
# makes) shows every file's warnings, an incremental one those it compiled.
set -uo pipefail
root="$(cd "${1:?usage: own_warnings.sh ROOT BUILD_OUTPUT}" && pwd)"
log="${2:?usage: own_warnings.sh ROOT BUILD_OUTPUT}"
if [ ! -r "$log" ]; then
  echo "own_warnings: no build output at $log (test.sh keeps it); nothing checked"
  exit 0
fi
found="$(grep -E "^(${root}/|\.\./)[^: ]+:[0-9]+(:[0-9]+)?: warning: " "$log" | sort -u)"
if [ -n "$found" ]; then
  echo "Compiler warnings in our own code:"
  echo "$found"
  exit 1
fi
echo "own_warnings: no compiler warnings in our own code"
