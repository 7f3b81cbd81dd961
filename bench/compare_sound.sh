#!/usr/bin/env bash
# Compares the sound of two builds, for a change to how the engine computes:
# the loudness of every factory patch (the audition's phrases) and a set of
# renders in both qualities, sample by sample.
#
#   bench/compare_sound.sh BASE_BUILD NEW_BUILD [PATCHES]
#
# BASE_BUILD and NEW_BUILD are build folders (each with tools/pumicelight-audition
# and tools/pumicelight-render); PATCHES is a comma-separated list of factory
# numbers to render (default: a dozen across the categories). Prints the
# largest loudness difference and each render's largest sample difference,
# its level difference and whether it holds a NaN; exits with 1 when a
# patch's loudness moved by more than 0.1 LU or a render holds a NaN.
set -euo pipefail
base=${1:?base build folder}
new=${2:?new build folder}
patches=${3:-0,33,70,101,140,175,210,250,290,330,400,480}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for side in base new; do
  build=$base
  [ "$side" = new ] && build=$new
  "$build/tools/pumicelight-audition" > "$work/$side.audition" &
done
wait

# Columns: n name... LUFS peak ...; the name may hold spaces, so LUFS is the
# eighth field from the end.
status=0
if ! awk 'FNR == 1 { next }
     NR == FNR { lufs[$1] = $(NF - 7); next }
     ($1 in lufs) { d = $(NF - 7) - lufs[$1]; if (d < 0) d = -d; n++;
                    if (n == 1 || d > worst) { worst = d; at = $1 }
                    if (d > 0.1) over++ }
     END { printf "loudness: %d patches, largest difference %.2f LU (patch %s), %d over 0.1 LU\n",
                  n, worst, at, over; exit over > 0 }' "$work/base.audition" "$work/new.audition"; then
  status=1
fi

notes="36:0:3,48:0.5:2.5,55:1:2,60:1.5:1.5,64:2:1:80,67:2.2:0.8:110"
IFS=, read -r -a list <<< "$patches"
for quality in normal high; do
  for p in "${list[@]}"; do
    for side in base new; do
      build=$base
      [ "$side" = new ] && build=$new
      "$build/tools/pumicelight-render" -q --patch "$p" --quality "$quality" --bits 32f --tail 2 \
        --notes "$notes" --out "$work/$side-$quality-$p.wav" &
    done
  done
  wait
done

python3 - "$work" "$patches" <<'EOF' || status=1
import math, struct, sys

def samples(path):
    data = open(path, "rb").read()
    at, out = 12, None
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if tag == b"data":
            out = struct.unpack("<%df" % (size // 4), data[at + 8:at + 8 + size])
        at += 8 + size + (size & 1)
    return out

work, patches = sys.argv[1], sys.argv[2].split(",")
bad = False
for quality in ("normal", "high"):
    for p in patches:
        a = samples(f"{work}/base-{quality}-{p}.wav")
        b = samples(f"{work}/new-{quality}-{p}.wav")
        nan = any(math.isnan(x) for x in b)
        worst = max(abs(x - y) for x, y in zip(a, b))
        energy = lambda s: math.sqrt(sum(x * x for x in s) / max(len(s), 1)) or 1e-30
        level = 20 * math.log10(energy(b) / energy(a))
        bad = bad or nan or len(a) != len(b)
        print(f"{quality:6} patch {p:>3}: largest sample difference {worst:.2e}, level {level:+.4f} dB"
              + (", NaN" if nan else "") + (", lengths differ" if len(a) != len(b) else ""))
sys.exit(1 if bad else 0)
EOF
exit $status
