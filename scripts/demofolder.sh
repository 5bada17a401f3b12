# The demo's run folder, sourced by demo.sh. What the engineer keeps there (the project's
# pages, the report templates, the settings files) is copied from demo/ only where it is
# missing, so that what was saved with --edit or --designer stays; what changes from start
# to start (the plant's port, the serial terminals, the paths of our programs) is written
# into the kept copy at every start. Removing the run folder starts again from the shipped
# demo.

# Copies a file where the run folder lacks it, through a temporary beside it: a copy cut
# short never passes for a kept file at the next start. With sed arguments, the copy is
# what sed makes of the file.
demo_copy_missing() { # source, target, sed arguments...
  local source=$1 target=$2
  shift 2
  [ -f "$target" ] && return 0
  if [ $# -gt 0 ]; then
    sed "$@" "$source" >"$target.part"
  else
    cp "$source" "$target.part"
  fi
  mv "$target.part" "$target"
}

# The project is kept by pages: the root file and one file per top-level part.
DEMO_PAGES=(elevator.vpr elevator.Providers.vpg elevator.Equipment.vpg elevator.Screens.vpg elevator.Services.vpg)

demo_copy_project() { # demo folder, run folder
  local demo=$1 run=$2 page
  mkdir -p "$run"
  for page in "${DEMO_PAGES[@]}"; do
    demo_copy_missing "$demo/$page" "$run/$page"
  done
}

# The report templates beside the project; a template copied gets the day of the copy as
# its date, so the journal report opens on the day the demo first ran.
demo_copy_reports() { # demo folder, run folder
  local demo=$1 run=$2 file target
  mkdir -p "$run/reports"
  for file in "$demo/reports/"*; do
    target=$run/reports/$(basename "$file")
    case $file in
      *.xml) demo_copy_missing "$file" "$target" \
        "s|<property propname=\"date\">01.01.2026</property>|<property propname=\"date\">$(date +%d.%m.%Y)</property>|" ;;
      *) demo_copy_missing "$file" "$target" ;;
    esac
  done
}

# The settings files: the trend sets ("Графики"), the tag groups ("Архив") and the
# external programs of "Настройка", which the program changes as it runs, and the log
# filter "logger.ini", which the engineer does.
demo_copy_settings() { # demo folder, run folder
  local demo=$1 run=$2 ini
  for ini in trends.ini tags_list.ini extprocs.ini logger.ini; do
    demo_copy_missing "$demo/$ini" "$run/$ini"
  done
}

# A text as the value of an XML element.
demo_xml() {
  printf '%s' "$1" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g'
}

# A text as the replacement of a sed command whose delimiter is "|".
demo_sed_text() {
  printf '%s' "$1" | sed -e 's/[\\|&]/\\&/g'
}

# Writes the value into the property of the object of that class and name in a page of
# the run folder. The program writes an object's properties before its children, so the
# property is looked for up to the object's first child or end; an empty value it writes
# as an empty element. A page where it is not found (the engineer renamed the object) is
# told, and the start goes on.
demo_set_property() { # page file, class, object name, property, value
  local page=$1 class=$2 name=$3 property=$4 element
  element="<property propname=\"$property\">$(demo_xml "$5")</property>"
  local range="/<object class=\"$class\" name=\"$name\"[ \/>]/,/<object \|<\/object>/"
  sed -i -e "$range s|<property propname=\"$property\"/>|<property propname=\"$property\"></property>|" \
    -e "$range s|<property propname=\"$property\">[^<]*</property>|$(demo_sed_text "$element")|" "$page"
  if ! sed -n "$range p" "$page" | grep -qF "$element"; then
    echo "demo: $(basename "$page") has no property \"$property\" of $class \"$name\"; it is not written" >&2
  fi
}

# The plant's port, the service program with the run folder it checks, and the help
# window behind the tool strip's "Справка", written into the kept project and settings.
demo_point_project() { # run folder, plant port, service program, help program
  local run=$1 port=$2 service=$3 help=$4
  demo_set_property "$run/elevator.Providers.vpg" KvBusClient TagServer hostPort "$port"
  demo_set_property "$run/elevator.Services.vpg" CServiceUnit CheckDatabases getAppName "$service"
  demo_set_property "$run/elevator.Services.vpg" CServiceUnit CheckDatabases getParams "$run"
  demo_set_property "$run/elevator.Screens.vpg" VisProcessCtrl Help cmdLine "$help"
  # "Внешние программы" keeps the folder of the help program.
  local folder
  folder=$(demo_sed_text "$(dirname "$help")/")
  [ -f "$run/extprocs.ini" ] && sed -i "/^\[wemdemohelp\]/,/^\[/ s|^Path=.*|Path=$folder|" "$run/extprocs.ini"
  return 0
}

# The pseudo-terminals of this start's module simulator as the ports of the two lines.
demo_point_serial() { # run folder, bench terminal, thermometry terminal
  demo_set_property "$1/elevator.Providers.vpg" ComPort Bench portName "$2"
  demo_set_property "$1/elevator.Providers.vpg" ComPort Thermo portName "$3"
}
