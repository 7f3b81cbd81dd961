#!/bin/sh
# Runs a test or benchmark program that needs an X display. Where there is
# none (a build machine, a terminal without X) the program gets a virtual
# one of its own for as long as it runs. Where there is one, it is used as it
# is: these programs paint into images and never open a window.
# Listing a test program's tests needs no display at all.
#
# The virtual server picks a free display number itself (-displayfd), so
# programs started at the same moment, from this build or another one on the
# same machine, never race for a number as xvfb-run -a can.
for arg in "$@"; do
    case "$arg" in
        --gtest_list_tests) exec "$@" ;;
    esac
done
if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi
if ! command -v Xvfb > /dev/null 2>&1; then
    echo "with_display: no DISPLAY and no Xvfb (scripts/setup installs xvfb)" >&2
    exit 1
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/with_display.XXXXXX")
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$scratch/display" 2> "$scratch/log" &
server=$!
trap 'kill $server 2> /dev/null; wait $server 2> /dev/null; rm -rf "$scratch"' EXIT
trap 'exit 130' INT TERM

# The server writes its display number once it accepts connections.
waited=0
while [ ! -s "$scratch/display" ]; do
    if ! kill -0 $server 2> /dev/null || [ $waited -ge 1000 ]; then
        echo "with_display: the virtual display did not start:" >&2
        cat "$scratch/log" >&2
        exit 1
    fi
    sleep 0.01
    waited=$((waited + 1))
done
DISPLAY=":$(head -n 1 "$scratch/display")"
export DISPLAY
"$@"
