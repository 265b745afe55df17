#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from a built tree and checks it as a user's machine would see it and
# as Debian would take it: its fields and dependencies, its contents, lintian, the copyright
# file, the changelog, the manual pages, its desktop files, and the program installed into a
# scratch root, started there, finding its help.
#   check_deb.sh <build folder> <source folder> <version>
set -uo pipefail
build=$1
source=$2
version=$3
. "$source/tests/e2e/x11_session.sh"

# A builder whose umask lets the group write must still give 0755 directories.
umask 0002
cpack --config "$build/CPackConfig.cmake" -B "$session_dir/package" >"$session_dir/cpack.log" 2>&1 ||
    fail "cpack could not build the package"
deb=$(ls "$session_dir"/package/kestrum_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb was written"

expect_eq "$(dpkg-deb -f "$deb" Package)" kestrum "package name"
expect_eq "$(dpkg-deb -f "$deb" Version)" "$version" "package version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6core6 libqt6gui6 libqt6widgets6; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
grep -q 'fonts-ipafont-gothic' <<<"$depends" || fail "Depends lacks the yen-sign font: $depends"
echo "ok: dependencies ($depends)"
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -q 'fcitx5-frontend-qt6' <<<"$recommends" || fail "Recommends lacks the fcitx 5 front end: $recommends"
echo "ok: recommendations ($recommends)"

contents=$(dpkg -c "$deb" | awk '{print $NF}')
for file in ./usr/bin/kestrum ./usr/share/kestrum/kestrum.html \
    ./usr/share/applications/org.kestrum.Kestrum.desktop \
    ./usr/share/metainfo/org.kestrum.Kestrum.metainfo.xml \
    ./usr/share/icons/hicolor/32x32/apps/kestrum.png \
    ./usr/share/icons/hicolor/256x256/apps/kestrum.png \
    ./usr/share/icons/hicolor/scalable/apps/kestrum.svg \
    ./usr/share/doc/kestrum/copyright ./usr/share/doc/kestrum/changelog.gz \
    ./usr/share/man/man1/kestrum.1.gz ./usr/share/man/ja/man1/kestrum.1.gz; do
    grep -qx -- "$file" <<<"$contents" || fail "the package lacks $file"
done
echo "ok: contents"

apt-get install --simulate --no-install-recommends "$deb" >"$session_dir/apt.log" 2>&1 ||
    fail "its dependencies cannot be installed here"
echo "ok: its dependencies resolve"

# Errors and warnings fail; informational tags are shown, not counted.
command -v lintian >/dev/null || fail "lintian is not installed"
lintian --fail-on error,warning --display-info "$deb" >"$session_dir/lintian.log" \
    2>"$session_dir/lintian-stderr.log" ||
    fail "lintian: $(cat "$session_dir/lintian.log")"
echo "ok: lintian $(lintian --version | awk '{print $2}') reports no error and no warning"
sed 's/^/    /' "$session_dir/lintian.log"

root=$session_dir/root
dpkg-deb -x "$deb" "$root" || fail "the package does not unpack"
doc=$root/usr/share/doc/kestrum
copyright=$doc/copyright
expect_eq "$(head -n 1 "$copyright")" \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "copyright format"
# The licence paragraph carries the LICENSE file's text, folded as the format folds it.
licence_text=$(sed -n '/^License: MIT$/,/^$/p' "$copyright" | sed '1d; s/^ //; s/^\.$//')
expect_eq "$licence_text" "$(sed '1,4d' "$source/LICENSE")" "copyright: MIT, the LICENSE text"
grep -q 'LGPL-3' "$copyright" || fail "copyright: no word on Qt's licence"
if grep -i '^Files:' "$copyright" | grep -qiv '^Files: \*$'; then
    fail "copyright: a Files paragraph besides the project's own: $(grep -i '^Files:' "$copyright")"
fi
expect_eq "$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version)" "$version" "changelog version"

# Both manual pages render without a warning, even in a locale without Japanese for the English one,
# and say what the program does, where its settings live and its keys.
render() { # locale page: the rendered page goes to $session_dir/page.txt
    LC_ALL=$1 MANWIDTH=80 man --warnings -l "$2" >"$session_dir/page.txt" 2>"$session_dir/man.log" ||
        fail "man cannot render ${2#"$root"}"
    [ -s "$session_dir/man.log" ] && fail "man warns about ${2#"$root"} under $1"
    return 0
}
english=$root/usr/share/man/man1/kestrum.1.gz
japanese=$root/usr/share/man/ja/man1/kestrum.1.gz
render C "$english"
for page in "$english:surplus or a deficit" "$japanese:黒字か赤字か"; do
    render C.UTF-8 "${page%%:*}"
    for words in "${page#*:}" Ctrl+K Ctrl+S Ctrl+E Ctrl+I F1 Enter \
        XDG_CONFIG_HOME/Kestrum/Kestrum.conf; do
        grep -qF -- "$words" "$session_dir/page.txt" ||
            fail "the manual page ${page%%:*} does not mention $words"
    done
done
echo "ok: copyright, changelog and both manual pages"

desktop-file-validate "$root/usr/share/applications/org.kestrum.Kestrum.desktop" ||
    fail "desktop-file-validate"
# Errors (E:) and warnings (W:) fail; infos and pedantic notes do not. The id keeps its capital K:
# renaming it would rename the launcher that users have pinned.
metainfo=$root/usr/share/metainfo/org.kestrum.Kestrum.metainfo.xml
appstreamcli validate --pedantic --no-net "$metainfo" >"$session_dir/appstream.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$session_dir/appstream.log")"
if grep -q '^[EW]:' "$session_dir/appstream.log"; then
    fail "appstreamcli validate: $(cat "$session_dir/appstream.log")"
fi
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "AppStream: no MIT project licence"
echo "ok: the desktop launcher and the AppStream metadata validate ($(appstreamcli --version))"
grep '^[IP]:' "$session_dir/appstream.log" | sed 's/^/    /'
if ldd "$root/usr/bin/kestrum" | grep -q 'not found'; then
    fail "unresolved libraries: $(ldd "$root/usr/bin/kestrum" | grep 'not found')"
fi

"$source/tests/e2e/help_e2e.sh" "$root/usr/bin/kestrum" || fail "the installed program"
