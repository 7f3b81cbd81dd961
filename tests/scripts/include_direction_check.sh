#!/usr/bin/env bash
# scripts/include-direction on made-up trees, then on the real one: it must
# name every include that points the wrong way (between the top folders and
# between dsp's blocks) and nothing else, and pass source/ as it is.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
script="$here/../../scripts/include-direction"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

put() { mkdir -p "$(dirname "$work/$1")"; printf '%s\n' "$2" >> "$work/$1"; }

# A tree whose includes all point the right way, or are not ours.
put bad/params/P.h '#include <vector>'
put bad/dsp/engine/E.cpp '#include "dsp/core/Control.h"'
put bad/surface/S.cpp '#include "dsp/engine/EngineDisplay.h"'
put bad/editor/W.cpp '#include "processor/PluginProcessor.h"'
put bad/processor/R.cpp '#include "surface/Surface.h"'
put bad/surface/T.cpp '#include "SurfaceLocal.h"'
cp -r "$work/bad" "$work/good"
"$script" "$work/good" 2> "$work/good.out" || { echo "FAIL: a tree in order was refused:"; cat "$work/good.out"; exit 1; }

# Three wrong ones among them.
put bad/surface/S.cpp '#include "processor/PluginProcessor.h"'
put bad/processor/R.cpp '#  include "editor/PluginEditor.h"'
put bad/dsp/core/C.h '#include "dsp/voice/Voice.h"'
if "$script" "$work/bad" 2> "$work/bad.out"; then
  echo "FAIL: includes against the order passed"; exit 1
fi
for expected in "source/surface/S.cpp:2: surface includes processor/PluginProcessor.h" \
                "source/processor/R.cpp:2: processor includes editor/PluginEditor.h" \
                "source/dsp/core/C.h:1: dsp/core includes dsp/voice/Voice.h" \
                "3 include(s)"; do
  grep -qF "$expected" "$work/bad.out" || { echo "FAIL: not reported: $expected"; cat "$work/bad.out"; exit 1; }
done

"$script" || { echo "FAIL: source/ has includes against the order"; exit 1; }
echo "include direction: checked"
