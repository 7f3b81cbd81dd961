#!/usr/bin/env bash
# Plays a built plug-in in Ardour 7 without a display or sound card, as a
# musician's session would (ardour_check.sh beside this file: a new session,
# a MIDI track with the plug-in, a chord at time 0 and a melody, an export),
# several times, once with the export a few engine cycles after loading and
# once straight after it. Fails on a crash, a silent export or a lost chord.
#
#   run_ardour_check.sh lv2  <bundle> <uri>
#   run_ardour_check.sh vst3 <bundle>
#
# ARDOUR_CHECK_REPEAT (default 2) sets the runs per settling time. Exits 77
# (ctest's "skipped") where Ardour or the Python it measures with is missing,
# or for a sanitizer build, whose plug-in needs its runtime preloaded.
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
format=$1
bundle=$2
uri=${3:-}
repeat=${ARDOUR_CHECK_REPEAT:-2}
# The chord alone plays for the first two seconds; its level in any export
# that kept it is far above this.
min_chord_rms=0.005
# The Python that ardour_check.sh measures with (the system's, where Debian's
# numpy is), not whichever python3 comes first on the PATH.
py=/usr/bin/python3

# shellcheck source=ardour_common.sh
. "$here/ardour_common.sh"
skip_unless_ardour_runs

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pl-ardour.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch

failures=0
for settle in 8 0; do
  for run in $(seq 1 "$repeat"); do
    out=$scratch/$format-$settle-$run.wav
    if [ "$format" = lv2 ]; then
      line=$(ARDOUR_CHECK_SETTLE_CYCLES=$settle "$here/ardour_check.sh" lv2 "$bundle" "$uri" "$out")
    else
      line=$(ARDOUR_CHECK_SETTLE_CYCLES=$settle "$here/ardour_check.sh" vst3 "$bundle" "$out")
    fi
    rc=$?
    verdict=$("$py" -c '
import json, sys
r = json.loads(sys.argv[1])
problems = []
if r.get("error"): problems.append(r["error"])
if r.get("chord_rms", 0.0) < float(sys.argv[2]): problems.append("the chord at time 0 is missing (rms %s)" % r.get("chord_rms"))
print("; ".join(problems))' "$line" "$min_chord_rms" 2>&1)
    if [ "$rc" -ne 0 ] || [ -n "$verdict" ]; then
      echo "FAIL $format, export $settle cycles after loading, run $run (exit $rc): $verdict"
      echo "$line"
      tail -20 "$out.log" 2> /dev/null
      failures=$((failures + 1))
    else
      echo "ok   $format, export $settle cycles after loading, run $run"
    fi
  done
done
exit $((failures > 0))
