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
SKIP=77
# The demo's timer: a station that ends only when it runs out has not ended by itself.
TIMER=30

for program in bin/wemdemologin bin/wemdemoplant bin/wemscreenshot bin/wemdemousers bin/wemdemohelp \
  tools/fbcreatedb/fbcreatedb tools/modulesim/modulesim; do
  if [ ! -x "$BUILD/$program" ]; then
    echo "the demo's programs are not built ($program is missing): skipped"
    exit $SKIP
  fi
done
for tool in xvfb-run Xvfb; do
  if ! command -v "$tool" >/dev/null; then
    echo "no $tool: skipped"
    exit $SKIP
  fi
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/wem-demoexit-XXXXXX")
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

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The demo's own processes: every program it starts once it has made its run folder has
# the folder's lock place in its environment, which no other process has.
MARK="FIREBIRD_LOCK=$RUN/fblock"
own_processes() {
  grep -lzxF "$MARK" /proc/[0-9]*/environ 2>/dev/null | sed 's|^/proc/\([0-9]*\)/environ$|\1|'
}
program_of() { tr '\0' ' ' 2>/dev/null <"/proc/$1/cmdline"; }

started=$(date +%s)
env -u DISPLAY -u WAYLAND_DISPLAY WEM_BUILD="$WORK/build" WEM_DEMO_BUILT=1 WEM_DEMO_EXIT=1 \
  WEM_DEMO_SECONDS=$TIMER WEM_DEMO_SCREENSHOT="$WORK/demo.png" \
  timeout -k 5 $((TIMER + 60)) bash "$ROOT/scripts/demo.sh" >"$WORK/demo.log" 2>&1 &
DEMO_PID=$!

# While the demo runs, its station, plant and module simulator are seen, by their pids.
declare -A seen=()
station= plant= modules=
shown=
while kill -0 "$DEMO_PID" 2>/dev/null; do
  # The station's timer starts as the demo starts it.
  [ -z "$shown" ] && grep -q "^No display: running under xvfb-run" "$WORK/demo.log" && shown=$(date +%s.%N)
  for pid in $(own_processes); do
    [ -n "${seen[$pid]:-}" ] && continue
    seen[$pid]=$(program_of "$pid")
    case "${seen[$pid]}" in
      */wemdemologin\ *) station=$pid ;;
      */wemdemoplant\ *) plant=$pid ;;
      */modulesim\ *) modules=$pid ;;
    esac
  done
  sleep 0.2
done
wait "$DEMO_PID"
code=$?
DEMO_PID=
ended=$(date +%s.%N)
took=$(($(date +%s) - started))

echo "the demo ended with code $code after $took s (its timer: $TIMER s)"
[ "$code" -eq 0 ] || fail "the demo ended with code $code"
if [ -z "$shown" ]; then
  fail "the demo never started its station"
else
  ran=$(awk -v a="$shown" -v b="$ended" 'BEGIN { printf "%.1f", b - a }')
  echo "its station ran $ran s"
  # Well before: the station's end is seen a moment late, and so is its start.
  awk -v ran="$ran" -v timer="$TIMER" 'BEGIN { exit !(ran < timer * 3 / 4) }' \
    || fail "the station ran $ran s: it did not end well before the demo's timer ($TIMER s)"
fi
grep -qF "The program ended by itself" "$WORK/demo.log" || fail "the station did not end by itself"
[ -n "$station" ] || fail "the station (wemdemologin) was never seen running"
[ -n "$plant" ] || fail "the demo plant was never seen running"
[ -n "$modules" ] || fail "the module simulator was never seen running"

# The plant and the simulator end on the demo's signal, through their normal exit: a
# moment for that.
for _ in $(seq 50); do
  left=$(own_processes)
  [ -z "$left" ] && break
  sleep 0.1
done
for pid in "${!seen[@]}"; do
  # A pid seen while the demo ran that lives on (and is not a new process under an old
  # pid), though it no longer has the mark.
  if [ -d "/proc/$pid" ] && [ "$(program_of "$pid")" = "${seen[$pid]}" ] && ! grep -qx "$pid" <<<"$left"; then
    left+=$'\n'$pid
  fi
done
for pid in $left; do
  fail "left running: $pid $(program_of "$pid")"
  # Not left for the next run either.
  kill "$pid" 2>/dev/null
done

if [ "$failures" -ne 0 ]; then
  echo "--- the demo's output"
  cat "$WORK/demo.log"
  [ -f "$RUN/logs/wem_main.log" ] && { echo "--- the station's log (end)"; tail -n 30 "$RUN/logs/wem_main.log"; }
  echo "$failures checks of the demo's exit failed"
  exit 1
fi
echo "the demo ended with its station, plant and module simulator"
