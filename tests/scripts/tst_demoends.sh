#!/usr/bin/env bash
# The live demo without a display whose plant, or module simulator, ended before the demo
# did, one row each. The station runs out the demo's timer and its screenshot is taken; the
# demo then ends every program of its own that still runs, passing over the one already
# gone, and ends with the station's code 0, leaving no process of its own behind.
#
# As the demo exit test: on the programs of this build, in a run folder of its own.
# Without the demo's programs (a partial build) the check is skipped: code 77.
set -uo pipefail
ROOT=$1
BUILD=$2
# The demo's timer: long enough for the station to start and see its peer go, on a loaded
# machine too.
TIMER=45
# shellcheck source=demowatch.sh
source "$(dirname "${BASH_SOURCE[0]}")/demowatch.sh"
demo_watch_prepare demoends

# Ends the row's program (plant or modules) once the station runs, the first time it is
# seen so; ended_early says which pid it was.
end_early() {
  local pid=${!GONE}
  [ -n "$ended_early" ] || [ -z "$station" ] || [ -z "$pid" ] && return 0
  kill "$pid" 2>/dev/null && ended_early=$pid
  return 0
}
DEMO_WATCH_MEANWHILE=end_early

demo_ends_row() { # name, the variable of demo_watch_run that notes the program ended early
  local row=$1 before=$failures
  GONE=$2
  ended_early=
  echo "-- $row"

  demo_watch_run

  echo "the demo ended with code $code after $took s (its timer: $TIMER s)"
  [ -n "$station" ] || fail "$row: the station (wemdemologin) was never seen running"
  [ -n "$plant" ] || fail "$row: the demo plant was never seen running"
  [ -n "$modules" ] || fail "$row: the module simulator was never seen running"
  [ -n "$ended_early" ] || fail "$row: the $GONE was not ended while the station ran"
  [ "$code" -eq 0 ] || fail "$row: the demo ended with code $code, though its station ran its time"
  grep -qF "Screenshot: $WORK/demo.png" "$WORK/demo.log" || fail "$row: the demo took no screenshot"

  demo_watch_left
  [ "$failures" -eq "$before" ] || { echo "--- the demo's output ($row)"; cat "$WORK/demo.log"; }
  rm -f "$WORK/demo.png"
}

demo_ends_row "the plant ended first" plant
demo_ends_row "the module simulator ended first" modules

demo_watch_report "the demo's end after its plant or simulator"
echo "the demo ended every program of its own, whichever ended first"
