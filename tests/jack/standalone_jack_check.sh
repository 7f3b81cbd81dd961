#!/usr/bin/env bash
# The stand-alone application in real time through a real JACK server, as a
# musician plays it: a private server with the dummy driver (48 kHz,
# 256-frame periods), the application on a virtual display of its own with a
# scratch home whose saved device setup names the JACK device, and our client
# pl_jack_phrase recording the application's outputs.
#
# The application's client must be "Pumicelight", with its two audio
# outputs and a MIDI input, midi_in. The right arrow steps to the organ.
# Notes come two ways: the computer keys play a phrase on the on-screen
# keyboard (no click on it first), each key held until the client has
# measured the note's pitch; then the client plays notes into the MIDI port
# and checks their pitch, and sends one note at eight samples across the
# period and checks that each sounds the same time after it was sent (the
# port's events reach the synthesizer at their sample, not a period at a
# time). Then the window is closed with its close button; the application
# must end with a zero status within 10 s, leaving the server without its
# ports, and the server must stop cleanly on request.
#
# Every recording must be finite and within +-1 (the client checks).
# Exit 77 (skipped) with a message when a program is missing, and in a
# sanitizer build.
#
#   standalone_jack_check.sh <pl_jack_phrase> <Pumicelight stand-alone binary>
#
# PL_JACK_KEEP=1 keeps the work folder with screenshots of the window.
set -uo pipefail

client=${1:?client}
app=${2:?stand-alone binary}

# The organ is the fifth patch of Keys, 68 steps after the first patch.
organ_steps=68
# Computer keys from the keyboard's lowest visible C (MIDI 48 when it opens)
# and the notes they play (K is the shortcut that hides the keyboard).
phrase="a:48 d:52 g:55 j:59 o:61 semicolon:64"

if [ -n "${PL_SANITIZER:-}" ]; then
  echo "SKIPPED: a ${PL_SANITIZER} sanitizer build; the application's JACK run is checked in the plain build"
  exit 77
fi
for program in jackd jack_lsp Xvfb xprop xdotool; do
  if ! command -v "$program" > /dev/null; then
    echo "SKIPPED: $program is not installed (scripts/setup installs jackd2, xvfb and xdotool)"
    exit 77
  fi
done
[ -x "$app" ] || { echo "FAIL: no stand-alone application at $app"; exit 1; }

source "$(dirname "$0")/jack_server.sh"
source "$(dirname "$0")/../support/standalone_window.sh"
server="pl-app-$(id -u)"
work=$(mktemp -d "${TMPDIR:-/tmp}/pl-jack-app-XXXXXX")
xvfb_pid=""
jackd_pid=""
window=""
app_pid=""
client_pid=""
cleanup() {
  [ -n "$client_pid" ] && kill -9 "$client_pid" 2> /dev/null
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2> /dev/null
  # The server on request, so that it takes its name out of JACK's registry
  # of servers (a handful of places, shared by every user of the machine).
  [ -n "$jackd_pid" ] && { stop_jack_server || kill -9 "$jackd_pid"; } 2> /dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
  if [ "${PL_JACK_KEEP:-}" = 1 ]; then echo "work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- jackd:"; tail -n 20 "$work/jackd.log"
  echo "--- application:"; grep -v "^ALSA lib" "$work/app.log" | tail -n 20
  exit 1
}

shot() {
  [ "${PL_JACK_KEEP:-}" = 1 ] && command -v import > /dev/null && import -window "$window" "$work/$1.png"
  return 0
}

export HOME="$work/home"
make_jack_home "$HOME"
start_virtual_display "$work" || fail "the virtual display did not start: $(cat "$work/xvfb.log")"

start_jack_server "$server" 256 "$work/jackd.log" || fail "the JACK server did not start"

JACK_DEFAULT_SERVER="$server" "$app" > "$work/app.log" 2>&1 &
app_pid=$!
wait_for_window "$app_pid" || fail "no window titled Pumicelight within 20 s"
wait_for_jack_device "$server" ||
  fail "the application did not open its JACK device (no Pumicelight:out_1/2)"
echo "the application plays through JACK: $(jack_lsp -s "$server" | grep '^Pumicelight:' | tr '\n' ' ')"
ports=$(jack_lsp -s "$server" -p -t Pumicelight:midi_in)
echo "$ports" | tr '\n\t' '  '; echo
echo "$ports" | grep -q "properties: input," && echo "$ports" | grep -q "raw midi" ||
  fail "the application's client has no MIDI input port midi_in"
sleep 1 # the first frames

# The organ: the replica takes the focus, then the right arrow steps.
click 216 600
xdotool key --delay 30 --repeat "$organ_steps" Right
sleep 1
shot organ

echo "== the phrase from the computer keys"
coproc listener { exec "$client" --server "$server" --target Pumicelight --mode listen --seconds 40; }
client_pid=$listener_PID
to_client=${listener[1]}
from_client=${listener[0]}
read -r -t 10 line <&"$from_client" || fail "the client did not start listening"
echo "$line"
[ "$line" = "listening to Pumicelight" ] || fail "the client could not listen to the application"
for pair in $phrase; do
  key=${pair%%:*}
  note=${pair##*:}
  xdotool keydown "$key"
  echo "$note" >&"$to_client"
  read -r -t 15 line <&"$from_client" || { xdotool keyup "$key"; fail "no measurement of note $note"; }
  echo "$line"
  [ "$note" = 61 ] && shot note
  xdotool keyup "$key"
  sleep 0.25
done
exec {to_client}>&-
while read -r -t 15 line; do echo "$line"; done <&"$from_client"
wait_for_exit "$client_pid" 15
client_status=$?
client_pid=""
[ $client_status -eq 0 ] || fail "the phrase from the computer keys failed its checks (status $client_status)"

echo "== notes through the MIDI port"
"$client" --server "$server" --target Pumicelight --mode pitch --notes 48,55,60,67,72 ||
  fail "the notes played into Pumicelight:midi_in failed their checks"
echo "== one note sent at eight samples across the period"
"$client" --server "$server" --target Pumicelight --mode timing --notes 60 ${PL_TIMING_WAV:+--wav "$PL_TIMING_WAV"} ||
  fail "the notes played into Pumicelight:midi_in are not played at their samples"

echo "== closing the window"
close_window
wait_for_exit "$app_pid" 10
app_status=$?
app_pid=""
[ $app_status -eq 124 ] && fail "the application is still running 10 s after its close button"
[ $app_status -eq 0 ] || fail "the application ended with status $app_status"
jack_lsp -s "$server" 2> /dev/null | grep -q '^Pumicelight:' && fail "the application's ports outlived it"
stop_jack_server || fail "the JACK server did not stop cleanly (status $?)"
echo "the application and the server stopped cleanly"
echo "PASS"
