#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from a built tree and checks it as a user's machine would see it:
# its fields and computed dependencies, its contents, its desktop files, and the program
# installed into a scratch root, started there, finding its help.
#   check_deb.sh <build folder> <source folder>
set -uo pipefail
build=$1
source=$2
. "$source/tests/e2e/x11_session.sh"

cpack --config "$build/CPackConfig.cmake" -B "$session_dir/package" >"$session_dir/cpack.log" 2>&1 ||
    fail "cpack could not build the package"
deb=$(ls "$session_dir"/package/kestrum_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb was written"

expect_eq "$(dpkg-deb -f "$deb" Package)" kestrum "package name"
expect_eq "$(dpkg-deb -f "$deb" Version)" 2.40 "package version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6core6 libqt6gui6 libqt6widgets6; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
echo "ok: computed dependencies ($depends)"

contents=$(dpkg -c "$deb" | awk '{print $NF}')
for file in ./usr/bin/kestrum ./usr/share/kestrum/kestrum.html \
    ./usr/share/applications/org.kestrum.Kestrum.desktop \
    ./usr/share/metainfo/org.kestrum.Kestrum.metainfo.xml \
    ./usr/share/icons/hicolor/32x32/apps/kestrum.png \
    ./usr/share/icons/hicolor/256x256/apps/kestrum.png \
    ./usr/share/icons/hicolor/scalable/apps/kestrum.svg; do
    grep -qx -- "$file" <<<"$contents" || fail "the package lacks $file"
done
echo "ok: contents"

apt-get install --simulate --no-install-recommends "$deb" >"$session_dir/apt.log" 2>&1 ||
    fail "its dependencies cannot be installed here"
echo "ok: its dependencies resolve"

root=$session_dir/root
dpkg-deb -x "$deb" "$root" || fail "the package does not unpack"
desktop-file-validate "$root/usr/share/applications/org.kestrum.Kestrum.desktop" ||
    fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.kestrum.Kestrum.metainfo.xml" \
    >"$session_dir/appstream.log" 2>&1 || fail "appstreamcli validate: $(cat "$session_dir/appstream.log")"
echo "ok: the desktop launcher and the AppStream metadata validate"
if ldd "$root/usr/bin/kestrum" | grep -q 'not found'; then
    fail "unresolved libraries: $(ldd "$root/usr/bin/kestrum" | grep 'not found')"
fi

"$source/tests/e2e/help_e2e.sh" "$root/usr/bin/kestrum" || fail "the installed program"
