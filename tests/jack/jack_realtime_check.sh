#!/usr/bin/env bash
# Plays the LV2 plug-in in real time through a real JACK server: a private
# server with the dummy driver (48 kHz, 256-frame periods, no sound card and
# no real-time privileges needed), the plug-in in jalv (the console LV2
# host) and our client, pl_jack_phrase, which plays into the plug-in's MIDI
# input and records its audio output:
#
#   1. a phrase of single notes on an organ, each checked for its pitch;
#   2. sixteen notes of a heavy factory pad held for HOLD_SECONDS (default
#      20), the server's xruns counted and its DSP load reported. The count
#      is bounded at half the cycles (MAX_XRUNS, default 1875 of the 3750
#      in 20 s): a plug-in too slow for the period makes nearly every cycle
#      late, while on this two-core virtual machine the dummy driver's
#      wake-ups depend on the host: the same build made 0 to 21 cycles late
#      alone, 277 at the end of a whole `make test`, and 824 to 1209 in a
#      run where the host held the idle machine's processors back (the
#      server's load read 83-86 % for a pad that takes about half a core
#      offline). Finding the plug-in too slow is this check's job, not
#      measuring the host: bench/jack_load.sh reports the xruns and load;
#   3. jalv and the server shut down on request, each within 10 s and with
#      a zero exit status.
#
# Every recording must be finite and within +-1 (the client checks).
# Exit 77 (skipped) with a message when a program is missing.
#
#   jack_realtime_check.sh <pl_jack_phrase> <folder holding Pumicelight.lv2> <plug-in URI> <scratch home>
set -uo pipefail

client=${1:?client}
lv2_path=${2:?LV2 folder}
uri=${3:?plug-in URI}
scratch_home=${4:?scratch home}
hold_seconds=${HOLD_SECONDS:-20}
max_xruns=${MAX_XRUNS:-$((hold_seconds * 48000 / 256 / 2))}

# The factory programs by number: an organ with a clear fundamental and
# short tails for the pitches; "PADS - Aspen Gold", which costs the most
# processor time of the whole bank (offline, sixteen notes in high quality),
# for the load.
organ_program=68
pad_program=14

if [ -n "${PL_SANITIZER:-}" ]; then
  echo "SKIPPED: a ${PL_SANITIZER} sanitizer build; jalv would need the sanitizer runtime preloaded"
  exit 77
fi
for program in jackd jalv jack_lsp; do
  if ! command -v "$program" > /dev/null; then
    echo "SKIPPED: $program is not installed (scripts/setup installs jackd2 and jalv)"
    exit 77
  fi
done

source "$(dirname "$0")/jalv_session.sh"
server="pl-rt-$(id -u)"
work=$(mktemp -d)
jackd_pid=""
jalv_pid=""
cleanup() {
  exec 3>&- 2> /dev/null
  [ -n "$jalv_pid" ] && kill -9 "$jalv_pid" 2> /dev/null
  [ -n "$jackd_pid" ] && kill -9 "$jackd_pid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- jackd:"; tail -n 20 "$work/jackd.log"
  echo "--- jalv:"; grep -v "^ALSA lib" "$work/jalv.log" | tail -n 20
  exit 1
}

start_jalv_session "$server" 256 "$lv2_path" "$uri" "$scratch_home" "$work" ||
  fail "the plug-in's ports never appeared in the server"

status=0
use_program $organ_program
kill -0 "$jalv_pid" 2> /dev/null || fail "jalv ended on loading program $organ_program"
echo "== pitches (program $organ_program)"
"$client" --server "$server" --target pumicelight --mode pitch
result=$?
[ $result -eq 77 ] && fail "the client could not reach the plug-in"
[ $result -ne 0 ] && status=1

use_program $pad_program
kill -0 "$jalv_pid" 2> /dev/null || fail "jalv ended on loading program $pad_program"
echo "== $hold_seconds s of 16 held notes (program $pad_program)"
"$client" --server "$server" --target pumicelight --mode hold --seconds "$hold_seconds" \
  --notes 48,52,55,59,60,62,64,67,69,71,72,74,76,79,81,84 --max-xruns "$max_xruns"
result=$?
[ $result -eq 77 ] && fail "the client could not reach the plug-in"
[ $result -ne 0 ] && status=1

echo "== shutting down"
exec 3>&-
wait_for_exit "$jalv_pid" 10
jalv_status=$?
jalv_pid=""
[ $jalv_status -eq 0 ] || fail "jalv did not quit cleanly (status $jalv_status)"
stop_jack_server || fail "the JACK server did not stop cleanly (status $?)"
echo "jalv and the server stopped cleanly"

[ $status -eq 0 ] || fail "a check above failed"
echo "PASS"
