# shellcheck shell=bash
# What the station's log tells the demo without a display, sourced by demo.sh. There the
# station's boxes are answered by nobody: a project that did not load, or a question of
# the project's loader, would hold the station on its box until the demo's timer ran out.
#
# The log is written in CP1251, an entry as "dd.MM.yyyy hh:mm:ss: ", the line "<< sender >>",
# the message (which may hold empty lines itself) and an empty line.

# The text a start added to the log, from the size the log had before it, as UTF-8.
demo_log_added() { # log, its size before the start
  tail -c +$(($2 + 1)) "$1" 2>/dev/null | iconv -f CP1251 -t UTF-8 2>/dev/null
}

# Reads log text on standard input. Where the log says that the station waits on a box that
# nobody answers, prints why (naming the log given) and the log's words, and is true: for
# "Проект не загружен", the entry up to its first empty line; for a loader's question
# ("Прервать загрузку?" ends it), the whole entry, which names the page and its line. False
# where it says neither. The first of them in the log decides.
demo_log_stuck() { # the log's path, for the words printed
  awk -v logfile="$1" '
    /^[0-9][0-9]\.[0-9][0-9]\.[0-9][0-9][0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]: $/ {
      message = ""
      sender = 1
      next
    }
    sender {
      sender = 0
      if ($0 ~ /^<< .* >>$/)
        next
    }
    /Проект не загружен/ {
      print "The program did not load its project; its log " logfile " says:"
      print
      while ((getline line) > 0 && line != "")
        print line
      found = 1
      exit
    }
    { message = message $0 "\n" }
    /Прервать загрузку\?$/ {
      print "The program asks \"Прервать загрузку?\" as it loads its project, and nobody answers here; its log " logfile " says:"
      printf "%s", message
      found = 1
      exit
    }
    END { exit !found }'
}

# Looks at the log every SECONDS until what the start added says that the station waits on
# a box that nobody answers, then ends (true). Meant to run as a background job of its own
# and to be ended by SIGTERM while it looks: it takes its pause with it, where the pause's
# sleep would otherwise run on after the demo has ended.
demo_log_watch() { # the log, its size before the start, seconds between looks
  trap 'kill $(jobs -p) 2>/dev/null; wait; exit 0' TERM
  until demo_log_added "$1" "$2" | demo_log_stuck "$1" >/dev/null; do
    sleep "$3" &
    wait $!
  done
}
