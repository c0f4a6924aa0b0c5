#!/bin/sh
# A short session of the game on the current (virtual) display: starts it, waits, saves a
# screenshot, presses Escape and reports how the game ended.
set -u
shot="${1:-brelt-screenshot.png}"
./build/brelt --play &
pid=$!
sleep "${BRELT_HEADLESS_SECONDS:-2.5}"
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    code=$?
    echo "The game ended on its own before the screenshot, with exit code $code."
    [ "$code" = "0" ] && code=1
    exit "$code"
fi
import -window root "$shot"
xdotool keydown Escape
sleep 0.3
xdotool keyup Escape
wait "$pid"
code=$?
echo "Screenshot saved to $shot; the game ended with exit code $code."
exit "$code"
