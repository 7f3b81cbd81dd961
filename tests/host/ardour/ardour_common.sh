# ardour_common.sh: sourced by the Ardour checks.
#
# Without a DISPLAY the framework's windowing connects to ":0.0", and on a
# test machine a virtual server the GUI tests start and stop comes and goes
# there (they pick the first free number): a plug-in that latched onto one
# took Ardour down with it when it went. A display that cannot exist keeps
# the plug-in headless, as Ardour is.
export DISPLAY=:none

# write_export_preset HOME writes the export preset the checks render with (a
# 32-bit float WAV at the session's rate, nothing added or trimmed) into
# HOME's Ardour configuration; its id is $PRESET_ID, its format's $FORMAT_ID.
PRESET_ID=3c1f0b52-7a4e-4c55-9f0e-a1d0c0ffee02
FORMAT_ID=3c1f0b52-7a4e-4c55-9f0e-a1d0c0ffee01

write_export_preset() {
local HOME=$1
mkdir -p "$HOME/.config/ardour7/export" || return 1
cat > "$HOME/.config/ardour7/export/ardour-check-float.format" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<ExportFormatSpecification name="ardour-check float WAV" id="$FORMAT_ID" with-cue="false" with-toc="false" with-mp4chaps="false" command="" analyse="false" soundcloud-upload="false">
  <Encoding id="F_WAV" type="T_Sndfile" extension="wav" name="WAV" has-sample-format="true" channel-limit="256"/>
  <SampleRate rate="SR_Session"/>
  <SRCQuality quality="SRC_SincBest"/>
  <EncodingOptions>
    <Option name="sample-format" value="SF_Float"/>
    <Option name="dithering" value="D_None"/>
    <Option name="tag-metadata" value="false"/>
    <Option name="tag-support" value="false"/>
    <Option name="broadcast-info" value="false"/>
  </EncodingOptions>
  <Processing>
    <Normalize enabled="false" loudness="false" dbfs="0" lufs="-23" dbtp="-1"/>
    <Silence>
      <Start><Trim enabled="false"/><Add enabled="false"><Duration format="Timecode" hours="0" minutes="0" seconds="0" frames="0"/></Add></Start>
      <End><Trim enabled="false"/><Add enabled="false"><Duration format="Timecode" hours="0" minutes="0" seconds="0" frames="0"/></Add></End>
    </Silence>
  </Processing>
</ExportFormatSpecification>
EOF
cat > "$HOME/.config/ardour7/export/ardour-check.preset" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="$PRESET_ID" name="ardour-check float WAV">
  <ExportFormat id="$FORMAT_ID"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="0"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="1"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
EOF
}

# Ardour trusts its VST3 scan cache only when the cache is newer than the
# plug-in, to the second: a scan in the same second as the build that linked
# the plug-in is taken as stale, and the plug-in goes unlisted. Let a freshly
# built plug-in age past that second before scanning it.
let_plugin_age() {
  local newest
  newest=$(find -L "$1" -type f -printf '%T@\n' 2> /dev/null | sort -n | tail -1)
  while [ -n "$newest" ] && [ "$(date +%s)" -le "$(printf '%.0f' "$newest")" ]; do
    sleep 0.5
  done
}

# skip_unless_ardour_runs: exits 77 (ctest's "skipped"), saying why, where
# Ardour 7 or the numpy the checks measure with is missing, or for a
# sanitizer build, whose plug-in needs its runtime preloaded. Then keeps
# Ardour off its AVX-512 mixing, for the reason given inside.
skip_unless_ardour_runs() {
  if [ ! -x /usr/bin/ardour7-lua ]; then
    echo "SKIPPED: Ardour 7 is not installed (apt-get install ardour to run this check)"
    exit 77
  fi
  if ! /usr/bin/python3 -c 'import numpy' 2> /dev/null; then
    echo "SKIPPED: python3-numpy is not installed (the check measures the export with it)"
    exit 77
  fi
  if [ -n "${PL_SANITIZER:-}" ]; then
    echo "SKIPPED: a ${PL_SANITIZER} sanitizer build; Ardour would need the sanitizer runtime preloaded"
    exit 77
  fi

  # On a CPU with AVX-512, Ardour 7.3 mixes with its AVX-512 routines, and
  # those overrun the buffer they mix into: while the two buffers are aligned
  # differently they step in vectors of 4 or 8 samples without looking at how
  # many are left, so up to 7 samples land past the end. An export mixes each
  # master-bus channel from its delay line into a buffer of one engine cycle;
  # when those two sit 16 and 48 bytes past a 64-byte boundary, every cycle
  # adds 4 samples onto the header of the next heap block, and Ardour aborts in
  # glibc's heap checks ("corrupted size vs. prev_size", "double free or
  # corruption", ...) once it frees its export objects. Where the buffers land
  # depends only on the heap's history, so the plug-in loaded merely changes
  # the odds: Ardour's own instrument and synthv1 crash every time with that
  # layout too. Keeping Ardour on its AVX and FMA routines (Ardour's
  # ARDOUR_FPU_FLAGS: flush-to-zero, denormals-are-zero, SSE, SSE2, AVX, FMA)
  # lets the check judge the plug-in instead of that fault. A value set by the
  # caller is left alone.
  if [ -z "${ARDOUR_FPU_FLAGS:-}" ] && grep -qw avx512f /proc/cpuinfo 2> /dev/null; then
    export ARDOUR_FPU_FLAGS=$((0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x40))
    echo "note: ARDOUR_FPU_FLAGS=$ARDOUR_FPU_FLAGS keeps Ardour off its AVX-512 mixing routines"
  fi
}
