#!/bin/sh
# The frame rate the demo's title shows, idle and then in continuous mode, on
# an Xvfb of its own (native) or in a wine session's prefix and display. The
# title is read every few seconds; the program is closed at the end.
# Usage: title_rate.sh native PROGRAM [SECONDS]
#        title_rate.sh wine PROGRAM WINE_STATE_DIR [SECONDS]
# A wine session is started with tests/wine/wine-session start WINE_STATE_DIR.
set -u
mode=$1
program=$2
work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
if [ "$mode" = wine ]; then
    state=$3
    seconds=${4:-60}
    DISPLAY=$(cat "$state/display") || exit 1
    WINEPREFIX="$state/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
    launch=wine
else
    seconds=${3:-60}
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/displayfd" >/dev/null 2>&1 &
    xvfb_pid=$!
    i=0
    while [ ! -s "$work/displayfd" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
    DISPLAY=":$(head -n1 "$work/displayfd")"
    launch=""
fi
export DISPLAY SDL_AUDIODRIVER=dummy

$launch "$program" >/dev/null 2>&1 &
program_pid=$!
window=""
i=0
while [ -z "$window" ] && [ $i -lt 300 ]; do
    window=$(xdotool search --name '^fps: ' 2>/dev/null | head -n1)
    [ -z "$window" ] && sleep 0.1
    i=$((i + 1))
done
[ -n "$window" ] || { echo "title_rate: the demo's window did not appear" >&2; exit 1; }
sleep 3
echo "idle: $(xdotool getwindowname "$window")"
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 300)) $((Y + 590)) click 1
elapsed=0
while [ $elapsed -lt "$seconds" ]; do
    sleep 5
    elapsed=$((elapsed + 5))
    echo "continuous ${elapsed} s: $(xdotool getwindowname "$window")"
done
xdotool mousemove $((X + 300)) $((Y + 590)) click 1
xdotool windowfocus "$window" 2>/dev/null
xdotool key alt+F4
i=0
while kill -0 "$program_pid" 2>/dev/null && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
wait "$program_pid"
program_pid=""
