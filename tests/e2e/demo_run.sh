#!/bin/sh
# End-to-end run of the demo program, driven with xdotool and checked on
# screenshots, the window title and the sound it plays. Natively it starts an
# Xvfb of its own and records the sound with SDL's disk audio driver; under
# Wine it uses the display, prefix and recording sound device of the wine
# session.
# Usage: demo_run.sh [--boom-only] WORK_DIR native PROGRAM
#        demo_run.sh [--boom-only] WORK_DIR wine PROGRAM WINE_STATE_DIR
# With --boom-only the run ends after the first "Boom" has changed the
# picture: start, one "Boom" seen and heard, close, exit code 0 (what the
# packages' tests ask of a program as a user installs it).
# Screenshots stay in WORK_DIR as the run's artefacts.
# Every wait is for something to be seen: a window, a picture, a stretch of
# the recorded sound; its time limit only turns a hang into a failure.
set -u
boom_only=""
if [ "${1:-}" = --boom-only ]; then
    boom_only=1
    shift
fi
work=$1
mode=$2
program=$3
for tool in Xvfb xdotool xwininfo import compare python3; do
    if ! command -v $tool >/dev/null 2>&1; then
        echo "demo_run: $tool is not installed; test skipped" >&2
        exit 77
    fi
done
rm -rf "$work"
mkdir -p "$work"
xvfb_pid=""
program_pid=""
pace_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$pace_pid" ] && kill "$pace_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
# What the run leaves to find a failure's cause by: whether the program still
# runs (and where its threads are), or how it ended, what it printed, and the
# windows on the display.
report() {
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
        echo "demo_run: the program (pid $program_pid) still runs" >&2
        if [ "$mode" = native ] && command -v gdb >/dev/null 2>&1; then
            timeout 60 gdb -p "$program_pid" -batch -nx -ex "thread apply all bt 20" 2>&1 |
                grep -E '^(Thread|#)' | head -n 120 >&2
        fi
    elif [ -n "$program_pid" ]; then
        wait "$program_pid"
        echo "demo_run: the program ended with exit code $?" >&2
        program_pid=""
    fi
    for file in stdout.txt stderr.txt xvfb.log; do
        [ -s "$work/$file" ] || continue
        echo "demo_run: $file:" >&2
        tail -n 40 "$work/$file" >&2
    done
    echo "demo_run: windows on ${DISPLAY:-no display}:" >&2
    xdotool search --name '.*' 2>/dev/null | while read -r id; do
        echo "  $id '$(xdotool getwindowname "$id" 2>/dev/null)'"
    done | head -n 40 >&2
}
fail() {
    echo "demo_run: $*" >&2
    report
    exit 1
}

if [ "$mode" = wine ]; then
    state=$4
    [ -s "$state/display" ] || { echo "demo_run: no wine session; test skipped" >&2; exit 77; }
    DISPLAY=$(cat "$state/display")
    WINEPREFIX="$state/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
    # The session's sound device writes into a FIFO, from which the sound is
    # taken at the pace at which it would be heard (nothing else paces it).
    sound="$work/sound.wav"
    mkfifo "$work/sound.fifo" || fail "no FIFO for the sound"
    python3 "$(dirname "$0")/sound_pace.py" "$work/sound.fifo" "$sound" &
    pace_pid=$!
    HOME="$state/home" XDG_CONFIG_HOME="$state/home/.config" WINE_SOUND_FILE="$work/sound.fifo"
    export HOME XDG_CONFIG_HOME WINE_SOUND_FILE
    sound_format=""
    # Wine's sound driver plays silence where its mixing thread was kept
    # waiting; the check leaves those dropouts out.
    check_options="--dropouts"
    launch="wine"
else
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    i=0
    while [ ! -s "$work/displayfd" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
    [ -s "$work/displayfd" ] || fail "Xvfb did not start"
    DISPLAY=":$(head -n1 "$work/displayfd")"
    sound="$work/sound.raw"
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$sound"
    export SDL_AUDIODRIVER SDL_DISKAUDIOFILE
    sound_format="--raw 44100 2"  # what the stand-in's mixer gives SDL
    check_options=""              # SDL's disk driver writes every sample mixed
    launch=""
fi
stream_wait() {
    python3 "$(dirname "$0")/stream_wait.py" "$sound" $sound_format "$@"
}
export DISPLAY
unset WAYLAND_DISPLAY

# A command line changes nothing.
$launch "$program" /fullscreen -depth 16 >"$work/stdout.txt" 2>"$work/stderr.txt" &
program_pid=$!

# The title reads "fps: N - M" once the frame rate is known.
window=""
i=0
while [ -z "$window" ] && [ $i -lt 1200 ]; do
    window=$(xdotool search --name '^fps: [0-9]+ - [0-9]+$' 2>/dev/null | head -n1)
    [ -z "$window" ] && sleep 0.1
    i=$((i + 1))
done
[ -n "$window" ] || fail "no window titled 'fps: N - M' appeared"
title=$(xdotool getwindowname "$window")
echo "$title" | grep -Eq '^fps: [0-9]+ - [0-9]+$' || fail "title '$title'"
echo "title: $title"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -eq 600 ] && [ "$HEIGHT" -eq 600 ] || fail "client area ${WIDTH}x${HEIGHT}, expected 600x600"
left=$X
top=$Y

# The render surface, 600 by 580. Natively it is cut from a screenshot of the
# whole screen. Wine renders a Direct3D device into an X window of its own,
# kept off the screen, and copies it into the top-level window at every
# Present; Debian 12's Wine aims that copy at no X drawable when the device
# window is a child window, as the container is (the README's Wine section,
# tools/wine-surface-probe), so the program's window shows black there. The
# surface is therefore read from Wine's own X window; it sits one pixel above
# and left of the screen, which leaves 599 by 579 of it to read.
surface=""
if [ "$mode" = wine ]; then
    i=0
    while [ -z "$surface" ] && [ $i -lt 600 ]; do
        surface=$(xwininfo -root -tree | awk '$0 ~ /\(has no name\): \(\)  600x580\+0\+0/ { print $1; exit }')
        [ -z "$surface" ] && sleep 0.1
        i=$((i + 1))
    done
    [ -n "$surface" ] || fail "no X window holds the render surface"
    echo "render surface: X window $surface"
fi
shot() {
    if [ -n "$surface" ]; then
        import -window "$surface" "$work/$1.png" || fail "screenshot $1"
        import -window root "$work/$1-screen.png" || fail "screenshot $1"
    else
        import -window root "$work/$1-screen.png" || fail "screenshot $1"
        convert "$work/$1-screen.png" -crop "600x580+$left+$top" +repage "$work/$1.png"
        # The whole client area with the buttons, as the README shows it.
        convert "$work/$1-screen.png" -crop "600x600+$left+$top" +repage "$work/$1-window.png"
    fi
}
differs() {
    pixels=$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1)
    echo "$1 vs $2: $pixels pixels differ"
    [ "${pixels%.*}" -gt "$3" ]
}
same() {
    ! differs "$1" "$2" 0
}
# Takes screenshot $1 again until the check that follows passes, for at
# most two minutes: on a loaded machine the frame that shows what a click did
# may come late.
shot_until() {
    name=$1
    deadline=$(($(date +%s) + 120))
    shift
    while :; do
        shot "$name"
        "$@" && return 0
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}
# Screenshot $1 once the picture has stopped changing: the same in three
# screenshots one after another (an explosion has run its course, and only
# its scorch mark stays). For at most two minutes.
shot_settled() {
    deadline=$(($(date +%s) + 120))
    shot "$1"
    shot "$1-next"
    unchanged=0
    while [ $unchanged -lt 2 ]; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        if same "$1" "$1-next" >/dev/null; then
            unchanged=$((unchanged + 1))
        else
            unchanged=0
        fi
        mv "$work/$1-next.png" "$work/$1.png"
        shot "$1-next"
    done
    rm -f "$work/$1-next.png" "$work/$1-next-screen.png" "$work/$1-next-window.png"
}
# The size of the recorded sound stream marks where in it a moment lies.
stream_size() {
    stat -c %s "$sound" 2>/dev/null || echo 0
}
# A click on the button at column $1. With a name $2, the stream's size right
# before the click goes into ${2}_before, and its size once sound is heard
# after that point into ${2}_after.
click() {
    mark_before=$(stream_size)
    xdotool mousemove $((left + $1)) $((top + 590)) click 1
    if [ -n "${2:-}" ]; then
        mark_after=$(stream_wait sound-after "$mark_before") || fail "no sound after the click on $2"
        eval "${2}_before=$mark_before ${2}_after=$mark_after"
    fi
}
# One bang lasts two seconds; the next sound starts once it and half a second
# of silence after it have been recorded, as the check of one bang reads them.
bang_over() {
    stream_wait grown "$1" 2.6 >/dev/null || fail "the stream stopped growing"
}

# The first frames may not have reached the screen yet when the title shows:
# the ground is taken once the picture stands still, and must then stay.
shot_settled ground || fail "the ground alone changes from frame to frame"
shot ground-again
differs ground ground-again 0 && fail "the ground alone changes from frame to frame"
# Natively the first frame, buttons and all, is the one recorded in
# tests/data/first-frame.png, against which the web page's test holds its own.
if [ "$mode" = native ]; then
    pixels=$(compare -metric AE "$work/ground-again-window.png" "$(dirname "$0")/../data/first-frame.png" null: 2>&1 |
             cut -d' ' -f1)
    [ "$pixels" = 0 ] || fail "the first frame differs from tests/data/first-frame.png in $pixels pixels"
fi

boom_before=$(stream_size)
xdotool mousemove $((left + 100)) $((top + 590)) click 1   # Boom
shot boom-early    # the fireballs, still burning
boom_after=$(stream_wait sound-after "$boom_before") || fail "no sound after the click on Boom"
last_bang=$boom_after
shot_until boom differs ground boom 500 || fail "Boom did not change the picture"
if [ -z "$boom_only" ]; then
    shot_settled scorch || fail "the picture did not settle after the explosion"
    # The explosion's point is random and may lie at the edge or below the
    # visible 580 rows, where its scorch mark hardly shows (about one in
    # thirteen explosions): then more, up to four.
    extra=0
    while ! differs ground scorch 200; do
        [ $extra -lt 4 ] || fail "no scorch mark stays after the explosions"
        extra=$((extra + 1))
        bang_over "$last_bang"
        click 100 extra
        last_bang=$extra_after
        shot_settled scorch || fail "the picture did not settle after the explosion"
    done
    bang_over "$last_bang"

    click 300 on       # Booo...m: continuous mode on
    # A second and a half of it heard, and its picture changing.
    stream_wait grown "$on_after" 1.5 >/dev/null || fail "the stream stopped growing"
    shot continuous-1
    shot_until continuous-2 differs continuous-1 continuous-2 500 || fail "continuous mode shows no new explosions"
    click 300 off      # and off again
    click 500          # Delete all Particle
    shot_until deleted same ground deleted || fail "after Delete all Particle the picture is not the ground alone"

    xdotool key Tab    # focus to "Boom"
    xdotool key space
    shot_until space differs ground space 500 || fail "Tab then Space did not start an explosion"
else
    bang_over "$last_bang"    # the whole bang recorded, for its check
fi

# The close box: what the window manager sends when it is clicked.
python3 "$(dirname "$0")/x11_close.py" "$window" || fail "the close request could not be sent"
i=0
while kill -0 "$program_pid" 2>/dev/null && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after the close request"
wait "$program_pid"
status=$?
program_pid=""
[ $status -eq 0 ] || fail "exit code $status"
if [ -n "$pace_pid" ]; then
    wait "$pace_pid"
    pace_pid=""
fi

# Heard: the bang of "Boom" in time with the click and shaped like the
# embedded sound; continuous mode without a gap and with its bangs sounding
# together.
[ -s "$sound" ] || fail "no sound was recorded"
checks="boom $boom_before $boom_after"
[ -z "$boom_only" ] && checks="$checks continuous $on_before $off_before"
python3 "$(dirname "$0")/sound_check.py" "$sound" "$(dirname "$0")/../../assets/explosion.wav" $sound_format $check_options \
    $checks || fail "the sound is not as played"
echo "demo_run: passed"
