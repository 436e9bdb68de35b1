#!/usr/bin/env bash
# Installs the game to a temporary prefix and runs the installed copy headless:
# the binary, its resources in share/quorvane (found relative to the binary),
# the .desktop entry and the icon. A setting changed only in the installed
# quorvane.conf shows on the menu, so the run read the installed resources.
#   install_test.sh BUILD_DIR CMAKE
set -euo pipefail
build="$1"
cmake="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"
"$cmake" --install "$build" --prefix "$prefix" --component game >/dev/null
for f in bin/quorvane share/quorvane/quorvane.conf share/applications/quorvane.desktop share/pixmaps/quorvane.png; do
  [[ -e "$prefix/$f" ]] || { echo "not installed: $f"; exit 1; }
done
[[ -d "$prefix/share/quorvane/Dice" ]] || { echo "not installed: the generated pictures"; exit 1; }
sed -i 's/^initial_coins *=.*/initial_coins = 4242/' "$prefix/share/quorvane/quorvane.conf"
printf 'wait 2\ndump\nquit\n' >"$tmp/script.txt"
out="$(cd "$tmp" && "$prefix/bin/quorvane" --headless --offline --scene 1 --data-dir "$tmp/data" --script "$tmp/script.txt" 2>"$tmp/stderr")" || {
  echo "the installed game failed:"; cat "$tmp/stderr"; exit 1; }
if ! grep -q '"Cointext".*4242' <<<"$out"; then
  echo "the installed game did not read its installed settings; the menu's coins:"
  grep '"Cointext"' <<<"$out" || echo "(no Cointext node)"
  exit 1
fi
echo "installed game ran from $prefix"
