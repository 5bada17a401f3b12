#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
source "$(dirname "$0")/common.sh"
wem_install
wem_build
cd "$WEM_BUILD"

# The database tests run once more against a Firebird server of their own
# (scripts/fbserver.sh), which goes when the run ends, whatever the end.
fb_folder=$(mktemp -d "${TMPDIR:-/tmp}/wem-fbserver-XXXXXX")
trap 'bash "$WEM_ROOT/scripts/fbserver.sh" stop "$fb_folder"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
bash "$WEM_ROOT/scripts/fbserver.sh" start "$fb_folder"
source "$fb_folder/env"

QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" "$@"
