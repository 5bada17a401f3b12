#!/usr/bin/env bash
# Two live demos without a display on one build: while the first runs, a second is started
# on the same run folder. The second says that a demo runs there and ends at once with a
# code that is not 0, touching nothing of the first: no page of its project is rewritten
# (a second start would point it at a plant and serial lines of its own), and the first's
# station and plant run on. The first ends as usual, with its screenshot and code 0.
#
# As the demo exit test: on the programs of this build, in a run folder of its own.
# Without the demo's programs (a partial build) the check is skipped: code 77.
set -uo pipefail
ROOT=$1
BUILD=$2
# The first demo's timer; the second must end well before it would, on a loaded machine too.
TIMER=60
# shellcheck source=demowatch.sh
source "$(dirname "${BASH_SOURCE[0]}")/demowatch.sh"
demo_watch_prepare demotwice

# The second demo, started once the first's station runs, and run to its end: its code,
# how long it took (whole seconds) and its output ($WORK/second.log).
second_code=
second_took=
start_second() {
  [ -n "$second_code" ] || [ -z "$station" ] || [ -z "$plant" ] && return 0
  local pages begun
  pages=$(cat "$RUN"/*.vpg "$RUN"/*.vpr | cksum)
  begun=$(date +%s)
  env -u DISPLAY -u WAYLAND_DISPLAY WEM_BUILD="$WORK/build" WEM_DEMO_BUILT=1 \
    WEM_DEMO_SECONDS=$TIMER WEM_DEMO_SCREENSHOT="$WORK/second.png" \
    timeout -k 5 $((TIMER + 60)) bash "$ROOT/scripts/demo.sh" >"$WORK/second.log" 2>&1
  second_code=$?
  second_took=$(($(date +%s) - begun))
  [ "$(cat "$RUN"/*.vpg "$RUN"/*.vpr | cksum)" = "$pages" ] || fail "the second demo rewrote the first's project"
  kill -0 "$station" 2>/dev/null || fail "the first's station no longer runs after the second demo"
  kill -0 "$plant" 2>/dev/null || fail "the first's plant no longer runs after the second demo"
  return 0
}
DEMO_WATCH_MEANWHILE=start_second

demo_watch_run

echo "the first demo ended with code $code; the second with code ${second_code:-none} after ${second_took:-?} s"
[ -n "$second_code" ] || fail "the second demo was never started"
if [ -n "$second_code" ]; then
  [ "$second_code" -ne 0 ] || fail "the second demo ended with code 0"
  [ "$second_code" -ne 124 ] && [ "$second_code" -ne 137 ] || fail "the second demo had to be stopped"
  [ "$second_took" -lt $((TIMER / 2)) ] || fail "the second demo ran $second_took s: it did not end at once"
  grep -qF "another demo runs in $RUN" "$WORK/second.log" || fail "the second demo did not say that a demo runs there"
  grep -qF "Screenshot:" "$WORK/second.log" && fail "the second demo took a screenshot"
fi
[ "$code" -eq 0 ] || fail "the first demo ended with code $code"
grep -qF "Screenshot: $WORK/demo.png" "$WORK/demo.log" || fail "the first demo took no screenshot"

demo_watch_left
if [ "$failures" -ne 0 ] && [ -f "$WORK/second.log" ]; then
  echo "--- the second demo's output"
  cat "$WORK/second.log"
fi
demo_watch_report "two demos on one run folder"
echo "the second demo said that a demo runs there and left the first alone"
