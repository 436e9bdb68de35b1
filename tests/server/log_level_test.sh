#!/usr/bin/env bash
# The server's log through the real executable: a run per --log-level, each
# with one WebSocket connection and a SIGTERM, then what standard error kept.
#   log_level_test.sh QUORVANE_SERVER
# Every line is "UTC-TIME [LEVEL] TEXT"; a connection's lines name its address.
set -uo pipefail
exe="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
stamp='[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z'

# run FLAGS...: starts the server, connects once, stops it; its stderr is in $work/err.
run() {
  "$exe" --listen 127.0.0.1:0 --no-services "$@" >"$work/out" 2>"$work/err" &
  local pid=$! port=""
  for _ in $(seq 100); do
    port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/out")"
    [[ -n "$port" ]] && break
    sleep 0.05
  done
  [[ -n "$port" ]] || { kill "$pid"; echo "FAIL $*: no listening line" >&2; exit 1; }
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n' >&3
  read -r -t 5 answer <&3
  exec 3>&-
  [[ "$answer" == "HTTP/1.1 101"* ]] || { kill "$pid"; echo "FAIL $*: no upgrade ($answer)" >&2; exit 1; }
  sleep 0.2
  kill -TERM "$pid"
  wait "$pid" || { echo "FAIL $*: exit status $?" >&2; exit 1; }
}

# Each row: the flags | a line that must be there (a pattern, or -) | a line that must not (or -).
while IFS='|' read -r flags wanted unwanted; do
  # shellcheck disable=SC2086  # the flags are words of the table
  run $flags
  if grep -Evq "^$stamp \[(debug|info|notice|warning|error)\] " "$work/err"; then
    echo "FAIL $flags: a line without the time and the level:" >&2
    grep -Ev "^$stamp \[" "$work/err" >&2
    exit 1
  fi
  if [[ "$wanted" != - ]] && ! grep -Eq "^$stamp $wanted\$" "$work/err"; then
    echo "FAIL $flags: no line \"$wanted\"" >&2; sed 's/^/  /' "$work/err" >&2; exit 1
  fi
  if [[ "$unwanted" != - ]] && grep -Eq "$unwanted" "$work/err"; then
    echo "FAIL $flags: a line \"$unwanted\"" >&2; sed 's/^/  /' "$work/err" >&2; exit 1
  fi
done <<'CASES'
|\[info\] conn 1 \(127\.0\.0\.1\) open|-
--log-level debug|\[info\] conn 1 \(127\.0\.0\.1\) closed: dropped|-
--log-level=info|\[notice\] shutting down|-
--quiet|\[notice\] signal 15: closing every connection|\[info\]
--log-level notice|\[notice\] shutting down|conn 1
--log-level warning|-|\[(info|notice)\]
--log-level error|-|.
CASES
echo "every level keeps what it should"
