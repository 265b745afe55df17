#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program's settings file where it is hostile: ten instances closing at once, a FIFO,
# symlinks to a device and to a file, a full disk, lines and files that are not the program's
# own, and what a crashed write left.
# Each close is the window manager's close (WM_DELETE_WINDOW), as the close box sends it.
#   settings_e2e.sh <program> <close_windows tool>
set -uo pipefail
program=$1
close_windows=$2
. "$(dirname "$0")/x11_session.sh"
start_x11_session

folder=$XDG_CONFIG_HOME/Kestrum
settings=$folder/Kestrum.conf
hang_limit=15 # seconds; a close takes well under one, the old lock wait took up to 26

# Starts an instance; sets pid and window. Its stderr goes to $session_dir/<name>.log.
start_instance() { # name
    "$program" >"$session_dir/$1.log" 2>&1 &
    pid=$!
    local deadline=$((SECONDS + e2e_timeout))
    while ((SECONDS < deadline)); do
        window=$(xdotool search --all --onlyvisible --pid "$pid" --name '^ケストラム$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && return 0
        kill -0 "$pid" 2>/dev/null || fail "instance $1 ended before showing its window"
        sleep 0.05
    done
    fail "instance $1 showed no window"
}

# Closes the windows in one go and waits for their processes to end; fails if one is still
# there after the limit.
close_and_wait() { # what "pid..." window...
    local what=$1 pids=($2) deadline=$((SECONDS + hang_limit))
    shift 2
    "$close_windows" "$@"
    for p in "${pids[@]}"; do
        while kill -0 "$p" 2>/dev/null; do
            ((SECONDS < deadline)) || fail "$what: still running after ${hang_limit} s"
            sleep 0.02
        done
        wait "$p" || fail "$what: exit status $?"
    done
    echo "ok: $what"
}

lines_of() { # log pattern
    grep -c -- "$2" "$session_dir/$1.log"
}

reset_folder() {
    rm -rf "$folder"
    mkdir -p "$folder"
}

# Ten instances at ten places, closed in one go: all end, and the file holds one pair.
reset_folder
printf '; mine\n[Setting]\nKColor=255\n' >"$settings"
pids=() windows=() pairs=()
for i in $(seq 0 9); do
    start_instance "ten-$i"
    xdotool windowmove --sync "$window" $((40 + 50 * i)) $((30 + 40 * i))
    pids+=("$pid") windows+=("$window")
done
for w in "${windows[@]}"; do
    read -r fx fy < <(frame_position "$w")
    pairs+=("Tp=$((fy * 15)) Lf=$((fx * 15))")
done
started=$(date +%s%N)
close_and_wait "ten instances closed together" "${pids[*]}" "${windows[@]}"
echo "figure: ten instances ended $(( ($(date +%s%N) - started) / 1000000 )) ms after the close"
saved="$(grep -E '^Tp=' "$settings") $(grep -E '^Lf=' "$settings")"
printf '%s\n' "${pairs[@]}" | grep -qxF -- "$saved" || fail "saved '$saved' is no instance's position"
echo "ok: the saved position is one instance's pair ($saved)"
expect_eq "$(head -n 3 "$settings" | tr '\n' '|')" "; mine|[Setting]|KColor=255|" "the rest stays"
not_saved=$(cat "$session_dir"/ten-*.log | grep -c 'not saved')
echo "figure: $not_saved of 10 closes not saved"

# A FIFO: the window opens, the close ends, the FIFO stays, one line says why.
reset_folder
mkfifo "$settings"
start_instance fifo
close_and_wait "close with a FIFO as the settings file" "$pid" "$window"
[ -p "$settings" ] || fail "the FIFO was replaced"
expect_eq "$(lines_of fifo 'is a FIFO: not used, the defaults apply')" 1 "one line on stderr"
expect_eq "$(wc -l <"$session_dir/fifo.log")" 1 "and nothing else"

# A symlink to a device (made in the folder, never the real /dev/null): it stays a device.
if [ "$(id -u)" = 0 ]; then
    reset_folder
    mknod "$folder/null" c 1 3
    ln -s null "$settings"
    start_instance device
    close_and_wait "close with a symlink to a device" "$pid" "$window"
    [ -c "$folder/null" ] && [ -L "$settings" ] || fail "the device or the link was replaced"
    expect_eq "$(lines_of device 'is a character device')" 1 "one line on stderr"
else
    echo "skip: a device node needs root"
fi

# A symlink to a file elsewhere: the link stays, the file is written.
reset_folder
mkdir -p "$session_dir/dotfiles"
printf '# from my dotfiles\n[Setting]\nSColor=7\n' >"$session_dir/dotfiles/kestrum.ini"
ln -s "$session_dir/dotfiles/kestrum.ini" "$settings"
start_instance link
close_and_wait "close with a symlink to a file" "$pid" "$window"
[ -L "$settings" ] || fail "the symlink was replaced"
expect_eq "$(grep -vE '^(Tp|Lf)=' "$session_dir/dotfiles/kestrum.ini" | tr '\n' '|')" \
    "# from my dotfiles|[Setting]|SColor=7|" "the linked file keeps its lines"
grep -qE '^Tp=[0-9]+$' "$session_dir/dotfiles/kestrum.ini" || fail "no position in the linked file"

# What is not the program's own: comments, blank lines, odd keys, a NUL byte, the user's own
# copies beside the file; and what is: a crashed write's temporary and lock.
reset_folder
printf '; mine\n\n[Other]\nk/=v\n[Setting]\n# colours\nAColor=9\nbad\0line\n' >"$settings"
cp "$settings" "$session_dir/broken"
echo "mine" >"$settings.backup"
echo "mine" >"$settings.Ab12Cd"
echo "left over" >"$folder/.Kestrum.conf.tmp-999999-Ab12Cd34"
: >"$settings.lock" # as a crash before its first byte left it, in an earlier run
touch -d '1 hour ago' "$settings.lock"
start_instance own-start
expect_eq "$(LC_ALL=C ls -A "$folder" | tr '\n' ' ')" \
    "Kestrum.conf Kestrum.conf.Ab12Cd Kestrum.conf.backup " "at start, the leftovers are gone"
for run in 1 2; do
    ((run == 1)) || start_instance "own-$run"
    close_and_wait "close $run over lines not its own" "$pid" "$window"
done
expect_eq "$(grep -vE '^(Tp|Lf)=' "$settings" | tr '\n' '|')" \
    "; mine||[Other]|k/=v|[Setting]|# colours|AColor=9|" "comments, blank lines and odd keys stay"
cmp -s "$settings.unreadable" "$session_dir/broken" || fail "the broken file was not kept aside"
expect_eq "$(LC_ALL=C ls -A "$folder" | tr '\n' ' ')" \
    "Kestrum.conf Kestrum.conf.Ab12Cd Kestrum.conf.backup Kestrum.conf.unreadable " \
    "one copy aside, the user's own files kept, no leftover"

# A full disk (a private tmpfs, root only): the close leaves the file byte for byte.
if [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; then
    reset_folder
    export program close_windows settings folder session_dir
    unshare -m bash -c '
        mount --make-rprivate / && mount -t tmpfs -o size=32k tmpfs "$folder" || exit 3
        { printf "; mine\n[Setting]\nTp=150\nLf=300\n"; head -c 5000 /dev/zero | tr "\0" "#"; echo; } >"$settings"
        cp "$settings" "$session_dir/full-before"
        free=$(df -B4096 --output=avail "$folder" | tail -n 1)
        head -c $(( (free - 2) * 4096 )) /dev/zero >"$folder/filler" 2>/dev/null
        "$program" >"$session_dir/full.log" 2>&1 &
        pid=$!
        for _ in $(seq 1200); do
            window=$(xdotool search --all --onlyvisible --pid "$pid" --name "^ケストラム$" 2>/dev/null | head -n 1)
            [ -n "$window" ] && break
            sleep 0.05
        done
        [ -n "$window" ] || exit 4
        xdotool windowmove --sync "$window" 200 150 # a new position, so there is something to save
        "$close_windows" "$window"
        for _ in $(seq 750); do kill -0 "$pid" 2>/dev/null && sleep 0.02; done
        kill -0 "$pid" 2>/dev/null && exit 5
        cmp -s "$settings" "$session_dir/full-before" || exit 6
        [ "$(LC_ALL=C ls -A "$folder" | tr "\n" " ")" = "Kestrum.conf filler " ] || exit 7
    '
    status=$?
    expect_eq "$status" 0 "full disk: file byte for byte, nothing left beside it (status)"
    expect_eq "$(lines_of full 'not saved to .* (write: ')" 1 "one line on stderr says why"
else
    echo "skip: a private tmpfs needs root"
fi
