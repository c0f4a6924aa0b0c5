#!/bin/sh
# Records the runs of tests/runs/ again, through the real game window at a person's pace: the
# playing tool (tools/play-level.sh) plays each, up to five tries, until it ends as the run's name
# says, and its recorded run is kept. The suite verifies every run there (e2e.recorded_runs), so a
# change of play that changes one fails it; when such a change is meant, record the runs again
# with this and say in the commit which changed and why.
#   sh tools/record-runs.sh [NAME...]    (after a build; default: every run)
set -u
cd "$(dirname "$0")/.."
runs="$PWD/tests/runs"
levelgen="$PWD/build/tools/brelt-levelgen"
[ -x "$levelgen" ] || { echo "build the game first (sh tools/test.sh)"; exit 2; }
work="$(mktemp -d /tmp/brelt-record-XXXXXX)"
trap 'rm -rf "$work"' EXIT

# The runs: name, the end the tool must reach (as play-level.sh names it), the game's options, the
# seed of the maze played (- for level 1), and the playing tool's settings.
# A walk into the pit of level 1's lower left, for the fall.
printf 'run 12 48 0\nrun 12 81.5 0\nrun 76 81.5 0\n' > "$work/fall.plan"
table() {
    cat <<TABLE
level1-won|win||-|
level1-gentle-won|win|--difficulty gentle|-|
level1-relentless-darkness|lose|--difficulty relentless|-|
level1-darkness|lose||-|BRELT_PLAY_STEPS=2
level1-creatures|lose-enemies||-|BRELT_PLAY_STEPS=8 BRELT_PLAY_HOLD_FIRE=1
level1-fall|lose-fall||-|BRELT_PLAY_STEPS=3 BRELT_PLAY_PLAN=$work/fall.plan
maze404-gentle-won|win|--maze 404 --difficulty gentle|404|
maze13-gentle-won|win|--maze 13 --difficulty gentle|13|
maze23-gentle-won|win|--maze 23 --difficulty gentle|23|
maze7-creatures|lose-enemies|--maze 7|7|
maze13-darkness|lose|--maze 13|13|BRELT_PLAY_STEPS=1
maze23-relentless-darkness|lose|--maze 23 --difficulty relentless|23|BRELT_PLAY_STEPS=1
TABLE
}

# A game paused, restarted by a click on the pause menu's Restart, then paused again and played on
# by a click on Resume, a shot, and the darkness waited for: the run kept is the game after the
# Restart, with its pause and its menu click.
pause_restart_click() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$work/display" > /dev/null 2>&1 &
    xvfb=$!
    while [ ! -s "$work/display" ]; do sleep 0.1; done
    (
        export DISPLAY=":$(head -1 "$work/display")" XDG_CONFIG_HOME="$work/pause/config" XDG_DATA_HOME="$work/pause/data" \
            XDG_CACHE_HOME="$work/pause/cache"
        mkdir -p "$work/pause"
        ("$PWD/build/brelt" --play < /dev/null > "$work/pause/out.txt" 2>&1) &
        game=$!
        shown() { import -window root "$work/pause/shot.png" && convert "$work/pause/shot.png" -colorspace Gray -format '%[fx:mean]' info:; }
        while awk -v b="$(shown)" 'BEGIN { exit !(b < 0.01) }'; do sleep 0.2; done
        # The menu's lines on the 1024 x 768 screen: Resume, then Restart the level.
        xdotool keydown w; sleep 1; xdotool keyup w
        xdotool key p; sleep 1
        xdotool mousemove 512 325 click 1; sleep 1.5
        xdotool keydown w; sleep 0.8; xdotool keyup w
        xdotool key p; sleep 1.5
        xdotool mousemove 512 279 click 1; sleep 0.7
        xdotool mousemove_relative -- 80 0; sleep 0.3
        xdotool click 1
        i=0
        while [ "$i" -lt 120 ]; do
            sleep 1
            import -window root -crop 1024x608+0+160 +repage "$work/pause/end.png"
            convert Brelt/TEX/pics/lose.jpg -crop 1024x608+0+160 +repage "$work/pause/lose.png"
            awk -v d="$(compare -metric RMSE "$work/pause/end.png" "$work/pause/lose.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')" \
                'BEGIN { exit !(d < 0.05) }' && break
            i=$((i + 1))
        done
        xdotool key Escape; sleep 1
        kill -9 "$game" 2>/dev/null
        [ "$i" -lt 120 ] && cp "$work/pause/data/brelt/runs/last.brun" "$runs/level1-pause-restart-click.brun" &&
            echo "level1-pause-restart-click: lose" || echo "level1-pause-restart-click: never lost"
    )
    kill "$xvfb" 2>/dev/null
}

if [ "$#" = 0 ] || case " $* " in *" level1-pause-restart-click "*) true ;; *) false ;; esac; then pause_restart_click; fi
table | while IFS='|' read -r name end options seed settings; do
    if [ "$#" -gt 0 ]; then
        case " $* " in *" $name "*) ;; *) continue ;; esac
    fi
    map=tools/content/level1.map level=Brelt/level1.blt
    if [ "$seed" != - ]; then
        "$levelgen" --maze "$seed" "$work/maze$seed" > /dev/null || { echo "$name: maze $seed could not be made"; continue; }
        map="$work/maze$seed/maze$seed.map" level="$work/maze$seed/maze$seed.blt"
    fi
    mkdir -p "$work/$name"
    kept=""
    try=1
    while [ "$try" -le 5 ] && [ -z "$kept" ]; do
        # shellcheck disable=SC2086 # the settings are words of their own
        result="$(env $settings BRELT_PLAY_ARGS="$options" BRELT_PLAY_RUNS="$work/$name" sh tools/play-level.sh 1 "$map" "$level" | head -1)"
        echo "$name, try $try: $result"
        case "$result" in
        *": $end after"*) [ -f "$work/$name/try-1.brun" ] && kept=yes && cp "$work/$name/try-1.brun" "$runs/$name.brun" ;;
        esac
        rm -f "$work/$name/try-1.brun"
        try=$((try + 1))
    done
    [ -n "$kept" ] || echo "$name: never ended as wanted ($end)"
done
