#!/usr/bin/env bash
# The simulator plays its matches in blocks, each on an App of its own seeded
# from the run's seed and the block's number: one thread or four must print the
# same totals (only the wall time may differ). The runs span several blocks,
# the last one short; ttt answers must come back in input order either way.
set -euo pipefail
sim="$1"
strip() { sed -E 's/,"seconds":[0-9.]+//'; }
for run in "robot 40 41" "offline 37 5" "realtime 21 3"; do
  read -r mode matches seed <<<"$run"
  one=$("$sim" match --mode "$mode" --matches "$matches" --seed "$seed" --jobs 1 2>/dev/null)
  four=$("$sim" match --mode "$mode" --matches "$matches" --seed "$seed" --jobs 4 2>/dev/null)
  if [[ "$(strip <<<"$one")" != "$(strip <<<"$four")" ]]; then
    echo "$mode: --jobs 1 and --jobs 4 differ" >&2
    echo "  1: $one" >&2
    echo "  4: $four" >&2
    exit 1
  fi
done
# 2,000 boards (several blocks of lines), a bad line among them.
boards=$(for i in $(seq 1 1000); do echo "X.O......"; echo "XX.OO...."; done; echo "bad")
one=$("$sim" ttt --jobs 1 <<<"$boards")
four=$("$sim" ttt --jobs 4 <<<"$boards")
if [[ "$one" != "$four" || "$(wc -l <<<"$four")" != 2001 || "$(tail -1 <<<"$four")" != "bad error:"* ]]; then
  echo "ttt: --jobs 1 and --jobs 4 answer differently" >&2
  exit 1
fi
echo "same on 1 and 4 threads"
