#!/bin/sh
# Runs a test program with a home of its own, empty for this run and removed after it: tests
# run side by side (ctest -j), and what one writes under its home (settings, the office kit's
# profile, caches, the trash) must neither meet another's nor be left for the next.
#   tests/own-home.sh PROGRAM [ARGUMENTS...]
set -eu
home=$(mktemp -d "${TMPDIR:-/tmp}/vat-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
mkdir "$home/Desktop"
mkdir -m 700 "$home/runtime"
export HOME="$home" XDG_RUNTIME_DIR="$home/runtime"
# the other XDG folders follow HOME, also for a test that moves HOME again
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME
status=0
"$@" || status=$?
exit "$status"
