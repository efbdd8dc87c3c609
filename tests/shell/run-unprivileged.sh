#!/bin/sh
# Runs a test program as the unprivileged user nobody, for whom a root-owned folder
# really is read-only. It runs from a copy in /tmp, with the FTP server script beside
# it, since the build may lie where nobody cannot go (root's home). Started by any
# other user, it runs the program as it is.
set -eu
program=$1
server_script=$2
shift 2
if [ "$(id -u)" != 0 ]; then
    exec "$program" "$@"
fi
copy=$(mktemp -d /tmp/vat-unprivileged.XXXXXX)
trap 'rm -rf "$copy"' EXIT
cp "$program" "$server_script" "$copy"/
chmod 755 "$copy"
cd "$copy"
VAT_FTP_SERVER_SCRIPT="$copy/$(basename "$server_script")" \
    runuser -p -u nobody -- "$copy/$(basename "$program")" "$@"
