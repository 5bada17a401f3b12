#!/usr/bin/env bash
# The live demo without a display on a kept project that no longer loads: the engineer
# saved a page broken off in the middle. The station shows the loader's box, which nobody
# answers there, and says in its log that the project did not load; the demo sees it and
# ends at once, long before its timer, with a code that is not 0 and the log's reason,
# without a screenshot and leaving no process of its own behind.
#
# As the demo exit test: on the programs of this build, in a run folder of its own, which
# the test lays first with the shipped project and the broken page. Without the demo's
# programs (a partial build) the check is skipped: code 77.
set -uo pipefail
ROOT=$1
BUILD=$2
# The demo's timer: a demo that ends only when it runs out has not seen the failure.
TIMER=30
# shellcheck source=demowatch.sh
source "$(dirname "${BASH_SOURCE[0]}")/demowatch.sh"
demo_watch_prepare demobroken

# The kept project: the shipped pages, the equipment's broken off in its middle.
mkdir -p "$RUN"
for page in elevator.vpr elevator.Providers.vpg elevator.Equipment.vpg elevator.Screens.vpg \
  elevator.Services.vpg; do
  cp "$ROOT/demo/$page" "$RUN/$page"
done
BROKEN=$RUN/elevator.Equipment.vpg
head -c $(($(stat -c %s "$BROKEN") / 2)) "$ROOT/demo/elevator.Equipment.vpg" >"$BROKEN"

demo_watch_run

echo "the demo ended with code $code (its timer: $TIMER s)"
[ "$code" -ne 0 ] || fail "the demo ended with code 0 on a project that did not load"
[ "$code" -ne 124 ] && [ "$code" -ne 137 ] || fail "the demo had to be stopped"
if demo_watch_station_ran; then
  awk -v ran="$ran" -v timer="$TIMER" 'BEGIN { exit !(ran < timer / 2) }' \
    || fail "the demo ran $ran s: it did not end at once (its timer: $TIMER s)"
fi
[ -n "$station" ] || fail "the station (wemdemologin) was never seen running"
grep -qF "The program did not load its project" "$WORK/demo.log" || fail "the demo did not say that the project did not load"
grep -qF "Проект не загружен: $RUN/elevator.vpr" "$WORK/demo.log" || fail "the demo did not name the project"
grep -qF "Ошибка структуры файла!" "$WORK/demo.log" || fail "the demo did not give the log's reason"
grep -qF "$BROKEN" "$WORK/demo.log" || fail "the demo did not name the broken page"
grep -qF "Screenshot:" "$WORK/demo.log" && fail "the demo took a screenshot"

demo_watch_left
demo_watch_report "the demo on a broken project"
echo "the demo said at once that its project did not load"
