#!/usr/bin/env bash
# Installs everything to a temporary prefix and runs the installed game from there:
#   - nothing is written outside the prefix, and the files that name installed
#     paths (the systemd unit, the server's options) name the prefix's;
#   - the binary finds its resources in share/quorvane relative to itself (a
#     setting changed only in the installed quorvane.conf shows on the menu),
#     and its fonts at the system's path (no copy is installed);
#   - a headless run ignores the player's settings file; a person's run (no
#     --headless: here without a display, so it falls back to headless) reads it
#     from XDG_CONFIG_HOME, and without --data-dir keeps its log in
#     ~/.local/state/quorvane rather than in the data folder.
#   install_test.sh BUILD_DIR CMAKE
set -euo pipefail
build="$1"
cmake="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
prefix="$tmp/prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; fail "install"; }
outside="$(grep -E '^-- (Installing|Up-to-date): ' "$tmp/install.log" | sed -E 's/^-- [A-Za-z-]+: //' |
           grep -v "^$prefix/" || true)"
[[ -z "$outside" ]] || fail "installed outside the prefix: $outside"
for f in bin/quorvane bin/quorvane-server share/quorvane/quorvane.conf share/applications/quorvane.desktop \
         share/icons/hicolor/128x128/apps/quorvane.png share/metainfo/com.quorvane.game.metainfo.xml \
         share/man/man6/quorvane.6.gz share/man/man1/quorvane-server.1.gz lib/systemd/system/quorvane-server.service \
         etc/default/quorvane-server share/doc/quorvane-server/examples/tls.conf; do
  [[ -e "$prefix/$f" ]] || fail "not installed: $f"
done
[[ -d "$prefix/share/quorvane/Dice" ]] || fail "not installed: the generated pictures"
[[ ! -e "$prefix/share/quorvane/Fonts" ]] || fail "a copy of the fonts was installed"
unit="$prefix/lib/systemd/system/quorvane-server.service"
grep -qx "ExecStart=$prefix/bin/quorvane-server \$QUORVANE_SERVER_OPTS \$QUORVANE_SERVER_TLS_OPTS" "$unit" ||
  fail "the unit does not start the prefix's server: $(grep ExecStart= "$unit")"
grep -qx "EnvironmentFile=-$prefix/etc/default/quorvane-server" "$unit" || fail "the unit does not read the prefix's options"

sed -i 's/^initial_coins *=.*/initial_coins = 4242/' "$prefix/share/quorvane/quorvane.conf"
mkdir -p "$tmp/config/quorvane" "$tmp/home"
echo "initial_coins = 777" >"$tmp/config/quorvane/quorvane.conf"
printf 'wait 2\ndump\nquit\n' >"$tmp/script.txt"
coins() { grep -o '"name":"Cointext"[^}]*"text":"[^"]*"' <<<"$1" | grep -o '"text":"[^"]*"' || echo "(no Cointext node)"; }

out="$(cd "$tmp" && XDG_CONFIG_HOME="$tmp/config" "$prefix/bin/quorvane" --headless --offline --scene 1 \
       --data-dir "$tmp/data" --script "$tmp/script.txt" 2>"$tmp/stderr")" || {
  cat "$tmp/stderr"; fail "the installed game failed"; }
grep -q '"Cointext".*4242' <<<"$out" ||
  fail "the headless game did not read its installed settings alone; the menu's coins: $(coins "$out")"
if grep -q "font '" "$tmp/stderr"; then fail "the installed game found no font: $(grep "font '" "$tmp/stderr")"; fi

out="$(cd "$tmp" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_DATA_HOME -u XDG_STATE_HOME \
       HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" "$prefix/bin/quorvane" --offline --scene 1 \
       --script "$tmp/script.txt" 2>"$tmp/stderr")" || { cat "$tmp/stderr"; fail "the installed game failed"; }
grep -q '"Cointext".*777' <<<"$out" || fail "the game did not read XDG_CONFIG_HOME's settings; the coins: $(coins "$out")"
[[ -s "$tmp/home/.local/state/quorvane/quorvane.log" ]] || fail "no log in ~/.local/state/quorvane"
[[ ! -e "$tmp/home/.local/share/quorvane/quorvane.log" ]] || fail "the log went to the data folder"
echo "installed game ran from $prefix"
