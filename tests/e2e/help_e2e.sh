#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program finds its help where it stands (the build tree or an installed prefix): F1 opens
# the help viewer, and no "cannot open" message appears.
set -uo pipefail
program=$1
. "$(dirname "$0")/x11_session.sh"
start_x11_session

"$program" >"$session_dir/program.log" 2>&1 &
window=$(wait_for_window '^ケストラム$') || fail "the main window did not appear"
activate "$window"
xdotool key F1
wait_for_window '^ケストラム ヘルプ$' >/dev/null || fail "F1 did not open the help viewer"
echo "ok: F1 opens the help viewer"
if xdotool search --onlyvisible --name '^ヘルプ$' >/dev/null 2>&1; then
    fail "the help viewer reported a missing document"
fi
echo "ok: the help document was found"
