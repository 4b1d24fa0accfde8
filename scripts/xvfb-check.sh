#!/usr/bin/env bash
# Drives the real Tavrel window on a virtual X display as a user would and checks what the user sees.
#   xvfb-check.sh TAVREL            the window title only (exit status 0 when it is exact)
#   xvfb-check.sh TAVREL SHOTS_DIR  the whole walk: title, a Lorenz state past t = 100000, a message box
#                                   over the main window, the file dialog in the folder last used and
#                                   "Confirm exit"; screenshots for a person to look at go to SHOTS_DIR
# Needs Xvfb (xvfb-run), xdotool and, for screenshots, imagemagick's import.
set -euo pipefail

if [[ -z "${TAVREL_XVFB_INNER:-}" ]]; then
    export TAVREL_XVFB_INNER=1
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

tavrel=$1
shots=${2:-}
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb TAVREL_DATA_DIR=$work/data
mkdir -p "$work/data" "$work/slides"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# Waits until a window of exactly this name exists; prints its id.
window() {
    for _ in $(seq 300); do
        if id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) && [[ -n $id ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}
gone() {
    for _ in $(seq 300); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}
shot() {
    [[ -z $shots ]] || import -window root "$shots/$1.png"
}
# Without a window manager the keyboard follows the pointer's clicks: a click on the point panel gives
# the main window the keys (a click on the plot would draw).
focus_main() {
    xdotool mousemove 380 300 click 1
    sleep 0.3
}

"$tavrel" >"$work/log" 2>&1 &
pid=$!
main=$(window "Tavrel") || fail "no main window"
sleep 0.5
focus_main

# Select the first system of the catalogue; its parameter dialog opens.
xdotool key F3
window "Select System" >/dev/null || fail "no Select System dialog"
xdotool key Return
window "System Parameters" >/dev/null || fail "no parameter dialog"
title=$(xdotool getwindowname "$main")
[[ $title == "Tavrel - [Cathala - Map]" ]] || fail "window title is '$title'"
echo "title: $title"
[[ -n $shots ]] || exit 0
mkdir -p "$shots"
xdotool key Escape
gone "System Parameters" || fail "parameter dialog stays"

# Lorenz from t = 105005.12345: its state text must show whole.
focus_main
xdotool key F3
window "Select System" >/dev/null || fail "no Select System dialog"
xdotool mousemove 70 121 click 1 # category ODE
sleep 0.3
xdotool mousemove 190 93 click 1 # the list of systems, which has more rows than it shows
sleep 0.3
xdotool type --delay 40 "Lorenz"
sleep 0.3
xdotool key Return
window "System Parameters" >/dev/null || fail "no parameter dialog for Lorenz"
xdotool key Escape
gone "System Parameters" || fail "parameter dialog stays"
[[ $(xdotool getwindowname "$main") == "Tavrel - [Lorenz - Traject]" ]] || fail "Lorenz title: $(xdotool getwindowname "$main")"
focus_main
xdotool key F4
window "Initial Point" >/dev/null || fail "no initial-point dialog"
xdotool type --delay 20 "105005.12345"
xdotool key Return Return
gone "Initial Point" || fail "initial-point dialog stays"
xdotool mousemove 200 8 click 1 # Draw
sleep 2
shot 01-lorenz-state-past-100000

# A message box after a file dialog sits on the main window; the next dialog opens where this one ended.
printf '[System]\r\nName=Nowhere\r\n[Graph]\r\nDrawType=Map\r\n' >"$work/slides/unknown.ini"
focus_main
xdotool key ctrl+o
sleep 0.8
shot 02-question-over-main-window
xdotool key Return
window "Open Slide" >/dev/null || fail "no Open Slide dialog"
xdotool type --delay 20 "$work/slides/unknown.ini"
xdotool key Return
sleep 1
shot 03-unknown-system-over-main-window
xdotool key Return
focus_main
xdotool key ctrl+o
sleep 0.8
xdotool key Return
window "Open Slide" >/dev/null || fail "no second Open Slide dialog"
sleep 0.5
shot 04-open-slide-in-the-last-folder
xdotool key Escape
gone "Open Slide" || fail "Open Slide stays"

xdotool mousemove 20 8 click 1 # File
sleep 0.4
xdotool mousemove 45 141 click 1 # Exit
sleep 0.8
shot 05-confirm-exit-over-main-window
xdotool key Escape
sleep 0.3
kill -0 "$pid" || fail "No at Confirm exit ended the program"
echo "screenshots in $shots"
