#!/bin/sh
# Runs a test program as the unprivileged user nobody, for whom a root-owned folder
# really is read-only. It runs from a copy in /tmp, with the FTP server script (and the
# probe plugin named by VAT_INSTALLED_PROBE) beside it, since the build may lie where
# nobody cannot go (root's home). With VAT_UNDER_XVFB=1 it runs under a display of its
# own, made by that user (tests/xvfb-run.sh). Started by any other user, it runs the program
# as it is.
set -eu
xvfb_run=$(dirname "$0")/../xvfb-run.sh
program=$1
server_script=$2
shift 2
under_xvfb=${VAT_UNDER_XVFB:-0}
if [ "$(id -u)" != 0 ]; then
    if [ "$under_xvfb" = 1 ]; then
        exec "$xvfb_run" "$program" "$@"
    fi
    exec "$program" "$@"
fi
copy=$(mktemp -d /tmp/vat-unprivileged.XXXXXX)
trap 'rm -rf "$copy"' EXIT
cp "$program" "$server_script" "$xvfb_run" "$copy"/
if [ -n "${VAT_INSTALLED_PROBE:-}" ]; then
    cp "$VAT_INSTALLED_PROBE" "$copy"/
    VAT_INSTALLED_PROBE="$copy/$(basename "$VAT_INSTALLED_PROBE")"
    export VAT_INSTALLED_PROBE
fi
chmod 755 "$copy"
chmod -R a+rX "$copy"
cd "$copy"
export VAT_FTP_SERVER_SCRIPT="$copy/$(basename "$server_script")"
if [ "$under_xvfb" = 1 ]; then
    runuser -p -u nobody -- "$copy/xvfb-run.sh" "$copy/$(basename "$program")" "$@"
else
    runuser -p -u nobody -- "$copy/$(basename "$program")" "$@"
fi
