#!/usr/bin/env bash
# Times two builds' engine benchmark against each other, alternated so that
# the machine's moods fall on both alike (by hand, on a quiet machine):
#
#   bench/compare_engine.sh BASE_BUILD NEW_BUILD [ROUNDS] [FILTER]
#
# Each round runs BASE_BUILD/bench/bench_engine, then NEW_BUILD's, five
# repetitions each; for every scenario both sides print the median of the
# rounds' medians (real time), its real-time factor, each note's share of a
# core (a 256-sample block lasts 5.333 ms at 48 kHz) and the ratio new/base.
# FILTER is a --benchmark_filter regular expression (default: every scenario).
set -euo pipefail
base=${1:?base build folder}
new=${2:?new build folder}
rounds=${3:-5}
filter=${4:-.}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for ((round = 0; round < rounds; ++round)); do
  for side in base new; do
    build=$base
    [ "$side" = new ] && build=$new
    "$build/bench/bench_engine" --benchmark_filter="$filter" --benchmark_repetitions=5 \
      --benchmark_report_aggregates_only=true --benchmark_format=json > "$work/$side-$round.json"
  done
done

python3 - "$work" "$rounds" <<'EOF'
import json, statistics, sys

work, rounds = sys.argv[1], int(sys.argv[2])
block_ms = 256 / 48000 * 1000

def medians(side):
    found = {}
    for r in range(rounds):
        with open(f"{work}/{side}-{r}.json") as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("aggregate_name") == "median":
                    found.setdefault(b["run_name"], []).append((b["real_time"], b.get("voices", 1)))
    return {name: (statistics.median(t for t, _ in runs), runs[0][1]) for name, runs in found.items()}

base, new = medians("base"), medians("new")
print("| scenario | base | new | per note, base / new | new/base |")
print("|---|---|---|---|---|")
for name, (b, voices) in base.items():
    if name not in new:
        continue
    n = new[name][0]
    note = lambda t: 100 * t / block_ms / max(voices, 1)
    print(f"| {name} | {b:.4f} ms ({block_ms / b:.1f}x) | {n:.4f} ms ({block_ms / n:.1f}x) "
          f"| {note(b):.3f} % / {note(n):.3f} % | {n / b:.3f} |")
EOF
