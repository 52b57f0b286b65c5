#!/usr/bin/env bash
# Tells whether Zelto runs on a data folder: exit status 0 when the folder's
# instance lock (zelto.lock, whose first line is the holder's process id) is
# held by a running process named zelto, 1 otherwise. run.sh asks before it
# starts a second local server on the same data file.
#
#   scripts/running_instance.sh DATA_DIR
set -uo pipefail
lock="${1:?usage: running_instance.sh DATA_DIR}/zelto.lock"
[ -r "$lock" ] || exit 1
pid="$(head -n 1 "$lock" 2>/dev/null | tr -dc '0-9')"
[ -n "$pid" ] || exit 1
[ -r "/proc/$pid/comm" ] || exit 1
[ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "zelto" ] || exit 1
exit 0
