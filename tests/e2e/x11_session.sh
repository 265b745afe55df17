# SPDX-License-Identifier: MIT
# Sourced by the end-to-end tests: a private X display (Xvfb) with a real window manager
# (openbox), and helpers to find windows, click, type and read the clipboard as a user would.

session_dir=$(mktemp -d)
export XDG_RUNTIME_DIR=$session_dir/runtime XDG_CONFIG_HOME=$session_dir/config
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Window names are Japanese: xdotool matches them only under a UTF-8 locale.
export LC_ALL=C.UTF-8

fail() {
    echo "FAIL: $*" >&2
    for log in "$session_dir"/*.log; do
        [ -s "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
    done
    exit 1
}

expect_eq() { # actual expected what
    [ "$1" = "$2" ] || fail "$3: got '$1', expected '$2'"
    echo "ok: $3"
}

end_session() {
    local pids
    pids=$(jobs -p)
    [ -n "$pids" ] && kill $pids 2>/dev/null
    wait 2>/dev/null
    rm -rf "$session_dir"
}
trap end_session EXIT

start_x11_session() {
    exec {display_fd}<> <(:)
    Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp >"$session_dir/xvfb.log" 2>&1 &
    local number=""
    read -r -t 10 number <&"$display_fd" || fail "Xvfb did not start"
    export DISPLAY=":$number"
    openbox --sm-disable >"$session_dir/openbox.log" 2>&1 &
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.05
    done
    fail "openbox did not start"
}

# Prints the id of the visible window whose name matches; fails after 20 s. Call it as
# id=$(wait_for_window ...) || fail ...: a failure inside $(...) cannot end the test itself.
wait_for_window() {
    for _ in $(seq 400); do
        local id
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.05
    done
    return 1
}

activate() {
    timeout 5 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || fail "window $1 not activated"
}

# Client area of a window: x y width height, in root coordinates.
client_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^ *Width/ {w=$NF} /^ *Height/ {h=$NF} END {print x, y, w, h}'
}

# Top-left corner of the window manager's frame around a window.
frame_position() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Relative upper-left X/ {rx=$NF} /Relative upper-left Y/ {ry=$NF} END {print x-rx, y-ry}'
}

click_at() {
    xdotool mousemove --sync "$1" "$2" click 1
    sleep 0.1
}

clipboard() {
    xclip -o -selection clipboard 2>/dev/null
}
