#!/usr/bin/env bash
# Virtual X servers started side by side (scripts/xserver.sh, as the demo and the tests
# start theirs): each command runs on a display of its own, served by its own server, and
# a client with its key is let in. They are started at once and each command waits for all
# the others before it looks, so that every server runs while the others take their
# displays. The runner is the second argument (the script by default): the check proves
# its point on `xvfb-run -a`, which takes a display seen free a moment before; the third,
# "nested", runs each command on a server nested in the virtual one (xserver.sh -n), which
# must take its display as atomically. Skipped (code 77) without Xvfb, or Xephyr when nested.
set -uo pipefail
ROOT=$1
# shellcheck disable=SC2206 # the runner may be a command with its arguments
RUNNER=(${2:-bash $ROOT/scripts/xserver.sh})
if [ "${3:-}" = nested ]; then
  if ! command -v Xephyr >/dev/null; then
    echo "no Xephyr: skipped"
    exit 77
  fi
  RUNNER+=(-n "-screen 800x600")
fi
COUNT=${WEM_XSERVER_COUNT:-6}
# Each server starts in a few seconds, on a loaded machine too.
WAIT_SECONDS=90

if ! command -v Xvfb >/dev/null; then
  echo "no Xvfb: skipped"
  exit 77
fi
WORK=$(mktemp -d "${TMPDIR:-/tmp}/wem-xserver-test-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Run on each display: notes the display, waits for the others, then names the process that
# listens on the display's socket, which must be a server started by this command's own
# runner (its parent), and connects with its key when a client is at hand.
# shellcheck disable=SC2016 # expanded by the command's shell
LOOK='
  work=$1 i=$2 count=$3 seconds=$4
  echo "$DISPLAY" >"$work/display.$i"
  end=$((SECONDS + seconds))
  while [ "$(ls "$work" | grep -c "^display\.")" -lt "$count" ] && [ $SECONDS -lt $end ]; do sleep 0.1; done
  number=${DISPLAY#:}
  inodes=$(awk -v p="/tmp/.X11-unix/X$number" "\$NF == p || \$NF == \"@\" p { print \$7 }" /proc/net/unix)
  owner=
  for inode in $inodes; do
    owner=$(find /proc/[0-9]*/fd -lname "socket:\\[$inode\\]" 2>/dev/null | head -n 1)
    [ -n "$owner" ] && break
  done
  owner=${owner#/proc/}
  owner=${owner%%/*}
  parent=
  [ -n "$owner" ] && parent=$(awk "{ print \$4 }" "/proc/$owner/stat" 2>/dev/null)
  echo "$owner $parent $PPID" >"$work/owner.$i"
  if command -v xdpyinfo >/dev/null; then
    xdpyinfo >"$work/client.$i" 2>&1 || echo "refused" >>"$work/client.$i"
  fi
'
pids=()
for i in $(seq "$COUNT"); do
  timeout -k 5 $((WAIT_SECONDS + 60)) "${RUNNER[@]}" bash -c "$LOOK" look "$WORK" "$i" "$COUNT" "$WAIT_SECONDS" \
    >"$WORK/out.$i" 2>&1 &
  pids+=("$!")
done
for i in $(seq "$COUNT"); do
  wait "${pids[$((i - 1))]}" || fail "run $i ended with code $?: $(cat "$WORK/out.$i")"
done

declare -A taken=()
for i in $(seq "$COUNT"); do
  if [ ! -s "$WORK/display.$i" ]; then
    fail "run $i never ran its command"
    continue
  fi
  display=$(cat "$WORK/display.$i")
  [ -n "${taken[$display]:-}" ] && fail "runs ${taken[$display]} and $i shared the display $display"
  taken[$display]=$i
  read -r owner parent runner <"$WORK/owner.$i"
  if [ -z "${owner:-}" ]; then
    fail "run $i: nothing listens on its display $display"
  elif [ "$parent" != "$runner" ]; then
    fail "run $i: its display $display is served by process $owner, not by a server of its own runner"
  fi
  if [ -f "$WORK/client.$i" ] && grep -q "^refused" "$WORK/client.$i"; then
    fail "run $i: a client with its key was refused on $display: $(head -n 3 "$WORK/client.$i")"
  fi
done
if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "every virtual X server started side by side served its own display"
