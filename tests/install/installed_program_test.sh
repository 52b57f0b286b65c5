#!/usr/bin/env bash
# Installs the build into a staging folder as the Debian package would
# (prefix /usr), checks what lands where, validates the desktop entry and
# the AppStream data, and starts the installed zelto headless: it must start
# its own server from the installed layout, show its home, hand a second
# start over to itself, and take the server with it when it is killed.
#
#   tests/install/installed_program_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "${1:?usage: installed_program_test.sh BUILD_DIR}" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/zelto-install.XXXXXX")"
zelto_pid=""
cleanup() {
  if [ -n "$zelto_pid" ]; then kill -KILL "$zelto_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  if [ -f "$work/zelto.err" ]; then
    echo "--- the program's output:" >&2
    tail -n 40 "$work/zelto.err" >&2
  fi
  exit 1
}

# A PNG file's width and height, from its header.
png_size() {
  od -An -v -tu1 -j16 -N8 "$1" | awk '{ print ($1 * 16777216 + $2 * 65536 + $3 * 256 + $4) "x" ($5 * 16777216 + $6 * 65536 + $7 * 256 + $8) }'
}

stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install"; }
usr="$stage/usr"
id=com.varneltech.zelto

# The layout: the program on the path, its private programs together (the
# server starts the reader from beside itself), the desktop files.
for program in bin/zelto lib/zelto/zelto-server lib/zelto/zelto-import-reader; do
  [ -x "$usr/$program" ] || fail "$program is not installed as a program"
done
for file in share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/icons/hicolor/scalable/apps/$id.svg share/doc/zelto/NOTICE.md share/doc/zelto/copyright; do
  [ -s "$usr/$file" ] || fail "$file is not installed"
done
for size in 16 22 24 32 48 64 128 256 512; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -s "$png" ] || fail "no ${size}x${size} icon"
  [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png"), not ${size}x${size}"
done
stray="$(find "$usr" -type f | grep -v -E "^$usr/(bin/zelto|lib/zelto/|share/(applications|metainfo|icons/hicolor|doc/zelto)/)" || true)"
[ -z "$stray" ] || fail "files outside the layout: $stray"

# The desktop entry and the AppStream data.
desktop="$usr/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --strict "$usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
# The metainfo, the entry it launches and the icon, checked together.
appstreamcli validate-tree --no-net "$stage" || fail "appstreamcli validate-tree"
grep -qx "Icon=$id" "$desktop" || fail "the entry names no icon $id"
# Every command of the entry and its actions runs the installed program.
execs="$(grep '^Exec=' "$desktop" | sort -u)"
[ "$(grep -c '^Exec=' "$desktop")" -eq 4 ] || fail "the entry and its three actions: $execs"
while read -r line; do
  case "$line" in
  Exec=zelto | "Exec=zelto --action com.varneltech.zelto.fltand."*) ;;
  *) fail "unexpected command: $line" ;;
  esac
done <<<"$execs"

# No window system is needed to answer --help and --version.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0"
version="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/zelto" --version)" || fail "zelto --version"
[[ "$version" =~ ^Zelto\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "zelto --version said: $version"
grep -q -- "--action <action>" <(env -u DISPLAY -u QT_QPA_PLATFORM "$usr/bin/zelto" --help) || fail "zelto --help names no --action"
if "$usr/bin/zelto" --no-such-option >/dev/null 2>&1; then fail "an unknown option was accepted"; fi

# The installed program, on its own data folder, with no server named.
export ZELTO_HOME="$work/home"
mkdir -p "$ZELTO_HOME"
export QT_QPA_PLATFORM=offscreen ZELTO_START_TIMES=1 PATH="$usr/bin:$PATH"
unset ZELTO_API_HOST ZELTO_STORAGE_HOST ZELTO_RES_HOST ZELTO_WECHAT_HOST
(cd "$work" && exec zelto >"$work/zelto.out" 2>"$work/zelto.err") &
zelto_pid=$!
for _ in $(seq 1 1200); do
  grep -q "start-times: month shown" "$work/zelto.err" 2>/dev/null && break
  kill -0 "$zelto_pid" 2>/dev/null || fail "zelto ended before its home showed"
  sleep 0.1
done
grep -q "start-times: month shown" "$work/zelto.err" || fail "the home did not show within 120 s"

server_pid="$(pgrep -P "$zelto_pid" -x zelto-server || true)"
[ -n "$server_pid" ] || fail "zelto started no server"
[ "$(readlink "/proc/$server_pid/exe")" = "$usr/lib/zelto/zelto-server" ] ||
  fail "the server is not the installed one: $(readlink "/proc/$server_pid/exe")"
[ -s "$ZELTO_HOME/zelto-server.db" ] || fail "the server keeps no data in the data folder"
grep -q -- "--data $ZELTO_HOME/zelto-server.db" <(tr '\0' ' ' <"/proc/$server_pid/cmdline") || fail "the server's data file"
# The port the server listens on, from its sockets; the program's first
# requests (its debug log tells them) went there and were answered.
sockets="$(find "/proc/$server_pid/fd" -lname 'socket:*' -printf '%l ' 2>/dev/null | tr -dc '0-9 ')"
port_hex="$(awk -v sockets="$sockets" 'BEGIN { n = split(sockets, s, " "); for (i = 1; i <= n; i++) own[s[i]] = 1 }
  $4 == "0A" && ($10 in own) { split($2, a, ":"); print a[2]; exit }' /proc/net/tcp)"
[ -n "$port_hex" ] || fail "the server listens on no loopback port"
port=$((16#$port_hex))
answered=""
for _ in $(seq 1 300); do
  if grep -q "POST response: url=http://127.0.0.1:$port/[^ ]* statusCode=200" "$work/zelto.err"; then answered=1; break; fi
  sleep 0.1
done
[ -n "$answered" ] || fail "no answer from the server on port $port reached the program"

# A second start (a desktop action) hands over to the running instance and
# starts no second server.
timeout 60 zelto --action com.varneltech.zelto.fltand.add_spend >/dev/null 2>&1 || fail "the second start did not hand over"
[ "$(pgrep -x zelto-server -P "$zelto_pid" | wc -l)" -eq 1 ] || fail "more than one server"
[ -z "$(pgrep -f "$usr/lib/zelto/zelto-server" | grep -v -x "$server_pid" || true)" ] || fail "a second server runs"

# Killed, the program takes its server with it.
kill -KILL "$zelto_pid"
wait "$zelto_pid" 2>/dev/null || true
zelto_pid=""
for _ in $(seq 1 100); do
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$server_pid" 2>/dev/null; then
  kill -KILL "$server_pid"
  fail "the server outlived the program"
fi
# Without its server the program says so instead of showing an empty home.
mv "$usr/lib/zelto/zelto-server" "$work/zelto-server.away"
export ZELTO_HOME="$work/home-without-server"
mkdir -p "$ZELTO_HOME"
: >"$work/zelto.err"
(cd "$work" && exec zelto >"$work/zelto.out" 2>"$work/zelto.err") &
zelto_pid=$!
told=""
for _ in $(seq 1 600); do
  if grep -q "the local server did not start: The server program was not found; it belongs at $usr/bin/zelto-server or $usr/lib/zelto/zelto-server" "$work/zelto.err"; then
    told=1
    break
  fi
  kill -0 "$zelto_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$told" ] || fail "a missing server was not told"
grep -q "start-times: month shown" "$work/zelto.err" && fail "the home showed before the missing server was told"
kill -KILL "$zelto_pid"
wait "$zelto_pid" 2>/dev/null || true
zelto_pid=""

echo "installed program: layout, entry, metainfo and a start with its own server are fine"
