#!/usr/bin/env bash
# Runs a command on a virtual X server of its own: xserver.sh [-s "server options"]
# [-n "nested server options"] command [arguments...]. The server (Xvfb) takes a free
# display itself and names it once it listens (-displayfd): a display found free and then
# taken, as xvfb-run -a does, can be taken by another server in between, and both commands
# then talk to one server, the second refused by its cookie. With -n the command runs on a
# server nested in that one (Xephyr, which takes its display the same way): Xvfb's screens
# share one origin under Xinerama, Xephyr's lie side by side, so only a nested server makes
# a desktop of two monitors as a client sees it. The command runs with DISPLAY and
# XAUTHORITY set to that server (the nested one with -n) and its key; the servers end with
# the command, or with this script, and the script ends with the command's exit code.
set -uo pipefail

SERVER_OPTIONS=()
NESTED_OPTIONS=()
nested_wanted=
while [ $# -ge 2 ]; do
  case "$1" in
  -s) read -r -a SERVER_OPTIONS <<<"$2" ;;
  -n)
    read -r -a NESTED_OPTIONS <<<"$2"
    nested_wanted=1
    ;;
  *) break ;;
  esac
  shift 2
done
if [ $# -eq 0 ] || [ "$1" = -s ] || [ "$1" = -n ]; then
  echo "usage: xserver.sh [-s \"server options\"] [-n \"nested server options\"] command [arguments...]" >&2
  exit 2
fi

# Starting a server takes a few seconds on a loaded machine; one silent this long does not
# start.
READY_SECONDS=60

dir=$(mktemp -d "${TMPDIR:-/tmp}/wem-xserver-XXXXXX") || exit 1
server=
nested=
command=
# shellcheck disable=SC2317 # called by the traps
end_server() {
  local pid
  for pid in $command $nested $server; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  command=
  nested=
  server=
  rm -rf "$dir"
}
trap end_server EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# The key: one MIT cookie in an entry of the wildcard family with no display number, which
# the server loads whatever display it takes and every client matches (the authority
# file's binary form: family, address, display number, name, data, each but the family
# with its length, all big-endian).
# shellcheck disable=SC2059 # the cookie's random bytes, as escapes
printf '\xff\xff\x00\x00\x00\x00\x00\x12MIT-MAGIC-COOKIE-1\x00\x10'"$(od -An -N16 -tx1 /dev/urandom | sed 's/ /\\x/g')" \
  >"$dir/auth"

mkfifo "$dir/display"
Xvfb -displayfd 3 -auth "$dir/auth" -nolisten tcp "${SERVER_OPTIONS[@]}" \
  3>"$dir/display" </dev/null >"$dir/server.log" 2>&1 &
server=$!
number=
# The writer's end closes unwritten when the server ends first: the read then ends empty.
read -r -t "$READY_SECONDS" number <"$dir/display"
if ! [[ "$number" =~ ^[0-9]+$ ]]; then
  echo "xserver.sh: the virtual X server did not start in $READY_SECONDS s:" >&2
  cat "$dir/server.log" >&2
  exit 1
fi

if [ -n "$nested_wanted" ]; then
  mkfifo "$dir/nested"
  DISPLAY=:$number XAUTHORITY=$dir/auth Xephyr -displayfd 3 -auth "$dir/auth" -nolisten tcp "${NESTED_OPTIONS[@]}" \
    3>"$dir/nested" </dev/null >"$dir/nested.log" 2>&1 &
  nested=$!
  number=
  read -r -t "$READY_SECONDS" number <"$dir/nested"
  if ! [[ "$number" =~ ^[0-9]+$ ]]; then
    echo "xserver.sh: the nested X server did not start in $READY_SECONDS s:" >&2
    cat "$dir/nested.log" >&2
    exit 1
  fi
fi

# In the background, so that a signal to this script ends the command and the server at
# once; the command keeps this script's standard input.
exec 4<&0
DISPLAY=:$number XAUTHORITY=$dir/auth "$@" <&4 4<&- &
command=$!
exec 4<&-
wait "$command"
code=$?
command=
exit $code
