#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program with a real Japanese input method (Mozc, under ibus or fcitx5), keys through
# the X server: amounts composed and committed, compositions cut short by every kind of focus
# change, the read-only result, the help's search field and the Delete key. Fields are read
# through AT-SPI, as a screen reader would, so that reading them moves no focus and commits
# nothing.
#   input_method_e2e.sh PROGRAM ibus|fcitx5
set -uo pipefail
program=$(realpath "$1")
framework=${2:-ibus}
here=$(cd "$(dirname "$0")" && pwd)
case $framework in
    ibus | fcitx5) ;;
    *) echo "usage: $0 PROGRAM ibus|fcitx5" >&2; exit 2 ;;
esac

# Mozc's conversion server exits at once as root, and ibus-daemon serves clients of its own uid
# only (fcitx5 runs Mozc in the same way): as root, the whole desktop of this test runs as
# nobody, with a home of its own.
if [ "$(id -u)" -eq 0 ]; then
    home=$(mktemp -d)
    chown 65534:65534 "$home"
    setpriv --reuid=65534 --regid=65534 --clear-groups \
        env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR -u DISPLAY -u XAUTHORITY \
        HOME="$home" TMPDIR="$home" "$0" "$program" "$framework"
    status=$?
    rm -rf "$home"
    exit $status
fi
[ -x "$program" ] || { echo "FAIL: $program cannot be run as $(id -un)" >&2; exit 1; }

. "$here/x11_session.sh"
export HOME=${HOME:-$session_dir}
# Processes the input method starts for itself (its engine, Mozc's server) go with the session.
descendants() {
    local stat pid ppid
    for stat in /proc/[0-9]*/stat; do
        read -r pid _ _ ppid _ 2>/dev/null <"$stat" && [ "$ppid" = "$1" ] || continue
        descendants "$pid"
        echo "$pid"
    done
}
stop_input_method() {
    [ -n "${im_pid:-}" ] && kill $(descendants "$im_pid") "$im_pid" 2>/dev/null
    end_session
}
trap stop_input_method EXIT

start_x11_session
start_accessibility_buses

if [ "$framework" = ibus ]; then
    mkdir -p "$XDG_CONFIG_HOME/mozc"
    # Mozc starts off (direct input) and knows its one engine.
    cat >"$XDG_CONFIG_HOME/mozc/ibus_config.textproto" <<'CONFIG'
engines {
  name: "mozc-jp"
  longname: "Mozc"
  layout: "default"
  layout_variant: ""
  layout_option: ""
  rank: 80
}
active_on_launch: False
CONFIG
    ibus-daemon --xim --panel=disable >"$session_dir/ibus.log" 2>&1 &
    im_pid=$!
    ibus_address() { address=$(ibus address 2>/dev/null) && [ -n "$address" ] && [ "$address" != "(null)" ]; }
    wait_until ibus_address || fail "ibus-daemon did not start"
    dbus-monitor --address "$address" "interface='org.freedesktop.IBus.InputContext'" \
        >"$session_dir/im.log" 2>&1 &
    # ibus 1.5.27 reports a failure even when it has switched: ask which engine it has.
    use_mozc() { ibus engine mozc-jp >/dev/null 2>&1; [ "$(ibus engine 2>/dev/null)" = mozc-jp ]; }
    # Mozc's hiragana input, turned on by its key.
    start_composing() {
        wait_until use_mozc || fail "ibus has no Mozc"
        xdotool key Hiragana
    }
else
    # Direct input first, then Mozc, which starts in hiragana input; on the session bus.
    mkdir -p "$XDG_CONFIG_HOME/fcitx5"
    cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'CONFIG'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
CONFIG
    fcitx5 >"$session_dir/fcitx5.log" 2>&1 &
    im_pid=$!
    wait_until fcitx5-remote >/dev/null 2>&1 || fail "fcitx5 did not start"
    dbus-monitor --session "interface='org.fcitx.Fcitx.InputContext1'" >"$session_dir/im.log" 2>&1 &
    # The window's input context is active once fcitx5 says so for the focused window.
    use_mozc() { fcitx5-remote -o; [ "$(fcitx5-remote 2>/dev/null)" = 2 ] && [ "$(fcitx5-remote -n)" = mozc ]; }
    start_composing() { wait_until use_mozc || fail "fcitx5 has no Mozc"; }
fi
monitoring() { [ -s "$session_dir/im.log" ]; }
wait_until monitoring || fail "the input method's traffic cannot be watched"

# Older ibus sends a composition cut short once more, as a commit, when told to reset: it comes
# before anything the input method does later, so what is checked after a later composition
# shows whether that copy landed anywhere.
# The input context's traffic, one line per message: member, tab, its text (if any), in ibus's
# words. Newer ibus sends UpdatePreeditTextWithMode where older sends UpdatePreeditText; fcitx5
# sends UpdateFormattedPreedit and CommitString, its preedit in segments (joined here).
im_events() {
    awk '/^(signal|method call)/ { if (m != "") print m "\t" t; m = $0; sub(/.*member=/, "", m)
                                   sub(/WithMode$/, "", m); sub(/^UpdateFormattedPreedit$/, "UpdatePreeditText", m)
                                   sub(/^CommitString$/, "CommitText", m)
                                   t = ""; got = 0; fcitx = ($0 ~ /interface=org\.fcitx/); next }
         /^ *string "/ && (!got || fcitx) { s = $0; sub(/^ *string "/, "", s); sub(/"$/, "", s)
                                 if (s != "IBusText") { t = t s; got = 1 } }
         END { if (m != "") print m "\t" t }' "$session_dir/im.log"
}
mark() { marked=$(im_events | wc -l); }
# Waits until the input method has sent this since the last mark.
seen_since_mark() { im_events | tail -n +$((marked + 1)) | grep -qxF "$1"$'\t'"$2"; }
expect_im() { # member text what
    wait_until seen_since_mark "$1" "$2" || fail "$3: no $1 '$2' from the input method"
    echo "ok: $3"
}

# Debian's own Python, which has the AT-SPI bindings.
atspi() { /usr/bin/python3 "$here/atspi_client.py" "$@"; }
expect_text() { # control text what: waits until the control shows the text
    local seen
    seen=$(atspi wait-text "$1" "$2" 30) || fail "$3: $1 holds '$seen', expected '$2'"
    echo "ok: $3"
}

QT_IM_MODULE=${framework%5} QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$session_dir/program.log" 2>&1 &
window=$(wait_for_window '^ケストラム$') || fail "the main window did not appear"
activate "$window"
read -r client_x client_y client_w client_h < <(client_geometry "$window")
top=$((client_y + client_h - 120)) # the client area below the menu bar, 1800 twips
income=($((client_x + 112)) $((top + 17)))
expense=($((client_x + 112)) $((top + 41)))
calculate=($((client_x + 112)) $((top + 72)))
result=($((client_x + 116)) $((top + 105)))
menu_sosa=($((client_x + 25)) $((client_y + 8)))

# Delete, through the input method and the X server, with the input method still off.
xdotool type --delay 40 123
xdotool key Home Delete
expect_text 収入 23 "Delete removes the character after the cursor"
xdotool key BackSpace End BackSpace
expect_text 収入 2 "BackSpace removes the character before the cursor"

# Keys typed right after a Tab can reach the input method before the focus has moved, and the
# reset the move brings drops them: wait until the focus is there.
focused_on() { [ "$(atspi focused)" = "$1" ]; }
focus_on() { wait_until focused_on "$1" || fail "the focus did not reach $1"; }
# A double click clears a field. Both clicks go in one go: between two xdotool clicks (100 ms
# apart) a loaded machine can hold the X server or xdotool back past the double-click interval,
# and the program then sees two single clicks.
double_click_at() { # x y
    xdotool mousemove "$1" "$2"
    wait_until pointer_at "$1" "$2" || fail "the pointer did not reach $1,$2"
    xdotool mousedown 1 mouseup 1 mousedown 1 mouseup 1
}
# Clears a field by double clicks. Two presses the X server holds back past the double-click
# interval reach the program as two single clicks, which only select: that pair is not the
# program's fault, so a field still full after one is double-clicked again, three times at most.
clear_by_double_click() { # control x y
    local attempt
    for attempt in 1 2 3; do
        double_click_at "$2" "$3"
        atspi wait-text "$1" "" 5 >/dev/null && { echo "ok: $1 cleared by a double click"; return; }
    done
    fail "three double clicks did not clear $1: it holds '$(atspi wait-text "$1" "" 0.2)'"
}
clear_fields() {
    clear_by_double_click 支出 "${expense[@]}"
    clear_by_double_click 収入 "${income[@]}"
}
clear_fields

mark
start_composing
xdotool type --delay 60 500
expect_im UpdatePreeditText ５００ "500 composed in hiragana input"
mark
xdotool key Return
expect_im CommitText ５００ "the first Enter commits it"
expect_text 収入 ５００ "the composition is the income"
xdotool key Tab
focus_on 支出
mark
xdotool type --delay 60 320
expect_im UpdatePreeditText ３２０ "320 composed in the expense field"
xdotool key Return
expect_text 支出 ３２０ "the expense committed"
xdotool key Return
expect_text 結果 ￥180の黒字です。 "the second Enter calculates"

# A click on the other field ends the composition: it lands in the field it was typed in, once.
clear_fields
mark
xdotool type --delay 60 500
expect_im UpdatePreeditText ５００ "500 composed in the income field"
mark
click_at "${expense[@]}"
expect_im Reset "" "the input method lets go of the composition as the focus moves"
mark
xdotool type --delay 60 320
expect_im UpdatePreeditText ３２０ "320 composed in the expense field"
xdotool key Return
expect_text 支出 ３２０ "the expense holds only what was typed there"
expect_text 収入 ５００ "the income holds its composition once"

# A click on the same field: the earlier text stays, the composition follows it once.
clear_fields
mark
xdotool type --delay 60 12
xdotool key Return
expect_im CommitText １２ "12 committed"
mark
xdotool type --delay 60 500
expect_im UpdatePreeditText ５００ "500 composed after it"
mark
click_at "${income[@]}"
expect_im Reset "" "the click ends the composition"
xdotool key End
xdotool type --delay 60 7
xdotool key Return
expect_text 収入 １２５００７ "nothing typed before the composition is lost"

# The read-only result: no input method text, its sentence stays.
clear_by_double_click 支出 "${expense[@]}"
xdotool type --delay 60 7
xdotool key Return Return
expect_text 結果 ￥125,000の黒字です。 "calculated"
click_at "${result[@]}"
xdotool type --delay 60 123
xdotool key Return Tab End
mark
xdotool type --delay 60 8
xdotool key Return
expect_im CommitText ８ "back in the income field, composing still works"
expect_text 結果 ￥125,000の黒字です。 "the result took no input method text"
expect_text 収入 ￥125,007８ "the keys typed on the result went nowhere else"

# Calculate clicked while composing.
clear_fields
xdotool mousemove --sync "${expense[@]}" click 1
xdotool type --delay 60 320
xdotool key Return
expect_text 支出 ３２０ "expense committed"
click_at "${income[@]}"
mark
xdotool type --delay 60 500
expect_im UpdatePreeditText ５００ "500 composing"
mark
click_at "${calculate[@]}"
expect_text 結果 ￥180の黒字です。 "Calculate counts the composition"
expect_im Reset "" "the input method let go of it"
expect_text 収入 ￥500 "and it did not arrive again"

clear_income() { clear_by_double_click 収入 "${income[@]}"; }

# The menu while composing.
clear_income
mark
xdotool type --delay 60 400
expect_im UpdatePreeditText ４００ "400 composing"
click_at "${menu_sosa[@]}"
atspi wait-shown '計算(K)' 30 || fail "the menu did not open"
click_at "${menu_sosa[0]}" $((menu_sosa[1] + 21)) # its first item, 計算
expect_text 結果 ￥80の黒字です。 "the menu's Calculate counts the composition"
expect_text 収入 ￥400 "once"

# The number pad while composing: the composition first, then the pad's digit.
clear_income
xdotool key ctrl+s
pad=$(wait_for_window '^数字入力盤$') || fail "Ctrl+S did not open the number pad"
activate "$pad"
read -r pad_x pad_y _ _ < <(client_geometry "$pad")
xdotool key shift+Tab Down # the list's first entry: income
activate "$window"
click_at "${income[@]}"
mark
xdotool type --delay 60 5
expect_im UpdatePreeditText ５ "5 composing"
click_at $((pad_x + 76)) $((pad_y + 108)) # the pad's 0
expect_text 収入 ５0 "the composition, then the pad's digit"
click_at $((pad_x + 84)) $((pad_y + 132)) # 計算
expect_text 結果 ￥270の赤字です。 "calculated from the pad"

# A myriad as the input method converts it: 「３まん」 becomes an amount with 万 in it.
activate "$window"
clear_fields
mark
xdotool type --delay 60 3mann
expect_im UpdatePreeditText ３まん "3まん composed"
mark
xdotool key space
converted() { # the conversion the input method offers, once it offers one with 万
    myriad=$(im_events | tail -n +$((marked + 1)) | awk -F'\t' '$1 == "UpdatePreeditText" && $2 ~ /万/ { t = $2 } END { print t }')
    [ -n "$myriad" ]
}
wait_until converted || fail "Space did not convert 3まん to a myriad"
echo "ok: converted to $myriad"
xdotool key Return
expect_text 収入 "$myriad" "the myriad committed"
xdotool key Tab
focus_on 支出
xdotool type --delay 60 5000
xdotool key Return Return
expect_text 結果 ￥25,000の黒字です。 "$myriad less 5000 is read as 30,000 less 5,000"
expect_text 収入 ￥30,000 "and written back in currency form"

# The help's search field, another window's plain line edit: a composition cut short by a click
# there lands in its own field only, and the topics stay as they were.
xdotool key F1
help=$(wait_for_window '^ケストラム ヘルプ$') || fail "F1 did not open the help"
focus_on 検索
read -r search_x search_y < <(atspi centre 検索) || fail "no search field in the help"
activate "$window"
clear_income
mark
xdotool type --delay 60 500
expect_im UpdatePreeditText ５００ "500 composing, the help open"
click_at "$search_x" "$search_y"
focus_on 検索
# The input method answers in turn: what it sends for the composition comes before the 7. ibus
# keeps one input state for the program (hiragana: Enter commits the 7), fcitx5 one per window
# (direct input in the help).
xdotool type 7
xdotool key Return
seven=7
[ "$framework" = ibus ] && seven=７
expect_text 検索 "$seven" "the search field holds only what was typed there"
expect_text 収入 ５００ "the composition stayed in the income field"

# The same with the help brought forward by the window manager (as Alt+Tab does): the focus
# leaves the field without a click in the program.
activate "$window"
clear_income
mark
xdotool type --delay 60 500
expect_im UpdatePreeditText ５００ "500 composing again"
activate "$help"
focus_on 検索
xdotool type 7
xdotool key Return
expect_text 検索 "$seven$seven" "the search field still holds only what was typed there"
expect_text 収入 ５００ "the composition stayed in the income field again"
