#!/usr/bin/env bash
# The live demo: installs what is missing, builds, makes the demo's databases on the first
# run, starts the demo plant and the program on the demo project, and stops the plant when
# the program ends. The demo users get fresh passwords at every start; they are printed.
#
# The run folder (build/demo-run) keeps what the engineer saves there: the project, the
# report templates and the settings files are copied from demo/ only when missing
# (scripts/demofolder.sh). Remove the folder to start again from the shipped demo. The
# program's log is logs/wem_main.log there, filtered by its "logger.ini".
#
# Without a display the program runs on a virtual X server of its own (scripts/xserver.sh)
# for a while (WEM_DEMO_SECONDS, default 25) with the demo operator logging in by himself
# (tools/demologin), a screenshot of its screen is written to WEM_DEMO_SCREENSHOT (default
# build/demo-run/demo.png), and the demo ends. A program that ends before that ends the
# demo with its exit code, without the screenshot. A program whose log says that its
# project did not load (a page the engineer saved broken), or that its loader asks
# "Прервать загрузку?" (a page that names a class the program does not know), waits on a
# box that nobody answers there: it is ended at once, and so is the demo, with code 1 and
# the log's words. With WEM_DEMO_EXIT=1 the operator,
# once logged in, presses "Выход" and confirms "Завершить работу?", which ends the station
# and, with it, the demo.
#
# With WEM_DEMO_BUILT=1 the programs are taken as built in WEM_BUILD: nothing is installed
# or built (the tests run the demo so, on the build they test).
#
# One demo at a time on a run folder: a second one would claim the plant's port and the
# serial lines of the first, and its end would take them from the first. It says so and
# ends with code 1, touching nothing there.
#
# With --edit the program opens the demo's copy of its project in the project editor
# ("Инспектор проекта") instead of running it; F5 there runs the edited project against
# the plant. Without a display the screenshot then shows the editor, with the conveyor K2
# of the transport screen shown in the visual editor ("Отобразить" in the tree's menu).
#
# With --designer the program opens the report designer alone (wem -e 1) in the run
# folder, on the demo's report templates with "reports/journal.xml" as its recent file;
# no plant is needed. Without a display the screenshot shows the designer with its object
# inspector and visual editor (tools/demodesigner opens them).
EDIT=
DESIGNER=
if [ "${1:-}" = "--edit" ]; then
  EDIT=1
  shift
elif [ "${1:-}" = "--designer" ]; then
  DESIGNER=1
  shift
fi
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/demofolder.sh"
source "$(dirname "$0")/demolog.sh"
if [ -z "${WEM_DEMO_BUILT:-}" ]; then
  wem_install
  wem_build
fi

BIN=$WEM_BUILD/bin
RUN=$WEM_BUILD/demo-run
SCHEMA=$WEM_ROOT/providers/db/schema
DEMO=$WEM_ROOT/demo

# Without a display the program runs on a virtual X server of its own for SECONDS_TO_RUN s,
# then the screenshot of that display goes to SHOT. Both run on that display whatever
# QT_QPA_PLATFORM says: on an offscreen platform there is no screen to grab. A program
# that ends before its time ends the run with its own exit code. One whose log (only what
# this start adds is read) says that it waits on a box that nobody answers here (its
# project did not load, or its loader asks a question; scripts/demolog.sh) is ended, and
# the run with code 1.
# The server takes its display itself: two demos, or a demo and the tests, started side by
# side never share one.
shoot() { # screen size, the program and its arguments; its input on descriptor 3
  local log=$PWD/logs/wem_main.log from code=0
  from=$(stat -c %s "$log" 2>/dev/null || echo 0)
  QT_QPA_PLATFORM=xcb bash "$WEM_ROOT/scripts/xserver.sh" -s "-screen 0 ${1}x24" bash -c '
    source "$1"
    shot=$2 seconds=$3 screenshot=$4 log=$5 from=$6
    shift 6
    stuck() { demo_log_added "$log" "$from" | demo_log_stuck "$log"; }
    "$@" <&3 3<&- & wem=$!
    exec 3<&-
    sleep "$seconds" & timer=$!
    demo_log_watch "$log" "$from" 0.2 & watch=$!
    ended=
    wait -n -p ended "$wem" "$timer" "$watch"; code=$?
    kill "$timer" "$watch" 2>/dev/null; wait "$timer" "$watch" 2>/dev/null
    if [ "$ended" = "$watch" ] || { [ "$ended" = "$wem" ] && stuck >/dev/null; }; then
      kill "$wem" 2>/dev/null; wait "$wem" 2>/dev/null
      stuck
      exit 1
    fi
    if [ "$ended" = "$wem" ]; then
      echo "The program ended by itself before the screenshot, exit code $code."
      exit $code
    fi
    "$screenshot" "$shot"; code=$?
    kill "$wem" 2>/dev/null; wait "$wem" 2>/dev/null
    [ $code -eq 0 ] && echo "Screenshot: $shot"
    exit $code' demo "$WEM_ROOT/scripts/demolog.sh" "$SHOT" "$SECONDS_TO_RUN" "$BIN/wemscreenshot" "$log" "$from" \
    "${@:2}" 9>&- || code=$?
  return $code
}

mkdir -p "$RUN"
# Held while the demo runs. The programs that run beside it are started without it: one
# left running (the help window that the station starts stays when the station ends) never
# holds it for the next demo.
exec 9>>"$RUN/demo.lock"
if ! flock -n 9; then
  echo "demo: another demo runs in $RUN (it holds $RUN/demo.lock); end it first, or run this one on another build (WEM_BUILD)" >&2
  exit 1
fi
demo_copy_reports "$DEMO" "$RUN"
demo_copy_settings "$DEMO" "$RUN"

if [ -n "$DESIGNER" ]; then
  # The designer's recent files in the program's settings: the journal first; the rest of
  # the file stays as the program left it.
  INI=$RUN/wem.ini
  touch "$INI"
  sed -i '/^\[ReportLastFiles\]/,/^\[/{/^\[ReportLastFiles\]/d;/^\[/!d}' "$INI"
  printf '\n[ReportLastFiles]\n1\\Name=reports/journal.xml\nsize=1\n' >>"$INI"
  cd "$RUN"
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    SHOT=${WEM_DEMO_SCREENSHOT:-$RUN/demo.png}
    SECONDS_TO_RUN=${WEM_DEMO_SECONDS:-25}
    echo "No display: the report designer runs on a virtual X server for $SECONDS_TO_RUN s; the screenshot goes to $SHOT."
    shoot 1280x1024 "$BIN/wemdemodesigner" -e 1 3</dev/null
    exit 0
  fi
  echo "The report designer opens on $RUN/reports/journal.xml; F5 runs the saved template."
  "$BIN/wem" -e 1 9>&-
  exit 0
fi

mkdir -p "$RUN/fblock"
chmod 700 "$RUN/fblock"
# The embedded engine keeps its locks here, away from the system's folder.
export FIREBIRD_LOCK=$RUN/fblock
# The plant writes the tag archive while the program reads it: both open it embedded,
# which needs the engine's shared mode (the system's default is exclusive). A root of
# our own: the system's files, with a configuration that says so.
FBROOT=$RUN/fbroot
mkdir -p "$FBROOT"
for f in /usr/lib/x86_64-linux-gnu/firebird/3.0/*; do
  case "$(basename "$f")" in
    firebird.conf | intl) ;;
    *) ln -sfn "$f" "$FBROOT/$(basename "$f")" ;;
  esac
done
# The character sets module refuses to work through a link: a copy.
rm -rf "$FBROOT/intl"
mkdir -p "$FBROOT/intl"
cp /usr/lib/x86_64-linux-gnu/firebird/3.0/intl/* "$FBROOT/intl/"
{ cat /etc/firebird/3.0/firebird.conf; echo "ServerMode = SuperClassic"; } >"$FBROOT/firebird.conf"
export FIREBIRD=$FBROOT

# A database is made under a name of its own and takes its name once it is whole: one cut
# short (a full disk, the tool stopped) never passes for a made one at the next start, which
# makes it again. A database that could not be made ends the demo: the station would only
# say "Ошибка подключения к базе данных".
create_db() { # file, schema files...
  local file=$1 code=0
  shift
  [ -f "$RUN/$file" ] && return 0
  rm -f "$RUN/$file.part"
  "$WEM_BUILD/tools/fbcreatedb/fbcreatedb" "$RUN/$file.part" "$@" >/dev/null || code=$?
  if [ $code -ne 0 ]; then
    rm -f "$RUN/$file.part"
    echo "demo: the database $RUN/$file could not be made (fbcreatedb ended with code $code); the demo does not start" >&2
    exit 1
  fi
  mv "$RUN/$file.part" "$RUN/$file"
  echo "Made the database $RUN/$file."
}
create_db messages.fdb "$SCHEMA/messages.sql" "$DEMO/messages-demo.sql"
create_db tags.fdb "$SCHEMA/tagarchive.sql"
create_db users.fdb "$SCHEMA/userex.sql" "$DEMO/userex-demo.sql" "$DEMO/userex-rules.sql"
create_db routes.fdb "$SCHEMA/routes.sql" "$DEMO/routes-demo.sql"

# The production and bunker-state databases of the demo project's providers.
create_db production.fdb "$SCHEMA/production.sql" "$DEMO/production-demo.sql"
create_db bunkers.fdb "$SCHEMA/bunkers.sql" "$DEMO/bunkers-demo.sql"
create_db thermo.fdb "$SCHEMA/thermo.sql" "$DEMO/thermo-demo.sql"

# The plant: on the project's port when it is free, else on any free one, which the copy of
# the project given to the program then names.
PLANT_LOG=$RUN/plant.log
start_plant() { # port
  "$BIN/wemdemoplant" --tags "$DEMO/plant.tags" --port "$1" --archive "$RUN/tags.fdb" >"$PLANT_LOG" 2>&1 </dev/null 9>&- &
  PLANT_PID=$!
  DEMO_PIDS+=("$PLANT_PID")
  for _ in $(seq 50); do
    grep -q "listening on" "$PLANT_LOG" 2>/dev/null && return 0
    kill -0 "$PLANT_PID" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# Every program the demo started ends with it, whichever of them ended first: one already
# gone is passed over, and the demo's status stays the station's.
DEMO_PIDS=()
end_programs() {
  local pid
  for pid in "${DEMO_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
}
trap end_programs EXIT
start_plant 17420 || start_plant 0 || { cat "$PLANT_LOG" >&2; echo "demo: the plant did not start" >&2; exit 1; }
PORT=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$PLANT_LOG" | head -n1)
# The kept copy names its programs by their paths here: the service program that checks
# the run folder at each login, and the help window behind the tool strip's "Справка".
demo_copy_project "$DEMO" "$RUN"
demo_point_project "$RUN" "$PORT" "$DEMO/demo-service.sh" "$BIN/wemdemohelp"

OPERATOR="Оператор"

# The serial modules: the simulator opens a pseudo-terminal per line (the bench and the
# thermometry line), and the copy of the project names their paths as its ports.
MODULES_LOG=$RUN/modulesim.log
"$WEM_BUILD/tools/modulesim/modulesim" "$DEMO/modules.conf" >"$MODULES_LOG" 2>&1 </dev/null 9>&- &
DEMO_PIDS+=("$!")
for _ in $(seq 50); do
  [ "$(grep -c '^line ' "$MODULES_LOG" 2>/dev/null)" = 2 ] && break
  sleep 0.1
done
BENCH_PORT=$(sed -n 's/^line bench //p' "$MODULES_LOG")
THERMO_PORT=$(sed -n 's/^line thermo //p' "$MODULES_LOG")
demo_point_serial "$RUN" "$BENCH_PORT" "$THERMO_PORT"
echo "Serial modules: the bench on $BENCH_PORT, thermometry on $THERMO_PORT (tab \"Сервис\"); log $MODULES_LOG."

echo
echo "Demo users (passwords are new at every start of the demo):"
DEMO_USERS=("$OPERATOR" "Инженер" "Администратор")
# Every start puts the demo's users and groups back with their rules (a store made by an
# older demo keeps what it was made with otherwise, and the administrator may have deleted a
# demo user); users, groups and cards added there stay. A store that cannot be readied so
# ends the demo with the tool's reason, and is left as it is: it holds what was added there.
DEMO_RULES=(--rules "$DEMO/userex-rules.sql")
if ! PASSWORDS=$("$BIN/wemdemousers" "${DEMO_RULES[@]}" "$RUN/users.fdb" "${DEMO_USERS[@]}"); then
  echo "demo: the users database $RUN/users.fdb could not be readied for the demo (wemdemousers said why above); it is left as it is, and the demo does not start" >&2
  exit 1
fi
echo "$PASSWORDS" | sed 's/^/  /'
echo "The demo's users and its groups \"Операторы\", \"Инженеры\" and \"Администраторы\" are back with the demo's rules (users, groups and cards added in $RUN/users.fdb are kept)."
echo "The plant serves its tags on 127.0.0.1:$PORT; its log is $PLANT_LOG."
echo

cd "$RUN"
if [ -n "$EDIT" ]; then
  # The template dialog ("Шаблон", Ctrl+T) lists the demo's templates: the setting
  # "TemplatesPath" of group [MainWindow] names their folder; the rest of the file stays as
  # the program left it.
  INI=$RUN/wem.ini
  touch "$INI"
  sed -i '/^\[MainWindow\]/,/^\[/{/^TemplatesPath=/d}' "$INI"
  if grep -q '^\[MainWindow\]' "$INI"; then
    sed -i "/^\[MainWindow\]/a TemplatesPath=$DEMO/templates/" "$INI"
  else
    printf '\n[MainWindow]\nTemplatesPath=%s/templates/\n' "$DEMO" >>"$INI"
  fi
  DEMO_SHOWN=Screens/Tabs/Trans/UK2/K2
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    SHOT=${WEM_DEMO_SCREENSHOT:-$RUN/demo.png}
    SECONDS_TO_RUN=${WEM_DEMO_SECONDS:-25}
    echo "No display: the project editor runs on a virtual X server for $SECONDS_TO_RUN s and shows the conveyor K2"
    echo "in the visual editor; the screenshot goes to $SHOT."
    shoot 1280x900 "$BIN/wemdemoshow" "$DEMO_SHOWN" -p "$RUN/elevator.vpr" 3</dev/null
    exit 0
  fi
  echo "The project editor opens on $RUN/elevator.vpr; F5 runs the edited project against the plant."
  echo "\"Отобразить\" in the tree's menu of a visual (such as $DEMO_SHOWN) shows it in the visual editor."
  "$BIN/wem" -p "$RUN/elevator.vpr" 9>&-
  exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  SHOT=${WEM_DEMO_SCREENSHOT:-$RUN/demo.png}
  SECONDS_TO_RUN=${WEM_DEMO_SECONDS:-25}
  echo "No display: running on a virtual X server for $SECONDS_TO_RUN s, where \"$OPERATOR\" presses \"Вход\" and logs in"
  echo "by himself; the screenshot goes to $SHOT."
  # The password reaches the program on its standard input (descriptor 3 here), never on
  # a command line that every user of the machine can read.
  OPERATOR_PASSWORD=$(printf '%s\n' "$PASSWORDS" | sed -n "s/^$OPERATOR: //p")
  EXIT_OPTION=()
  if [ "${WEM_DEMO_EXIT:-}" = 1 ]; then
    echo "Once logged in, \"$OPERATOR\" presses \"Выход\" and confirms; the station and the demo end with it."
    EXIT_OPTION=(--exit)
  fi
  shoot 1280x900 "$BIN/wemdemologin" "${EXIT_OPTION[@]}" "$OPERATOR" -p "$RUN/elevator.vpr" -r 1 3<<<"$OPERATOR_PASSWORD"
  exit 0
fi
echo "Press \"Вход\" in the program, choose \"$OPERATOR\" and type the password printed above."
"$BIN/wem" -p "$RUN/elevator.vpr" -r 1 9>&-
