#!/usr/bin/env bash
# Builds Zelto (Release) and starts it; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTO_BUILD_TESTS=OFF -DZELTO_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target zelto
exec ./build/release/zelto "$@"
