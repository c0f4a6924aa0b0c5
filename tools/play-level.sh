#!/bin/sh
# Plays a level through the real game window with keys and mouse only, as a person would: it
# sprints the shortest way round crates and pits, turns at each corner, and before each straight
# run stops to shoot the enemies standing in it. Tries a number of times, each in a fresh game on
# an X server of its own, and prints how each try ended. A tool for looking at a level's fairness,
# not a test: real-time play is too slow and too bound to the machine's speed for the suite.
#   sh tools/play-level.sh [TRIES] [MAP LEVEL_FILE]    (after a build; default: level 1, 5 tries)
# BRELT_PLAY_SHOTS=FOLDER keeps a screenshot of each try's end there.
set -u
cd "$(dirname "$0")/.."
tries="${1:-5}"
map="${2:-tools/content/level1.map}"
level="${3:-Brelt/level1.blt}"
game="$PWD/build/brelt"
[ -x "$game" ] || { echo "build the game first (sh tools/play.sh or sh tools/test.sh)"; exit 2; }
plan="$(awk -f tools/play/plan.awk "$map" "$level")" || exit 2
work="$(mktemp -d /tmp/brelt-play-XXXXXX)"
trap 'kill "$xvfb" 2>/dev/null; [ -n "${BRELT_PLAY_KEEP:-}" ] || rm -rf "$work"' EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$work/display" > /dev/null 2>&1 &
xvfb=$!
while [ ! -s "$work/display" ]; do sleep 0.1; done
DISPLAY=":$(head -1 "$work/display")"
export DISPLAY

# The game's mouse look: radians per pixel of pointer motion.
sensitivity=0.005
calc() { awk "BEGIN { print ($*) }"; }
shot() { import -window root "$work/$1.png"; }
brightness() { convert "$work/$1.png" -colorspace Gray -format '%[fx:mean]' info:; }
rmse() { compare -metric RMSE "$work/$1.png" "$2" null: 2>&1 | sed 's/.*(\(.*\))/\1/'; }

# Turns the view to heading $1 and pitch $2 by moving the mouse, a few hundred pixels a frame at
# most, so that the pointer stays inside the window.
face() {
    set -- $(awk "BEGIN { h = $1 - $heading; while (h > 3.14159265) h -= 6.2831853; while (h < -3.14159265) h += 6.2831853; \
             printf \"%d %d\", -h / $sensitivity, -($2 - $pitch) / $sensitivity }")
    dx=$1; dy=$2
    heading=$(calc "$heading - $dx * $sensitivity"); pitch=$(calc "$pitch - $dy * $sensitivity")
    while [ "$dx" != 0 ] || [ "$dy" != 0 ]; do
        sx=$(calc "($dx > 300) ? 300 : (($dx < -300) ? -300 : $dx)")
        sy=$(calc "($dy > 300) ? 300 : (($dy < -300) ? -300 : $dy)")
        xdotool mousemove_relative -- "$sx" "$sy"
        dx=$((dx - sx)); dy=$((dy - sy))
        sleep 0.06
    done
    sleep 0.08 # a frame reads the turn
}

play_once() {
    (exec "$game" < /dev/null > "$work/out.txt" 2>&1) &
    pid=$!
    i=0
    while :; do
        sleep 0.25
        shot start
        [ "$(calc "$(brightness start) > 0.01")" = 1 ] && break
        i=$((i + 1))
        [ "$i" -gt 240 ] && { echo "no picture"; kill -9 "$pid"; return; }
    done
    started=$(date +%s.%N)
    heading=1.5708; pitch=0; x=4; z=48; step=0
    echo "$plan" | while read -r action ax az count; do
        # count: for a shot, how many; for a run, 1 when a wall stands beyond its end
        case "$action" in
        fire)
            face "$(calc "atan2($ax - $x, $az - $z)")" -0.2
            n=0
            while [ "$n" -lt "$count" ]; do xdotool click 1; sleep 0.55; n=$((n + 1)); done
            ;;
        run)
            face "$(calc "atan2($ax - $x, $az - $z)")" 0
            # Into the wall beyond a corner: it stops the player where the plan says.
            seconds=$(calc "sqrt(($ax - $x)^2 + ($az - $z)^2) / 20 + ($count ? 0.2 : 0)")
            xdotool keydown shift w; sleep "$seconds"; xdotool keyup w shift
            if [ "$count" = 1 ]; then
                set -- $(awk "BEGIN { d = sqrt(($ax - $x)^2 + ($az - $z)^2); printf \"%f %f\", $ax + 3 * ($ax - $x) / d, $az + 3 * ($az - $z) / d }")
                x=$1; z=$2
            else
                x=$ax; z=$az
            fi
            ;;
        esac
        step=$((step + 1))
        [ -n "${BRELT_PLAY_SHOTS:-}" ] && import -window root "$BRELT_PLAY_SHOTS/try-$try-step-$step-$action-$ax-$az.png"
    done
    sleep 1.5
    shot end
    seconds=$(calc "$(date +%s.%N) - $started")
    result="undecided"
    for end in win lose lose-enemies lose-fall; do
        [ "$(calc "$(rmse end "Brelt/TEX/pics/$end.jpg") < 0.05")" = 1 ] && result=$end
    done
    [ -n "${BRELT_PLAY_SHOTS:-}" ] && cp "$work/end.png" "$BRELT_PLAY_SHOTS/try-$try-$result.png"
    xdotool key Escape
    sleep 1
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    echo "try $try: $result after $(printf '%.1f' "$seconds") s"
}

wins=0
try=1
while [ "$try" -le "$tries" ]; do
    line="$(play_once)"
    echo "$line"
    case "$line" in *": win "*) wins=$((wins + 1)) ;; esac
    try=$((try + 1))
done
echo "won $wins of $tries"
