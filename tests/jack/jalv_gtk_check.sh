#!/usr/bin/env bash
# The plug-in in jalv's GTK front end, on a display:
#
#   1. Does an LV2 host that asks learn every value the plug-in plays? With
#      its generic controls (jalv.gtk3 -g) jalv asks (patch:Get) as they
#      open, and with -d prints every message between plug-in and controls.
#      After instantiation, and after a preset, every parameter the bundle
#      declares must have been told (patch:Set), with the values that play,
#      not the declared defaults.
#   2. Does the editor in jalv's window take the keys without a click into
#      it first? K, typed once it is open, shows the keyboard, which the
#      settings file then remembers.
#
#   jalv_gtk_check.sh LV2_FOLDER URI HOME
#
# Needs a display (run through support/with_display.sh), jackd and jalv;
# skipped without them or for a sanitizer build.
set -uo pipefail

lv2_path=$(realpath "${1:?LV2 folder}")
uri=${2:?plug-in URI}
home=${3:?scratch home}
py=/usr/bin/python3

if [ -n "${PL_SANITIZER:-}" ]; then
  echo "SKIPPED: a ${PL_SANITIZER} sanitizer build; jalv would need the sanitizer runtime preloaded"
  exit 77
fi
for program in jackd jalv.gtk3 xdotool; do
  if ! command -v "$program" > /dev/null; then
    echo "SKIPPED: $program is not installed (scripts/setup installs jackd2, jalv and xdotool)"
    exit 77
  fi
done

source "$(dirname "$0")/jack_server.sh"
server="pl-gtk-$(id -u)"
work=$(mktemp -d)
jackd_pid=""
# A server killed outright leaves its entry in JACK's shared registry, and
# after a few of those no server starts on the machine: end it as asked.
cleanup() {
  [ -n "$jackd_pid" ] && stop_jack_server > /dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
start_jack_server "$server" 256 "$work/jackd.log" || { echo "FAIL: the JACK server did not start"; tail -n 20 "$work/jackd.log"; exit 1; }
mkdir -p "$home"

# run_jalv NAME [jalv options]: jalv for a few seconds, its dump in WORK/NAME.log.
run_jalv() {
  local name=$1
  shift
  JACK_DEFAULT_SERVER="$server" LV2_PATH="$lv2_path" HOME="$home" \
    timeout -s INT 8 jalv.gtk3 -g -d -n pumicelight "$@" "$uri" > "$work/$name.log" 2>&1
  return 0
}

run_jalv fresh
# The preset of factory program 68, an organ, as a state folder jalv loads.
preset=$work/preset
mkdir -p "$preset"
cat > "$preset/manifest.ttl" <<TTL
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .
<state.ttl> a pset:Preset ; lv2:appliesTo <$uri> ; rdfs:seeAlso <state.ttl> .
TTL
cat > "$preset/state.ttl" <<TTL
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .
@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .
<> a pset:Preset ; lv2:appliesTo <$uri> ;
  state:state [ <$uri:Program> "68"^^xsd:int ] .
TTL
run_jalv preset -l "$preset"

"$py" - "$lv2_path" "$work/fresh.log" "$work/preset.log" <<'PY'
import glob, re, sys

lv2_path, logs = sys.argv[1], sys.argv[2:]
ttl = open(glob.glob(lv2_path + "/*.lv2/dsp.ttl")[0]).read()
defaults = {m.group(1): float(m.group(2)) for m in
            re.finditer(r"plug:(\w+)\n\ta lv2:Parameter ;(?:\n\t[^\n]*)*?\n\tlv2:default ([-0-9.e]+)", ttl)}
failed = False
told_by_log = []
for log in logs:
    text = open(log, errors="replace").read()
    told = {}
    for name, value in re.findall(r"patch:property <[^>]*:(\w+)> ;\s*patch:value \"([^\"]+)\"", text):
        told[name] = float(value)
    missing = sorted(set(defaults) - set(told))
    name = log.rsplit("/", 1)[-1]
    if not defaults or missing:
        print("FAIL %s: %d of %d parameters never told to the host: %s" %
              (name, len(missing), len(defaults), ", ".join(missing[:10])))
        failed = True
    else:
        print("ok   %s: all %d parameters told to the host" % (name, len(defaults)))
    told_by_log.append(told)
# Factory patch 0 and the organ are sounds of their own, not the declared
# defaults, and not each other.
fresh, preset = told_by_log
for what, told in (("fresh", fresh), ("preset", preset)):
    own = sum(1 for k in defaults if k in told and abs(told[k] - defaults[k]) > 1e-6)
    if own < 20:
        print("FAIL %s: only %d values differ from the declared defaults" % (what, own))
        failed = True
changed = sum(1 for k in defaults if k in fresh and k in preset and abs(fresh[k] - preset[k]) > 1e-6)
if changed < 20:
    print("FAIL the preset's values are not what the host was told (%d differ from the first sound's)" % changed)
    failed = True
else:
    print("ok   after the preset the host was told its values (%d differ from the first sound's)" % changed)
sys.exit(1 if failed else 0)
PY
values_status=$?

# 2. The keys. The settings file lies in the scratch home's own folder.
settings="$home/.config/Application Support/Quillmere Studio/Pumicelight/settings.xml"
rm -f "$settings"
JACK_DEFAULT_SERVER="$server" LV2_PATH="$lv2_path" HOME="$home" \
  jalv.gtk3 -n pumicelight "$uri" > "$work/editor.log" 2>&1 &
jalv_pid=$!
window=""
for _ in $(seq 60); do
  window=$(xdotool search --onlyvisible --name '^Pumicelight$' 2> /dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.25
done
keys_status=1
if [ -z "$window" ]; then
  echo "FAIL the editor's window never appeared in jalv"
else
  sleep 2 # as a musician would, once the window is there
  xdotool key k
  for _ in $(seq 20); do
    grep -q 'keysVisible="1"' "$settings" 2> /dev/null && keys_status=0 && break
    sleep 0.25
  done
  if [ $keys_status -eq 0 ]; then
    echo "ok   K typed into jalv's window showed the keyboard, without a click"
  else
    echo "FAIL K typed into jalv's window did nothing (the editor did not have the keys)"
  fi
fi
kill "$jalv_pid" 2> /dev/null
wait "$jalv_pid" 2> /dev/null
[ $values_status -eq 0 ] && [ $keys_status -eq 0 ]
