#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
source "$(dirname "$0")/common.sh"
wem_install
wem_build
cd "$WEM_BUILD/bin"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running under xvfb-run."
  exec xvfb-run -a ./wem "$@"
fi
exec ./wem "$@"
