#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program on a real X display: amounts typed with X key events, the calculation by
# Enter and by Ctrl+K from the income field, the result copied as a user would, the end by
# Ctrl+E from a field and by the close box, and the position back at the next start.
set -uo pipefail
program=$1
. "$(dirname "$0")/x11_session.sh"
start_x11_session

settings=$XDG_CONFIG_HOME/Kestrum/Kestrum.conf

start_program() {
    "$program" >"$session_dir/program.log" 2>&1 &
    program_pid=$!
    window=$(wait_for_window '^ケストラム$') || fail "the main window did not appear"
    activate "$window"
    read -r client_x client_y client_w client_h < <(client_geometry "$window")
}

# The result field is the bottom row of the client area: 0..233 x (height-24)..(height-6) px.
# Clicked in the active main window, so that the copy reaches it.
read_result() {
    activate "$window"
    clear_clipboard
    click_at $((client_x + 116)) $((client_y + client_h - 15))
    xdotool key ctrl+c
    clipboard
}

income_field() { # centre of Text1: 480..2895 x 120..390 twips of the client area
    echo $((client_x + 112)) $((client_y + client_h - 120 + 17))
}

# The window is placed once the window manager's frame around it is known: wait for that.
centred() {
    read -r frame_x frame_y < <(frame_position "$window")
    read -r client_x client_y client_w client_h < <(client_geometry "$window")
    border=$((client_x - frame_x))
    off_across=$(( (1024 - client_w - 2 * border) / 2 - frame_x ))
    centre_y=$(( (768 - (client_y - frame_y) - client_h - border) / 2 ))
    centred_down=$(( frame_y - centre_y <= 1 && centre_y - frame_y <= 1 ))
    [ "$off_across" = 0 ] && [ "$centred_down" = 1 ]
}

start_program
wait_until centred
expect_eq "$off_across" 0 "first start centred across"
expect_eq "$centred_down" 1 "first start centred down"

xdotool type --delay 40 500
xdotool key Tab
xdotool type --delay 40 320
xdotool key shift+Tab Return
expect_eq "$(read_result)" "￥180の黒字です。" "Enter in the income field"

click_at $(income_field) # a click selects all of it
xdotool type --delay 40 100
xdotool key ctrl+k
expect_eq "$(read_result)" "￥220の赤字です。" "Ctrl+K in the income field"

moved_away() { [ "$(frame_position "$window")" != "$frame_x $frame_y" ]; }
xdotool windowmove "$window" 200 150
wait_until moved_away || fail "the window did not move"
read -r moved_x moved_y < <(frame_position "$window")
read -r client_x client_y client_w client_h < <(client_geometry "$window")
click_at $(income_field)
xdotool key ctrl+e
expect_exit "Ctrl+E in a field"
expect_eq "$(grep -E '^(Tp|Lf)=' "$settings" | sort | tr '\n' ' ')" \
    "Lf=$((moved_x * 15)) Tp=$((moved_y * 15)) " "position saved in twips"

back_where_it_was() { [ "$(frame_position "$window")" = "$moved_x $moved_y" ]; }
start_program
wait_until back_where_it_was
expect_eq "$(frame_position "$window")" "$moved_x $moved_y" "position back at the next start"

# The number pad, from Ctrl+S in a field: against the main window's right edge, tops aligned.
xdotool key Tab
xdotool type --delay 40 40
xdotool key ctrl+s
pad=$(wait_for_window '^数字入力盤$') || fail "Ctrl+S did not open the number pad"
activate "$pad"
main_right=$((moved_x + client_w + 2 * border))
pad_placed() {
    read -r pad_x pad_y < <(frame_position "$pad")
    (( pad_x - main_right <= 3 && main_right - pad_x <= 3 )) && [ "$pad_y" = "$moved_y" ]
}
wait_until pad_placed
expect_eq "$(( pad_x - main_right <= 3 && main_right - pad_x <= 3 ))" 1 \
    "pad against the main window's right edge ($pad_x vs $main_right)"
expect_eq "$pad_y" "$moved_y" "pad top aligned with the main window"
read -r pad_cx pad_cy _ _ < <(client_geometry "$pad")
xdotool key shift+Tab Down # from the "7" back to the list, then its first entry: income
for key in "52 84" "76 108" "76 108"; do # the buttons 1, 0, 0
    read -r kx ky <<<"$key"
    click_at $((pad_cx + kx)) $((pad_cy + ky))
done
click_at $((pad_cx + 84)) $((pad_cy + 132)) # 計算
read -r client_x client_y client_w client_h < <(client_geometry "$window")
expect_eq "$(read_result)" "￥60の黒字です。" "calculated from the pad with 100 entered there"

rm "$settings"
xdotool key alt+F4 # the window manager's close, as the close box
expect_exit "the close box"
expect_eq "$(grep -E '^(Tp|Lf)=' "$settings" | sort | tr '\n' ' ')" \
    "Lf=$((moved_x * 15)) Tp=$((moved_y * 15)) " "position saved by the close box"
