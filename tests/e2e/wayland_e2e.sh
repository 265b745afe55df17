#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program on a Wayland compositor (weston, in a window of a private Xvfb that takes real
# X input), natively and through XWayland.
#   Native Wayland: the program's own title bars on every window, the help and Qt's message box
#   included, alike: the title in full, centred, in the bar of the active window, which the
#   window clicked takes from the others; a border line around each window; a crisp icon at
#   1.5x. They close and minimise, and a click where Qt's own would have a maximise button leaves
#   the program running (which buttons each title bar has is checked by the unit tests). A click
#   on the main window while the number pad is open gives it the keyboard (weston gives a click
#   on a window to its last child). Closing saves the position the program knows (Wayland tells a
#   client none).
#   XWayland: menus and lists drop at their place after the window was dragged, the position
#   saved is where the window was dragged to and the program opens there again, and the number
#   pad stands against the main window's right edge, tops aligned, its list dropping at its box
#   (in weston's picture).
#   XWayland under GNOME's mutter (headless: no input devices and no picture of the screen, so
#   geometry from the X server): the number pad stands against the main window, and a moved
#   window's position is saved.
#   wayland_e2e.sh PROGRAM SCREEN_PROBE [native|xwayland|mutter...]
set -uo pipefail
program=$1 probe=$2
shift 2
modes=("${@:-native xwayland mutter}")
read -r -a modes <<<"${modes[*]}"
. "$(dirname "$0")/x11_session.sh"
settings=$XDG_CONFIG_HOME/Kestrum/Kestrum.conf

# weston's output (1024×768) sits at the top-left of a larger X screen, so that the pointer can
# leave it: weston's X11 backend follows the pointer by its movements, and takes its absolute
# place only as it enters the window.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp -noreset \
    >"$session_dir/xvfb.log" 2>&1 &
read -r -t 10 number <&"$display_fd" || fail "Xvfb did not start"
export DISPLAY=":$number"
outer_display=$DISPLAY
# No on-screen keyboard (weston shows its own as a text field takes a click), and windows that
# show at once, not zoomed in through a quarter of a second of blended colours.
printf '[shell]\nbackground-color=0xff000000\npanel-position=none\nanimation=none\nclose-animation=none\nstartup-animation=none\n[input-method]\npath=\n' \
    >"$session_dir/weston.ini"
socket=kestrum-$$
weston --config="$session_dir/weston.ini" --backend=x11-backend.so --width=1024 --height=768 \
    --use-pixman --idle-time=0 --socket="$socket" --xwayland >"$session_dir/weston.log" 2>&1 &
weston_ready() {
    [ -S "$XDG_RUNTIME_DIR/$socket" ] && grep 'xserver listening on display' "$session_dir/weston.log" >/dev/null
}
wait_until weston_ready
[ -S "$XDG_RUNTIME_DIR/$socket" ] || fail "weston did not start"
xwayland_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$session_dir/weston.log")
[ -n "$xwayland_display" ] || fail "weston started no XWayland"

# The pointer rests in the output's bottom-right corner, which the pictures leave out: its arrow
# then shows nowhere else, and keys go to weston's window (no window manager on the outer X).
park() {
    DISPLAY=$outer_display xdotool mousemove 1200 900 sleep 0.05 mousemove 1023 767 sleep 0.1
}
# Clicks at a point of weston's output, entering the window there. The button stays down a
# moment: a press on a title bar starts a move, which must begin before the release ends it.
wclick() { # x y
    DISPLAY=$outer_display xdotool mousemove 1200 900 sleep 0.05 mousemove "$1" "$2" sleep 0.1 \
        mousedown 1 sleep 0.15 mouseup 1 sleep 0.15
    park
}
wkey() { DISPLAY=$outer_display xdotool key --delay 30 "$@"; }
snapshot() { "$probe" --save "$1" 0 0 1 1 >/dev/null || fail "the screen could not be read"; }
# The box of what changed on the screen since the picture: "left top right bottom" or "none".
changed_since() { # picture
    local line box
    line=$("$probe" --against "$1" 0 0 1012 756) || fail "the screen could not be read"
    box=${line##*inkbox=}
    box=${box%% *}
    tr , ' ' <<<"$box"
}

# The windows on weston's (black, empty) desktop, one "left top right bottom" a line. The output's
# last pixels, under the resting pointer, are left out.
windows_now() {
    "$probe" --windows 0 0 1012 756 | sed -n 's/^window=//p' | tr , ' '
}
# Waits until there are this many windows, the same twice running; prints them.
wait_for_windows() { # count
    local now previous="" deadline=$((SECONDS + e2e_timeout))
    while ((SECONDS < deadline)); do
        now=$(windows_now)
        if [ "$(grep -c . <<<"$now")" = "$1" ] && [ "$now" = "$previous" ]; then
            echo "$now"
            return 0
        fi
        previous=$now
        sleep 0.1
    done
    return 1
}
# The window of the list that is not the main window.
other_window() { # list
    awk -v l="$ml" -v t="$mt" '$1 != l || $2 != t' <<<"$1" | head -n 1
}
alive() { kill -0 "$program_pid" 2>/dev/null; }
seed_position() {
    mkdir -p "${settings%/*}"
    printf '[Setting]\nTp=1500\nLf=3000\n' >"$settings"
}
saved_position() { grep -E '^(Tp|Lf)=' "$settings" | sort | tr '\n' ' '; }

# The colour a rectangle is mostly of.
ground_of() { # x y w h
    local line
    line=$("$probe" "$@") || fail "the screen could not be read"
    line=${line#ground=}
    echo "${line%% *}"
}
luminance_of() { # x y w h
    local line
    line=$("$probe" "$@") || fail "the screen could not be read"
    line=${line#*groundlum=}
    echo "${line%% *}"
}

# The program's own title bar, 27 px high with its border: the title in full and centred on the
# window, between the icon (left) and the buttons (right, 22 px each); sets bar to the bar's
# colour.
expect_title() { # left top right inkwidth buttons what
    local from=$(($1 + 24)) to=$(($3 - 3 - 22 * $5 - 2)) line box l r
    line=$("$probe" "$from" "$(($2 + 3))" "$((to - from))" 21) || fail "the screen could not be read"
    echo "   title $6: $line"
    box=${line##*inkbox=}
    box=${box%% *}
    [ "$box" = none ] && fail "title $6 not drawn"
    IFS=, read -r l _ r _ <<<"$box"
    bar=${line#ground=}
    bar=${bar%% *}
    expect_eq "$(( r - l + 1 - $4 <= 1 && $4 - (r - l + 1) <= 1 ))" 1 "title $6 in full ($((r - l + 1)) px for $4)"
    local centre=$(( (2 * from + l + r + 1) / 2 )) middle=$(( ($1 + $3 + 1) / 2 ))
    expect_eq "$(( centre - middle <= 2 && middle - centre <= 2 ))" 1 \
        "title $6 centred on its window (at $centre, the window's middle at $middle)"
}
# The bar's colour left of the title.
bar_of() { ground_of "$(($1 + 24))" "$(($2 + 3))" 16 21; }

# The window whose bar has the active window's colour, wherever weston put it, even over
# another: "left top right" (its bar's box, within the border, grown by the border).
active_window() {
    "$probe" --windows --colour "${active#\#}" 0 0 1012 756 | sed -n 's/^window=//p' | tr , ' ' |
        awk '$3 - $1 > 100 { print $1 - 1, $2 - 1, $3 + 1 }'
}
one_active_window() { [ "$(active_window | grep -c .)" = 1 ]; }
# Waits for a window other than the main one to be the active one; prints it.
wait_for_active_window() { # what
    local main="$ml $mt $mr"
    other_active() { one_active_window && [ "$(active_window)" != "$main" ]; }
    wait_until other_active || return 1
    active_window
}

# A border line all round: the window's outermost pixels stand apart from its contents beside
# them and from the desktop behind.
expect_border() { # left top right bottom what
    local edge inside ratio
    edge=$(luminance_of "$1" "$(($2 + 30))" 1 20)
    inside=$(luminance_of "$(($1 + 1))" "$(($2 + 30))" 1 20)
    ratio=$(awk -v a="$edge" -v b="$inside" 'BEGIN { if (a < b) { t = a; a = b; b = t }; printf "%.2f", (a + 0.05) / (b + 0.05) }')
    expect_eq "$(awk -v r="$ratio" 'BEGIN { print (r >= 1.5) }')" 1 "$5: a border on its left ($ratio:1 to its contents)"
    edge=$(luminance_of "$(($1 + 30))" "$4" 20 1)
    expect_eq "$(awk -v a="$edge" 'BEGIN { print (a > 0.05) }')" 1 "$5: a border along its bottom, seen on the black desktop"
}

# A click where Qt's own title bar has its maximise button, the second from the right: on a
# fixed-size window it would end the program with a protocol error. The window stays as it is.
click_where_maximise_would_be() { # right top what
    wclick "$(($1 - 36))" "$(($2 + 10))"
    alive || fail "the program ended on a click where a maximise button would be on $3"
    echo "ok: a click where a maximise button would be on $3 leaves the program running"
}

start_native() {
    park
    # Under AddressSanitizer: Qt's Wayland plugin leaves its protocol objects (libwayland-client,
    # xkbcommon, a plugin it has unloaded) at exit, which no suppression can name. The program's
    # own leaks are looked for on X11 by the other end-to-end tests.
    env -u DISPLAY WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM= ${QT_SCALE_FACTOR:+QT_SCALE_FACTOR=$QT_SCALE_FACTOR} \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$program" \
        >"$session_dir/program.log" 2>&1 &
    program_pid=$!
    local list
    list=$(wait_for_windows 1) || fail "the main window did not appear on weston"
    read -r ml mt mr mb <<<"$list"
    echo "   main window at $ml,$mt-$mr,$mb"
}

run_native() {
    # The title bars are the program's own: icon, title, close (and minimise on the main window).
    seed_position
    start_native
    local bar active inactive
    expect_title "$ml" "$mt" "$mr" 51 2 "ケストラム"
    active=$bar
    expect_border "$ml" "$mt" "$mr" "$mb" "the main window"
    wkey ctrl+s
    local list pl pt pr pb
    list=$(wait_for_active_window) || fail "Ctrl+S showed no number pad"
    read -r pl pt pr <<<"$list"
    pb=$((pt + 27 + 147)) # the caption with its border, the client area, the border
    expect_title "$pl" "$pt" "$pr" 60 1 "数字入力盤"
    expect_eq "$bar" "$active" "the pad's bar, active, as the main window's was"
    expect_border "$pl" "$pt" "$pr" "$pb" "the number pad"
    bar_is() { [ "$(bar_of "$1" "$2")" = "$3" ]; }
    bar_is_not() { ! bar_is "$@"; }
    wait_until bar_is_not "$ml" "$mt" "$active" || fail "the main window's bar shows it active while the pad is"
    inactive=$(bar_of "$ml" "$mt")
    echo "ok: the main window's bar inactive ($inactive) while the pad's is active ($active)"

    # weston gives a click on a window to that window's last child: the pad is none, and the main
    # window, clicked, takes the keyboard back.
    wclick "$((ml + 93))" "$((mb - 103))" # into 収入
    wait_until bar_is "$ml" "$mt" "$active" || fail "a click on the main window left it inactive"
    echo "ok: a click on the main window makes it the active one"
    snapshot "$session_dir/before-typing.png"
    wkey 7 7 7
    typed_into_income() {
        local l t r b
        read -r l t r b < <(changed_since "$session_dir/before-typing.png")
        [ "$l" != none ] && ((r - l >= 15 && l >= ml + 33 && r <= ml + 193 && t >= mb - 112 && b <= mb - 95))
    }
    wait_until typed_into_income || fail "777 typed after a click into 収入 did not show there: $(changed_since "$session_dir/before-typing.png")"
    echo "ok: 777 typed after a click into 収入 shows there while the pad is open"
    [ "$(bar_of "$pl" "$pt")" = "$inactive" ] || fail "the pad's bar does not show it inactive"
    echo "ok: the pad's bar inactive once the main window has the keyboard"

    wclick "$((pl + 40))" "$((pt + 13))" # the pad's bar: it is the active one again
    click_where_maximise_would_be "$pr" "$pt" "the number pad"
    one_active_window || fail "the number pad went on a click of its title bar"
    wclick "$((pr - 11))" "$((pt + 10))" # its close button
    wait_for_windows 1 >/dev/null || fail "the pad's close button did not close it"
    alive || fail "the program ended when the pad was closed"
    echo "ok: the pad's close button closed it"
    wclick "$((ml + 20))" "$((mb - 40))" # weston gives the focus back to no window
    wkey ctrl+i
    local cl ct cr
    list=$(wait_for_active_window) || fail "Ctrl+I showed no 色設定"
    read -r cl ct cr <<<"$list"
    expect_title "$cl" "$ct" "$cr" 36 1 "色設定"
    expect_eq "$bar" "$active" "色設定's bar, active, as the main window's was"
    click_where_maximise_would_be "$cr" "$ct" "色設定"
    one_active_window || fail "色設定 went on a click of its title bar"
    wclick "$((cr - 11))" "$((ct + 10))"
    wait_for_windows 1 >/dev/null || fail "色設定's close button did not close it"
    alive || fail "the program ended when 色設定 was closed"
    echo "ok: 色設定's close button closed it"

    # The help has the program's title bar too, wherever weston puts it (its bar, the only active
    # one, is found by its colour), and its close button closes it alone.
    wclick "$((ml + 20))" "$((mb - 40))"
    wkey F1
    list=$(wait_for_active_window) || fail "F1 showed no help with the program's title bar"
    local hl ht hr
    read -r hl ht hr <<<"$list"
    expect_title "$hl" "$ht" "$hr" 89 2 "ケストラム ヘルプ"
    expect_eq "$bar" "$active" "the help's bar, active, as the main window's was"
    wclick "$((hr - 11))" "$((ht + 10))"
    wait_for_windows 1 >/dev/null || fail "the help's close button did not close it"
    alive || fail "the program ended when the help was closed"
    echo "ok: the help's close button closed it"

    # Wayland tells a client nothing of where its window is: the position kept is the one the
    # program opened at, restored from the settings.
    wclick "$((mr - 11))" "$((mt + 10))"
    expect_exit "the main window's close button"
    expect_eq "$(saved_position)" "Lf=3000 Tp=1500 " "position kept on closing by the close button"

    start_native
    wkey ctrl+e
    expect_exit "Ctrl+E"
    expect_eq "$(saved_position)" "Lf=3000 Tp=1500 " "position kept on closing by Ctrl+E"

    # Qt's own message boxes get the same title bar: the precision warning, from Enter.
    start_native
    wkey 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 Tab 1 Return
    local bl bt br
    list=$(wait_for_active_window) || fail "Enter showed no message box"
    read -r bl bt br <<<"$list"
    expect_title "$bl" "$bt" "$br" 32 1 "エラー"
    expect_eq "$bar" "$active" "the message box's bar, active, as the main window's was"
    click_where_maximise_would_be "$br" "$bt" "the message box"
    one_active_window || fail "the message box went on a click of its title bar"
    wclick "$((br - 11))" "$((bt + 10))"
    wait_for_windows 1 >/dev/null || fail "the message box's close button did not close it"
    alive || fail "the program ended when the message box was closed"
    echo "ok: the message box's close button closed it"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null

    start_native
    wclick "$((mr - 35))" "$((mt + 10))" # minimise
    wait_for_windows 0 >/dev/null || fail "the minimise button did not minimise the main window"
    alive || fail "the program ended on minimising"
    echo "ok: the minimise button minimised the main window"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null

    # At 1.5x the icon of the title bar (16 px, at 6,5 in the window) is drawn on whole pixels of
    # the drawing made for 24 px: only its own colours, with the bar's around it.
    QT_SCALE_FACTOR=1.5 start_native
    local line colours
    line=$("$probe" "$((ml + 8))" "$((mt + 6))" 26 26) || fail "the screen could not be read"
    echo "   the icon at 1.5x: $line"
    colours=${line##*colours=}
    expect_eq "$(( colours <= 6 ))" 1 "the icon at 1.5x crisp: $colours colours, the icon's five and the bar's"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null
    echo "ok: mode native"
}

# The client area of an X window of XWayland: x y width height on the screen. weston's X window
# manager keeps X's root coordinates equal to the compositor's.
xw_client() { DISPLAY=$xwayland_display client_geometry "$1"; }

start_xwayland() {
    park
    env DISPLAY="$xwayland_display" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM= "$program" \
        >"$session_dir/program.log" 2>&1 &
    program_pid=$!
    window=$(DISPLAY=$xwayland_display wait_for_window '^ケストラム$') \
        || fail "the main window did not appear under XWayland"
    wait_for_windows 1 >/dev/null || fail "the main window did not show on weston"
}

run_xwayland() {
    rm -f "$settings"
    local window
    start_xwayland
    local x y w h
    read -r x y w h < <(xw_client "$window")
    echo "   main window's client area at $x,$y (${w}x$h)"

    # Dragged by weston's title bar, by 150, 90: weston moves the X window and tells Qt nothing.
    DISPLAY=$outer_display xdotool mousemove 1200 900 sleep 0.05 mousemove "$((x + 60))" "$((y - 12))" \
        sleep 0.1 mousedown 1 sleep 0.1
    for _ in $(seq 10); do DISPLAY=$outer_display xdotool mousemove_relative -- 15 9 sleep 0.03; done
    DISPLAY=$outer_display xdotool sleep 0.1 mouseup 1 sleep 0.2
    park
    local nx ny
    read -r nx ny _ _ < <(xw_client "$window")
    expect_eq "$((nx - x)),$((ny - y))" "150,90" "the window dragged by 150,90 px"

    # The menu 操作 drops at its place in the bar: what changes lies under the caption clicked.
    snapshot "$session_dir/before-menu.png"
    wclick "$((nx + 20))" "$((ny + 10))"
    local l t r b
    read -r l t r b < <(changed_since "$session_dir/before-menu.png")
    echo "   menu 操作 changed $l,$t-$r,$b"
    expect_eq "$(( l >= nx - 2 && l <= nx + 12 && t >= ny - 2 && t <= ny + 24 ))" 1 \
        "the menu drops at its caption in the bar ($l,$t for the bar at $nx,$ny)"
    wkey Escape

    # Ctrl+E saves where the window is now: the corner of its frame as it shows (the shadow weston
    # draws around a frame is no part of it), which is where it opens again.
    local list
    list=$(wait_for_windows 1) || fail "the main window does not show alone"
    read -r ml mt mr mb <<<"$list"
    wkey ctrl+e
    expect_exit "Ctrl+E under XWayland"
    expect_eq "$(saved_position)" "Lf=$((ml * 15)) Tp=$((mt * 15)) " "the dragged position saved"
    start_xwayland
    list=$(wait_for_windows 1) || fail "the main window did not show again"
    expect_eq "$(cut -d ' ' -f 1,2 <<<"$list")" "$ml $mt" "reopened where it was closed"

    # The number pad stands against the main window's right edge, tops aligned: touching, the two
    # show as one; right of the main window, the pad alone.
    wclick "$((ml + 20))" "$((mb - 30))"
    wkey ctrl+s
    DISPLAY=$xwayland_display wait_for_window '^数字入力盤$' >/dev/null || fail "Ctrl+S showed no number pad"
    list=$(wait_for_windows 1) || fail "the number pad does not touch the main window: $(windows_now | tr '\n' ' ')"
    local pl pt
    read -r pl pt _ _ < <("$probe" --windows "$((mr + 1))" 0 "$((1012 - mr - 1))" 756 | sed -n 's/^window=//p' | tr , ' ')
    expect_eq "$((mr + 1 + pl)),$pt" "$((mr + 1)),$mt" "the pad against the main window's right edge, tops aligned"
    # Its list drops at its box, 32 px into the client area at its top (under a 6 px border and a
    # 27 px title bar).
    pl=$((mr + 1 + pl))
    snapshot "$session_dir/before-list.png"
    wclick "$((pl + 80))" "$((pt + 37))"
    local l t r b
    read -r l t r b < <(changed_since "$session_dir/before-list.png")
    echo "   the pad's list changed $l,$t-$r,$b"
    expect_eq "$(( l >= pl + 30 && l <= pl + 46 && t >= pt + 20 && t <= pt + 50 ))" 1 \
        "the pad's list drops at its box ($l,$t for the pad at $pl,$pt)"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null
    echo "ok: mode xwayland"
}

# The program's own window of that name: mutter 48 names its frame windows after their clients.
wait_for_own_window() { # name
    local deadline=$((SECONDS + e2e_timeout)) id
    while ((SECONDS < deadline)); do
        for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
            xprop -id "$id" WM_CLASS 2>/dev/null | grep -q '"kestrum"' && { echo "$id"; return 0; }
        done
        sleep 0.05
    done
    return 1
}

run_mutter() {
    rm -f "$settings"
    # A session bus of its own and mutter, both jobs of this shell, so that the session's end
    # stops them (mutter takes its XWayland along).
    local bus_file=$session_dir/mutter-bus socket=kestrum-mutter-$$
    dbus-daemon --session --nofork --print-address=3 3>"$bus_file" >/dev/null 2>&1 &
    local bus_pid=$!
    wait_until test -s "$bus_file"
    [ -s "$bus_file" ] || fail "no session bus for mutter"
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$bus_file") mutter --headless --virtual-monitor 1024x768 \
        --wayland --wayland-display="$socket" >"$session_dir/mutter.log" 2>&1 &
    local mutter_pid=$!
    wait_until grep 'Using public X11 display' "$session_dir/mutter.log" >/dev/null
    local display
    display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$session_dir/mutter.log")
    [ -n "$display" ] || fail "mutter did not start with XWayland"
    local DISPLAY=$display WAYLAND_DISPLAY=$socket XAUTHORITY
    XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1)
    export DISPLAY WAYLAND_DISPLAY XAUTHORITY

    env QT_QPA_PLATFORM= "$program" >"$session_dir/program.log" 2>&1 &
    program_pid=$!
    local window pad mx my mw px py main_right
    window=$(wait_for_own_window '^ケストラム$') || fail "the main window did not appear under mutter"
    # mutter gives a new window the focus; newer ones refuse xdotool's activation request.
    wait_until is_active "$window" || fail "mutter did not make the main window active"
    xdotool key ctrl+s
    pad=$(wait_for_own_window '^数字入力盤$') || fail "Ctrl+S showed no number pad under mutter"
    # The pad is placed again once mutter has framed it.
    pad_placed() {
        read -r mx my < <(frame_position "$window")
        read -r _ _ mw _ < <(client_geometry "$window")
        read -r px py < <(frame_position "$pad")
        main_right=$((mx + mw)) # mutter's frames have no side borders
        (( px - main_right <= 3 && main_right - px <= 3 && py == my ))
    }
    wait_until pad_placed
    expect_eq "$(( px - main_right <= 3 && main_right - px <= 3 ))" 1 \
        "mutter: the pad against the main window's right edge ($px vs $main_right)"
    expect_eq "$py" "$my" "mutter: the pad's top aligned with the main window's"
    xdotool windowmove "$window" 120 140
    moved() { [ "$(frame_position "$window")" != "$mx $my" ]; }
    wait_until moved || fail "mutter did not move the main window"
    read -r mx my < <(frame_position "$window")
    xdotool windowfocus "$window" 2>/dev/null
    xdotool key ctrl+e
    expect_exit "Ctrl+E under mutter"
    expect_eq "$(saved_position)" "Lf=$((mx * 15)) Tp=$((my * 15)) " "mutter: the moved position saved"
    kill "$mutter_pid" "$bus_pid"
    wait "$mutter_pid" "$bus_pid" 2>/dev/null
    echo "ok: mode mutter"
}

for mode in "${modes[@]}"; do
    case $mode in
    native) run_native ;;
    xwayland) run_xwayland ;;
    mutter) run_mutter ;;
    *) fail "no mode $mode" ;;
    esac
done
