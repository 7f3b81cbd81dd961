#!/bin/sh
# Runs a test or benchmark program that needs an X display. Where there is
# none (a build machine, a terminal without X) the program gets a virtual
# one from xvfb-run for as long as it runs. Where there is one, it is used
# as it is: these programs paint into images and never open a window.
# Listing a test program's tests needs no display at all.
for arg in "$@"; do
    case "$arg" in
        --gtest_list_tests) exec "$@" ;;
    esac
done
if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi
if ! command -v xvfb-run > /dev/null 2>&1; then
    echo "with_display: no DISPLAY and no xvfb-run (scripts/setup installs xvfb)" >&2
    exit 1
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
