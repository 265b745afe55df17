# SPDX-License-Identifier: MIT
# Sourced by the end-to-end tests: a private X display (Xvfb) with a real window manager
# (openbox), and helpers to find windows, click, type and read the clipboard as a user would.
# Waits are for conditions, never for a fixed time: every helper waits for what it needs, up to
# e2e_timeout seconds, long enough for a loaded two-core machine (KESTRUM_E2E_TIMEOUT to change
# it). The only fixed pauses are inside input a user makes over time (a button held down).

e2e_timeout=${KESTRUM_E2E_TIMEOUT:-60}
session_dir=$(mktemp -d "${TMPDIR:-/tmp}/kestrum-e2e.XXXXXX")
# Tests run side by side: each has its own display and its own per-user folders, and none talks
# to the desktop it was started from (its session bus, session manager, input method).
export XDG_RUNTIME_DIR=$session_dir/runtime XDG_CONFIG_HOME=$session_dir/config
export XDG_CACHE_HOME=$session_dir/cache XDG_DATA_HOME=$session_dir/data XDG_STATE_HOME=$session_dir/state
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER WAYLAND_DISPLAY QT_QPA_PLATFORM QT_IM_MODULE XMODIFIERS
# Window names are Japanese: xdotool matches them only under a UTF-8 locale.
export LC_ALL=C.UTF-8

fail() {
    echo "FAIL: $*" >&2
    for log in "$session_dir"/*.log; do
        [ -s "$log" ] && { echo "--- $log" >&2; tail -n 60 "$log" >&2; }
    done
    exit 1
}

expect_eq() { # actual expected what
    [ "$1" = "$2" ] || fail "$3: got '$1', expected '$2'"
    echo "ok: $3"
}

# Runs a command until it succeeds; false once e2e_timeout seconds have passed.
wait_until() {
    local deadline=$((SECONDS + e2e_timeout))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

end_session() {
    local pids
    pids=$(jobs -p)
    if [ -n "$pids" ]; then
        kill $pids 2>/dev/null
        # Whatever ignores the request to end is stopped after a while, so that the test ends.
        (sleep 10 && kill -KILL $pids) >/dev/null 2>&1 &
        wait $pids 2>/dev/null
        kill $! 2>/dev/null
    fi
    rm -rf "$session_dir"
}
trap end_session EXIT

window_manager_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep 'window id' >/dev/null
}

# The display alone, no window manager yet.
start_display() {
    exec {display_fd}<> <(:)
    # -noreset: the display keeps its state when its last client goes (between program runs).
    # Without it, the first probe below that ends resets the server and drops a window manager
    # still connecting under load ("openbox did not start", about 1 start in 100 side by side).
    Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp -noreset \
        >"$session_dir/xvfb.log" 2>&1 &
    local number=""
    read -r -t "$e2e_timeout" number <&"$display_fd" || fail "Xvfb did not start"
    exec {display_fd}<&-
    export DISPLAY=":$number"
}

start_x11_session() {
    start_display
    openbox --sm-disable >"$session_dir/openbox.log" 2>&1 &
    wait_until window_manager_running || fail "openbox did not start"
}

# Prints the id of the visible window whose name matches; fails after the timeout. Call it as
# id=$(wait_for_window ...) || fail ...: a failure inside $(...) cannot end the test itself.
wait_for_window() {
    local deadline=$((SECONDS + e2e_timeout)) id
    while :; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# Makes a window the active one and waits until the window manager says it is.
activate() {
    timeout "$e2e_timeout" xdotool windowactivate --sync "$1" >/dev/null 2>&1 ||
        fail "window $1 not activated"
}

# Client area of a window: x y width height, in root coordinates.
client_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^ *Width/ {w=$NF} /^ *Height/ {h=$NF} END {print x, y, w, h}'
}

# Top-left corner of the window manager's frame around a window, as the window manager counts
# it (_NET_FRAME_EXTENTS; mutter's frame windows reach further, for their resize handles), or
# the window's place in its frame window where it says nothing.
frame_position() {
    local extents
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
    xwininfo -id "$1" | awk -v extents="$extents" '
        /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Relative upper-left X/ {rx=$NF} /Relative upper-left Y/ {ry=$NF}
        END {if (split(extents, e, ",") == 4) {rx = e[1]; ry = e[3]} print x-rx, y-ry}'
}

no_window_named() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
# Waits until no visible window has the name.
wait_for_no_window() { # name
    wait_until no_window_named "$1"
}

# Whether the window manager has made the window the active one.
is_active() { # window
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# The program started as program_pid ended by itself, and with status 0.
program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
expect_exit() { # how
    wait_until program_ended || fail "the program is still running after $1"
    wait "$program_pid"
    expect_eq "$?" 0 "exit status after $1"
}

# A click at root coordinates. The program sees it before any key sent after it, as long as the
# window clicked into is the active one (activate it first); a click that changes the active
# window goes through the window manager, and keys sent right after it can reach the old one.
click_at() {
    # Not mousemove --sync: it waits for a motion, and there is none when the pointer is there.
    xdotool mousemove "$1" "$2"
    wait_until pointer_at "$1" "$2" || fail "the pointer did not reach $1,$2"
    xdotool click 1
}

pointer_at() { # x y
    [ "$(xdotool getmouselocation 2>/dev/null | cut -d' ' -f1,2)" = "x:$1 y:$2" ]
}

# Puts a marker text on the clipboard, so that clipboard can tell a new copy from an old one.
clipboard_marker="(nothing copied)"
clear_clipboard() {
    printf '%s' "$clipboard_marker" | xclip -selection clipboard -i >/dev/null 2>&1
}

# Prints the clipboard's text once it holds one other than the marker (up to the timeout; then
# the marker, for the failure message). Clear it before the copy.
clipboard() {
    local deadline=$((SECONDS + e2e_timeout)) text
    while :; do
        text=$(timeout 10 xclip -o -selection clipboard 2>/dev/null)
        [ -n "$text" ] && [ "$text" != "$clipboard_marker" ] && break
        ((SECONDS < deadline)) || { text=$clipboard_marker; break; }
        sleep 0.05
    done
    printf '%s' "$text"
}

# Copies what the focused control has selected, as Ctrl+C does, and prints it.
copy_selection() {
    clear_clipboard
    xdotool key ctrl+c
    clipboard
}

# A private session bus, and the accessibility bus on it, up before the program starts: Qt looks
# for the accessibility bus as it starts, and one that comes up while it looks can be missed for
# good (no events, no readable fields).
start_accessibility_buses() {
    exec {dbus_fd}<> <(:)
    dbus-daemon --session --nofork --print-address="$dbus_fd" >"$session_dir/dbus.log" 2>&1 &
    read -r -t 20 DBUS_SESSION_BUS_ADDRESS <&"$dbus_fd" || fail "the session bus did not start"
    export DBUS_SESSION_BUS_ADDRESS
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null || fail "the accessibility bus did not start"
}
