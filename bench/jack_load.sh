#!/usr/bin/env bash
# The LV2 plug-in's cost in a real JACK server, by hand (not part of
# `make test` or `make bench`; run it on a quiet machine):
#
#   bench/jack_load.sh [build folder] [program] [seconds]
#
# For 128- and 256-frame periods at 48 kHz, in normal and high quality, it
# starts a private JACK server with the dummy driver, loads the plug-in in
# jalv on a factory program (default 14, "PADS - Aspen Gold", the costliest
# of the bank offline), holds
# sixteen notes for the given seconds (default 20) with tests/jack's client
# and prints the xruns the server reported and its DSP load (mean and
# highest of samples taken ten times a second), one row a setting.
set -uo pipefail

build=${1:-build}
program=${2:-14}
seconds=${3:-20}
uri=https://quillmere.invalid/plugins/pumicelight
client=$build/tests/pl_jack_phrase
lv2_path=$build/source/processor/Pumicelight_artefacts/RelWithDebInfo/LV2

for program_name in jackd jalv jack_lsp; do
  command -v "$program_name" > /dev/null || { echo "$program_name is not installed (scripts/setup)"; exit 1; }
done
[ -x "$client" ] || { echo "no $client: build the tests first"; exit 1; }
[ -d "$lv2_path/Pumicelight.lv2" ] || { echo "no LV2 bundle in $lv2_path"; exit 1; }

source "$(dirname "$0")/../tests/jack/jalv_session.sh"
work=$(mktemp -d)
trap 'exec 3>&- 2>/dev/null; [ -n "${jalv_pid:-}" ] && kill -9 $jalv_pid 2>/dev/null; [ -n "${jackd_pid:-}" ] && kill -9 $jackd_pid 2>/dev/null; rm -rf "$work"' EXIT

echo "| period | quality | xruns in ${seconds} s | DSP load mean | DSP load max |"
echo "|---|---|---|---|---|"
for period in 128 256; do
  for quality in normal high; do
    home=$work/home-$quality
    settings="$home/.config/Application Support/Quillmere Studio/Pumicelight"
    mkdir -p "$settings"
    echo "<PumicelightSettings highQuality=\"$([ $quality = high ] && echo 1 || echo 0)\"/>" > "$settings/settings.xml"

    # Short: with a server name of 24 characters (pl-bench-PID-128-normal)
    # jackd starts but no client reaches it; 16 are fine.
    server="plb-$$-$period-${quality:0:1}"
    start_jalv_session "$server" "$period" "$lv2_path" "$uri" "$home" "$work" || { echo "jalv did not start"; exit 1; }
    use_program "$program"

    line=$("$client" --server "$server" --target pumicelight --mode hold --seconds "$seconds" \
      --notes 48,52,55,59,60,62,64,67,69,71,72,74,76,79,81,84 --max-xruns 1000000 | grep '^held')
    # "held 16 notes for 20.0 s: N xruns (...), DSP load mean A %, max B %"
    xruns=$(sed -n 's/.*: \([0-9]*\) xruns.*/\1/p' <<< "$line")
    mean=$(sed -n 's/.*mean \([0-9.]*\) %.*/\1/p' <<< "$line")
    max=$(sed -n 's/.*max \([0-9.]*\) %.*/\1/p' <<< "$line")
    echo "| $period | $quality | ${xruns:-?} | ${mean:-?} % | ${max:-?} % |"

    exec 3>&-
    wait $jalv_pid
    jalv_pid=""
    kill -TERM $jackd_pid
    wait $jackd_pid
    jackd_pid=""
  done
done
