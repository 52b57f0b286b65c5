#!/usr/bin/env bash
# Runs Zelto in a real X window on a virtual display, for trying it on a
# machine without a screen: ./run.sh under Xvfb, with xdotool to type and
# ImageMagick's import to take pictures.
#
#   scripts/window.sh [WIDTHxHEIGHT]        starts it; prints the display
#   DISPLAY=:77 xdotool search --name Zelto  ... drive it
#   scripts/window.sh --shot FILE.png       a picture of the whole display
#   scripts/window.sh --stop                ends the program and the display
#
# The display is :77 unless ZELTO_DISPLAY names another one; the program's
# data goes to $ZELTO_HOME (a fresh folder under /tmp unless set).
set -euo pipefail
cd "$(dirname "$0")/.."

display="${ZELTO_DISPLAY:-:77}"
state="/tmp/zelto-window${display#:}"

case "${1:-}" in
--shot)
  DISPLAY="$display" import -window root "${2:?a file name}"
  exit 0
  ;;
--stop)
  for f in "$state/app.pid" "$state/xvfb.pid"; do
    if [ -f "$f" ]; then kill -TERM -- "-$(cat "$f")" 2>/dev/null || kill -TERM "$(cat "$f")" 2>/dev/null || true; fi
  done
  rm -rf "$state"
  exit 0
  ;;
esac

size="${1:-1440x900}"
ZELTO_EXTRA_PACKAGES="xvfb xdotool imagemagick x11-utils" bash scripts/setup.sh
mkdir -p "$state"
export ZELTO_HOME="${ZELTO_HOME:-$(mktemp -d /tmp/zelto-home.XXXXXX)}"

setsid Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >"$state/xvfb.log" 2>&1 &
echo $! >"$state/xvfb.pid"
for _ in $(seq 50); do
  DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done

DISPLAY="$display" QT_QPA_PLATFORM=xcb setsid ./run.sh >"$state/app.log" 2>&1 &
echo $! >"$state/app.pid"
for _ in $(seq 600); do
  DISPLAY="$display" xdotool search --onlyvisible --name . >/dev/null 2>&1 && break
  sleep 0.5
done
echo "Zelto runs on DISPLAY=$display (data in $ZELTO_HOME, log in $state/app.log)"
