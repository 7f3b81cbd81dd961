# Sourced by tests/jack/jack_realtime_check.sh and bench/jack_load.sh: a
# private JACK server with the dummy driver and the plug-in in jalv.
source "$(dirname "${BASH_SOURCE[0]}")/jack_server.sh"

#   start_jalv_session SERVER PERIOD LV2_PATH URI HOME WORK
#
# starts the server (48 kHz, PERIOD frames) and jalv as client "pumicelight"
# with its commands read from a pipe held open on descriptor 3 (jalv quits
# when it closes), logs in WORK/jackd.log and WORK/jalv.log; sets jackd_pid
# and jalv_pid. Returns 1 when the plug-in's ports do not appear in 30 s.
start_jalv_session() {
  local server=$1 period=$2 lv2_path=$3 uri=$4 home=$5 work=$6
  lv2_path=$(realpath "$lv2_path") # lilv takes only absolute folders
  # jalv starts once our server answers, so that it joins ours.
  start_jack_server "$server" "$period" "$work/jackd.log" || return 1
  mkdir -p "$home"
  rm -f "$work/commands"
  mkfifo -m 600 "$work/commands"
  # The console host needs no display, but the plug-in's framework opens
  # one when it can (":0" when DISPLAY is unset), and a display that goes
  # away under it (another test's virtual one) ends jalv. A name that no
  # display has keeps it headless.
  DISPLAY=":none" JACK_DEFAULT_SERVER="$server" LV2_PATH="$lv2_path" HOME="$home" \
    jalv -n pumicelight "$uri" < "$work/commands" > "$work/jalv.log" 2>&1 &
  jalv_pid=$!
  exec 3> "$work/commands"
  for _ in $(seq 120); do
    jack_lsp -s "$server" 2> /dev/null | grep -q '^pumicelight:in$' && return 0
    kill -0 "$jalv_pid" 2> /dev/null || return 1
    sleep 0.25
  done
  return 1
}

# Loads factory program $1 through its LV2 preset (jalv pauses the plug-in
# while it restores) and gives it a moment.
use_program() {
  printf 'preset %s:preset%03d\n' "${uri:?}" $(($1 + 1)) >&3
  sleep 2
}
