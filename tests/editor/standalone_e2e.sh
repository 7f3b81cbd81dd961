#!/bin/sh
# The stand-alone application as a user meets it, on a virtual display of
# its own: started with a scratch home and no sound card, its window waited
# for, replica controls clicked where the layout puts them at the window's
# scale, keys pressed, screenshots compared where the window must change,
# then closed with its close button; the settings file it leaves is checked.
#
# usage: standalone_e2e.sh <Pumicelight stand-alone binary>
# Exit 77 (skipped) when a program it needs is missing.
set -eu

app=${1:?usage: standalone_e2e.sh <stand-alone binary>}

if [ "${PL_E2E_INNER:-}" != 1 ]; then
    for tool in xvfb-run Xvfb xprop xdotool import convert compare; do
        if ! command -v "$tool" > /dev/null 2>&1; then
            echo "SKIPPED: $tool is not installed (scripts/setup installs xvfb, xdotool and imagemagick)"
            exit 77
        fi
    done
    [ -x "$app" ] || { echo "no stand-alone application at $app" >&2; exit 1; }
    # A screen tall enough for the window with the keyboard's row at scale 1.
    PL_E2E_INNER=1 exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp -noreset" "$0" "$@"
fi

# A bare X server has no window manager, and the framework's windows stop
# on a missing atom that one would have made: make them here (kept, as the
# server never resets).
xprop -root -f _PL_WINDOW_MANAGER_ATOMS 32a -set _PL_WINDOW_MANAGER_ATOMS \
    "KWM_WIN_DECORATION,WM_CHANGE_STATE,WM_DELETE_WINDOW,WM_PROTOCOLS,WM_STATE,WM_TAKE_FOCUS,\
_KDE_NET_WM_WINDOW_TYPE_OVERRIDE,_MOTIF_WM_HINTS,_NET_FRAME_EXTENTS,_NET_WM_ALLOWED_ACTIONS,_NET_WM_PING,\
_NET_WM_STATE,_NET_WM_STATE_FULLSCREEN,_NET_WM_STATE_HIDDEN,_NET_WM_WINDOW_TYPE,_NET_WM_WINDOW_TYPE_COMBO,\
_NET_WM_WINDOW_TYPE_NORMAL,_NET_WORKAREA,_WIN_HINTS"

work=$(mktemp -d "${TMPDIR:-/tmp}/pl-e2e-XXXXXX")
app_pid=
cleanup() {
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2> /dev/null; then kill "$app_pid" 2> /dev/null || true; fi
    if [ "${PL_E2E_KEEP:-}" = 1 ]; then echo "screenshots kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A scratch home: the settings file, the wrapper's settings and the owner
# file all land in it. No sound card: ALSA finds none and JACK no server.
export HOME="$work/home"
mkdir -p "$HOME"
settings="$HOME/.config/Application Support/Quillmere Studio/Pumicelight/settings.xml"

"$app" > "$work/app.log" 2>&1 &
app_pid=$!

window=
for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '^Pumicelight$' 2> /dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$app_pid" 2> /dev/null || fail "the application exited at start: $(cat "$work/app.log")"
    sleep 0.2
done
[ -n "$window" ] || fail "no window titled Pumicelight within 20 s"
sleep 1.5 # the first frames and the surface's first pass

eval "$(xdotool getwindowgeometry --shell "$window")" # X Y WIDTH HEIGHT
win_x=$X
win_y=$Y
win_w=$WIDTH
win_h=$HEIGHT

shot() { import -window "$window" "$work/$1.png"; }
window_height() { xdotool getwindowgeometry --shell "$window" | sed -n 's/^HEIGHT=//p'; }
# The window's height, waited for (up to 10 s) until it is the one given.
expect_height() { # name height
    for _ in $(seq 1 20); do
        [ "$(window_height)" = "$2" ] && break
        sleep 0.5
    done
    [ "$(window_height)" = "$2" ] || fail "$1: the window is $(window_height) high, not $2"
    echo "ok: $1 ($2 high)"
}

# The wrapper's window: a 4-pixel resizable border around its own title bar
# and the editor. The editor keeps the design's aspect ratio, so its width
# gives the scale and its height.
border=4
editor_w=$((win_w - 2 * border))
scale=$(awk -v w="$editor_w" 'BEGIN { printf "%.6f", w / 1440 }')
editor_left=$border
editor_top=$(awk -v w="$editor_w" -v h="$win_h" -v b="$border" 'BEGIN { printf "%d", h - b - int(920 * w / 1440 + 0.5) }')
echo "window $win_w x $win_h at $win_x,$win_y; editor $editor_w wide from ($editor_left, $editor_top) at scale $scale"

# A point of the design (content coordinates) on the screen.
at() { awk -v s="$scale" -v x="$1" -v y="$2" -v wx="$win_x" -v wy="$win_y" -v t="$editor_top" \
    -v l="$editor_left" 'BEGIN { printf "%d %d", wx + l + int(x * s + 0.5), wy + t + int(y * s + 0.5) }'; }
click() { xdotool mousemove $(at "$1" "$2") click 1; sleep 0.6; }

# How many pixels of a design rectangle differ between two screenshots.
changed() {
    geometry=$(awk -v s="$scale" -v x="$3" -v y="$4" -v w="$5" -v h="$6" -v t="$editor_top" -v l="$editor_left" \
        'BEGIN { printf "%dx%d+%d+%d", int(w * s), int(h * s), l + int(x * s + 0.5), t + int(y * s + 0.5) }')
    convert "$work/$1.png" -crop "$geometry" +repage "$work/a.png"
    convert "$work/$2.png" -crop "$geometry" +repage "$work/b.png"
    compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 | sed 's/[^0-9].*//' || true
}
# The window answers on its own time: under a sanitizer, or on a busy machine,
# a click can take more than the pause after it to show. So a region that must
# change is shot again until it has, for up to 10 s, before the check fails;
# the last shot stands as the "after" picture for the next step.
expect_changed() { # name before after x y w h [fewest pixels, default 20]
    for _ in $(seq 1 20); do
        n=$(changed "$2" "$3" "$4" "$5" "$6" "$7")
        [ "${n:-0}" -gt "${8:-20}" ] && break
        sleep 0.5
        shot "$3"
    done
    [ "${n:-0}" -gt "${8:-20}" ] || fail "$1: the region did not change ($n pixels)"
    echo "ok: $1 ($n pixels changed)"
}
expect_same() {
    n=$(changed "$2" "$3" "$4" "$5" "$6" "$7")
    [ "${n:-0}" -le 20 ] || fail "$1: the region changed ($n pixels)"
    echo "ok: $1 unchanged"
}

# The editor, not the framework's generic one: the header's logo text and a
# replica are there. (The generic editor is a list of sliders on grey.)
shot start
# The header's top colour (0xff131418) just under the wrapper's title bar, where the
# framework's generic editor would show its grey.
pixel=$(convert "$work/start.png" -crop "1x1+$((editor_left + 700))+$((editor_top + 1))" +repage \
    -format '%[fx:int(255*r+0.5)],%[fx:int(255*g+0.5)],%[fx:int(255*b+0.5)]' info:)
case "$pixel" in
    1[89],19,2[34] | 1[89],20,2[34]) echo "ok: the header is there ($pixel)" ;;
    *) fail "no header under the title bar (pixel $pixel)" ;;
esac

# The shortcuts work from the start, before anything is clicked.
xdotool key Right
sleep 0.8
shot launch_arrow
expect_changed "the right arrow steps patches before any click" start launch_arrow 472 10 268 34 4

# A section button: FILTER (the fifth, section 4) lights and the page display shows its page.
click 524 310
shot section
expect_changed "FILTER button lit" launch_arrow section 472 292 104 36
expect_changed "page display shows the new page" launch_arrow section 32 352 172 52
expect_same "keyboard place untouched" launch_arrow section 14 792 1412 122

# A knob drag: pot 1, up by 60 design pixels; its display and arc follow.
set -- $(at 314 437)
xdotool mousemove "$1" "$2" mousedown 1
for step in 1 2 3 4 5 6; do
    xdotool mousemove "$1" $(( $2 - step * 10 ))
    sleep 0.05
done
xdotool mouseup 1
sleep 0.8
shot knob
expect_changed "knob 1 moved" section knob 228 408 172 86
expect_changed "display 1 shows the new value" section knob 228 352 172 52

# HOLD: the main display says so.
click 1092 310
shot hold
expect_changed "HOLD shows on the main display" knob hold 32 664 172 92

# The keys chip opens the keyboard in a row of its own under the macros: the
# window grows by that row (136 design pixels), and the macros still show.
keys_h=$(awk -v h="$win_h" -v s="$scale" 'BEGIN { printf "%d", h + int(1056 * s + 0.5) - int(920 * s + 0.5) }')
click 922 27
expect_height "the window grows by the keyboard's row" "$keys_h"
sleep 0.5
shot keys
expect_changed "keys chip active" hold keys 884 11 76 32
expect_same "the macros still show" hold keys 14 792 1412 122

# Playing from the computer keyboard with no click on the keys first: hold
# "a", the lowest visible C (the keys start at x 124: panel 14 + margin 14 +
# OCT buttons 86 + gap 10, 29 white keys; the keyboard's row from y 926).
xdotool keydown a
sleep 0.5
shot key_a
expect_changed "a holds the lowest C" keys key_a 130 1014 30 18
expect_same "the C an octave up stays up" keys key_a 441 1014 30 18
xdotool keyup a
sleep 0.4
shot key_a_up

# K hides the keyboard while it shows, and brings it back.
xdotool key k
expect_height "k hides the keyboard" "$win_h"
xdotool key k
expect_height "k shows the keyboard again" "$keys_h"

# After the browser has been open, the computer keys play at once again.
xdotool key b
sleep 0.8
xdotool key Escape
sleep 0.8
shot after_browser
xdotool keydown a
sleep 0.5
shot key_a_again
expect_changed "a plays after the browser closed" after_browser key_a_again 130 1014 30 18
xdotool keyup a
sleep 0.4

# Next patch with the right arrow once the replica has the focus again.
click 216 600
shot before_arrow
xdotool key Right
sleep 0.8
shot arrow
expect_changed "patch chip shows the next patch" before_arrow arrow 472 10 268 34 4
expect_changed "patch display shows the next patch" before_arrow arrow 400 716 140 44

# Close as a user does: the title bar's close button.
xdotool mousemove $((win_x + win_w - 14)) $((win_y + 12)) click 1
for _ in $(seq 1 50); do
    kill -0 "$app_pid" 2> /dev/null || break
    sleep 0.2
done
if kill -0 "$app_pid" 2> /dev/null; then fail "the application is still running after its close button"; fi
wait "$app_pid" || true
app_pid=

[ -f "$settings" ] || fail "no settings file at $settings"
expected_scale=$(awk -v w="$editor_w" 'BEGIN { printf "%.3f", w / 1440 }')
grep -q "editorScale=\"$expected_scale\"" "$settings" || fail "editorScale is not $expected_scale: $(cat "$settings")"
grep -q 'keysVisible="1"' "$settings" || fail "keysVisible is not 1: $(cat "$settings")"
echo "ok: settings $(tr -d '\n' < "$settings")"
echo "PASS"
