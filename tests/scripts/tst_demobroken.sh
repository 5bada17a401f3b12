#!/usr/bin/env bash
# The live demo without a display on a kept project that no longer loads as it is, one row
# each: the engineer saved a page broken off in the middle, or a page that names a class
# the program does not know. The station shows the loader's box, which nobody answers
# there, and says in its log that the project did not load, or asks "Прервать загрузку?";
# the demo sees it and ends at once, long before its timer, with a code that is not 0 and
# the log's words, naming the page, without a screenshot and leaving no process of its own
# behind.
#
# As the demo exit test: on the programs of this build, in a run folder of its own, which
# the test lays first with the shipped project and the spoilt page. Without the demo's
# programs (a partial build) the check is skipped: code 77.
set -uo pipefail
ROOT=$1
BUILD=$2
# The demo's timer: a demo that ends only when it runs out has not seen the failure. Long
# enough that the station's start on a loaded machine stays well inside half of it.
TIMER=90
# shellcheck source=demowatch.sh
source "$(dirname "${BASH_SOURCE[0]}")/demowatch.sh"
demo_watch_prepare demobroken

# The kept project: the shipped pages, the equipment's spoilt. The databases made by the
# first row's demo stay for the next.
lay_project() { # how the equipment's page is spoilt
  local page
  mkdir -p "$RUN"
  for page in elevator.vpr elevator.Providers.vpg elevator.Equipment.vpg elevator.Screens.vpg \
    elevator.Services.vpg; do
    cp "$ROOT/demo/$page" "$RUN/$page"
  done
  SPOILT=$RUN/elevator.Equipment.vpg
  "$1" "$ROOT/demo/elevator.Equipment.vpg" >"$SPOILT"
}
broken_off() { head -c $(($(stat -c %s "$1") / 2)) "$1"; }
unknown_class() { sed 's|<object class="EqMDTA" name="T1">|<object class="EqMoistureMeter" name="T1">|' "$1"; }

# A row: its name, how the page is spoilt, and the texts the demo must say besides the
# spoilt page's path.
demo_broken_row() { # name, spoil function, texts...
  local row=$1 spoil=$2 text before=$failures
  shift 2
  echo "-- $row"
  lay_project "$spoil"
  cmp -s "$SPOILT" "$ROOT/demo/elevator.Equipment.vpg" && fail "$row: the page was not spoilt"

  demo_watch_run

  echo "the demo ended with code $code (its timer: $TIMER s)"
  [ "$code" -ne 0 ] || fail "$row: the demo ended with code 0 on a project that did not load"
  [ "$code" -ne 124 ] && [ "$code" -ne 137 ] || fail "$row: the demo had to be stopped"
  if demo_watch_station_ran; then
    awk -v ran="$ran" -v timer="$TIMER" 'BEGIN { exit !(ran < timer / 2) }' \
      || fail "$row: the demo ran $ran s: it did not end at once (its timer: $TIMER s)"
  fi
  [ -n "$station" ] || fail "$row: the station (wemdemologin) was never seen running"
  for text in "$@"; do
    grep -qF "$text" "$WORK/demo.log" || fail "$row: the demo did not say \"$text\""
  done
  grep -qF "$SPOILT" "$WORK/demo.log" || fail "$row: the demo did not name the spoilt page"
  grep -qF "Screenshot:" "$WORK/demo.log" && fail "$row: the demo took a screenshot"

  demo_watch_left
  # What this row's demo said, where it fails.
  [ "$failures" -eq "$before" ] || { echo "--- the demo's output ($row)"; cat "$WORK/demo.log"; }
  rm -f "$WORK/demo.png"
}

demo_broken_row "a page broken off" broken_off \
  "The program did not load its project" "Проект не загружен: $RUN/elevator.vpr" "Ошибка структуры файла!"
demo_broken_row "a class the program does not know" unknown_class \
  "Прервать загрузку?" "Класс не найден: EqMoistureMeter"

demo_watch_report "the demo on a broken project"
echo "the demo said at once that its project did not load"
