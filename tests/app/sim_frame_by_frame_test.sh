#!/usr/bin/env bash
# The simulator jumps over idle frames by default; --frame-by-frame runs every
# frame. Both must report the same matches, rolls, frames and virtual time for
# each mode: only the wall time and the count of frames jumped may differ.
set -euo pipefail
sim="$1"
for mode in robot offline online; do
  jumped=$("$sim" match --mode "$mode" --matches 8 --seed 41 --jobs 1 2>/dev/null)
  plain=$("$sim" match --mode "$mode" --matches 8 --seed 41 --jobs 1 --frame-by-frame 2>/dev/null)
  strip() { sed -E 's/"frames_jumped":[0-9]+,//; s/,"seconds":[0-9.]+//'; }
  if [[ "$(strip <<<"$jumped")" != "$(strip <<<"$plain")" ]]; then
    echo "$mode: jumping and frame by frame differ" >&2
    echo "  jumping:        $jumped" >&2
    echo "  frame by frame: $plain" >&2
    exit 1
  fi
  if [[ "$plain" != *'"frames_jumped":0,'* || "$jumped" == *'"frames_jumped":0,'* ]]; then
    echo "$mode: the default run did not jump, or --frame-by-frame did" >&2
    exit 1
  fi
done
echo "same both ways"
