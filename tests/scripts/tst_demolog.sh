#!/usr/bin/env bash
# What the demo without a display reads in its station's log, case by case from
# data/demolog/: NAME.log is what the start adds to the log, NAME.before (where there is one)
# what an earlier start left there, NAME.out what the demo says, empty where the station
# waits on no box and the demo goes on. The log is laid in the station's CP1251; "LOG" in
# NAME.out stands for its path.
set -uo pipefail
ROOT=$1
DATA=$(dirname "${BASH_SOURCE[0]}")/data/demolog
source "$ROOT/scripts/demolog.sh"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/wem-demolog-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

failures=0
cases=0
for added in "$DATA"/*.log; do
  name=$(basename "$added" .log)
  cases=$((cases + 1))
  log=$WORK/$name/wem_main.log
  mkdir -p "$WORK/$name"
  : >"$log"
  [ -f "$DATA/$name.before" ] && iconv -f UTF-8 -t CP1251 "$DATA/$name.before" >"$log"
  from=$(stat -c %s "$log")
  iconv -f UTF-8 -t CP1251 "$added" >>"$log"

  said=$(demo_log_added "$log" "$from" | demo_log_stuck "$log")
  stuck=$?
  expected=$(sed "s|LOG|$log|" "$DATA/$name.out")
  if [ "$said" != "$expected" ]; then
    echo "FAIL: $name: the demo said"
    printf '%s\n' "$said" | sed 's/^/  | /'
    echo "  where it should say"
    printf '%s\n' "$expected" | sed 's/^/  | /'
    failures=$((failures + 1))
  fi
  if [ -n "$expected" ] && [ $stuck -ne 0 ]; then
    echo "FAIL: $name: the demo goes on where the station waits on a box"
    failures=$((failures + 1))
  elif [ -z "$expected" ] && [ $stuck -eq 0 ]; then
    echo "FAIL: $name: the demo ends where the station waits on no box"
    failures=$((failures + 1))
  fi
done

# The watch over a log that never says so, ended by the demo's signal while it pauses between
# two looks: it ends, and its pause with it. A long pause, so that one left running is still
# there to be seen however slowly the check runs.
log=$WORK/watch/wem_main.log
mkdir -p "$WORK/watch"
: >"$log"
demo_log_watch "$log" 0 600 &
watch=$!
pause=
# By time: its first look comes within a moment, a minute on a loaded machine at the most.
until=$((SECONDS + 60))
while [ $SECONDS -lt $until ]; do
  pause=$(ps -o pid=,comm= --ppid "$watch" | awk '$2 == "sleep" { print $1 }')
  [ -n "$pause" ] && break
  sleep 0.1
done
if [ -z "$pause" ]; then
  echo "FAIL: the watch never paused between its looks"
  failures=$((failures + 1))
fi
kill "$watch"
wait "$watch"
if [ -n "$pause" ] && kill -0 "$pause" 2>/dev/null; then
  echo "FAIL: the watch's pause ($pause $(tr '\0' ' ' <"/proc/$pause/cmdline")) runs on after the watch ended"
  kill "$pause"
  failures=$((failures + 1))
fi

if [ $cases -eq 0 ] || [ $failures -ne 0 ]; then
  echo "$failures checks of the demo's log watch failed"
  exit 1
fi
echo "every check of the demo's log watch passed"
