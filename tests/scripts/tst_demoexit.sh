#!/usr/bin/env bash
# The live demo without a display, its operator asked to end the shift: once logged in he
# presses "Выход" and confirms "Завершить работу?". The station ends by itself, long before
# the demo's timer would have ended it, and takes the demo with it: the script ends with
# code 0 and leaves no process of its own behind, neither the station nor the plant nor
# the module simulator.
#
# The demo runs on the programs of this build, in a run folder of its own (a build folder
# whose programs are those of this one), so it neither builds nor touches the build's own
# demo folder. Without the demo's programs (a partial build) the check is skipped: code 77.
set -uo pipefail
ROOT=$1
BUILD=$2
# The demo's timer: a station that ends only when it runs out has not ended by itself. Long
# enough that the station's start and the login on a loaded machine stay well inside it;
# idle the station ends in seconds, whatever the timer.
TIMER=90
# shellcheck source=demowatch.sh
source "$(dirname "${BASH_SOURCE[0]}")/demowatch.sh"
demo_watch_prepare demoexit

demo_watch_run WEM_DEMO_EXIT=1

echo "the demo ended with code $code after $took s (its timer: $TIMER s)"
[ "$code" -eq 0 ] || fail "the demo ended with code $code"
if demo_watch_station_ran; then
  # Well before: the station's end is seen a moment late, and so is its start.
  awk -v ran="$ran" -v timer="$TIMER" 'BEGIN { exit !(ran < timer * 3 / 4) }' \
    || fail "the station ran $ran s: it did not end well before the demo's timer ($TIMER s)"
fi
grep -qF "The program ended by itself" "$WORK/demo.log" || fail "the station did not end by itself"
[ -n "$station" ] || fail "the station (wemdemologin) was never seen running"
[ -n "$plant" ] || fail "the demo plant was never seen running"
[ -n "$modules" ] || fail "the module simulator was never seen running"

demo_watch_left
demo_watch_report "the demo's exit"
echo "the demo ended with its station, plant and module simulator"
