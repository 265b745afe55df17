#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds this folder for Windows against the cross-built Qt and runs it under Wine the way the
# program's Windows tests will run: the QtTest runner of scripts/windows must pass a passing run
# and fail a failing one, a crash and a run that quits early with status 0; a window must show
# on the Windows platform plugin in Xvfb.
#   tests/wine/check.sh [BUILD_DIR]      (scripts/windows check runs it)
set -euo pipefail
checkout=$(cd "$(dirname "$0")/../.." && pwd)
windows=$checkout/scripts/windows
build=${1:-$checkout/build/wine-check}
qt=$("$windows" qt-path)

mkdir -p "$build"
if ! { cmake -S "$checkout/tests/wine" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$checkout/cmake/mingw-w64-x86_64.cmake" -DCMAKE_PREFIX_PATH="$qt" &&
    cmake --build "$build"; } >"$build/build.log" 2>&1; then
    cat "$build/build.log"
    echo "wine-check: the build failed"
    exit 1
fi
# The runner's own prefixes: the shared headless one for the tests, a throwaway one for the
# window below.
unset WINEPREFIX

passed=0
failed=0
check() {
    local name=$1 want=$2 status
    shift 2
    "$@" >"$build/$name.log" 2>&1 && status=0 || status=$?
    if { [ "$want" = pass ] && [ "$status" -eq 0 ]; } || { [ "$want" = fail ] && [ "$status" -ne 0 ]; }; then
        echo "PASS: $name (status $status)"
        passed=$((passed + 1))
    else
        echo "FAIL: $name: wanted $want, status $status; its output:"
        sed 's/^/    /' "$build/$name.log"
        failed=$((failed + 1))
    fi
}

runner=("$windows" qtest "$build/tst_wine_runner.exe")
check "passing run passes" pass env -u KESTRUM_RUNNER_FAULT "${runner[@]}"
check "failing test fails" fail env KESTRUM_RUNNER_FAULT=fail "${runner[@]}"
check "crash fails" fail env KESTRUM_RUNNER_FAULT=crash "${runner[@]}"
check "early quit with status 0 fails" fail env KESTRUM_RUNNER_FAULT=quit "${runner[@]}"
check "unknown test function fails" fail "${runner[@]}" noSuchFunction
check "test without Qt Gui passes" pass "$windows" qtest "$build/tst_wine_guiless.exe"

# The Windows platform plugin needs a display; Xvfb's own, closed again below.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp -noreset >"$build/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
read -r -t 20 number <&"$display_fd" || { echo "FAIL: Xvfb did not start"; exit 1; }
exec {display_fd}<&-
report=$build/window_probe.txt
rm -f "$report"
probe_shows_a_window() {
    DISPLAY=:$number "$windows" wine "$build/window_probe.exe" -platform windows "$report" &&
        grep -qx 'platform windows' "$report" && grep -qx 'style windowsvista' "$report" &&
        grep -qx 'exposed yes' "$report" && grep -qx 'font IPAGothic' "$report" ||
        { cat "$report" 2>/dev/null; false; }
}
check "window on the Windows platform" pass probe_shows_a_window

echo "wine-check: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
