#!/bin/sh
# The demo's service program (elevator.Services.vpg), run at each login before the
# station connects: checks that the run folder given as its argument holds the demo's
# databases and notes the check in services.log there. A missing database ends it with
# exit status 1, and the strict group keeps the station unconnected.
run=${1:?usage: demo-service.sh RUN_FOLDER}
# Long enough that a station that did not wait for it would connect first.
sleep 0.2
for db in messages.fdb tags.fdb users.fdb production.fdb bunkers.fdb thermo.fdb; do
  if [ ! -f "$run/$db" ]; then
    echo "demo-service: $run/$db is missing" >&2
    exit 1
  fi
done
echo "$(date '+%Y-%m-%d %H:%M:%S') databases checked" >>"$run/services.log"
