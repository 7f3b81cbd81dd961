#!/usr/bin/env bash
# The editor's cost on the message thread, by hand (not part of `make test`
# or `make bench`; run it on a quiet machine):
#
#   bench/editor_cpu.sh [build folder] [seconds]
#
# Runs the stand-alone application at scale 1 on a virtual display of its
# own, playing through a private JACK server with the dummy driver (48 kHz,
# 256-frame periods), so the meters, the voice strip and the geyser move as
# they do for a musician. It steps to "Crested Pool", a pad whose geyser
# erupts on its own every few seconds for each held voice, and reads the
# processor time of the application's message thread (its main thread) from
# /proc/PID/task/PID/stat over the given seconds (default 10):
#
#   idle    the window open, nothing playing;
#   active  a chord of three notes played on the computer keys and kept by
#           HOLD, with ERUPT clicked every 2.5 s so that the geyser the
#           editor shows keeps erupting.
#
# Prints one row a state: the message thread's share of one core, and the
# whole process's for comparison; then how often the ERUPT button was lit
# during the active run (read from the screen with ImageMagick, when it is
# installed). PL_BENCH_KEEP=1 keeps screenshots of the window.
set -uo pipefail

build=${1:-build}
seconds=${2:-10}
app=$build/source/processor/Pumicelight_artefacts/RelWithDebInfo/Standalone/Pumicelight
# "Crested Pool" is the 21st pad, 20 steps after the first patch.
pad_steps=20

for program in jackd jack_lsp Xvfb xprop xdotool; do
  command -v "$program" > /dev/null || { echo "$program is not installed (scripts/setup)"; exit 1; }
done
[ -x "$app" ] || { echo "no stand-alone application at $app: build it first"; exit 1; }

here=$(dirname "$0")
source "$here/../tests/jack/jack_server.sh"
source "$here/../tests/support/standalone_window.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/pl-editor-cpu-XXXXXX")
xvfb_pid=""
jackd_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2> /dev/null
  [ -n "$jackd_pid" ] && kill -9 "$jackd_pid" 2> /dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
  if [ "${PL_BENCH_KEEP:-}" = 1 ]; then echo "work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() {
  echo "$*"
  exit 1
}

# Processor time (user + system, clock ticks) of thread $2 of process $1:
# fields 14 and 15 of its stat line, counted after the name in parentheses.
thread_ticks() {
  sed 's/^.*) //' "/proc/$1/task/$2/stat" | awk '{ print $12 + $13 }'
}
process_ticks() {
  sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}
ticks_per_second=$(getconf CLK_TCK)

# Prints a row for state $1 measured over $seconds.
measure() {
  local thread_before process_before thread_after process_after start end
  thread_before=$(thread_ticks "$app_pid" "$app_pid")
  process_before=$(process_ticks "$app_pid")
  start=$(date +%s.%N)
  sleep "$seconds"
  thread_after=$(thread_ticks "$app_pid" "$app_pid")
  process_after=$(process_ticks "$app_pid")
  end=$(date +%s.%N)
  awk -v state="$1" -v t=$((thread_after - thread_before)) -v p=$((process_after - process_before)) \
    -v hz="$ticks_per_second" -v s="$start" -v e="$end" \
    'BEGIN { printf "| %s | %.1f %% | %.1f %% |\n", state, 100 * t / hz / (e - s), 100 * p / hz / (e - s) }'
}

shot() {
  [ "${PL_BENCH_KEEP:-}" = 1 ] && command -v import > /dev/null && import -window "$window" "$work/$1.png"
  return 0
}

export HOME="$work/home"
make_jack_home "$HOME"
start_virtual_display "$work" || fail "the virtual display did not start"
start_jack_server "pl-editor-cpu-$$" 256 "$work/jackd.log" || fail "the JACK server did not start"
JACK_DEFAULT_SERVER="pl-editor-cpu-$$" "$app" > "$work/app.log" 2>&1 &
app_pid=$!
wait_for_window "$app_pid" || fail "no window"
wait_for_jack_device "pl-editor-cpu-$$" || fail "the application did not open its JACK device"
[ "$editor_width" = 1440 ] || fail "the editor is $editor_width wide, not at scale 1"

click 216 600 # the replica takes the focus
xdotool key --delay 30 --repeat "$pad_steps" Right
sleep 5
shot idle

echo "| state (${seconds} s, scale 1) | message thread | whole process |"
echo "|---|---|---|"
measure idle

# The chord, kept by HOLD (the computer keys play wherever the window's focus is).
click 1092 310 # HOLD
xdotool keydown a keydown d keydown g # C, E and G: a new chord under HOLD
sleep 0.3
xdotool keyup a keyup d keyup g
sleep 3 # the pad's attack
shot active_1
# The pad's geysers erupt on their own, one voice's every 5 s or so, but the
# editor shows only the newest voice's, which may keep still for half a
# minute: ERUPT ("the geyser, now") every 2.5 s keeps one erupting. Each
# click also claims the controller, as touching any replica control does.
(
  for _ in $(seq $((seconds * 2 / 5))); do
    xdotool mousemove $(at 1346 685) click 1
    sleep 2.5
  done
) &
clicker_pid=$!
# While measuring, the ERUPT button (lit while the geyser erupts) is read
# from the display every half second: reading the screen goes through the
# X server, not the application.
if command -v import > /dev/null; then
  (
    for _ in $(seq $((seconds * 2))); do
      import -window "$window" -crop "124x42+$((window_border + 1284))+$((editor_top + 664))" +repage \
        -colorspace gray -format '%[fx:int(mean*1000)]\n' info: 2> /dev/null
      sleep 0.5
    done > "$work/erupt"
  ) &
  sampler_pid=$!
fi
measure active
shot active_2
wait "$clicker_pid"
click 1092 310 # HOLD off lets go of the chord
if [ -n "${sampler_pid:-}" ]; then
  wait "$sampler_pid"
  # The unlit button's level is the most common reading.
  unlit=$(sort "$work/erupt" | uniq -c | sort -rn | awk 'NR == 1 { print $2 }')
  echo "ERUPT lit in $(awk -v u="$unlit" '$1 > u + 20' "$work/erupt" | wc -l) of $(wc -l < "$work/erupt") readings during the active run"
fi

close_window
wait_for_exit "$app_pid" 10 || echo "(the application did not end cleanly on its close button)"
app_pid=""
stop_jack_server || echo "(the JACK server did not stop cleanly)"
