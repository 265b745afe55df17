#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What Orca says as the focus moves through the windows, read from its debug log (no speech
# needed): every control by its name on Tab and Shift+Tab, the result with its sentence, the
# number pad's list with its choice.
set -uo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

# Orca refuses to start beside another Orca of the same user (it looks for one among the
# processes), one of a test run beside this one included: as root, this test sees only its own
# processes, in a process namespace with a /proc of its own. In a root made by chroot, / is no
# mount of its own to make private: /proc alone is.
own_proc='mount --make-private /proc && mount -t proc proc /proc && exec "$@"'
if [ "$(id -u)" -eq 0 ] && [ -z "${KESTRUM_OWN_PROCESSES:-}" ] &&
    unshare --pid --fork --mount --propagation unchanged sh -c "$own_proc" sh true 2>/dev/null; then
    exec env KESTRUM_OWN_PROCESSES=1 unshare --pid --fork --mount --propagation unchanged \
        sh -c "$own_proc" sh "$0" "$program"
fi
pgrep -u "$(id -u)" -x orca >/dev/null && { echo "FAIL: Orca already runs as this user" >&2; exit 1; }
. "$here/x11_session.sh"
start_x11_session
start_accessibility_buses

atspi() { /usr/bin/python3 "$here/atspi_client.py" "$@"; }
log=$session_dir/orca-debug.log
# Orca's own settings, in the session's folders; its messages in English. It logs what it would
# say whether a speech server is there or not: none is started.
HOME=$session_dir SPEECHD_CMD=/bin/false /usr/bin/python3 "$here/orca_line_log.py" "$log" -u "$session_dir/orca" >"$session_dir/orca.log" 2>&1 &
# Orca's log, one line per utterance, from a line on (1 is the first).
spoken() { grep -a "SPEECH OUTPUT: '" "$log" 2>/dev/null | tail -n +"$1" | sed -E "s/.*SPEECH OUTPUT: '//; s/' ?\{'established.*//"; }
mark() { marked=$(($(spoken 1 | wc -l) + 1)); }
said() { spoken "$marked" | grep -qF -- "$1"; }
expect_said() { # what to hear (the start of an utterance) and what it is
    wait_until said "$1" || fail "$2: Orca did not say '$1'; it said: $(spoken "$marked" | paste -sd '|')"
    echo "ok: $2"
}
marked=1
# Up once it listens to events: Orca 43 and 48 each say so in their own words.
orca_up() { grep -aqE 'Startup complete|Starting Atspi main event loop' "$log" 2>/dev/null; }
wait_until orca_up || fail "Orca did not start"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$session_dir/program.log" 2>&1 &
window=$(wait_for_window '^ケストラム$') || fail "the main window did not appear"
activate "$window"
expect_said "収入" "the income field, as the window comes"

# Each key once the focus it moves has been spoken: Orca drops what it has not said yet.
focus_step() { # key name what
    mark
    xdotool key "$1"
    atspi wait-focused "$2" "$e2e_timeout" || fail "$3: the focus did not reach $2"
    expect_said "$2" "$3"
}
xdotool type --delay 40 500
focus_step Tab 支出 "Tab to the expense"
xdotool type --delay 40 320
focus_step Tab 計算 "Tab to Calculate"
focus_step Tab 結果 "Tab to the result"
focus_step Tab 収入 "Tab round to the income"
expect_said 500 "with its amount, whole"
focus_step shift+Tab 結果 "Shift+Tab back to the result"
focus_step shift+Tab 計算 "Shift+Tab to Calculate"
focus_step shift+Tab 支出 "Shift+Tab to the expense"
mark
xdotool key Return
expect_said ￥180の黒字です。 "the result announced"
focus_step Tab 計算 "Tab to Calculate again"
focus_step Tab 結果 "Tab to the result again"
expect_said ￥180の黒字です。 "with its sentence"

# The pad's list, read with its choice.
mark
xdotool key ctrl+s
pad=$(wait_for_window '^数字入力盤$') || fail "Ctrl+S did not open the number pad"
activate "$pad"
expect_said 7 "the pad's first key"
focus_step shift+Tab 入力先 "Shift+Tab to the pad's list"
xdotool key Down
focus_step Tab 7 "Tab on to the first key"
focus_step shift+Tab 入力先 "Shift+Tab back to the list"
expect_said 収入の入力 "with its choice"
