#!/usr/bin/env bash
# Runs the whole test suite several times on a loaded machine, to find the
# tests that depend on how fast it is: twice as many tests at once as there
# are cores, and stress-ng keeping half of the cores busy beside them.
#
#   scripts/loaded_tests.sh [RUNS] [CTEST ARGS..]   three runs unless told
#
# ZELTO_TEST_JOBS (tests at once, default twice the cores) and
# ZELTO_LOAD_CPUS (stress-ng's busy workers, default half the cores) change
# the load. Each run's output is in build/test/loaded-run-N.log; the script
# ends with the failed tests of every run and exits non-zero when any failed.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
[ $# -gt 0 ] && shift
cores="$(nproc)"
export ZELTO_TEST_JOBS="${ZELTO_TEST_JOBS:-$((2 * cores))}"
load_cpus="${ZELTO_LOAD_CPUS:-$(((cores + 1) / 2))}"

ZELTO_EXTRA_PACKAGES="stress-ng" bash scripts/setup.sh
# Built first, unloaded; -N only lists the tests.
./test.sh -N >/dev/null

stress-ng --cpu "$load_cpus" --timeout 0 --quiet &
stress_pid=$!
trap 'kill "$stress_pid" 2>/dev/null || true; wait "$stress_pid" 2>/dev/null || true' EXIT
echo "Load: stress-ng --cpu $load_cpus (pid $stress_pid); $ZELTO_TEST_JOBS tests at once on $cores cores"

failed=0
summary=()
for run in $(seq "$runs"); do
  log="build/test/loaded-run-$run.log"
  start=$(date +%s)
  status=0
  ./test.sh "$@" >"$log" 2>&1 || status=$?
  took=$(($(date +%s) - start))
  fails="$(sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^\s+[0-9]+ - ' || true)"
  if [ "$status" -ne 0 ]; then
    failed=1
    [ -n "$fails" ] || fails="    (no test named; see $log)"
  fi
  line="Run $run: exit $status in ${took} s, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "$line"
  summary+=("$line")
  if [ -n "$fails" ]; then summary+=("$fails"); fi
done
printf '%s\n' "${summary[@]}"
exit "$failed"
