# Sourced by scripts that drive the stand-alone application's window on a
# virtual display of their own, playing through a JACK server
# (tests/jack/standalone_jack_check.sh, bench/editor_cpu.sh). Needs Xvfb,
# xprop, xdotool and jack_lsp.
#
#   make_jack_home DIR           a scratch home in which the application
#                                opens its JACK device (the server's playback
#                                ports as its output) and its window at
#                                scale 1 with the keyboard shown
#   wait_for_jack_device SERVER  returns 1 when the application's ports do
#                                not appear in the server within 10 s
#   start_virtual_display WORK   starts a virtual display with room for the
#                                window at scale 1, exports DISPLAY, sets
#                                xvfb_pid; returns 1 when it does not start
#   wait_for_window PID          sets window to the application's visible
#                                window (titled Pumicelight) and reads its
#                                geometry; returns 1 when PID ends first or
#                                after 20 s
#   at X Y                       the screen point of a point of the design
#                                (the editor's coordinates: 1440 x 1056
#                                with the keyboard's row under the replica)
#   click X Y                    a click there
#   close_window                 a click on the title bar's close button

make_jack_home() {
  local home=$1
  mkdir -p "$home/.Pumicelight" "$home/.config/Application Support/Quillmere Studio/Pumicelight"
  cat > "$home/.Pumicelight/Pumicelight.settings" << 'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""/>
  </VALUE>
</PROPERTIES>
EOF
  echo '<PumicelightSettings editorScale="1.000" keysVisible="1"/>' \
    > "$home/.config/Application Support/Quillmere Studio/Pumicelight/settings.xml"
}

wait_for_jack_device() {
  local server=$1
  for _ in $(seq 50); do
    jack_lsp -s "$server" 2> /dev/null | grep -q '^Pumicelight:out_2$' && return 0
    sleep 0.2
  done
  return 1
}

start_virtual_display() {
  local work=$1
  # The server picks a free display number itself. The screen is tall enough
  # for the window at scale 1 with the keyboard's row under the replica.
  Xvfb -displayfd 4 -screen 0 1600x1200x24 -nolisten tcp -noreset 4> "$work/display" 2> "$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2> /dev/null || return 1
    sleep 0.1
  done
  [ -s "$work/display" ] || return 1
  export DISPLAY=":$(head -n 1 "$work/display")"
  # A bare X server has no window manager, and the framework's windows stop
  # on a missing atom that one would have made: make them here (kept, as
  # the server never resets).
  xprop -root -f _PL_WINDOW_MANAGER_ATOMS 32a -set _PL_WINDOW_MANAGER_ATOMS \
    "KWM_WIN_DECORATION,WM_CHANGE_STATE,WM_DELETE_WINDOW,WM_PROTOCOLS,WM_STATE,WM_TAKE_FOCUS,\
_KDE_NET_WM_WINDOW_TYPE_OVERRIDE,_MOTIF_WM_HINTS,_NET_FRAME_EXTENTS,_NET_WM_ALLOWED_ACTIONS,_NET_WM_PING,\
_NET_WM_STATE,_NET_WM_STATE_FULLSCREEN,_NET_WM_STATE_HIDDEN,_NET_WM_WINDOW_TYPE,_NET_WM_WINDOW_TYPE_COMBO,\
_NET_WM_WINDOW_TYPE_NORMAL,_NET_WORKAREA,_WIN_HINTS"
}

wait_for_window() {
  local pid=$1
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Pumicelight$' 2> /dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2> /dev/null || return 1
    sleep 0.2
  done
  [ -n "$window" ] || return 1
  # The wrapper's window: a 4-pixel border around its title bar and the
  # editor, which keeps the design's aspect ratio (with the keyboard's row,
  # as make_jack_home opens it).
  eval "$(xdotool getwindowgeometry --shell "$window")" # X Y WIDTH HEIGHT
  window_border=4
  editor_width=$((WIDTH - 2 * window_border))
  editor_top=$(awk -v w="$editor_width" -v h="$HEIGHT" -v b="$window_border" \
    'BEGIN { printf "%d", h - b - int(1056 * w / 1440 + 0.5) }')
}

at() {
  awk -v s="$editor_width" -v x="$1" -v y="$2" -v wx="$X" -v wy="$Y" -v t="$editor_top" -v l="$window_border" \
    'BEGIN { s /= 1440; printf "%d %d", wx + l + int(x * s + 0.5), wy + t + int(y * s + 0.5) }'
}

click() {
  xdotool mousemove $(at "$1" "$2") click 1
  sleep 0.4
}

close_window() {
  xdotool mousemove $((X + WIDTH - 14)) $((Y + 12)) click 1
}
