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
SKIP=77
# The demo's timer: a demo that ends only when it runs out has not seen the failure.
TIMER=30

for program in bin/wemdemologin bin/wemdemoplant bin/wemscreenshot bin/wemdemousers bin/wemdemohelp \
  tools/fbcreatedb/fbcreatedb tools/modulesim/modulesim; do
  if [ ! -x "$BUILD/$program" ]; then
    echo "the demo's programs are not built ($program is missing): skipped"
    exit $SKIP
  fi
done
for tool in xvfb-run Xvfb iconv; do
  if ! command -v "$tool" >/dev/null; then
    echo "no $tool: skipped"
    exit $SKIP
  fi
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/wem-demobroken-XXXXXX")
DEMO_PID=
cleanup() {
  [ -n "$DEMO_PID" ] && kill "$DEMO_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$WORK/build"
ln -s "$BUILD/bin" "$WORK/build/bin"
ln -s "$BUILD/tools" "$WORK/build/tools"
RUN=$WORK/build/demo-run

# The kept project: the shipped pages, the equipment's broken off in its middle.
mkdir -p "$RUN"
for page in elevator.vpr elevator.Providers.vpg elevator.Equipment.vpg elevator.Screens.vpg \
  elevator.Services.vpg; do
  cp "$ROOT/demo/$page" "$RUN/$page"
done
BROKEN=$RUN/elevator.Equipment.vpg
head -c $(($(stat -c %s "$BROKEN") / 2)) "$ROOT/demo/elevator.Equipment.vpg" >"$BROKEN"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

MARK="FIREBIRD_LOCK=$RUN/fblock"
own_processes() {
  grep -lzxF "$MARK" /proc/[0-9]*/environ 2>/dev/null | sed 's|^/proc/\([0-9]*\)/environ$|\1|'
}
program_of() { tr '\0' ' ' 2>/dev/null <"/proc/$1/cmdline"; }

env -u DISPLAY -u WAYLAND_DISPLAY WEM_BUILD="$WORK/build" WEM_DEMO_BUILT=1 \
  WEM_DEMO_SECONDS=$TIMER WEM_DEMO_SCREENSHOT="$WORK/demo.png" \
  timeout -k 5 $((TIMER + 60)) bash "$ROOT/scripts/demo.sh" >"$WORK/demo.log" 2>&1 &
DEMO_PID=$!

declare -A seen=()
station=
shown=
while kill -0 "$DEMO_PID" 2>/dev/null; do
  [ -z "$shown" ] && grep -q "^No display: running under xvfb-run" "$WORK/demo.log" 2>/dev/null && shown=$(date +%s.%N)
  for pid in $(own_processes); do
    [ -n "${seen[$pid]:-}" ] && continue
    seen[$pid]=$(program_of "$pid")
    case "${seen[$pid]}" in
      */wemdemologin\ *) station=$pid ;;
    esac
  done
  sleep 0.2
done
wait "$DEMO_PID"
code=$?
DEMO_PID=
ended=$(date +%s.%N)

echo "the demo ended with code $code (its timer: $TIMER s)"
[ "$code" -ne 0 ] || fail "the demo ended with code 0 on a project that did not load"
[ "$code" -ne 124 ] && [ "$code" -ne 137 ] || fail "the demo had to be stopped"
if [ -z "$shown" ]; then
  fail "the demo never started its station"
else
  ran=$(awk -v a="$shown" -v b="$ended" 'BEGIN { printf "%.1f", b - a }')
  echo "its station ran $ran s"
  awk -v ran="$ran" -v timer="$TIMER" 'BEGIN { exit !(ran < timer / 2) }' \
    || fail "the demo ran $ran s: it did not end at once (its timer: $TIMER s)"
fi
[ -n "$station" ] || fail "the station (wemdemologin) was never seen running"
grep -qF "The program did not load its project" "$WORK/demo.log" || fail "the demo did not say that the project did not load"
grep -qF "Проект не загружен: $RUN/elevator.vpr" "$WORK/demo.log" || fail "the demo did not name the project"
grep -qF "Ошибка структуры файла!" "$WORK/demo.log" || fail "the demo did not give the log's reason"
grep -qF "$BROKEN" "$WORK/demo.log" || fail "the demo did not name the broken page"
grep -qF "Screenshot:" "$WORK/demo.log" && fail "the demo took a screenshot"

for _ in $(seq 50); do
  left=$(own_processes)
  [ -z "$left" ] && break
  sleep 0.1
done
for pid in "${!seen[@]}"; do
  if [ -d "/proc/$pid" ] && [ "$(program_of "$pid")" = "${seen[$pid]}" ] && ! grep -qx "$pid" <<<"$left"; then
    left+=$'\n'$pid
  fi
done
for pid in $left; do
  fail "left running: $pid $(program_of "$pid")"
  kill "$pid" 2>/dev/null
done

if [ "$failures" -ne 0 ]; then
  echo "--- the demo's output"
  cat "$WORK/demo.log"
  [ -f "$RUN/logs/wem_main.log" ] && { echo "--- the station's log (end)"; tail -n 30 "$RUN/logs/wem_main.log" | iconv -f CP1251 -t UTF-8; }
  echo "$failures checks of the demo on a broken project failed"
  exit 1
fi
echo "the demo said at once that its project did not load"
