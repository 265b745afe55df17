#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows setup as a user runs it, under Wine in Xvfb with openbox, in a Wine prefix of its
# own: the silent install puts the stage's files where a per-user install goes, with a Start-menu
# entry and an Add/Remove Programs entry; the program, started from that entry, calculates,
# keeps its colour and its place in the registry and opens its help; the silent uninstall, run as
# its Add/Remove entry says, takes all of it away but the user's settings. Then the portable zip
# runs from a folder of its own.
#   installed_e2e.sh SETUP STAGE VERSION [ZIP]   (scripts/windows test runs it)
# Under Wine on two cores a start takes seconds: every wait is for a condition, up to
# KESTRUM_E2E_TIMEOUT seconds (120 here).
set -uo pipefail
setup=$(realpath "$1")
stage=$(realpath "$2")
version=$3
zip=${4:+$(realpath "$4")}
checkout=$(cd "$(dirname "$0")/../.." && pwd)
export KESTRUM_E2E_TIMEOUT=${KESTRUM_E2E_TIMEOUT:-120}
# The session below has a cache folder of its own; the Wine prefix to copy stays in the caller's.
export KESTRUM_CACHE=${KESTRUM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kestrum}
. "$checkout/tests/e2e/x11_session.sh"
triplet=x86_64-w64-mingw32

# Wine in the prefix of this test alone, started with this test's display (a Wine session keeps
# the display of its first process), under the locale of the program's users (Windows' code page
# 932 then, which `reg` writes in). No WINEPATH: the installed program finds its DLLs where the
# setup put them, or not at all. winemenubuilder would copy the Start-menu entry to the desktop
# the test runs in.
export WINEPREFIX=$session_dir/prefix WINEDEBUG=-all WINEARCH=win64
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
unset WINEPATH
win() { LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8 wine "$@"; }
end_wine() {
    wineserver -k 2>/dev/null
    end_session
}
trap end_wine EXIT

# Lines of `reg query KEY` as NAME=VALUE, in UTF-8.
reg_values() { # key
    win reg query "$1" 2>/dev/null | iconv -f CP932 -t UTF-8 | tr -d '\r' |
        sed -nE 's/^    ([^ ]+)    REG_[A-Z_]+    (.*)$/\1=\2/p; s/^    ([^ ]+)    REG_[A-Z_]+$/\1=/p'
}
reg_value() { # key name
    reg_values "$1" | sed -n "s/^$2=//p"
}
key_exists() { win reg query "$1" >/dev/null 2>&1; }

# What a prefix holds: every path under drive_c, and the registry keys whose name or values name
# the program (as Wine's registry files write them: ケストラム as \x30b1...).
files_of_prefix() { (cd "$WINEPREFIX/drive_c" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort); }
keys_naming_program() {
    awk 'BEGIN { IGNORECASE = 1 }
        /^\[/ { key = $0; sub(/\] [0-9]+$/, "]", key) }
        key != "" && (tolower($0) ~ /kestrum/ || $0 ~ /\\x30b1\\x30b9\\x30c8\\x30e9\\x30e0/) { print key }' \
        "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg" | LC_ALL=C sort -u
}
wait_for_wine_to_end() {
    timeout "$e2e_timeout" wineserver -w || fail "Wine's processes did not end"
}

start_x11_session
"$checkout/scripts/windows" prefix "$WINEPREFIX" || fail "no Wine prefix"
files_of_prefix >"$session_dir/files-before"
keys_naming_program >"$session_dir/keys-before"

# --- The silent install ----------------------------------------------------------------------
win "$setup" /S >"$session_dir/setup.log" 2>&1
expect_eq "$?" 0 "the setup's exit status"
local_appdata=$(win cmd /c 'echo %LOCALAPPDATA%' | tr -d '\r')
roaming=$(win cmd /c 'echo %APPDATA%' | tr -d '\r')
folder="$local_appdata\\Programs\\Kestrum"
installed=$(win winepath -u "$folder" | tr -d '\r')
shortcut=$(win winepath -u "$roaming\\Microsoft\\Windows\\Start Menu\\Programs\\ケストラム.lnk" | tr -d '\r')

[ -d "$installed" ] || fail "nothing in $folder"
expect_eq "$(cd "$installed" && find . -type f -printf '%P\n' | LC_ALL=C sort | tr '\n' ' ')" \
    "$( (cd "$stage" && find . -type f -printf '%P\n'; echo uninstall.exe) | LC_ALL=C sort | tr '\n' ' ')" \
    "the stage's files and the uninstaller in $folder"
while IFS= read -r file; do
    cmp -s "$stage/$file" "$installed/$file" || fail "$file differs from the stage's"
done < <(cd "$stage" && find . -type f -printf '%P\n')
echo "ok: each file as the stage has it"
# Every DLL that the program and its plugins import is beside the program or one of Windows'
# own (Wine's system32 has a file for each, but for the API sets, which name no file): a DLL the
# install forgot fails here by its name.
missing=""
while IFS= read -r binary; do
    while IFS= read -r dll; do
        [[ ${dll,,} == api-ms-win-* || ${dll,,} == ext-ms-win-* ]] && continue
        [ -n "$(find "$installed" "$WINEPREFIX/drive_c/windows/system32" -maxdepth 1 -iname "$dll" -print -quit)" ] ||
            missing+=" $dll (for ${binary#"$installed"/})"
    done < <("$triplet-objdump" -p "$binary" | sed -n 's/^\tDLL Name: //p')
done < <(find "$installed" -type f \( -iname '*.exe' -o -iname '*.dll' \) ! -name uninstall.exe)
expect_eq "${missing:-none}" none "DLLs imported and not installed"
for file in plugins/styles/qwindowsvistastyle.dll translations/qtbase_ja.qm kestrum.html LICENSE.txt THIRD-PARTY.txt; do
    [ -f "$installed/$file" ] || fail "no $file: the Windows style, Qt's Japanese captions, the help and the licences go with the program"
done
echo "ok: the style, the translation, the help and the licences installed"
[ -f "$shortcut" ] || fail "no Start-menu entry ケストラム"
echo "ok: the Start-menu entry ケストラム"

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrum'
reg_values "$uninstall_key" >"$session_dir/uninstall-entry"
entry() { sed -n "s/^$1=//p" "$session_dir/uninstall-entry"; }
expect_eq "$(entry DisplayName)" "ケストラム" "Add/Remove: DisplayName"
expect_eq "$(entry DisplayVersion)" "$version" "Add/Remove: DisplayVersion"
expect_eq "$(entry Publisher)" "Kestrum developers" "Add/Remove: Publisher"
expect_eq "$(entry DisplayIcon)" "$folder\\kestrum.exe,0" "Add/Remove: DisplayIcon"
expect_eq "$(entry InstallLocation)" "$folder" "Add/Remove: InstallLocation"
expect_eq "$(entry UninstallString)" "\"$folder\\uninstall.exe\"" "Add/Remove: UninstallString"
expect_eq "$(entry QuietUninstallString)" "\"$folder\\uninstall.exe\" /S" "Add/Remove: QuietUninstallString"
expect_eq "$(entry NoModify) $(entry NoRepair)" "0x1 0x1" "Add/Remove: NoModify, NoRepair"
# In KiB, near what the folder holds.
size=$(($(entry EstimatedSize)))
installed_kib=$(du -s --apparent-size -k "$installed" | cut -f1)
((size * 10 >= installed_kib * 9 && size * 10 <= installed_kib * 11)) ||
    fail "Add/Remove: EstimatedSize $size KiB, the folder holds $installed_kib KiB"
echo "ok: Add/Remove: EstimatedSize $size KiB ($installed_kib KiB installed)"

# --- The installed program -------------------------------------------------------------------
settings_key='HKCU\Software\Kestrum\Setting'

# What a copy of the focused field's selection gives within a few seconds, or nothing.
copy_at_once() {
    clear_clipboard
    xdotool key ctrl+c
    local deadline=$((SECONDS + 3)) text
    while ((SECONDS < deadline)); do
        text=$(timeout 10 xclip -o -selection clipboard 2>/dev/null)
        [ "$text" != "$clipboard_marker" ] && { printf '%s' "$text"; return; }
        sleep 0.1
    done
}
# Wine hands the focus to a window it has mapped a moment after the window manager activated
# it, and keys that come before go nowhere: the income field is typed into until a copy of it
# shows the keys arrived (all of it selected first, so that a try replaces the one before).
type_income() { # text
    local deadline=$((SECONDS + e2e_timeout)) tries=0
    while ((SECONDS < deadline)); do
        tries=$((tries + 1))
        xdotool key ctrl+a
        xdotool type --delay 60 "$1"
        xdotool key ctrl+a
        if [ "$(copy_at_once)" = "$1" ]; then
            echo "figure: the keys reached the program at try $tries"
            return 0
        fi
    done
    fail "the keys typed into the income field never reached it"
}

# Started as the Start menu starts it (start waits for the program it opened); sets window.
start_from_shortcut() {
    win start /wait /unix "$shortcut" >"$session_dir/program.log" 2>&1 &
    program_pid=$!
    window=$(wait_for_window '^ケストラム$') || fail "the installed program showed no main window"
    activate "$window"
}
start_from_shortcut
echo "ok: the Start-menu entry starts the installed program"

# A field that takes the focus by Tab selects all of it: copied as a user would.
type_income 500
xdotool key Tab
xdotool type --delay 60 320
xdotool key Return Tab Tab # Calculate from the expense field, then by Calculate to the result
result=$(copy_selection)
expect_eq "$result" "￥180の黒字です。" "500 and 320"
expect_eq "$(printf '%s' "$result" | od -An -tx1 | tr -d ' \n')" \
    "efbfa5313830e381aee9bb92e5ad97e381a7e38199e38082" "its bytes (U+FFE5, UTF-8)"

xdotool key shift+Tab shift+Tab shift+Tab # back to the income field, all of it selected
xdotool type --delay 60 100
xdotool key Tab
xdotool type --delay 60 100
xdotool key Return Tab Tab
result=$(copy_selection)
expect_eq "$result" '差し引き\0です。' "100 and 100"
expect_eq "$(printf '%s' "$result" | od -An -tx1 | tr -d ' \n')" \
    "e5b7aee38197e5bc95e3818d5c30e381a7e38199e38082" "its bytes (U+005C, which Japanese fonts draw as a yen sign)"

# The surplus colour, typed into Qt's colour chooser as HTML: #123456 is 00563412 as 00BBGGRR.
xdotool key ctrl+i
form3=$(wait_for_window '^色設定$') || fail "Ctrl+I opened no 色設定"
activate "$form3"
xdotool key Tab space # from OK to the surplus row's 設定
chooser=$(wait_for_window '^黒字の色の設定$') || fail "設定 opened no colour chooser"
activate "$chooser"
xdotool key alt+h
xdotool type --delay 60 '#123456'
xdotool key Return
wait_for_no_window '^黒字の色の設定$' || fail "Enter did not close the colour chooser"
activate "$form3"
xdotool key alt+o # OK (Enter would press 設定 again, which has the focus)
wait_for_no_window '^色設定$' || fail "OK did not close 色設定"
kcolor_saved() { [ "$(reg_value "$settings_key" KColor)" = "$1" ]; }
wait_until kcolor_saved 5649426 ||
    fail "KColor in the registry: '$(reg_value "$settings_key" KColor)', expected 5649426"
echo "ok: the colour chosen is in the registry (KColor=5649426)"

# Moved, closed by Ctrl+E from a field, started again: at the same place.
activate "$window"
read -r frame_x frame_y < <(frame_position "$window")
target_x=$((frame_x > 300 ? frame_x - 160 : frame_x + 160)) target_y=$((frame_y > 300 ? frame_y - 120 : frame_y + 120))
xdotool windowmove "$window" "$target_x" "$target_y"
moved() { [ "$(frame_position "$window")" != "$frame_x $frame_y" ]; }
wait_until moved || fail "the window did not move"
read -r moved_x moved_y < <(frame_position "$window")
xdotool key Tab # the focus in a field
xdotool key ctrl+e
wait_for_no_window '^ケストラム$' || fail "Ctrl+E did not close the main window"
expect_exit "Ctrl+E"
read -r saved_tp saved_lf < <(echo "$(reg_value "$settings_key" Tp) $(reg_value "$settings_key" Lf)")
[ -n "$saved_tp" ] && [ -n "$saved_lf" ] || fail "no Tp and Lf in the registry after the close"
echo "ok: the position in the registry: Tp=$saved_tp Lf=$saved_lf"

start_from_shortcut
back() { [ "$(frame_position "$window")" = "$moved_x $moved_y" ]; }
wait_until back || fail "started at $(frame_position "$window"), closed at $moved_x $moved_y"
echo "ok: started again where it was closed ($moved_x $moved_y)"
# The other way round: placed by the registry alone, 150 twips (10 px) on either way.
xdotool key ctrl+e
expect_exit "Ctrl+E after the restart"
win reg add "$settings_key" /v Tp /t REG_SZ /d $((saved_tp + 150)) /f >/dev/null 2>&1
win reg add "$settings_key" /v Lf /t REG_SZ /d $((saved_lf + 150)) /f >/dev/null 2>&1
start_from_shortcut
placed() { [ "$(frame_position "$window")" = "$((moved_x + 10)) $((moved_y + 10))" ]; }
wait_until placed || fail "Tp and Lf 150 twips further: at $(frame_position "$window"), expected $((moved_x + 10)) $((moved_y + 10))"
echo "ok: placed as the registry's Tp and Lf say"

xdotool key F1
wait_for_window '^ケストラム ヘルプ$' >/dev/null || fail "F1 opened no ケストラム ヘルプ"
echo "ok: F1 opens the help"
activate "$window"
xdotool key ctrl+e
expect_exit "Ctrl+E with the help open"
wait_for_wine_to_end

# --- The silent uninstall, as Add/Remove Programs' entry gives it ----------------------------
quiet=$(entry QuietUninstallString)
uninstaller=${quiet#\"}
uninstaller=${uninstaller%%\"*}
win "$uninstaller" "${quiet##*\" }" >"$session_dir/uninstall.log" 2>&1
expect_eq "$?" 0 "the uninstaller's exit status"
# It runs from a copy of itself in %TEMP%, which it leaves at once.
wait_for_wine_to_end
[ ! -e "$installed" ] || fail "left in $folder: $(cd "$installed" && find . -mindepth 1 | tr '\n' ' ')"
echo "ok: $folder removed"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is still there"
echo "ok: the Start-menu entry removed"
! key_exists "$uninstall_key" || fail "the Add/Remove entry is still there"
echo "ok: the Add/Remove entry removed"
expect_eq "$(reg_value "$settings_key" KColor)" 5649426 "the user's settings stay"

# Nothing else changed: the files and keys of the prefix are those from before, plus the user's
# own settings, the per-user programs folder (Windows' own, FOLDERID_UserProgramFiles, shared
# by every per-user install) and the uninstaller's copy of itself in %TEMP%, which Windows
# removes at the next start (as PendingFileRenameOperations says).
files_of_prefix >"$session_dir/files-after"
keys_naming_program >"$session_dir/keys-after"
temp_copy=$(win winepath -u "$(win cmd /c 'echo %TEMP%' | tr -d '\r')" | tr -d '\r')
temp_copy=${temp_copy#"$WINEPREFIX/dosdevices/c:/"}
pending=$(grep -A1 '"PendingFileRenameOperations"' "$WINEPREFIX/system.reg" | tr -d '\n')
removed=$(LC_ALL=C comm -23 "$session_dir/files-before" "$session_dir/files-after")
expect_eq "$removed" "" "nothing of the prefix's removed"
programs=${installed%/Kestrum}
programs=${programs#"$WINEPREFIX/dosdevices/c:/"}
left=""
while IFS= read -r path; do
    [ "$path" = "$programs" ] && continue
    if [[ $path == "$temp_copy"/~nsu*.tmp* ]] && [[ $pending == *"${path##*/}"* ]]; then
        continue
    fi
    left+="$path; "
done < <(LC_ALL=C comm -13 "$session_dir/files-before" "$session_dir/files-after")
expect_eq "$left" "" "files left beside the user's"
expect_eq "$(LC_ALL=C comm -3 "$session_dir/keys-before" "$session_dir/keys-after" | tr -d '\t' | tr '\n' ' ')" \
    '[Software\\Kestrum\\Setting] ' "registry keys left: the user's settings alone"

# --- The portable zip ------------------------------------------------------------------------
if [ -n "$zip" ]; then
    portable=$WINEPREFIX/drive_c/portable
    mkdir -p "$portable"
    unzip -q "$zip" -d "$portable" || fail "the zip does not unpack"
    expect_eq "$(cd "$portable"/* && find . -type f -printf '%P\n' | LC_ALL=C sort | tr '\n' ' ')" \
        "$(cd "$stage" && find . -type f -printf '%P\n' | LC_ALL=C sort | tr '\n' ' ')" "the zip holds the stage"
    win "$(win winepath -w "$(echo "$portable"/*/kestrum.exe)" | tr -d '\r')" >"$session_dir/portable.log" 2>&1 &
    program_pid=$!
    window=$(wait_for_window '^ケストラム$') || fail "the program from the zip showed no main window"
    activate "$window"
    type_income 500
    xdotool key Tab
    xdotool type --delay 60 320
    xdotool key Return Tab Tab
    expect_eq "$(copy_selection)" "￥180の黒字です。" "the program from the zip calculates"
    xdotool key ctrl+e
    expect_exit "Ctrl+E in the program from the zip"
fi
echo "installed_e2e: every check passed"
