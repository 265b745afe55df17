#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program finds its help where it stands (the build tree or an installed prefix): F1 opens
# the help viewer. A copy of the program standing where there is no help document says so in a
# message box instead, and opens no viewer.
set -uo pipefail
program=$1
. "$(dirname "$0")/x11_session.sh"
start_x11_session

# Presses F1 in the main window of the program, which ends with the session.
press_f1_in() { # program
    "$1" >"$session_dir/program.log" 2>&1 &
    program_pid=$!
    window=$(wait_for_window '^ケストラム$') || fail "the main window did not appear"
    activate "$window"
    xdotool key F1
}

press_f1_in "$program"
wait_for_window '^ケストラム ヘルプ$' >/dev/null || fail "F1 did not open the help viewer"
echo "ok: F1 opens the help viewer with the document beside the program"
kill "$program_pid"
wait "$program_pid" 2>/dev/null

mkdir -p "$session_dir/elsewhere/bin"
cp "$program" "$session_dir/elsewhere/bin/kestrum"
press_f1_in "$session_dir/elsewhere/bin/kestrum"
box=$(wait_for_window '^ヘルプ$') || fail "no message box for a missing help document"
xdotool search --onlyvisible --name '^ケストラム ヘルプ$' >/dev/null 2>&1 &&
    fail "a help viewer opened without its document"
echo "ok: without its document, F1 says so in a message box ($box)"
