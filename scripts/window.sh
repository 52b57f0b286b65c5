#!/usr/bin/env bash
# Runs Zelto in a real X window on a virtual display, for trying it on a
# machine without a screen: ./run.sh under Xvfb, with xdotool to type and
# ImageMagick's import to take pictures.
#
#   scripts/window.sh [WIDTHxHEIGHT]        builds, starts it, and returns once
#                                           its window is on the display
#   DISPLAY=:77 xdotool search --name Zelto  ... drive it
#   scripts/window.sh --shot FILE.png       a picture of the whole display
#   scripts/window.sh --stop                ends the program and the display
#   ZELTO_WINDOW_PROGRAM=/usr/bin/zelto scripts/window.sh
#                                           runs that program (an installed one)
#                                           instead of building and running ./run.sh
#
# The display is :77 unless ZELTO_DISPLAY names another one; the program's
# data goes to $ZELTO_HOME (a fresh folder under /tmp unless set). A start
# on a display this script already runs stops that run first. Exits non-zero,
# with the program's last log lines, when the build fails, the display does
# not come up, or the program ends or shows no window within
# ZELTO_WINDOW_WAIT seconds (120 unless set).
set -euo pipefail
cd "$(dirname "$0")/.."

display="${ZELTO_DISPLAY:-:77}"
state="/tmp/zelto-window${display#:}"
window_wait="${ZELTO_WINDOW_WAIT:-120}"

# Ends the process group a pid file names (each was started with setsid),
# waits for it to go, and forgets it.
stop_group() {
  local file="$1" what="$2" pid
  [ -f "$file" ] || return 0
  pid="$(tr -dc '0-9' <"$file")"
  rm -f "$file"
  [ -n "$pid" ] || return 0
  kill -0 -- "-$pid" 2>/dev/null || return 0
  kill -TERM -- "-$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 -- "-$pid" 2>/dev/null || { echo "Stopped $what (pid $pid)"; return 0; }
    sleep 0.1
  done
  kill -KILL -- "-$pid" 2>/dev/null || true
  echo "Killed $what (pid $pid), which did not end within 5 s"
}

stop_run() {
  stop_group "$state/app.pid" "Zelto"
  stop_group "$state/xvfb.pid" "the virtual display $display"
}

case "${1:-}" in
--shot)
  DISPLAY="$display" import -window root "${2:?a file name}"
  exit 0
  ;;
--stop)
  stop_run
  rm -rf "$state"
  exit 0
  ;;
esac

size="${1:-1440x900}"
ZELTO_EXTRA_PACKAGES="xvfb xdotool imagemagick x11-utils" bash scripts/setup.sh

# The build first, in the foreground: a first build takes minutes, and
# nothing waits for a window meanwhile.
program="${ZELTO_WINDOW_PROGRAM:-./run.sh}"
if [ -z "${ZELTO_WINDOW_PROGRAM:-}" ]; then
  echo "Building Zelto (build/release)..."
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTO_BUILD_TESTS=OFF -DZELTO_BUILD_BENCH=OFF >/dev/null
  cmake --build build/release --target zelto zelto-server
fi

# A run this script left on the display goes first, so that --stop always
# knows every process it started.
if [ -f "$state/app.pid" ] || [ -f "$state/xvfb.pid" ]; then
  echo "Stopping the earlier run on $display"
  stop_run
fi
mkdir -p "$state"
if DISPLAY="$display" xdpyinfo >/dev/null 2>&1; then
  echo "window.sh: display $display is in use by something this script did not start; set ZELTO_DISPLAY" >&2
  exit 1
fi
export ZELTO_HOME="${ZELTO_HOME:-$(mktemp -d /tmp/zelto-home.XXXXXX)}"

fail() {
  echo "window.sh: $1" >&2
  if [ -s "$state/app.log" ]; then
    echo "--- the last lines of $state/app.log:" >&2
    tail -n 20 "$state/app.log" >&2
  fi
  stop_run
  exit 1
}

echo "Waiting for the virtual display $display..."
setsid Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >"$state/xvfb.log" 2>&1 &
echo $! >"$state/xvfb.pid"
up=""
for _ in $(seq 100); do
  if DISPLAY="$display" xdpyinfo >/dev/null 2>&1; then up=1; break; fi
  kill -0 "$(cat "$state/xvfb.pid")" 2>/dev/null || break
  sleep 0.1
done
[ -n "$up" ] || fail "the virtual display $display did not start (see $state/xvfb.log)"

DISPLAY="$display" QT_QPA_PLATFORM=xcb setsid "$program" >"$state/app.log" 2>&1 &
app=$!
echo "$app" >"$state/app.pid"
echo "Waiting for Zelto's window (up to $window_wait s)..."
deadline=$((SECONDS + window_wait))
while :; do
  kill -0 "$app" 2>/dev/null || fail "Zelto ended before it showed a window"
  # The program's own process holds the data folder's instance lock.
  pid="$(head -n 1 "$ZELTO_HOME/zelto.lock" 2>/dev/null | tr -dc '0-9' || true)"
  if [ -n "$pid" ] && DISPLAY="$display" xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then
    break
  fi
  [ "$SECONDS" -lt "$deadline" ] || fail "no window of Zelto on $display after $window_wait s"
  sleep 0.5
done
echo "Zelto's window is on DISPLAY=$display (pid $pid; data in $ZELTO_HOME, log in $state/app.log)"
