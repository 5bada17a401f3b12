#!/usr/bin/env bash
# The live demo's start on a users database kept from earlier starts, one row each:
# - where the administrator has added a user with a card and a group of his own, deleted the
#   demo user "Оператор" (what "Пользователи" does) and changed the operators' rules: the
#   start puts the demo user back and the demo's rules with him, keeps what was added, and
#   "Оператор" logs in with the password it prints;
# - where the demo's rules cannot be applied (the store lacks their table): the demo ends on
#   the refusal with the reason, starting no station, and leaves the database as it was.
#
# As the demo exit test: on the programs of this build, in a run folder of its own. Without
# the demo's programs (a partial build) the check is skipped: code 77.
set -uo pipefail
ROOT=$1
BUILD=$2
# The demo's timer, as the demo exit test's: the station ends by itself long before it.
TIMER=90
# shellcheck source=demowatch.sh
source "$(dirname "${BASH_SOURCE[0]}")/demowatch.sh"
demo_watch_prepare demousers
if ! command -v isql-fb >/dev/null; then
  echo "no isql-fb: skipped"
  exit 77
fi

# The store as read and changed by hand between two starts: the embedded engine, with its
# locks away from the demo's (whose place marks the demo's own processes).
mkdir -p "$WORK/isqllock"
users_sql() { # statements on standard input; prints what they select, without headings
  { echo "SET HEADING OFF;"; cat; } \
    | FIREBIRD_LOCK=$WORK/isqllock isql-fb -q -ch UTF8 -user SYSDBA "$RUN/users.fdb" 2>&1 \
    | sed '/^[[:space:]]*$/d;s/^[[:space:]]*//;s/[[:space:]]*$//'
}

# The users database as the demo's first start makes it, changed by the administrator.
demo_users_store() { # more statements, run on their own after the administrator's
  local said
  rm -rf "$RUN"
  mkdir -p "$RUN"
  if ! FIREBIRD_LOCK=$WORK/isqllock "$BUILD/tools/fbcreatedb/fbcreatedb" "$RUN/users.fdb" \
    "$ROOT/providers/db/schema/userex.sql" "$ROOT/demo/userex-demo.sql" "$ROOT/demo/userex-rules.sql" >/dev/null; then
    fail "the users database could not be made"
    return 1
  fi
  if ! said=$(users_sql <<'EOF'
INSERT INTO USERS (NAME, DESCR, PSW, PLACES) VALUES ('Весовщик', 'Весовщик смены', 'x', '*');
INSERT INTO CARDS (USER_ID, CODE) SELECT ID, '04A1B2C3D4' FROM USERS WHERE NAME = 'Весовщик';
INSERT INTO GROUPS (NAME, PARENT_ID) VALUES ('Весовые', 0);
UPDATE USERS SET DELETED = CURRENT_TIMESTAMP WHERE NAME = 'Оператор';
UPDATE GROUPRULES SET ACCESS = 1 WHERE EXPR = 'Пользователи~*'
  AND GROUP_ID IN (SELECT ID FROM GROUPS WHERE NAME = 'Операторы');
COMMIT;
EOF
  ); then
    fail "the administrator's changes could not be made: $said"
    return 1
  fi
  if [ -n "$1" ] && ! said=$(printf '%s\nCOMMIT;\n' "$1" | users_sql); then
    fail "the store could not be changed ($1): $said"
    return 1
  fi
}

# What was added by hand, one line: the user, his card, his group.
added_by_hand() {
  users_sql <<'EOF' | tr '\n' ' '
SELECT COUNT(*) FROM USERS WHERE NAME = 'Весовщик' AND DELETED IS NULL;
SELECT COUNT(*) FROM CARDS c JOIN USERS u ON u.ID = c.USER_ID WHERE u.NAME = 'Весовщик' AND c.CODE = '04A1B2C3D4';
SELECT COUNT(*) FROM GROUPS WHERE NAME = 'Весовые';
EOF
}

echo "-- the administrator deleted a demo user and changed the demo's rules"
before=$failures
if demo_users_store ""; then
  demo_watch_run WEM_DEMO_EXIT=1
  echo "the demo ended with code $code after $took s"
  [ "$code" -eq 0 ] || fail "the demo ended with code $code"
  grep -qF "The program ended by itself" "$WORK/demo.log" \
    || fail "the station did not end by itself: \"Оператор\" did not log in with the printed password"
  [ -n "$station" ] || fail "the station (wemdemologin) was never seen running"
  [ "$(added_by_hand)" = "1 1 1 " ] || fail "what was added by hand is not kept (user, card, group: $(added_by_hand))"
  active=$(echo "SELECT COUNT(*) FROM USERS WHERE NAME = 'Оператор' AND DELETED IS NULL;" | users_sql)
  [ "$active" = 1 ] || fail "the demo user \"Оператор\" is not back ($active active)"
  rules=$(users_sql <<'EOF' | tr '\n' '|'
SELECT r.ORD || ' ' || r.EXPR || ' ' || r.ACCESS FROM GROUPRULES r JOIN GROUPS g ON g.ID = r.GROUP_ID
WHERE g.NAME = 'Операторы' ORDER BY r.ORD;
EOF
  )
  [ "$rules" = "1 * 1|2 *~Параметры;Параметры 0|3 Пользователи~* 0|4 *~Цепочки: Редактирование 0|5 Администрирование 0|" ] \
    || fail "the operators' rules are not the demo's: $rules"
  demo_watch_left
fi
[ "$failures" -eq "$before" ] || { echo "--- the demo's output"; cat "$WORK/demo.log"; }

echo "-- the demo's rules cannot be applied"
before=$failures
if demo_users_store "DROP TABLE GROUPRULES;"; then
  # The start makes its other databases and starts the plant and the simulator before it
  # readies the users' (a minute and more on a loaded machine): the demo is timed from its
  # refusal on. Then it only ends the programs it started; one that went on would start
  # its station, which runs the timer out.
  DEMO_WATCH_SAID="the users database $RUN/users.fdb could not be readied"
  demo_watch_run
  echo "the demo ended with code $code after $took s"
  [ "$code" -ne 0 ] || fail "the demo ended with code 0 on a users database it could not ready"
  [ "$code" -ne 124 ] && [ "$code" -ne 137 ] || fail "the demo had to be stopped"
  if demo_watch_ran_after_said; then
    echo "it ended $after s after it said that it could not ready the users database"
    awk -v after="$after" -v timer="$TIMER" 'BEGIN { exit !(after < timer / 3) }' \
      || fail "the demo ran $after s after it could not ready the users database: it did not end at once"
  fi
  DEMO_WATCH_SAID=
  [ -z "$shown" ] && [ -z "$station" ] || fail "the demo started its station"
  grep -qF "GROUPRULES" "$WORK/demo.log" || fail "the demo did not say why"
  [ "$(added_by_hand)" = "1 1 1 " ] || fail "what was added by hand is not kept (user, card, group: $(added_by_hand))"
  demo_watch_left
fi
[ "$failures" -eq "$before" ] || { echo "--- the demo's output"; cat "$WORK/demo.log"; }

demo_watch_report "the demo's users kept over its starts"
echo "the demo put its users and rules back and kept what was added"
