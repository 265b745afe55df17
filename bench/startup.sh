#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up time and peak memory of the program against the floor program built beside it,
# under Xvfb with openbox: alternating runs, medians, and the ratio program / floor.
#   bench/startup.sh [build dir] [runs]
set -uo pipefail
build=${1:-build/release}
runs=${2:-15}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/x11_session.sh"
start_x11_session

launch=$build/bench/launch_until_mapped
[ -x "$launch" ] || fail "build the release tree first (make bench)"
measure() { # program -> "ms kB"
    rm -rf "$XDG_CONFIG_HOME"
    "$launch" 500 "$1" || fail "$1 did not map a window"
}

programs=("$build/bench/startup_floor" "$build/kestrum")
for program in "${programs[@]}"; do measure "$program" >/dev/null; done # warm the caches
declare -A times memory
for ((i = 0; i < runs; i++)); do
    # Alternate the order so that neither side always runs right after the other.
    order=("${programs[@]}")
    ((i % 2)) && order=("${programs[1]}" "${programs[0]}")
    for program in "${order[@]}"; do
        read -r ms kb < <(measure "$program")
        times[$program]+="$ms "
        memory[$program]+="$kb "
    done
done

median() { tr ' ' '\n' | grep . | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
floor_ms=$(median <<<"${times[${programs[0]}]}")
floor_kb=$(median <<<"${memory[${programs[0]}]}")
printf '%-28s %12s %14s\n' "median of $runs runs" "start-up ms" "peak RSS kB"
for program in "${programs[@]}"; do
    ms=$(median <<<"${times[$program]}")
    kb=$(median <<<"${memory[$program]}")
    printf '%-28s %12s %14s\n' "$(basename "$program")" "$ms" "$kb"
    [ "$program" = "${programs[0]}" ] && continue
    printf '%-28s %12.2f %14.2f\n' "  x floor" "$(awk "BEGIN {print $ms / $floor_ms}")" \
        "$(awk "BEGIN {print $kb / $floor_kb}")"
done
