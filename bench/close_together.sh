#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How long ten instances take to end when all ten are closed at once (each saving its position
# under the settings file's lock), against one instance closed alone, under Xvfb with openbox:
# medians over rounds, and the ratio ten / one.
#   bench/close_together.sh [build dir] [rounds] [program]
set -uo pipefail
build=${1:-build/release}
rounds=${2:-11}
program=${3:-$build/kestrum}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/x11_session.sh"
start_x11_session
close_windows=$build/tests/close_windows
[ -x "$close_windows" ] || fail "build the release tree first"

# Starts n instances, closes all in one go; prints the ms until the last one ended.
round() { # n
    local pids=() pid window windows=() start
    rm -rf "$XDG_CONFIG_HOME"
    for ((i = 0; i < $1; i++)); do
        "$program" >/dev/null 2>&1 &
        pid=$!
        for _ in $(seq 400); do
            window=$(xdotool search --all --onlyvisible --pid "$pid" --name '^ケストラム$' 2>/dev/null | head -n 1)
            [ -n "$window" ] && break
            sleep 0.05
        done
        [ -n "$window" ] || fail "no window"
        pids+=("$pid") windows+=("$window")
    done
    start=$(date +%s%N)
    "$close_windows" "${windows[@]}"
    for pid in "${pids[@]}"; do
        while kill -0 "$pid" 2>/dev/null; do
            (($(date +%s%N) - start < 60000000000)) || fail "an instance did not end within 60 s"
            sleep 0.005
        done
    done
    echo $((($(date +%s%N) - start) / 1000000))
}

median() { tr ' ' '\n' | grep . | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
one="" ten=""
for ((r = 0; r < rounds; r++)); do
    one+="$(round 1) "
    ten+="$(round 10) "
done
one_ms=$(median <<<"$one")
ten_ms=$(median <<<"$ten")
awk -v r="$rounds" -v one="$one_ms" -v ten="$ten_ms" 'BEGIN {
    printf "median of %d rounds: one instance closed alone %s ms, ten closed together %s ms (until the last ended), ratio %.2f\n", r, one, ten, ten / one }'
echo "ten together, every round (ms): $ten"
echo "one alone, every round (ms): $one"
