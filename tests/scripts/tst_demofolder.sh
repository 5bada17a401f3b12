#!/usr/bin/env bash
# The demo's run folder over two starts: the first copies the shipped demo and points it
# at that start's plant, terminals and programs; between the starts the engineer saves an
# edited page, an edited report and edited settings; the second start keeps those edits
# and still points the kept copy at its own plant, terminals and programs.
set -euo pipefail
ROOT=$1
source "$ROOT/scripts/demofolder.sh"
DEMO=$ROOT/demo
RUN=$(mktemp -d)
trap 'rm -rf "$RUN"' EXIT

failures=0
check() { # description, command...
  local what=$1
  shift
  if ! "$@"; then
    echo "FAIL: $what"
    failures=$((failures + 1))
  fi
}
# The value of a property of the object of that class and name, as the page holds it.
property() { # page, class, name, property
  sed -n "/<object class=\"$2\" name=\"$3\"[ \/>]/,/<object \|<\/object>/ s|.*<property propname=\"$4\">\([^<]*\)</property>.*|\1|p" "$RUN/$1"
}
equals() { [ "$1" = "$2" ] || { echo "  \"$1\" is not \"$2\""; return 1; }; }

start() { # plant port, bench terminal, thermometry terminal, program folder
  demo_copy_reports "$DEMO" "$RUN"
  demo_copy_settings "$DEMO" "$RUN"
  demo_copy_project "$DEMO" "$RUN"
  demo_point_project "$RUN" "$1" "$4/demo-service.sh" "$4/wemdemohelp"
  demo_point_serial "$RUN" "$2" "$3"
}
pointed() { # plant port, bench terminal, thermometry terminal, program folder as XML, as it is
  check "the plant's port" equals "$(property elevator.Providers.vpg KvBusClient TagServer hostPort)" "$1"
  check "the bench line's terminal" equals "$(property elevator.Providers.vpg ComPort Bench portName)" "$2"
  check "the thermometry line's terminal" equals "$(property elevator.Providers.vpg ComPort Thermo portName)" "$3"
  check "the service program" \
    equals "$(property elevator.Services.vpg CServiceUnit CheckDatabases getAppName)" "$4/demo-service.sh"
  check "the folder the service program checks" \
    equals "$(property elevator.Services.vpg CServiceUnit CheckDatabases getParams)" "$RUN"
  check "the help program" equals "$(property elevator.Screens.vpg VisProcessCtrl Help cmdLine)" "$4/wemdemohelp"
  check "the help program's folder in the external programs" grep -qxF "Path=${5:-$4}/" "$RUN/extprocs.ini"
  check "no placeholder is left" \
    bash -c '! grep -l ">\(SERVICE_SCRIPT\|DEMO_RUN\|HELP_PROGRAM\|BENCH_PORT\|THERMO_PORT\)<\|=HELP_FOLDER$" "$@"' \
    grep "$RUN"/*.vpg "$RUN"/*.vpr "$RUN/extprocs.ini"
}

start 17420 /dev/pts/3 /dev/pts/4 /opt/wem/bin
pointed 17420 /dev/pts/3 /dev/pts/4 /opt/wem/bin
for page in "${DEMO_PAGES[@]}"; do
  check "the page $page is copied" test -f "$RUN/$page"
done
for ini in trends.ini tags_list.ini logger.ini; do
  check "the settings file $ini is copied as shipped" cmp -s "$DEMO/$ini" "$RUN/$ini"
done
check "the journal report opens on the day of the copy" \
  grep -qF "<property propname=\"date\">$(date +%d.%m.%Y)</property>" "$RUN/reports/journal.xml"
check "no copy is left half-made" bash -c '[ -z "$(find "$1" -name "*.part")" ]' check "$RUN"
check "the reports' settings are copied" cmp -s "$DEMO/reports/reports.ini" "$RUN/reports/reports.ini"

# The engineer's saves: the program writes the pages anew (here a caption changed and the
# bench line's port emptied, which the program writes as an empty element), a report
# template and the trend sets.
sed -i 's|<property propname="winCaption">Справка элеватора</property>|<property propname="winCaption">Справка (правка)</property>|' \
  "$RUN/elevator.Screens.vpg"
sed -i '/<object class="ComPort" name="Bench">/,/<\/object>/ s|<property propname="portName">[^<]*</property>|<property propname="portName"/>|' \
  "$RUN/elevator.Providers.vpg"
echo '<!-- saved by the designer -->' >>"$RUN/reports/journal.xml"
printf "[Set]\nname=1\n" >"$RUN/trends.ini"
cp "$RUN/reports/journal.xml" "$RUN/journal.saved"

# A path with the characters XML and sed treat apart.
start 17555 /dev/pts/7 /dev/pts/8 '/srv/a&b|c<d>'
check "the edited page is kept" grep -qF '<property propname="winCaption">Справка (правка)</property>' \
  "$RUN/elevator.Screens.vpg"
check "the edited report is kept" cmp -s "$RUN/journal.saved" "$RUN/reports/journal.xml"
check "the edited trend sets are kept" equals "$(cat "$RUN/trends.ini")" "$(printf "[Set]\nname=1")"
check "the program's folder is escaped in the page" \
  grep -qF '<property propname="cmdLine">/srv/a&amp;b|c&lt;d&gt;/wemdemohelp</property>' "$RUN/elevator.Screens.vpg"
pointed 17555 /dev/pts/7 /dev/pts/8 '/srv/a&amp;b|c&lt;d&gt;' '/srv/a&b|c<d>'

# An object the engineer renamed is told, not silently left on the old value.
sed -i 's|<object class="ComPort" name="Thermo">|<object class="ComPort" name="Termo">|' "$RUN/elevator.Providers.vpg"
check "a renamed object is told" \
  bash -c 'source "$1"; demo_point_serial "$2" /dev/pts/1 /dev/pts/2 2>&1 >/dev/null | grep -qF "has no property \"portName\" of ComPort \"Thermo\""' \
  check "$ROOT/scripts/demofolder.sh" "$RUN"
sed -i 's|<object class="ComPort" name="Termo">|<object class="ComPort" name="Thermo">|' "$RUN/elevator.Providers.vpg"

# Removing a page brings the shipped one back, pointed at this start.
rm "$RUN/elevator.Services.vpg"
start 17556 /dev/pts/9 /dev/pts/10 /opt/wem/bin
check "a removed page comes back" \
  equals "$(property elevator.Services.vpg CServiceUnit CheckDatabases getAppName)" /opt/wem/bin/demo-service.sh

if [ "$failures" -ne 0 ]; then
  echo "$failures checks of the demo folder failed"
  exit 1
fi
echo "every check of the demo folder passed"
