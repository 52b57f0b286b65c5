#!/usr/bin/env bash
# Builds the Release configuration and its Debian package:
#   scripts/package.sh            -> build/release/zelto_<version>_<arch>.deb
# Install it with `sudo apt install ./build/release/zelto_*.deb`; remove it
# with `sudo apt remove zelto`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
JOBS="${ZELTO_JOBS:-$(nproc)}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTO_BUILD_TESTS=OFF -DZELTO_BUILD_BENCH=OFF >/dev/null
cmake --build build/release -j "$JOBS"
cd build/release
rm -f zelto_*.deb
cpack -G DEB
ls -1 "$PWD"/zelto_*.deb
