#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The main window appears when the program starts beside a window manager that is still
# starting. openbox takes the screen and announces itself before it reads its configuration and
# loads its theme; a map request that reaches it in between (a slow start: a stale font cache, a
# busy machine) it reads and then leaves unanswered until some other event arrives, which on a
# quiet display is never. Here its configuration is a pipe, which holds it at that point until the
# program has asked for its window to be mapped.
set -uo pipefail
program=$1
. "$(dirname "$0")/x11_session.sh"
start_display

config=$session_dir/rc.xml
mkfifo "$config"
openbox --sm-disable --config-file "$config" >"$session_dir/openbox.log" 2>&1 &
wait_until window_manager_running || fail "openbox did not take the screen"

"$program" >"$session_dir/program.log" 2>&1 &
program_pid=$!

window_exists() { xdotool search --name '^ケストラム$' >/dev/null 2>&1; }
# The main thread waits for events in its loop: the window it showed has been asked for. Where
# the kernel does not say what a process waits in, the window's existence has to do.
in_event_loop() {
    local waits
    waits=$(cat "/proc/$program_pid/wchan" 2>/dev/null) || return 0
    [ -z "$waits" ] || [ "$waits" = 0 ] || [[ $waits == *poll* ]]
}
wait_until window_exists || fail "the program made no window"
wait_until in_event_loop || fail "the program did not reach its event loop"
window=$(xdotool search --name '^ケストラム$' | head -n 1)
map_state() { xwininfo -id "$window" | awk '/Map State:/ {print $NF}'; }
expect_eq "$(map_state)" IsUnMapped "the window waits for the window manager"

# openbox goes on with its start once it has its configuration.
timeout "$e2e_timeout" cp /etc/xdg/openbox/rc.xml "$config" ||
    fail "openbox did not read its configuration"
released=$SECONDS
shown=$(wait_for_window '^ケストラム$') || fail "the main window did not appear (map state $(map_state))"
expect_eq "$shown" "$window" "the main window shown"
managed() { xprop -root _NET_CLIENT_LIST | grep -iw "$(printf '0x%x' "$window")" >/dev/null; }
wait_until managed || fail "the window manager lists no client"
echo "ok: the window manager manages the main window ($((SECONDS - released)) s after its start went on)"
