#!/bin/bash
# CPU use of the game's window during the robot match, beside a blank SDL window
# presenting 60 frames a second, both in one Xvfb server at the same time.
# CPU is the process's user + system time (all threads, /proc/PID/stat) over
# the measured span, after a warm-up; each program logs the frames it showed.
#
#   bench/window_cpu/run.sh [BUILD_DIR] [SECONDS] [game arguments, e.g. --set render_driver=opengl]
#   QV_GAME=OTHER/quorvane bench/window_cpu/run.sh ...   (another build of the game, for a paired run)
#
# Needs Xvfb (Debian's xvfb), which is a measurement tool, not a build need.
set -eu
build=${1:-build}
span=${2:-20}
shift $(( $# > 2 ? 2 : $# ))
warm=5
command -v Xvfb >/dev/null || { echo "window_cpu: Xvfb is not installed (apt-get install xvfb)" >&2; exit 2; }

work=$(mktemp -d)
display=:$(( 90 + RANDOM % 100 ))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
cleanup() { kill "$xvfb" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
sleep 1
export DISPLAY=$display

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# The first start asks for consent over the match; the player answers it at
# once (QV_KEEP_PROMPTS=1 leaves the form up, to measure the match under it).
if [ "${QV_KEEP_PROMPTS:-0}" = 1 ]; then
  printf 'wait %s\nquit\n' $(( warm + span + 2 )) >"$work/match.txt"
else
  printf 'wait 3\ntap OnClickConsentDecline\nwait %s\nquit\n' $(( warm + span - 1 )) >"$work/match.txt"
fi
"${QV_GAME:-$build/quorvane}" --data-dir "$work/data" --scene 5 --script "$work/match.txt" "$@" 2>"$work/game.log" &
game=$!
QV_BLANK_SECONDS=$(( warm + span + 2 )) "$build/bench/blank_window" 2>"$work/blank.log" &
blank=$!

sleep "$warm"
g0=$(ticks "$game"); b0=$(ticks "$blank"); t0=$(date +%s.%N)
sleep "$span"
g1=$(ticks "$game"); b1=$(ticks "$blank"); t1=$(date +%s.%N)
wait "$game" || true
wait "$blank" || true

percent() { awk -v a="$1" -v b="$2" -v hz="$hz" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.1f", 100 * (b - a) / hz / (t1 - t0) }'; }
echo "robot match window: $(percent "$g0" "$g1") % of a core; $(grep -h 'window:\|window renderer\|rasteriser' "$work/game.log" | sed 's/^\[[a-z]*\] //' | tr '\n' ';')"
echo "blank window:       $(percent "$b0" "$b1") % of a core; $(grep -h 'blank window' "$work/blank.log")"
