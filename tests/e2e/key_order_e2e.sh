#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Keys in the order they were typed, with a screen reader's keystroke listener registered: Qt
# then holds each key press until the accessibility registry has answered for it, and a shortcut
# must wait behind the digits typed before it. 500 Tab 320, then Ctrl+K, the menu's access keys
# (Alt+S, then K for 計算) or Ctrl+I (the modal colour settings), typed without a pause and 20 ms
# apart, gives the same sentence and fields every time.
#   key_order_e2e.sh PROGRAM [TRIES]   TRIES of each per spacing, 5 unless given
set -uo pipefail
program=$1
tries=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x11_session.sh"
start_x11_session
start_accessibility_buses

. "$here/listened_program.sh"
start_listened_program "$program" keys
read -r client_x client_y client_w client_h < <(client_geometry "$window")
top=$((client_y + client_h - 120))
income=($((client_x + 112)) $((top + 17)))

wrong=0
check() { # what was typed, what the fields read
    local seen
    seen=$(atspi texts 結果 収入 支出 | paste -sd ' ')
    [ "$seen" = "$2" ] && return
    echo "$1: $seen"
    wrong=$((wrong + 1))
}
for delay in 0 20; do
    for ((try = 1; try <= tries; try++)); do
        # Ctrl+I leaves the amounts as typed, so that the menu's calculation after it shows.
        for shortcut in ctrl+k ctrl+i "alt+s k"; do
            what="$shortcut at $delay ms"
            # A click selects the income, the Tab the expense: what is typed replaces both.
            click_at "${income[@]}"
            atspi wait-focused 収入 "$e2e_timeout" || fail "the focus did not reach 収入"
            read -r -a keys <<<"5 0 0 Tab 3 2 0 $shortcut"
            case $shortcut in
            ctrl+k)
                # The Tab at the end reaches the button only after every key before it.
                xdotool key --delay "$delay" "${keys[@]}" Tab
                if atspi wait-focused 計算 "$e2e_timeout"; then
                    check "$what" "￥180の黒字です。 ￥500 ￥320"
                else
                    echo "$what: the focus did not reach 計算"
                    wrong=$((wrong + 1))
                fi
                ;;
            ctrl+i)
                xdotool key --delay "$delay" "${keys[@]}"
                wait_for_window '^色設定$' >/dev/null || fail "Ctrl+I did not open the colour settings"
                xdotool key Return # its OK
                if atspi wait-focused 支出 "$e2e_timeout"; then
                    check "$what" "￥180の黒字です。 500 320"
                else # the Tab went where the dialog dropped it
                    echo "$what: the focus did not come back to 支出"
                    wrong=$((wrong + 1))
                fi
                ;;
            *)
                # No key after the menu's: one typed as it closes can reach the menu bar. The
                # calculation writes the expense in currency form (Ctrl+I left it as typed).
                xdotool key --delay "$delay" "${keys[@]}"
                atspi wait-text 支出 ￥320 "$e2e_timeout" >/dev/null
                check "$what" "￥180の黒字です。 ￥500 ￥320"
                ;;
            esac
        done
    done
done
expect_eq "$wrong" 0 "wrong results in $((6 * tries)) tries"
