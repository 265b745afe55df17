#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program under the themes and fonts a Linux desktop may give it, each route in its own run
# on one shared X display: the result field and the colour labels of 色設定 keep the user's
# colours readable (WCAG contrast measured on the screen), the rest of the window follows the
# theme, and every caption shows in full in the program's font.
#   themes_e2e.sh PROGRAM SCREEN_PROBE [ROUTE...]   (all routes without ROUTE)
set -uo pipefail
program=$1 probe=$2
shift 2
. "$(dirname "$0")/x11_session.sh"
start_x11_session

all_routes=(light gtk3-env gtk3-settings xsettings kde qt6ct noto)
routes=("${@:-${all_routes[@]}}")

# Measures a rectangle of the screen; sets ground, groundlum, ink, ratio, inkbox, size.
measure() { # x y w h what
    local line
    line=$("$probe" "$1" "$2" "$3" "$4") || fail "$5: the screen could not be read"
    eval "$(tr ' ' '\n' <<<"$line" | sed 's/^\([a-z]*\)=\(.*\)$/\1="\2"/')"
    echo "   $5: $line"
}

# Largest difference of one channel between two colours #rrggbb.
colour_distance() {
    local a=$1 b=$2 most=0 i d
    for i in 1 3 5; do
        d=$(( 16#${a:i:2} - 16#${b:i:2} ))
        d=${d#-}
        (( d > most )) && most=$d
    done
    echo "$most"
}

# Whether the strongest ink of a rectangle is the colour. The strongest ink pixel may miss full
# coverage by a few steps of anti-aliasing; a theme's colour would miss by far more.
ink_is() { # x y w h colour
    local line
    line=$("$probe" "$1" "$2" "$3" "$4") || return 1
    line=${line##*ink=}
    (( $(colour_distance "${line%% *}" "$5") <= 16 ))
}

# WCAG 2's contrast ratio of two colours #rrggbb.
wcag_ratio() { # colour colour
    awk -v a="$((16#${1:1:2})) $((16#${1:3:2})) $((16#${1:5:2}))" \
        -v b="$((16#${2:1:2})) $((16#${2:3:2})) $((16#${2:5:2}))" '
        function channel(value) {
            c = value / 255
            return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ^ 2.4
        }
        function lum(rgb, parts) {
            split(rgb, parts, " ")
            return 0.2126 * channel(parts[1]) + 0.7152 * channel(parts[2]) + 0.0722 * channel(parts[3])
        }
        BEGIN {
            la = lum(a); lb = lum(b)
            if (la < lb) { t = la; la = lb; lb = t }
            printf "%.2f\n", (la + 0.05) / (lb + 0.05)
        }'
}

# The colour a user chose stands on a light ground as stored (the theme's own, or the light panel a
# dark theme gets) once the window shows it, and the colour and the ground it stands on are at
# 4.5:1 or more. Glyphs this small never show their colour at full strength in any one pixel
# (anti-aliasing): the ratio of the strongest ink is logged, WCAG's of the colours is checked.
expect_user_colour() { # x y w h colour what
    wait_until ink_is "$1" "$2" "$3" "$4" "$5"
    measure "$1" "$2" "$3" "$4" "$6"
    expect_eq "$(( $(colour_distance "$ink" "$5") <= 16 ))" 1 \
        "$route: $6 drawn in the stored colour $5 ($ink)"
    expect_eq "$(awk -v g="$groundlum" 'BEGIN { print (g > 0.8) }')" 1 \
        "$route: $6 on a light ground ($ground)"
    local colours
    colours=$(wcag_ratio "$5" "$ground")
    expect_eq "$(awk -v r="$colours" 'BEGIN { print (r >= 4.5) }')" 1 \
        "$route: $6 contrast $colours:1 at least 4.5:1 (strongest pixel $ratio:1)"
}

# A caption in full: its ink is as wide as the whole caption in the program's font (within a
# pixel: anti-aliased edges count or not by the ground) and stays inside the rectangle, which
# reaches to the next control (the room the caption may take).
expect_caption() { # x y w h inkwidth what
    measure "$1" "$2" "$3" "$4" "$6"
    [ "$inkbox" = none ] && fail "$route: $6 not drawn"
    local left top right bottom width
    IFS=, read -r left top right bottom <<<"$inkbox"
    width=$(( right - left + 1 ))
    expect_eq "$(( width - $5 <= 1 && $5 - width <= 1 ))" 1 "$route: $6 ink width $width for $5"
    expect_eq "$(( top > 0 && bottom < $4 - 1 && right < $3 - 1 ))" 1 \
        "$route: $6 not cut at the rectangle's edges ($inkbox in ${3}x$4)"
}

# The window's own ground follows the theme: dark under a dark theme, light otherwise.
expect_theme_ground() { # x y w h dark|light what
    measure "$1" "$2" "$3" "$4" "$6"
    local dark
    dark=$(awk -v g="$groundlum" 'BEGIN { print (g < 0.2) ? "dark" : "light" }')
    expect_eq "$dark" "$5" "$route: $6 follows the theme ($ground)"
}

# The light panel of a dark theme keeps off the window's edges: the window's own dark ground shows
# between them, where a square light strip would run to the edge.
expect_panel_off_edges() { # x y w h what
    measure "$1" "$2" "$3" "$4" "$5"
    [ "$lightbox" = none ] && fail "$route: $5 shows no light panel"
    local left right
    IFS=, read -r left _ right _ <<<"$lightbox"
    expect_eq "$(( left >= 3 && right <= $3 - 4 ))" 1 \
        "$route: $5 clear of the window's edges (light from $left to $right of 0..$(($3 - 1)))"
}

# The left and right columns of the light panel on a row of the screen: "left right".
panel_columns() { # x y w
    measure "$1" "$2" "$3" 1 "panel row at $2" >&2
    [ "$lightbox" = none ] && { echo "none"; return; }
    local left right
    IFS=, read -r left _ right _ <<<"$lightbox"
    echo "$left $right"
}

# Prepares the route's configuration under $route_dir and sets route_env and route_ground.
set_up_route() {
    route_env=()
    route_ground=dark
    local config=$route_dir/config
    mkdir -p "$config"
    case $route in
    light)
        route_ground=light ;;
    gtk3-env) # GNOME's dark style named in the environment
        route_env=(QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark) ;;
    gtk3-settings) # the dark style chosen in GTK's own settings, with a large UI font
        mkdir -p "$config/gtk-3.0"
        printf '[Settings]\ngtk-application-prefer-dark-theme=1\ngtk-font-name=DejaVu Sans 12\n' \
            >"$config/gtk-3.0/settings.ini"
        route_env=(QT_QPA_PLATFORMTHEME=gtk3) ;;
    xsettings) # a GNOME session, its theme announced by an XSETTINGS daemon
        printf 'Net/ThemeName "Adwaita-dark"\nGtk/FontName "DejaVu Sans 12"\n' >"$route_dir/xsettingsd.conf"
        xsettingsd -c "$route_dir/xsettingsd.conf" >"$session_dir/xsettingsd.log" 2>&1 &
        xsettingsd_pid=$!
        wait_until grep 'Took ownership of selection' "$session_dir/xsettingsd.log" >/dev/null \
            || fail "xsettingsd did not start"
        route_env=(XDG_CURRENT_DESKTOP=GNOME) ;;
    kde) # a Plasma session with Breeze Dark colours and KDE's own fonts
        cat >"$config/kdeglobals" <<'EOF'
[General]
ColorScheme=BreezeDark
font=DejaVu Sans,12,-1,5,50,0,0,0,0,0
menuFont=DejaVu Sans,12,-1,5,50,0,0,0,0,0
toolBarFont=DejaVu Sans,12,-1,5,50,0,0,0,0,0

[Colors:Window]
BackgroundNormal=42,46,50
ForegroundNormal=252,252,252

[Colors:View]
BackgroundNormal=27,30,32
ForegroundNormal=252,252,252

[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=252,252,252

[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=252,252,252
EOF
        route_env=(XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 QT_QPA_PLATFORMTHEME=kde) ;;
    qt6ct) # qt6ct's "darker" colour scheme; qt6ct also sets the application font
        mkdir -p "$config/qt6ct"
        printf '[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\ncustom_palette=true\nstyle=Fusion\n' \
            >"$config/qt6ct/qt6ct.conf"
        route_env=(QT_QPA_PLATFORMTHEME=qt6ct) ;;
    noto) # no IPA font: fontconfig falls back to Noto Sans CJK JP
        route_ground=light
        cat >"$route_dir/fonts.conf" <<'EOF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
  <selectfont><rejectfont>
    <glob>/usr/share/fonts/opentype/ipafont-gothic/*</glob>
    <glob>/usr/share/fonts/truetype/ipafont-gothic/*</glob>
    <glob>/usr/share/fonts/truetype/fonts-japanese-gothic.ttf</glob>
  </rejectfont></selectfont>
</fontconfig>
EOF
        FONTCONFIG_FILE=$route_dir/fonts.conf fc-list >"$route_dir/fonts.txt"
        grep -qi ipa "$route_dir/fonts.txt" && fail "noto: the IPA fonts are still visible"
        grep -q 'Noto Sans CJK JP' "$route_dir/fonts.txt" || fail "noto: Noto Sans CJK JP is not installed"
        route_env=(FONTCONFIG_FILE=$route_dir/fonts.conf) ;;
    *) fail "no route $route" ;;
    esac
}

# Ink widths (px) of the captions in full, at 9 pt: IPA P Gothic, or Noto Sans CJK JP.
ink_widths() {
    case $route in
    noto) echo "40 23 23 135 188 95 94 130" ;;
    *) echo "38 22 23 128 178 90 90 124" ;;
    esac
}

pid_ended() { ! kill -0 "$1" 2>/dev/null; }
run_route() {
    route_dir=$session_dir/$route
    mkdir -p "$route_dir/home"
    xsettingsd_pid=""
    set_up_route
    read -r w_menus w_income w_expense w_intro w_note w_surplus w_deficit w_zero <<<"$(ink_widths)"

    env HOME="$route_dir/home" XDG_CONFIG_HOME="$route_dir/config" "${route_env[@]}" \
        "$program" >"$session_dir/program.log" 2>&1 &
    local pid=$! window
    window=$(wait_for_window '^ケストラム$') || fail "$route: the main window did not appear"
    activate "$window"
    read -r cx cy cw ch < <(client_geometry "$window")
    local top=$((cy + ch - 120)) # the client area below the menu bar, 120 px high
    expect_theme_ground "$((cx + 2))" "$((top + 60))" 56 24 "$route_ground" "main window ground"
    # The first menu's caption, 操作(S): styles space the bar's items differently (KDE's Breeze).
    expect_caption "$cx" "$cy" 56 "$((ch - 120))" "$w_menus" "the menu caption 操作(S)"
    expect_caption "$cx" "$((top + 8))" 32 17 "$w_income" "収入"
    expect_caption "$cx" "$((top + 32))" 32 17 "$w_expense" "支出"

    # Inside the frame of Text3 (0..233 x 96..114 px of the client area), and of the panel a dark
    # theme draws inside it.
    local field=("$((cx + 7))" "$((top + 98))" 218 14)
    xdotool type --delay 30 5; xdotool key Tab; xdotool type --delay 30 3; xdotool key Return
    expect_user_colour "${field[@]}" "#000000" "surplus result (black)"
    xdotool key shift+Tab; xdotool type --delay 30 1; xdotool key Return
    expect_user_colour "${field[@]}" "#c04000" "deficit result (16576)"
    xdotool key ctrl+a; xdotool type --delay 30 3; xdotool key Return
    expect_user_colour "${field[@]}" "#0000ff" "zero result (16711680)"
    [ "$route_ground" = dark ] &&
        expect_panel_off_edges "$cx" "$((top + 98))" "$cw" 14 "the result's panel"

    xdotool key ctrl+i
    local form3
    form3=$(wait_for_window '^色設定$') || fail "$route: Ctrl+I did not open 色設定"
    read -r fx fy _ _ < <(client_geometry "$form3")
    # The labels' colours first: they wait until the window is drawn. Over the captions, below the
    # top of the label boxes (56, 88 and 120 px), where a dark theme's panels have their frame.
    expect_user_colour "$((fx + 16))" "$((fy + 58))" "$((w_surplus + 2))" 17 "#000000" "結果が黒字のとき (black)"
    expect_user_colour "$((fx + 16))" "$((fy + 90))" "$((w_deficit + 2))" 17 "#c04000" "結果が赤字のとき (16576)"
    expect_user_colour "$((fx + 16))" "$((fy + 122))" "$((w_zero + 2))" 17 "#0000ff" "結果が差し引き\\0のとき (16711680)"
    expect_caption "$((fx + 16))" "$((fy + 8))" 200 17 "$w_intro" "結果の色の設定をします。"
    expect_caption "$((fx + 8))" "$((fy + 32))" 226 17 "$w_note" "（それぞれの文字の色は、現在の色）"
    # The three colours' labels: on a light theme on the window's own ground, with no box of their
    # own; on a dark one on panels of one width, clear of the 設定 buttons (at 160 px).
    local row width columns left right widths=() caption_room=(142 142 142) caption_top=0 caption_height=17
    if [ "$route_ground" = dark ]; then
        for row in 56 88 120; do
            columns=$(panel_columns "$((fx + 4))" "$((fy + row + 12))" 154)
            [ "$columns" = none ] && fail "$route: no light panel for the label at $row"
            read -r left right <<<"$columns"
            expect_eq "$(( right + 4 < 160 - 4 ))" 1 \
                "$route: the panel at $row clear of its button (light to $((right + 4)), the button at 160)"
            widths+=("$((right - left + 1))")
        done
        expect_eq "${widths[1]} ${widths[2]}" "${widths[0]} ${widths[0]}" "$route: the three panels of one width"
        # The captions' room: the panel's inside, up to its frame.
        caption_room=(129 129 129) caption_top=2 caption_height=21
    else
        measure "$((fx + 16))" "$((fy + 8))" 200 17 "the ground of 結果の色の設定をします。"
        local own=$ground
        for row in "56 97" "88 97" "120 129"; do # each label's box: top, width
            read -r row width <<<"$row"
            measure "$((fx + 16))" "$((fy + row))" "$width" 17 "the ground of the label at $row"
            expect_eq "$ground" "$own" "$route: the label at $row on the window's own ground"
        done
    fi
    expect_caption "$((fx + 16))" "$((fy + 56 + caption_top))" "${caption_room[0]}" "$caption_height" \
        "$w_surplus" "結果が黒字のとき"
    expect_caption "$((fx + 16))" "$((fy + 88 + caption_top))" "${caption_room[1]}" "$caption_height" \
        "$w_deficit" "結果が赤字のとき"
    expect_caption "$((fx + 16))" "$((fy + 120 + caption_top))" "${caption_room[2]}" "$caption_height" \
        "$w_zero" "結果が差し引き\\0のとき"
    xdotool key Return
    wait_for_no_window '^色設定$' || fail "$route: Enter did not close 色設定"
    xdotool key ctrl+e
    wait_until pid_ended "$pid" || fail "$route: the program did not end on Ctrl+E"
    [ -n "$xsettingsd_pid" ] && { kill "$xsettingsd_pid"; wait "$xsettingsd_pid" 2>/dev/null; }
    echo "ok: route $route"
}

for route in "${routes[@]}"; do
    run_route
done
