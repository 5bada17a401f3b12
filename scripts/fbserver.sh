#!/usr/bin/env bash
# A Firebird 3 server of the tests' own, beside anything else on the machine.
#
#   fbserver.sh start <folder>   starts it; <folder> (empty or new) keeps its
#                                configuration, security database, lock files and log
#   fbserver.sh stop <folder>    stops the server started there and removes the folder
#
# The server listens on 127.0.0.1 only, on port 3050 or the next free one, and knows one
# user, SYSDBA, with a random password. "start" writes <folder>/env (readable by its owner
# only): shell lines that export WEM_FB_SERVER ("127.0.0.1/<port>"), WEM_FB_USER and
# WEM_FB_PASSWORD for the tests; it prints the server's address, never the password.
set -euo pipefail

FB_LIB=${FB_LIB:-$(ls -d /usr/lib/*/firebird/3.0 2>/dev/null | head -n 1 || true)}
FB_SERVER_BIN=${FB_SERVER_BIN:-/usr/sbin/firebird}
ISQL=${ISQL:-isql-fb}

die() {
  echo "fbserver.sh: $*" >&2
  exit 1
}

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Runs a command that sees the private instance in <folder>: its configuration, security
# database and lock files.
in_instance() {
  local dir=$1
  shift
  FIREBIRD="$dir/root" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp" "$@"
}

start() {
  local dir=$1
  [ -x "$FB_SERVER_BIN" ] || die "no Firebird server at $FB_SERVER_BIN (package firebird3.0-server)"
  [ -d "$FB_LIB/plugins" ] || die "no Firebird plugins under $FB_LIB"
  command -v "$ISQL" >/dev/null || die "no $ISQL (package firebird3.0-utils)"
  mkdir -p "$dir"
  [ ! -e "$dir/pid" ] || die "$dir holds a server already"
  dir=$(cd "$dir" && pwd)
  umask 077
  mkdir -p "$dir/root" "$dir/lock" "$dir/tmp"

  local port=3050
  while port_in_use "$port"; do
    port=$((port + 1))
    [ "$port" -lt 3150 ] || die "no free port from 3050 to 3149"
  done

  # The instance's root: our configuration, the system's plugins and messages. The
  # character sets module is found under the root but refuses to work through a link.
  local f
  for f in plugins UDF firebird.msg plugins.conf; do
    if [ -e "$FB_LIB/$f" ]; then ln -sfn "$FB_LIB/$f" "$dir/root/$f"; fi
  done
  mkdir -p "$dir/root/intl"
  cp "$FB_LIB/intl/libfbintl.so" "$FB_LIB/intl/fbintl.conf" "$dir/root/intl/"
  cat >"$dir/root/firebird.conf" <<EOF
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $port
SecurityDatabase = $dir/security3.fdb
UdfAccess = None
EOF
  cat >"$dir/root/databases.conf" <<EOF
security.db = $dir/security3.fdb
EOF

  # A security database of our own with a SYSDBA whose password nobody else knows. The
  # password goes to isql on its input, not on its command line.
  local password
  password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  [ ${#password} -eq 32 ] || die "could not make a password"
  if ! in_instance "$dir" "$ISQL" -q -b >"$dir/setup.log" 2>&1 <<EOF
create database '$dir/security3.fdb';
EOF
  then
    cat "$dir/setup.log" >&2
    die "could not create the security database"
  fi
  if ! in_instance "$dir" "$ISQL" -q -b -user SYSDBA "$dir/security3.fdb" >>"$dir/setup.log" 2>&1 <<EOF
create user SYSDBA password '$password' using plugin Srp;
commit;
EOF
  then
    cat "$dir/setup.log" >&2
    die "could not set the password of SYSDBA"
  fi

  # Through env, so that $! is the server itself.
  env FIREBIRD="$dir/root" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp" "$FB_SERVER_BIN" \
    </dev/null >"$dir/server.log" 2>&1 &
  local pid=$!
  echo "$pid" >"$dir/pid"

  cat >"$dir/env" <<EOF
export WEM_FB_SERVER=127.0.0.1/$port
export WEM_FB_USER=SYSDBA
export WEM_FB_PASSWORD=$password
EOF

  # Ready when a client can attach through it and use WIN1251; the attachment names the
  # server's process, which tells our server from anything else that took the port.
  local answer="" i
  for i in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    if port_in_use "$port"; then
      answer=$("$ISQL" -q 2>>"$dir/setup.log" <<EOF || true
create database '127.0.0.1/$port:$dir/check.fdb' user 'SYSDBA' password '$password';
set list on;
select mon\$server_pid as server_pid, cast('ok' as varchar(2) character set win1251) as win1251
  from mon\$attachments where mon\$attachment_id = current_connection;
drop database;
EOF
)
      [ -n "$answer" ] && break
    fi
    sleep 0.1
  done
  if ! grep -Eq "SERVER_PID +$pid\$" <<<"$answer"; then
    cat "$dir/server.log" "$dir/setup.log" >&2 || true
    stop "$dir" >/dev/null 2>&1 || true
    die "the Firebird server did not come up on 127.0.0.1/$port"
  fi
  echo "Firebird server for the tests: 127.0.0.1/$port (process $pid, folder $dir)"
}

stop() {
  local dir=$1
  [ -d "$dir" ] || return 0
  if [ -f "$dir/pid" ]; then
    local pid
    pid=$(cat "$dir/pid")
    # Only the server this folder started, and only while that process is still it.
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null \
      && tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "^$FB_SERVER_BIN"; then
      kill -TERM "$pid" 2>/dev/null || true
      local i
      for i in $(seq 1 150); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null || true
      fi
    fi
  fi
  rm -rf "$dir"
}

case "${1:-}" in
  start) [ $# -eq 2 ] || die "usage: fbserver.sh start <folder>"; start "$2" ;;
  stop) [ $# -eq 2 ] || die "usage: fbserver.sh stop <folder>"; stop "$2" ;;
  *) die "usage: fbserver.sh start|stop <folder>" ;;
esac
