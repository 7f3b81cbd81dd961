#!/usr/bin/env bash
# Validates the built LV2 bundle's Turtle files against the installed LV2
# specifications with lv2_validate (lv2-dev), which runs sord_validate
# (sordi). Fails on a file it cannot read and on any error beyond those the
# installed specifications produce on their own (measured first, with an
# empty file of ours): those are not ours to fix. Exit 77 (skipped) when a
# validator is missing.
#
#   lv2_validate_check.sh <bundle folder>
set -uo pipefail

bundle=${1:?usage: lv2_validate_check.sh <bundle folder>}

for program in lv2_validate sord_validate; do
  if ! command -v "$program" > /dev/null; then
    echo "SKIPPED: $program is not installed (scripts/setup installs lv2-dev and sordi)"
    exit 77
  fi
done

files=("$bundle"/*.ttl)
if [ ! -e "${files[0]}" ]; then
  echo "FAIL: no .ttl files in $bundle"
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
: > "$scratch/empty.ttl"

# "Found N errors among M files": N, or nothing when the validator did not
# get that far.
count_errors() { sed -n 's/^Found \([0-9]*\) errors among.*/\1/p' "$1"; }

lv2_validate "$scratch/empty.ttl" > "$scratch/baseline.txt" 2>&1
baseline=$(count_errors "$scratch/baseline.txt")

lv2_validate "${files[@]}" > "$scratch/report.txt" 2>&1
found=$(count_errors "$scratch/report.txt")

echo "lv2_validate on ${files[*]##*/}: ${found:-no} errors (the specifications alone: ${baseline:-?})"

if grep -q "^error reading $bundle" "$scratch/report.txt" || [ -z "$found" ] || [ -z "$baseline" ]; then
  echo "FAIL: the validator could not read the bundle:"
  grep -v '^Skipping file' "$scratch/report.txt" | head -40
  exit 1
fi

if [ "$found" -gt "$baseline" ]; then
  echo "FAIL: $((found - baseline)) errors in the bundle's metadata (first ones below)"
  grep -v '^Skipping file' "$scratch/report.txt" | head -60
  exit 1
fi
echo "PASS"
