#!/usr/bin/env bash
# The game's command line through the real executable, one case per run:
#   command_line_test.sh QUORVANE WORK_DIR CASE
# Each case starts from an empty WORK_DIR/CASE and fails with a line saying what
# went wrong. Runs are headless and offline.
set -uo pipefail
exe="$1"
work="$2/$3"
case_name="$3"
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

fail() {
  echo "FAIL $case_name: $*" >&2
  [[ -f err.txt ]] && sed 's/^/  stderr: /' err.txt >&2
  exit 1
}
# run STATUS PATTERN ARGS...: runs the game, expects the status and a line of stderr.
run() {
  local want="$1" pattern="$2"
  shift 2
  timeout 60 "$exe" --headless --offline "$@" >out.txt 2>err.txt
  local got=$?
  [[ $got == 124 ]] && fail "still running after 60 s"
  [[ $got == "$want" ]] || fail "exit status $got, expected $want"
  [[ -z "$pattern" ]] || grep -q -- "$pattern" err.txt || fail "stderr does not say \"$pattern\""
}

case "$case_name" in
  empty_data_dir) run 2 "--data-dir needs a folder, got an empty value" --after 0.1 --data-dir "" ;;
  unusable_data_dir)
    echo x >file
    run 2 "--data-dir file/qv cannot be used" --after 0.1 --data-dir file/qv ;;
  relative_data_dir)
    run 0 "" --after 0.1 --data-dir qrel
    [[ -f qrel/playerData.json ]] || fail "no qrel/playerData.json"
    [[ ! -e qrel/qrel ]] || fail "the folder was joined twice"
    # The second run reads the first one's record rather than starting a new player.
    name="$(grep -o '"name": "[^"]*"' qrel/playerData.json)"
    run 0 "" --after 0.1 --data-dir qrel
    [[ "$(grep -o '"name": "[^"]*"' qrel/playerData.json)" == "$name" ]] || fail "a new player on the second run" ;;
  after_nan) run 2 "--after needs a number of seconds" --after nan --data-dir d ;;
  after_inf) run 2 "--after needs a number of seconds" --after inf --data-dir d ;;
  wait_nan)
    printf 'wait nan\nwait inf\n' >s.txt
    run 1 "wait needs a number of seconds" --script s.txt --data-dir d ;;
  scene_99) run 2 "--scene needs a scene number from 0 to 7" --scene 99 --after 0.1 --data-dir d ;;
  resources_missing) run 2 "--resources needs a folder" --resources nothing-here --after 0.1 --data-dir d ;;
  script_folder)
    mkdir s
    run 2 "is a folder" --script s --data-dir d ;;
  script_bom)
    printf '\xef\xbb\xbfwait 0.1\nquit\n' >s.txt
    run 0 "" --script s.txt --data-dir d ;;
  screenshot_device) run 1 "not a regular file" --screenshot /dev/full --after 0.1 --data-dir d ;;
  screenshot_cut_short)
    # A full disk as root meets it: a file-size limit (the signal ignored, writes fail).
    mkdir d && echo old >shot.png
    (trap '' XFSZ; ulimit -f 8; exec timeout 60 "$exe" --headless --offline --screenshot shot.png --after 0.1 \
      --data-dir d >out.txt 2>err.txt)
    got=$?
    [[ $got != 0 ]] || fail "exit status 0 for a screenshot cut short"
    grep -q "could not be written whole\|cannot save" err.txt || fail "no message about the screenshot"
    [[ "$(cat shot.png)" == old ]] || fail "the old screenshot was replaced" ;;
  replay_missing) run 2 "--replay nothing.txt cannot be played back: no such file" --replay nothing.txt --after 0.1 ;;
  replay_damaged)
    printf 'quorvane replay 1\nmode robot\nboard 0\ntheme 0\nseed 1\nend left\nroll YELLOW 9 2.000\n' >r.txt
    run 2 "--replay r.txt cannot be played back: line 7: bad roll" --replay r.txt --after 0.1 --data-dir d ;;
  replay_screenshot)
    # A playback draws the match it replays and leaves nothing in the data folder.
    printf 'quorvane replay 1\nmode offline\nboard 1\ntheme 2\nseed 9\nend left\nroll YELLOW 6 1.200\nroll RED 3 4.100\n' >r.txt
    run 0 "" --replay r.txt --screenshot shot.png --after 6 --data-dir d
    [[ -s shot.png ]] || fail "no screenshot"
    [[ -z "$(ls -A d 2>/dev/null | grep -v '^quorvane.lock$')" ]] || fail "the playback wrote into the data folder: $(ls -A d)" ;;
  replay_window_script)
    # In a window a script acts on the playback while it is on the screen, then
    # on the game that starts when the player leaves it.
    printf 'quorvane replay 1\nmode robot\nboard 0\ntheme 0\nseed 3\nend left\nroll YELLOW 5 2.000\n' >r.txt
    printf 'wait 2\nshot playing.png\ntap ReplayMenu\nwait 2\ndump\nquit\n' >s.txt
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 "$exe" --offline --data-dir d --replay r.txt \
      --script s.txt >out.txt 2>err.txt
    status=$?
    [[ $status == 0 ]] || fail "exit status $status, expected 0"
    [[ -s playing.png ]] || fail "no screenshot of the playback"
    grep -q '"ReplayMenu"' out.txt && fail "the dump after leaving the playback still shows it"
    grep -q '"path":"Scene0"' out.txt || fail "the game did not start after the playback" ;;
  unsearchable_resources)
    # Resources beside the executable that cannot be looked into (a link loop) are passed over.
    ln "$exe" quorvane 2>/dev/null || cp "$exe" quorvane
    ln -s resources resources
    timeout 60 ./quorvane --help >out.txt 2>err.txt || fail "--help failed with status $?"
    grep -q usage out.txt || fail "no usage" ;;
  sigterm | sigint | sighup)
    signal="${case_name#sig}"
    printf 'wait 100000000\n' >s.txt
    "$exe" --headless --offline --script s.txt --data-dir d >out.txt 2>err.txt &
    pid=$!
    # Once the log has its first lines the game is running its frames.
    for _ in $(seq 100); do
      [[ -s d/quorvane.log ]] && break
      sleep 0.1
    done
    sleep 0.5
    kill -"${signal^^}" "$pid"
    wait "$pid"
    got=$?
    want=$((128 + $(kill -l "${signal^^}")))
    [[ $got == "$want" ]] || fail "exit status $got after SIG${signal^^}, expected $want"
    [[ -f d/playerData.json ]] || fail "the record was not saved" ;;
  options_with_equals)
    # --opt=value reads as --opt value, for the options that take one.
    run 0 "" --data-dir=deq --after=0.1 --seed=7 --set=initial_coins=9
    [[ -f deq/playerData.json ]] || fail "no deq/playerData.json"
    run 2 "--scene needs a scene number from 0 to 7, got \"99\"" --scene=99 --after 0.1 --data-dir d
    run 2 "--offline takes no value" --offline=1 --after 0.1 --data-dir d ;;
  unknown_option)
    run 2 "unknown option \"--bogus\"" --bogus --after 0.1 --data-dir d
    run 2 "unexpected argument \"extra\"" extra --after 0.1 --data-dir d
    run 2 "--seed needs a value" --after 0.1 --data-dir d --seed ;;
  help_and_version)
    # Both answer before anything starts: no data folder is made.
    timeout 60 "$exe" --help --data-dir hd >out.txt 2>err.txt || fail "--help exited $?"
    grep -q -- "--replay FILE" out.txt || fail "--help does not describe --replay"
    grep -q -- "--after SECONDS" out.txt || fail "--help does not describe --after"
    timeout 60 "$exe" --version --data-dir hd >out.txt 2>err.txt || fail "--version exited $?"
    grep -qx "quorvane [0-9][0-9.]*.*" out.txt || fail "--version says $(cat out.txt)"
    [[ ! -e hd ]] || fail "--help or --version made the data folder" ;;
  *) fail "unknown case" ;;
esac
echo "PASS $case_name"
