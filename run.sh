#!/usr/bin/env bash
# Builds Zelto (Release) and starts it; arguments go to the program.
#
# Unless ZELTO_API_HOST names another server, the program talks to its own
# local server (its API, its object storage for bill images and avatars, its
# random avatars, and its stand-in for WeChat's QR sign-in page);
# verification codes it sends show in this terminal:
# zelto-server on a free loopback port, with its data in
# zelto-server.db in the application-data folder ($ZELTO_HOME when set). The
# server stops when the program ends. While Zelto already runs on the data
# folder, a second run brings its window to the front instead.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTO_BUILD_TESTS=OFF -DZELTO_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target zelto zelto-server

if [ -n "${ZELTO_API_HOST:-}" ]; then
  exec ./build/release/zelto "$@"
fi

data_dir="${ZELTO_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/Zelto/Zelto}"
mkdir -p "$data_dir"
chmod 700 "$data_dir"

# The running instance keeps its own server; the program's second start
# hands over to it (its window comes to the front) and ends.
if bash scripts/running_instance.sh "$data_dir"; then
  exec ./build/release/zelto "$@"
fi

coproc ZELTO_SERVER { exec ./build/release/zelto-server --port 0 --data "$data_dir/zelto-server.db"; }
server_pid=$ZELTO_SERVER_PID
stop_server() {
  if kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
trap stop_server EXIT
trap 'exit 130' INT TERM

line=""
read -r -t 20 line <&"${ZELTO_SERVER[0]}" || true
if [[ "$line" != LISTENING\ * ]]; then
  echo "run.sh: the local server did not start" >&2
  exit 1
fi
port="${line#LISTENING }"

status=0
ZELTO_API_HOST="http://127.0.0.1:$port/" ZELTO_STORAGE_HOST="http://127.0.0.1:$port/" ZELTO_RES_HOST="http://127.0.0.1:$port/" \
  ZELTO_WECHAT_HOST="http://127.0.0.1:$port/" ./build/release/zelto "$@" || status=$?
exit "$status"
