#!/bin/sh
# Runs a program under an Xvfb display of its own (1280x800, 24 bits):
#   tests/xvfb-run.sh PROGRAM [ARGUMENTS...]
# Xvfb picks the free display number itself (-displayfd) and holds it from then on, so tests
# started together never share one; `xvfb-run -a` looks at /tmp's lock files first and, with
# many started at once, runs two programs on one display or gives up.
set -eu
dir=$(mktemp -d "${TMPDIR:-/tmp}/vat-xvfb.XXXXXX")
xvfb=
cleanup() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The server accepts every cookie in its file; the client looks one up by display number,
# so the number's entry is added once Xvfb has told it.
cookie=$(mcookie)
: >"$dir/auth"
xauth -q -f "$dir/auth" add :0 . "$cookie"
mkfifo "$dir/display"
# -noreset: the server does not start over when its last client leaves (a probe of the
# display, a short-lived tool), so a client connecting at that moment is not turned away.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset -auth "$dir/auth" \
    3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xvfb=$!
display=
read -r display <"$dir/display" || true
if [ -z "$display" ]; then
    echo "xvfb-run.sh: Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
fi
xauth -q -f "$dir/auth" add ":$display" . "$cookie"

status=0
DISPLAY=":$display" XAUTHORITY="$dir/auth" "$@" || status=$?
exit "$status"
