#!/bin/sh
# Plays a level through the real game window with keys and mouse only, at a person's pace (as the
# game's proof plays): it sprints the shortest way round crates and pits, stops at each corner for
# 0.75 s a quarter turn, and at a corner stops to shoot the enemies in sight down the corridors,
# taking 1.5 s to find and aim at each as it shows on the screen, every third shot a miss. Tries a number of times, each in a fresh game on an X server
# of its own, and prints how each try ended. A tool for looking at a level's fairness, not a
# test: real-time play is too slow and too bound to the machine's speed for the suite.
#   sh tools/play-level.sh [TRIES] [MAP LEVEL_FILE]    (after a build; default: level 1, 5 tries)
# BRELT_PLAY_SHOTS=FOLDER keeps a screenshot of each try's end there; BRELT_PLAY_LOG=FILE logs
# each move with the time it ended and what was seen before each shot. For recording runs that
# end otherwise: BRELT_PLAY_ARGS gives the game more options (--maze SEED, --difficulty NAME),
# BRELT_PLAY_STEPS=N follows only the plan's first N moves and then stands still until the game
# ends, BRELT_PLAY_HOLD_FIRE=1 never shoots, BRELT_PLAY_PLAN=FILE follows that plan instead (its
# lines as plan.awk prints them), and BRELT_PLAY_RUNS=FOLDER keeps each try's recorded run there
# as try-N.brun. BRELT_PLAY_SETTINGS=FILE plays with that settings file.
set -u
cd "$(dirname "$0")/.."
tries="${1:-5}"
map="${2:-tools/content/level1.map}"
level="${3:-Brelt/level1.blt}"
game="$PWD/build/brelt"
[ -x "$game" ] || { echo "build the game first (sh tools/play.sh or sh tools/test.sh)"; exit 2; }
if [ -n "${BRELT_PLAY_PLAN:-}" ]; then plan="$(cat "$BRELT_PLAY_PLAN")" || exit 2
else plan="$(awk -f tools/play/plan.awk "$map" "$level")" || exit 2; fi
steps="${BRELT_PLAY_STEPS:-1000000}"
# Where the level puts the player, and the way it looks (the level file's lines 2, 4 and 6).
start_x="$(sed -n 2p "$level")"; start_z="$(sed -n 4p "$level")"; start_heading="$(sed -n 6p "$level")"
work="$(mktemp -d /tmp/brelt-play-XXXXXX)"
# The player's settings, records, runs and mazes of these tries stay in the working folder.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
# BRELT_PLAY_SETTINGS=FILE: the tries play with that settings file (a board of times to post to).
if [ -n "${BRELT_PLAY_SETTINGS:-}" ]; then
    mkdir -p "$work/config/brelt" && cp "$BRELT_PLAY_SETTINGS" "$work/config/brelt/settings.toml" || exit 2
fi
trap 'kill "$xvfb" 2>/dev/null; [ -n "${BRELT_PLAY_KEEP:-}" ] || rm -rf "$work"' EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$work/display" > /dev/null 2>&1 &
xvfb=$!
while [ ! -s "$work/display" ]; do sleep 0.1; done
DISPLAY=":$(head -1 "$work/display")"
export DISPLAY

# The game's mouse look: radians per pixel of pointer motion.
sensitivity=0.005
# A person's pace, as the game's proof plays it: seconds to find and aim at an enemy, every
# third shot beside it (this far off, radians), seconds for a quarter turn at a corner.
aim_seconds=1.5
shots_per_miss=3
miss_angle=0.25
quarter_turn=0.75
# An enemy's body's middle lies this far below the player's eye.
body_below_eye=3
# Pixels from the screen's centre within which an enemy seen counts as under the aiming mark.
on_target=12
calc() { awk "BEGIN { print ($*) }"; }
shot() { import -window root "$work/$1.png"; }
brightness() { convert "$work/$1.png" -colorspace Gray -format '%[fx:mean]' info:; }
# Below the top band, where the end notice (time, best) stands over the pictures.
rmse() {
    convert "$work/$1.png" -crop 1024x608+0+160 +repage "$work/.band.png"
    convert "$2" -crop 1024x608+0+160 +repage "$work/.picture-band.png"
    compare -metric RMSE "$work/.band.png" "$work/.picture-band.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/'
}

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
        [ "$dx" != 0 ] || [ "$dy" != 0 ] && sleep 0.06
    done
}

# What the player sees round the aiming mark: "N X Y", the enemy skin pixels there and the
# screen pixel to aim at. The screen shows 60 degrees up and down, 4:3 wide.
look() {
    import -window root -crop 384x288+320+240 png:- | convert png:- -sample 96x72 -depth 8 txt:- |
        awk -v left=320 -v top=240 -v scale=4 -f tools/play/seek.awk
}

play_once() {
    # shellcheck disable=SC2086 # the options are words of their own
    (exec "$game" --play ${BRELT_PLAY_ARGS:-} < /dev/null > "$work/out.txt" 2>&1) &
    pid=$!
    i=0
    while :; do
        sleep 0.1
        shot start
        [ "$(calc "$(brightness start) > 0.01")" = 1 ] && break
        i=$((i + 1))
        [ "$i" -gt 600 ] && { echo "no picture"; kill -9 "$pid"; return; }
    done
    started=$(date +%s.%N)
    heading=$start_heading; pitch=0; x=$start_x; z=$start_z; step=0; running=0; shots=0
    echo "$plan" | head -n "$steps" | while read -r action ax az count; do
        [ -n "${BRELT_PLAY_HOLD_FIRE:-}" ] && [ "$action" = fire ] && continue
        # count: for a shot, how many; for a run, 1 when a wall stands beyond its end
        case "$action" in
        fire)
            [ "$running" = 1 ] && { xdotool keyup w shift; running=0; }
            stopped=$(date +%s.%N)
            # At an enemy's body, its middle this far below the eye.
            face "$(calc "atan2($ax - $x, $az - $z)")" "$(calc "atan2(-$body_below_eye, sqrt(($ax - $x)^2 + ($az - $z)^2))")"
            sleep 0.05 # a frame reads the turn
            # Onto the enemy as seen, if it shows in the middle of the screen; one hidden (by a
            # crate, in the dark) gets a second look before the shot goes where the plan says.
            set -- $(look)
            [ "$1" -gt 0 ] || { sleep 0.2; set -- $(look); }
            [ -n "${BRELT_PLAY_LOG:-}" ] && echo "$(date +%s.%N) seen $*" >> "$BRELT_PLAY_LOG"
            # Seen under the mark already (within the body's half width at that distance): fire
            # at once, as a person does.
            if [ "$1" -gt 0 ] && [ "$(calc "($2 - 512)^2 + ($3 - 384)^2 > $on_target^2")" = 1 ]; then
                face "$(calc "$heading - atan2(($2 - 512) / 512 * 0.7698, 1)")" "$(calc "$pitch + atan2((384 - $3) / 384 * 0.5774, 1)")"
                sleep 0.05
            fi
            # A person takes a while to find the enemy and aim.
            wait=$(calc "$aim_seconds - ($(date +%s.%N) - $stopped)")
            [ "$(calc "$wait > 0")" = 1 ] && sleep "$wait"
            n=0
            # The gun fires every half second; the run goes on at once after the last shot. Every
            # third shot goes beside the enemy, and the next follows when the gun is ready.
            while [ "$n" -lt "$count" ]; do
                [ "$n" -gt 0 ] && sleep 0.55
                shots=$((shots + 1))
                if [ $((shots % shots_per_miss)) = 0 ]; then
                    aimed=$heading
                    face "$(calc "$heading + $miss_angle")" "$pitch"
                    sleep 0.05
                    xdotool click 1
                    face "$aimed" "$pitch"
                    sleep 0.55
                    shots=$((shots + 1))
                fi
                xdotool click 1; n=$((n + 1))
            done
            ;;
        run)
            # A person stops at a corner and turns at their own pace: a quarter turn takes
            # $quarter_turn seconds before the sprint goes on.
            way=$(calc "atan2($ax - $x, $az - $z)")
            turn=$(calc "atan2(sin($way - $heading), cos($way - $heading))")
            turn=$(calc "sqrt(($turn) ^ 2)")
            if [ "$(calc "$turn > 0.1")" = 1 ]; then
                [ "$running" = 1 ] && { xdotool keyup w shift; running=0; }
                turn_started=$(date +%s.%N)
                face "$way" 0
                wait=$(calc "$quarter_turn * $turn / 1.5708 - ($(date +%s.%N) - $turn_started)")
                [ "$(calc "$wait > 0")" = 1 ] && sleep "$wait"
            else
                face "$way" 0
            fi
            [ "$running" = 0 ] && { sleep 0.05; xdotool keydown shift w; running=1; }
            # Into the wall beyond a corner: it stops the player where the plan says.
            seconds=$(calc "sqrt(($ax - $x)^2 + ($az - $z)^2) / 20 + ($count ? 0.2 : 0)")
            [ "$(calc "$seconds > 0")" = 1 ] && sleep "$seconds"
            if [ "$count" = 1 ]; then
                set -- $(awk "BEGIN { d = sqrt(($ax - $x)^2 + ($az - $z)^2); printf \"%f %f\", $ax + 3 * ($ax - $x) / d, $az + 3 * ($az - $z) / d }")
                x=$1; z=$2
            else
                x=$ax; z=$az
            fi
            ;;
        esac
        step=$((step + 1)); [ -n "${BRELT_PLAY_LOG:-}" ] && echo "$(date +%s.%N) $action $ax $az" >> "$BRELT_PLAY_LOG"
    done
    xdotool keyup w shift
    # After the whole plan the end has come; after a part of it the player stands still until it
    # comes.
    waited=0
    while :; do
        sleep 1.5
        shot end
        result="undecided"
        for end in win lose lose-enemies lose-fall; do
            [ "$(calc "$(rmse end "Brelt/TEX/pics/$end.jpg") < 0.05")" = 1 ] && result=$end
        done
        waited=$((waited + 1))
        [ "$result" != undecided ] || [ "$steps" = 1000000 ] || [ "$waited" -gt 100 ] && break
    done
    seconds=$(calc "$(date +%s.%N) - $started")
    [ -n "${BRELT_PLAY_SHOTS:-}" ] && cp "$work/end.png" "$BRELT_PLAY_SHOTS/try-$try-$result.png"
    xdotool key Escape
    sleep 1
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ -n "${BRELT_PLAY_RUNS:-}" ] && [ -f "$work/data/brelt/runs/last.brun" ] &&
        mv "$work/data/brelt/runs/last.brun" "$BRELT_PLAY_RUNS/try-$try.brun"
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
