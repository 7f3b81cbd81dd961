#!/usr/bin/env bash
# Whether two builds render every factory patch bit for bit alike: each
# patch in both qualities (the phrase compare_sound.sh plays), hashed as it
# is written and deleted at once, so the check needs no disk to speak of.
#
#   bench/compare_renders.sh BASE_BUILD NEW_BUILD
#
# Prints how many renders differ and which; exits with 1 when any does or a
# render fails.
set -euo pipefail
base=${1:?base build folder}
new=${2:?new build folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export notes="36:0:3,48:0.5:2.5,55:1:2,60:1.5:1.5,64:2:1:80,67:2.2:0.8:110"

# One render, as "patch quality hash".
render_hash() {
  local build=$1 folder=$2 patch=$3 quality=$4
  local file="$folder/$patch-$quality.wav"
  "$build/tools/pumicelight-render" -q --patch "$patch" --quality "$quality" --bits 32f --tail 1 \
    --notes "$notes" --out "$file"
  echo "$patch $quality $(sha256sum "$file" | cut -d' ' -f1)"
  rm -f "$file"
}
export -f render_hash

hash_all() {
  local build=$1 side=$2
  mkdir -p "$work/$side"
  for quality in normal high; do
    for patch in $(seq 0 511); do echo "$patch $quality"; done
  done | xargs -P "${JOBS:-4}" -n 2 bash -c 'render_hash "$0" "$1" "$2" "$3"' "$build" "$work/$side" \
    | sort -n > "$work/$side.txt"
  if [ "$(awk 'length($3) == 64' "$work/$side.txt" | wc -l)" != 1024 ]; then
    echo "some renders of $build failed" >&2
    exit 1
  fi
}
hash_all "$base" base
hash_all "$new" new
if diff "$work/base.txt" "$work/new.txt" > "$work/diff.txt"; then
  echo "renders: 1024 (512 patches, both qualities), all bit for bit the same"
else
  echo "renders that differ (patch quality):"
  grep '^>' "$work/diff.txt" | cut -d' ' -f2,3
  exit 1
fi
