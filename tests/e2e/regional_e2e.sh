#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program under a real regional setting: LANG names a locale that glibc has, and no
# LC_* variable overrides it. The result sentence and both amounts take that region's currency
# form, and the forms the program wrote read back at the next calculation.
#   regional_e2e.sh PROGRAM LOCALE      LOCALE: en_US.UTF-8 or ja_JP.UTF-8
set -uo pipefail
program=$1
locale=$2
. "$(dirname "$0")/x11_session.sh"

# Written by hand from each region's conventions (ja_JP: U+FFE5 and no decimals).
case $locale in
en_US.UTF-8)
    income='$500.00' expense='$320.00' surplus='$180.00の黒字です。'
    surplus2='$100.00の黒字です。' deficit='$300.00の赤字です。' ;;
ja_JP.UTF-8)
    income='￥500' expense='￥320' surplus='￥180の黒字です。'
    surplus2='￥100の黒字です。' deficit='￥300の赤字です。' ;;
*) fail "no expectations for $locale" ;;
esac

# glibc spells the codeset in lower case without the dash.
# (Not grep -q: it stops reading early, and under pipefail the writer's SIGPIPE fails the test.)
locale -a | grep -ixF "${locale%.UTF-8}.utf8" >/dev/null \
    || fail "the $locale locale is not installed (scripts/install-deps --test brings locales-all)"

start_x11_session
env -u LC_ALL -u LC_CTYPE -u LC_NUMERIC -u LC_MONETARY -u LC_MESSAGES -u LANGUAGE \
    LANG="$locale" "$program" >"$session_dir/program.log" 2>&1 &
# Under a locale glibc lacks, the window's name reaches X garbled and this finds nothing.
window=$(wait_for_window '^ケストラム$') || fail "the main window did not appear by its name"
activate "$window"

# A field that takes the focus by Tab selects all of it: copy it as a user would.
xdotool type --delay 40 500
xdotool key Tab
xdotool type --delay 40 320
xdotool key Return # in the expense field: Calculate
xdotool key Tab Tab # by Calculate to the result
expect_eq "$(copy_selection)" "$surplus" "the result sentence under $locale"
xdotool key shift+Tab shift+Tab
expect_eq "$(copy_selection)" "$expense" "the expense in currency form"
xdotool key shift+Tab
expect_eq "$(copy_selection)" "$income" "the income in currency form"

# Each amount the program rewrote is read back by the next calculation.
xdotool key Tab # to the expense field, all of it selected
xdotool type --delay 40 400
xdotool key ctrl+k Tab Tab
expect_eq "$(copy_selection)" "$surplus2" "the income's currency form read back"
xdotool key Tab # round to the income field
xdotool type --delay 40 100
xdotool key ctrl+k shift+Tab
expect_eq "$(copy_selection)" "$deficit" "the expense's currency form read back"
