#!/usr/bin/env bash
# 1,000 seeded realtime matches of the simulator with fair dice: the copies never
# disagree, every roll is verified against both games' links, and each face
# comes within 4 standard deviations of a sixth of the rolls.
set -euo pipefail
sim="$1"
out=$("$sim" match --mode realtime --matches 1000 --seed 26 --jobs 1 2>/dev/null)
echo "$out"
field() { grep -o "\"$1\":[0-9]*" <<<"$out" | cut -d: -f2; }
rolls=$(field rolls)
[[ "$(field copies_disagree)" == 0 && "$(field ends_disagree)" == 0 && "$(field honest_calls_dropped)" == 0 ]] ||
  { echo "the copies disagree or honest calls were dropped" >&2; exit 1; }
[[ "$(field verified_rolls)" == "$rolls" ]] || { echo "not every roll was verified" >&2; exit 1; }
faces=$(grep -o '"faces":\[[0-9,]*\]' <<<"$out" | grep -o '[0-9,]*\]' | tr -d ']' | tr ',' ' ')
awk -v rolls="$rolls" -v faces="$faces" 'BEGIN {
  n = split(faces, f, " ");
  if (n != 6 || rolls < 1000) { print "no face counts" > "/dev/stderr"; exit 1 }
  mean = rolls / 6; sigma = sqrt(rolls * (1 / 6) * (5 / 6));
  for (i = 1; i <= 6; ++i) {
    d = f[i] - mean; if (d < 0) d = -d;
    if (d > 4 * sigma) { printf "face %d came %d times, %.0f expected (sigma %.1f)\n", i, f[i], mean, sigma > "/dev/stderr"; exit 1 }
  }
  print "fair: every face within 4 sigma"
}'
