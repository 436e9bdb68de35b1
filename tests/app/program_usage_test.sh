#!/usr/bin/env bash
# What every program answers on its command line, through the real executable:
#   program_usage_test.sh PROGRAM NAME OPTION...
# --version prints "NAME VERSION" and exits 0; --help prints the usage and every
# OPTION given here and exits 0; an unknown option (either spelling) and --help
# or --version given a value exit 2 with a line naming what was wrong and
# pointing at --help. Nothing else is started.
set -uo pipefail
exe="$1"
name="$2"
shift 2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL $name: $*" >&2
  sed 's/^/  stdout: /' "$work/out" >&2
  sed 's/^/  stderr: /' "$work/err" >&2
  exit 1
}
# expect STATUS ARGS...: runs the program, expects that exit status.
expect() {
  local want="$1"
  shift
  timeout 30 "$exe" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [[ $got == "$want" ]] || fail "$* exited $got, expected $want"
}

expect 0 --version
grep -qx "$name [0-9][0-9.]*.*" "$work/out" || fail "--version does not say \"$name VERSION\""
[[ ! -s "$work/err" ]] || fail "--version wrote to stderr"

for help in --help -h; do
  expect 0 "$help"
  grep -q "^usage: " "$work/out" || fail "$help shows no usage line"
  for option in --help --version "$@"; do
    grep -q -- "^  $option\\b" "$work/out" || fail "$help does not describe $option"
  done
done

# Each row: what stderr must say | the arguments that are wrong.
while IFS='|' read -r said args; do
  # shellcheck disable=SC2086  # the arguments are words of the table
  expect 2 $args
  grep -qF -- "$said" "$work/err" || fail "$args: stderr does not say '$said'"
  grep -q -- "--help" "$work/err" || fail "$args: stderr does not point at --help"
done <<'CASES'
unknown option "--no-such-option"|--no-such-option
unknown option "--no-such-option"|--no-such-option=1
--version takes no value|--version=2
--help takes no value|--help=yes
CASES
echo "PASS $name"
