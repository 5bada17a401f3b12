# shellcheck shell=bash
# The live demo without a display, as the demo's script tests run and watch it: on the
# programs of this build, in a run folder of its own (a build folder whose programs are
# those of this one), so it neither builds nor touches the build's own demo folder. Sourced
# by a test that has set ROOT (the sources), BUILD (the build) and TIMER (the demo's timer,
# in seconds). Without the demo's programs (a partial build) the test is skipped: code 77.

# Checks that the demo can run here and lays its folders: WORK (removed at the end), RUN
# (the demo's run folder, not made yet). Starts the count of failed checks, fail().
demo_watch_prepare() { # the test's name
  local program tool
  for program in bin/wemdemologin bin/wemdemoplant bin/wemscreenshot bin/wemdemousers bin/wemdemohelp \
    tools/fbcreatedb/fbcreatedb tools/modulesim/modulesim; do
    if [ ! -x "$BUILD/$program" ]; then
      echo "the demo's programs are not built ($program is missing): skipped"
      exit 77
    fi
  done
  for tool in Xvfb iconv; do
    if ! command -v "$tool" >/dev/null; then
      echo "no $tool: skipped"
      exit 77
    fi
  done

  WORK=$(mktemp -d "${TMPDIR:-/tmp}/wem-$1-XXXXXX")
  DEMO_PID=
  trap demo_watch_cleanup EXIT
  mkdir -p "$WORK/build"
  ln -s "$BUILD/bin" "$WORK/build/bin"
  ln -s "$BUILD/tools" "$WORK/build/tools"
  RUN=$WORK/build/demo-run
  # The demo's own processes: every program it starts once it has made its run folder has
  # the folder's lock place in its environment, which no other process has.
  MARK="FIREBIRD_LOCK=$RUN/fblock"
  failures=0
}

demo_watch_cleanup() {
  [ -n "$DEMO_PID" ] && kill "$DEMO_PID" 2>/dev/null
  rm -rf "$WORK"
}

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

own_processes() {
  grep -lzxF "$MARK" /proc/[0-9]*/environ 2>/dev/null | sed 's|^/proc/\([0-9]*\)/environ$|\1|'
}
program_of() { tr '\0' ' ' 2>/dev/null <"/proc/$1/cmdline"; }
# When the process started (clock ticks since the boot): a pid seen again with another start
# is another process. Pids come round again soon on a busy machine, and the demo and its
# neighbours run the same short commands.
start_of() { sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f20; }

# Runs the demo to its end, with the test's own settings (NAME=value ...) besides the
# shared ones, and notes by their pids the processes it starts: seen (pid to program),
# station, plant and modules (the module simulator). Then: code, the demo's exit code;
# shown and ended, when its station was started and when the demo ended (seconds, with
# fractions); took, the whole run in whole seconds. Its output is $WORK/demo.log. A test
# that sets DEMO_WATCH_MEANWHILE to a function's name has it called at each look while the
# demo runs, after the processes are noted. A test that sets DEMO_WATCH_SAID to a text has
# said set as well: when the demo's output first held it (seconds, with fractions; empty
# where it never did).
# What the demo's start may take before its station's timer runs, beyond the timer: it makes
# seven databases and starts the plant and the simulator, a few seconds idle but more than a
# minute with two busy loops per core beside it. Only a demo that hangs comes near it.
SETUP_ALLOWANCE=300
demo_watch_run() { # NAME=value...
  local pid program begun
  started=$(date +%s)
  # Emptied here, not only by the redirection below: the background job makes that one in
  # its own time, and the first looks would read the output of the run before.
  : >"$WORK/demo.log"
  env -u DISPLAY -u WAYLAND_DISPLAY WEM_BUILD="$WORK/build" WEM_DEMO_BUILT=1 "$@" \
    WEM_DEMO_SECONDS=$TIMER WEM_DEMO_SCREENSHOT="$WORK/demo.png" \
    timeout -k 5 $((TIMER + SETUP_ALLOWANCE)) bash "$ROOT/scripts/demo.sh" >"$WORK/demo.log" 2>&1 &
  DEMO_PID=$!

  declare -gA seen=() began=()
  station= plant= modules=
  shown= said=
  while kill -0 "$DEMO_PID" 2>/dev/null; do
    # The station's timer starts as the demo starts it.
    [ -z "$shown" ] && grep -q "^No display: running on a virtual X server" "$WORK/demo.log" 2>/dev/null && shown=$(date +%s.%N)
    [ -n "${DEMO_WATCH_SAID:-}" ] && [ -z "$said" ] && grep -qF "$DEMO_WATCH_SAID" "$WORK/demo.log" 2>/dev/null \
      && said=$(date +%s.%N)
    for pid in $(own_processes); do
      # Read again until it runs its program: a process seen between its fork and its exec
      # still shows the shell's command line.
      program=$(program_of "$pid")
      begun=$(start_of "$pid")
      [ -z "$program" ] || { [ "${seen[$pid]:-}" = "$program" ] && [ "${began[$pid]:-}" = "$begun" ]; } && continue
      seen[$pid]=$program
      began[$pid]=$begun
      # By the program it runs, not by a shell whose arguments name the program (the
      # shells of the virtual display, and the forks of the one that starts the station).
      case "${program%% *}" in
        */wemdemologin) station=$pid ;;
        */wemdemoplant) plant=$pid ;;
        */modulesim) modules=$pid ;;
      esac
    done
    [ -n "${DEMO_WATCH_MEANWHILE:-}" ] && "$DEMO_WATCH_MEANWHILE"
    sleep 0.2
  done
  wait "$DEMO_PID"
  code=$?
  DEMO_PID=
  ended=$(date +%s.%N)
  took=$(($(date +%s) - started))
  # Said between the last look and the end.
  if [ -n "${DEMO_WATCH_SAID:-}" ] && [ -z "$said" ] && grep -qF "$DEMO_WATCH_SAID" "$WORK/demo.log" 2>/dev/null; then
    said=$ended
  fi
}

# How long the demo ran on after it said DEMO_WATCH_SAID (seconds, one decimal), in
# after; false, and a failure, where it never said it.
demo_watch_ran_after_said() {
  if [ -z "$said" ]; then
    fail "the demo never said \"$DEMO_WATCH_SAID\""
    return 1
  fi
  after=$(awk -v a="$said" -v b="$ended" 'BEGIN { printf "%.1f", b - a }')
}

# How long the station ran, as ran (seconds, one decimal), said in a line; false, and a
# failure, where the demo never started it.
demo_watch_station_ran() {
  if [ -z "$shown" ]; then
    fail "the demo never started its station"
    return 1
  fi
  ran=$(awk -v a="$shown" -v b="$ended" 'BEGIN { printf "%.1f", b - a }')
  echo "its station ran $ran s"
}

# Fails for each process of the demo still running once it has ended, and ends it.
demo_watch_left() {
  local pid left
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
    if [ -d "/proc/$pid" ] && [ "$(program_of "$pid")" = "${seen[$pid]}" ] && [ "$(start_of "$pid")" = "${began[$pid]}" ] \
      && ! grep -qx "$pid" <<<"$left"; then
      left+=$'\n'$pid
    fi
  done
  for pid in $left; do
    fail "left running: $pid $(program_of "$pid")"
    # Not left for the next run either.
    kill "$pid" 2>/dev/null
  done
}

# Where a check failed: the demo's output and the end of its station's log, the count of
# failures, and the test ends with 1.
demo_watch_report() { # what was checked
  if [ "$failures" -ne 0 ]; then
    echo "--- the demo's output"
    cat "$WORK/demo.log"
    [ -f "$RUN/logs/wem_main.log" ] && { echo "--- the station's log (end)"; tail -n 30 "$RUN/logs/wem_main.log" | iconv -f CP1251 -t UTF-8; }
    echo "$failures checks of $1 failed"
    exit 1
  fi
}
