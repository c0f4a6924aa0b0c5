#!/bin/sh
# A soak: random play through the real game window for a number of minutes (default 20): new games
# from the title, walking, sprinting, looking and shooting, Enter on the end pictures (into the run
# of mazes after a win), R, the pause menu (Restart, the settings changed and left, back to the
# title and the maze of the day), and replays of the last kept run on a second display. Prints the
# game's resident memory each minute and how it moved from minute 2 to the end, the GL errors on
# its console, and whether every player file reads back afterwards. A tool, not a test: a soak is
# too long for the suite.
#   sh tools/soak.sh [MINUTES]    (after a build)
set -u
cd "$(dirname "$0")/.."
minutes="${1:-20}"
game="$PWD/build/brelt"
[ -x "$game" ] || { echo "build the game first (sh tools/test.sh)"; exit 2; }
work="$(mktemp -d /tmp/brelt-soak-XXXXXX)"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
display() { # starts an X server, prints its display number
    Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$work/display$1" > /dev/null 2>&1 &
    echo $! > "$work/xvfb$1"
    while [ ! -s "$work/display$1" ]; do sleep 0.1; done
}
display a; display b
trap 'kill "$(cat "$work/xvfba")" "$(cat "$work/xvfbb")" 2>/dev/null; [ -n "${BRELT_SOAK_KEEP:-}" ] || rm -rf "$work"' EXIT
export DISPLAY=":$(head -1 "$work/displaya")"
replay_display=":$(head -1 "$work/displayb")"

# The menus' lines on the 1024 x 768 screen (the middle of each).
title_play=216; title_daily=308
pause_resume=279; pause_restart=325; pause_settings=371; pause_title=463
click_at() { xdotool mousemove 512 "$1" click 1; sleep 0.8; }
pick() { shuf -i "0-$1" -n 1; }
rss() { awk '/^VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null; }

(exec "$game" < /dev/null > "$work/out.txt" 2>&1) &
pid=$!
while ! xdotool search --name '^B\.R;E\.L\.T\.$' > /dev/null 2>&1; do sleep 0.5; done
sleep 5
click_at "$title_play"
started=$(date +%s)
next_sample=$started
minute=0
: > "$work/rss.txt"
replays=0; games=1; mazes=0
while [ $(( $(date +%s) - started )) -lt $((minutes * 60)) ]; do
    kill -0 "$pid" 2>/dev/null || { echo "the game ended by itself after minute $minute"; break; }
    if [ "$(date +%s)" -ge "$next_sample" ]; then
        echo "$minute $(rss)" >> "$work/rss.txt"
        minute=$((minute + 1)); next_sample=$((next_sample + 60))
    fi
    case "$(pick 19)" in
    0|1|2|3|4|5|6|7) # play: walk or sprint, look about, shoot
        keys=w; [ "$(pick 1)" = 1 ] && keys="shift w"
        xdotool keydown $keys
        for i in 1 2 3; do
            xdotool mousemove_relative -- "$(( $(pick 300) - 150 ))" "$(( $(pick 40) - 20 ))"
            [ "$(pick 2)" = 0 ] && xdotool click 1
            sleep 0.7
        done
        xdotool keyup $keys ;;
    8|9) xdotool key Return; sleep 1.5; games=$((games + 1)) ;; # on an end picture: the level again, or the next maze
    10) xdotool key r; sleep 1; games=$((games + 1)) ;;
    11) xdotool key Tab; sleep 0.5 ;;
    12) xdotool key p; sleep 1; click_at "$pause_restart"; games=$((games + 1)) ;;
    13|14) # the settings changed on any line but full screen, and left (Escape only on the settings
        # screen: on an end picture P pauses nothing, and Escape would quit)
        xdotool key p; sleep 1; click_at "$pause_settings"
        import -window root -crop 400x100+312+30 png:- | convert png:- -resize 300% -colorspace Gray -negate "$work/screen.png"
        tesseract "$work/screen.png" - --psm 6 2>/dev/null | grep -q "Settings" || continue
        for n in $(shuf -e 0 1 2 4 5 6 7 8 9 10 -n 2); do
            i=0; while [ "$i" -lt "$n" ]; do xdotool key Down; i=$((i + 1)); done
            if [ "$(pick 1)" = 1 ]; then xdotool key Right; else xdotool key Left; fi
            sleep 0.3
            i=0; while [ "$i" -lt "$n" ]; do xdotool key Up; i=$((i + 1)); done
        done
        xdotool key Escape; sleep 0.8
        click_at "$pause_resume" ;;
    15) # back to the title, and the maze of the day
        xdotool key p; sleep 1; click_at "$pause_title"; sleep 1
        click_at "$title_daily"; sleep 3; mazes=$((mazes + 1)); games=$((games + 1)) ;;
    16) xdotool key p; sleep 2; xdotool key p; sleep 0.5 ;;
    17) xdotool key F10; sleep 1; xdotool key F10 ;;
    18|19) # the last kept run replayed on the other display, at four times its pace
        if [ -f "$work/data/brelt/runs/last.brun" ]; then
            cp "$work/data/brelt/runs/last.brun" "$work/replay.brun"
            (DISPLAY=$replay_display exec "$game" --replay "$work/replay.brun" < /dev/null >> "$work/replays.txt" 2>&1) &
            replay=$!
            sleep 4; DISPLAY=$replay_display xdotool key 4; sleep 4
            DISPLAY=$replay_display xdotool key Escape; sleep 1
            kill -9 "$replay" 2>/dev/null; wait "$replay" 2>/dev/null
            replays=$((replays + 1))
        fi ;;
    esac
done
echo "$minute $(rss)" >> "$work/rss.txt"
xdotool key Escape; sleep 1; xdotool key Escape; sleep 2
kill -0 "$pid" 2>/dev/null && { echo "the game did not quit on Escape"; kill -9 "$pid"; }
wait "$pid"; echo "the game ended with $?"
echo "games begun about $games, mazes of the day $mazes, replays $replays"
echo "resident memory (minute, kB):"; tr '\n' ' ' < "$work/rss.txt"; echo
awk 'NR == 3 { at2 = $2 } END { if (at2) printf "from minute 2 to the end: %+.2f %%\n", 100 * ($2 - at2) / at2 }' "$work/rss.txt"
echo "GL errors on the console: $(grep -c 'GL error' "$work/out.txt")"
grep -i "error\|cannot\|damaged" "$work/out.txt" "$work/replays.txt" | grep -v '^.*ALSA' | head -5
# Every player file reads back: the settings and records without a complaint, the last run verified.
(exec "$game" --play --windowed < /dev/null > "$work/again.txt" 2>&1) &
again=$!
sleep 8; xdotool key Escape; sleep 2; kill -9 "$again" 2>/dev/null
grep -i "settings\|records" "$work/again.txt" | grep -v ALSA && echo "a player file did not read back" || echo "settings and records read back"
ls "$work/data/brelt/runs"
for run in "$work"/data/brelt/runs/*.brun; do "$game" --verify "$run"; done
