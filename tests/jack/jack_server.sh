# Sourced by the real-time checks and bench/jack_load.sh: a private JACK
# server with the dummy driver, and waiting for a process to end.
#
#   start_jack_server SERVER PERIOD LOG
#
# starts the server (48 kHz, PERIOD frames, no sound card, no real-time
# privileges needed) with its output in LOG, sets jackd_pid, and returns 1
# when it does not answer within 10 s. No client may start a server of its
# own from here on (one started by a client while ours is still coming up
# would take the name).
#
# JACK keeps a machine-wide registry of eight servers, and a server that was
# killed outright (a test cut short, a session ended) leaves its entry
# there; a new server reclaims only an entry of its own name. So each check
# runs under a name of its own that stays the same from run to run, and
# when the registry is full of entries no live server holds (no jackd runs
# at all), it is cleared once and the start tried again.
start_jack_server() {
  local server=$1 period=$2 log=$3 attempt
  export JACK_NO_START_SERVER=1
  for attempt in 1 2; do
    jackd -n "$server" -d dummy -r 48000 -p "$period" > "$log" 2>&1 &
    jackd_pid=$!
    for _ in $(seq 100); do
      jack_lsp -s "$server" > /dev/null 2>&1 && return 0
      kill -0 "$jackd_pid" 2> /dev/null || break
      sleep 0.1
    done
    kill -0 "$jackd_pid" 2> /dev/null && return 1
    wait "$jackd_pid" 2> /dev/null
    if [ $attempt -eq 1 ] && grep -q "Too many servers already active" "$log" && ! pgrep -x jackd > /dev/null; then
      rm -f /dev/shm/jack-shm-registry
      continue
    fi
    return 1
  done
  return 1
}

# Stops the server started above: 0 when it ended cleanly within 10 s, else
# its exit status (124 when it did not end).
stop_jack_server() {
  kill -TERM "$jackd_pid"
  wait_for_exit "$jackd_pid" 10
  local status=$?
  jackd_pid=""
  return $status
}

# Waits up to $2 seconds for process $1 (a child of this shell) to end; its
# exit status, or 124 when it is still running.
wait_for_exit() {
  local pid=$1 seconds=$2
  for _ in $(seq $((seconds * 10))); do
    if ! kill -0 "$pid" 2> /dev/null; then
      wait "$pid"
      return $?
    fi
    sleep 0.1
  done
  return 124
}
