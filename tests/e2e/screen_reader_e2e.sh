#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program as a screen reader meets it, through AT-SPI: each calculation, however it is
# started, sends the result sentence once, with the focus left where it was; the zero result
# reads with the yen sign the screen shows, while a copy of it keeps its backslash.
set -uo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x11_session.sh"
start_x11_session
start_accessibility_buses

. "$here/listened_program.sh"
# An announcement (Qt 6.8 on), or a notification showing with the sentence as its name.
spoken() {
    awk -F '\t' '$1 == "object:announcement" { print $4 }
                 $1 == "object:state-changed:showing" && $2 == 1 && $4 == "notification" { print $3 }' "$events"
}
spoken_count() { spoken | grep -cxF "$1"; }
has_count() { [ "$(spoken_count "$1")" -eq "$2" ]; }
expect_spoken() { # sentence times what
    wait_until has_count "$1" "$2" || fail "$3: '$1' spoken $(spoken_count "$1") times, expected $2"
    echo "ok: $3"
}
focused() { atspi focused; }

start_listened_program "$program"
read -r client_x client_y client_w client_h < <(client_geometry "$window")
top=$((client_y + client_h - 120))
calculate=($((client_x + 112)) $((top + 72)))
result=($((client_x + 116)) $((top + 105)))

xdotool type --delay 40 500
xdotool key Tab
xdotool type --delay 40 320
xdotool key Return
expect_spoken ￥180の黒字です。 1 "Enter: the result is spoken"
expect_eq "$(atspi focused)" 支出 "the focus stayed in the expense field"

click_at "${calculate[@]}"
expect_spoken ￥180の黒字です。 2 "the Calculate button: spoken again"
expect_eq "$(atspi focused)" 計算 "the focus stayed on the button"

xdotool key shift+Tab
xdotool type --delay 40 500 # over the selected expense
# Qt holds each key press until the accessibility registry has seen it (up to 100 ms), but not a
# shortcut, which can then overtake the last digits: press Ctrl+K once they show, as a person does.
atspi wait-text 支出 500 "$e2e_timeout" >/dev/null || fail "the expense typed did not show"
xdotool key ctrl+k
expect_spoken 差し引き¥0です。 1 "Ctrl+K: the zero result, with the yen sign shown on screen"
expect_eq "$(atspi text 結果)" 差し引き¥0です。 "the result field reads with the yen sign"
click_at "${result[@]}"
xdotool key ctrl+c
expect_eq "$(clipboard)" '差し引き\0です。' "a copy keeps the backslash"

xdotool key ctrl+s
pad=$(wait_for_window '^数字入力盤$') || fail "Ctrl+S did not open the number pad"
activate "$pad"
read -r pad_x pad_y _ _ < <(client_geometry "$pad")
click_at $((pad_x + 84)) $((pad_y + 132)) # 計算
expect_spoken 差し引き¥0です。 2 "the pad's Calculate: spoken"
expect_eq "$(atspi focused)" 計算 "the focus stayed on the pad's button"

expect_eq "$(spoken | wc -l)" 4 "one sentence per calculation, nothing else"
