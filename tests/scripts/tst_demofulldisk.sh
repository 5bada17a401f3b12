#!/usr/bin/env bash
# The first start of the live demo on a disk too small for its first database, one row
# each: the disk's refusals reach the database tool as failed writes, or stop it (the
# process's file size limit, whose signal ends it). Either way the demo says which database
# could not be made and ends at once with a code that is not 0, starting no station; it
# leaves no file that the next start would take for the made database (nor one under
# another name), and no process of its own.
#
# The disk is the file size limit of the demo's database tool: 1200 KiB, above what the
# engine's lock table takes and below a new database. As the demo exit test: on the
# programs of this build, in a run folder of its own. Without the demo's programs (a
# partial build) the check is skipped: code 77.
set -uo pipefail
ROOT=$1
BUILD=$2
# The demo's timer: a demo that did not end at once would start its station and run it
# out; one that ends at once does so within moments of its refusal.
TIMER=120
# shellcheck source=demowatch.sh
source "$(dirname "${BASH_SOURCE[0]}")/demowatch.sh"
demo_watch_prepare demofulldisk

# The demo's tools: the simulator as built, the database tool under the limit.
rm "$WORK/build/tools"
mkdir -p "$WORK/build/tools/fbcreatedb"
ln -s "$BUILD/tools/modulesim" "$WORK/build/tools/modulesim"
cat >"$WORK/build/tools/fbcreatedb/fbcreatedb" <<EOF
#!/usr/bin/env bash
[ "\$WEM_TEST_LIMIT_SIGNAL" = ignored ] && trap '' XFSZ
ulimit -f 1200
exec "$BUILD/tools/fbcreatedb/fbcreatedb" "\$@"
EOF
chmod +x "$WORK/build/tools/fbcreatedb/fbcreatedb"

demo_fulldisk_row() { # name, the limit's signal: ignored (writes fail) or default (it stops the tool)
  local row=$1 before=$failures left
  echo "-- $row"
  rm -rf "$RUN"

  # Timed from the refusal on, which ends the start: the tool's own time before it is the
  # disk's and the machine's.
  DEMO_WATCH_SAID="the database $RUN/messages.fdb could not be made"
  demo_watch_run WEM_TEST_LIMIT_SIGNAL="$2"

  echo "the demo ended with code $code after $took s"
  [ "$code" -ne 0 ] || fail "$row: the demo ended with code 0 on a database it could not make"
  [ "$code" -ne 124 ] && [ "$code" -ne 137 ] || fail "$row: the demo had to be stopped"
  if demo_watch_ran_after_said; then
    echo "it ended $after s after it said which database it could not make"
    awk -v after="$after" -v timer="$TIMER" 'BEGIN { exit !(after < timer / 3) }' \
      || fail "$row: the demo ran $after s after it could not make its first database: it did not end at once"
  fi
  DEMO_WATCH_SAID=
  [ -z "$shown" ] && [ -z "$station" ] || fail "$row: the demo started its station"
  [ ! -e "$RUN/messages.fdb" ] || fail "$row: a half-made messages.fdb of $(stat -c %s "$RUN/messages.fdb") bytes is left"
  left=$(find "$RUN" -maxdepth 1 -name 'messages.fdb*')
  [ -z "$left" ] || fail "$row: the demo left $left"

  demo_watch_left
  [ "$failures" -eq "$before" ] || { echo "--- the demo's output ($row)"; cat "$WORK/demo.log"; }
}

demo_fulldisk_row "the writes fail" ignored
demo_fulldisk_row "the tool is stopped" default

demo_watch_report "the demo's first start on a full disk"
echo "the demo said which database it could not make and left none half-made"
