#!/usr/bin/env bash
# Builds both .debs (cpack, in a temporary folder) and checks them as Debian would:
#   - lintian finds no error and no warning;
#   - the game is in /usr/games and uses the system's fonts; its manual page,
#     icon (hicolor) and AppStream metainfo are there;
#   - installed with dpkg into an empty root (maintainer scripts included), the
#     server's unit is enabled and its options are a conffile; purged, nothing
#     of either package is left, not even the service's state;
#   - the unit, installed to a prefix with its TLS drop-in, passes
#     `systemd-analyze verify` without a word and scores at most 3.0 in
#     `systemd-analyze security --offline=yes`.
#   packages_test.sh BUILD_DIR CMAKE
set -euo pipefail
build="$1"
cmake="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
for tool in cpack lintian dpkg systemd-analyze; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/packages.txt lists what the tests need)"
done

cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack"; }
game="$(ls "$tmp"/out/quorvane_*.deb)"
server="$(ls "$tmp"/out/quorvane-server_*.deb)"

# Informational tags (I:) are shown but do not fail.
status=0
lintian --display-info --fail-on error,warning "$game" "$server" >"$tmp/lintian.txt" 2>&1 || status=$?
grep -v 'running with root privileges' "$tmp/lintian.txt" || true
((status == 0)) || fail "lintian (exit status $status)"

dpkg-deb -c "$game" | awk '{print $6}' >"$tmp/game.files"
for f in ./usr/games/quorvane ./usr/share/man/man6/quorvane.6.gz ./usr/share/icons/hicolor/128x128/apps/quorvane.png \
         ./usr/share/metainfo/com.quorvane.game.metainfo.xml ./usr/share/doc/quorvane/copyright; do
  grep -qx "$f" "$tmp/game.files" || fail "the game's package lacks $f"
done
if grep -qi '\.ttf$' "$tmp/game.files"; then fail "the game's package carries fonts: $(grep -i '\.ttf$' "$tmp/game.files")"; fi

# An empty root as dpkg wants it, with the folders a Debian system always has.
root="$tmp/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/etc/systemd/system" "$root/var/lib/systemd" \
         "$root/var/lib/private"
touch "$root/var/lib/dpkg/status"
find "$root" | sort >"$tmp/before"
in_root=(dpkg --root="$root" --force-script-chrootless --force-not-root)
"${in_root[@]}" --force-depends -i "$server" "$game" >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; fail "dpkg -i"; }
[[ -L "$root/etc/systemd/system/multi-user.target.wants/quorvane-server.service" ]] ||
  fail "postinst did not enable quorvane-server.service"
grep -q '^/etc/default/quorvane-server$' "$root/var/lib/dpkg/info/quorvane-server.conffiles" ||
  fail "/etc/default/quorvane-server is not a conffile"
grep -q '^QUORVANE_SERVER_OPTS="--listen 127.0.0.1:' "$root/etc/default/quorvane-server" ||
  fail "the packaged default does not listen on loopback"
# What the service would have kept (DynamicUser=yes: the state in /var/lib/private).
mkdir -p "$root/var/lib/private/quorvane-server"
echo store >"$root/var/lib/private/quorvane-server/game_services.sqlite"
ln -s private/quorvane-server "$root/var/lib/quorvane-server"
"${in_root[@]}" --purge quorvane-server quorvane >>"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; fail "dpkg --purge"; }
find "$root" -path "$root/var/lib/dpkg" -prune -o -print | sort >"$tmp/after"
grep -v "^$root/var/lib/dpkg\(/\|$\)" "$tmp/before" | diff - "$tmp/after" >"$tmp/left" || {
  cat "$tmp/left"; fail "dpkg --purge left these behind (> lines)"; }

# The unit as installed to a prefix (its ExecStart names a binary that exists there),
# with the TLS drop-in from the documentation in place.
prefix="$tmp/prefix"
"$cmake" --install "$build" --prefix "$prefix" --component server >/dev/null
units="$tmp/units"
mkdir -p "$units/quorvane-server.service.d"
cp "$prefix/lib/systemd/system/quorvane-server.service" "$units/"
cp "$prefix/share/doc/quorvane-server/examples/tls.conf" "$units/quorvane-server.service.d/"
export SYSTEMD_UNIT_PATH="$units:" MANPATH="$prefix/share/man:"
said="$(systemd-analyze verify quorvane-server.service 2>&1)" || fail "systemd-analyze verify: $said"
[[ -z "$said" ]] || fail "systemd-analyze verify said: $said"
security="$(systemd-analyze security --offline=yes quorvane-server.service 2>&1 | tail -n 1)"
score="$(grep -oE '[0-9]+\.[0-9]+' <<<"$security" | head -n 1)"
[[ -n "$score" ]] || fail "no score in: $security"
awk -v s="$score" 'BEGIN { exit !(s <= 3.0) }' || fail "systemd-analyze security: $security (at most 3.0 wanted)"
echo "lintian clean, purge clean, unit verified; $security"
