#!/usr/bin/env bash
# Builds Zelto (Release) and starts it; arguments go to the program.
#
# The program itself starts its own local server (zelto-server, built beside
# it) unless ZELTO_API_HOST names another server, and stops it when it ends;
# verification codes the server sends show in this terminal. While Zelto
# already runs on the data folder, a second run brings its window to the
# front instead.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTO_BUILD_TESTS=OFF -DZELTO_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target zelto zelto-server
exec ./build/release/zelto "$@"
