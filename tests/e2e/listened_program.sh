# SPDX-License-Identifier: MIT
# Sourced by the end-to-end tests that hear the program as a screen reader does, after
# x11_session.sh and start_accessibility_buses: an AT-SPI listener, then the program.

atspi() { /usr/bin/python3 "$here/atspi_client.py" "$@"; }
events=$session_dir/events.log

# Starts the listener (the arguments after the program go to it: "keys" listens to every key
# too), then the program, and waits until its events arrive. Sets window.
start_listened_program() { # program [listener options]
    local program=$1
    shift
    : >"$events"
    # The listener registers for every kind of event before the program starts, so that the
    # program learns of them all at once as it joins the bus: a kind it learns of late is not
    # sent until then.
    /usr/bin/python3 "$here/atspi_client.py" listen "$events" "$@" &
    wait_until listening || fail "the AT-SPI listener did not start"
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$session_dir/program.log" 2>&1 &
    window=$(wait_for_window '^ケストラム$') || fail "the main window did not appear"
    activate "$window"
    # The program sends events once it knows someone listens: type and erase until one arrives.
    wait_until poke || fail "no AT-SPI events"
}
listening() { grep -q $'^listening\t' "$events"; }
poke() {
    xdotool type 1
    xdotool key BackSpace
    grep -q $'^object:text-changed:insert\t' "$events"
}
