#!/usr/bin/env bash
# Does a musician's session in Ardour 7 come back as they left it? Headless
# (ardour7-lua with the "None (Dummy)" backend), with ardour_session.lua:
#
#   1. a factory preset chosen through Ardour's preset mechanism, Filter 1
#      Cutoff then turned through the host (VST3: Ardour 7's Lua cannot reach
#      an LV2 plug-in's parameters), saved, closed, reopened by a new
#      process: the edit is still what plays and what the host shows, after
#      the host has read its parameters back and saved;
#   2. the same preset chosen straight after the plug-in is added, before a
#      single process cycle: it plays exactly as when chosen later.
#
#   ardour_session.sh lv2  <bundle> <uri>
#   ardour_session.sh vst3 <bundle>
#
# Exits 77 (ctest's "skipped") where Ardour or numpy is missing, or for a
# sanitizer build.
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
format=$1
bundle=$(readlink -f "$2")
uri=${3:-}
py=/usr/bin/python3
preset_label="BASS - Moose Wallow"
edit_value=0.7
# Ardour 7 gives Lua no way to an LV2 plug-in's parameters: the LV2 session
# keeps the preset unedited.
if [ "$format" = lv2 ]; then edit_value=-; fi

# shellcheck source=ardour_common.sh
. "$here/ardour_common.sh"
skip_unless_ardour_runs

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pl-ardour-session.XXXXXX")
trap '[ -n "${ARDOUR_SESSION_KEEP:-}" ] || rm -rf "$scratch"' EXIT
export TMPDIR=$scratch HOME=$scratch/home QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$scratch/xdg
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
write_export_preset "$HOME" || { echo "FAIL: cannot write the export preset"; exit 1; }

vst3dir=-
if [ "$format" = lv2 ]; then
  mkdir -p "$scratch/lv2"
  ln -s "$bundle" "$scratch/lv2/$(basename "$bundle")"
  export LV2_PATH=$scratch/lv2
  ident=$uri
else
  vst3dir=$scratch/vst3
  mkdir -p "$vst3dir"
  ln -s "$bundle" "$vst3dir/$(basename "$bundle")"
  ident=$vst3dir/$(basename "$bundle")
  let_plugin_age "$bundle"
  LD_LIBRARY_PATH=/usr/lib/ardour7 timeout -k 5 60 /usr/lib/ardour7/ardour-vst3-scanner -f "$ident" \
    > "$scratch/scan.log" 2>&1 || { echo "FAIL: Ardour's VST3 scanner failed"; cat "$scratch/scan.log"; exit 1; }
fi

# ardour NAME ARGS...: one Ardour process, its results in $scratch/NAME.log.
ardour() {
  local name=$1
  shift
  (cd "$scratch" && timeout -k 5 120 ardour7-lua "$here/ardour_session.lua" "$@") > "$scratch/$name.log" 2>&1 < /dev/null
  local rc=$?
  if [ $rc -ne 0 ] || ! grep -aq "^ASES finished=true" "$scratch/$name.log"; then
    echo "FAIL: Ardour ($name) exited with status $rc"
    grep -av "^ALSA lib" "$scratch/$name.log" | tail -15
    exit 1
  fi
}

# Case 1: preset, edit, save, reopen.
ardour edit-create create "$scratch/edit" "$format" "$ident" "$vst3dir" "$preset_label" 8 "$edit_value" \
  "$scratch/edit-export" "$PRESET_ID"
cp -r "$scratch/edit" "$scratch/edit-as-saved"
ardour edit-reopen reopen "$scratch/edit" "$format" "$vst3dir" "$scratch/edit-export" "$PRESET_ID"
# Case 2: the preset straight after insertion, and the same preset later.
ardour early create "$scratch/early" "$format" "$ident" "$vst3dir" "$preset_label" 0 - "$scratch/early-export" "$PRESET_ID"
ardour late create "$scratch/late" "$format" "$ident" "$vst3dir" "$preset_label" 8 - "$scratch/late-export" "$PRESET_ID"

"$py" "$here/ardour_session_verdict.py" "$format" "$scratch" "$edit_value"
