# The difficulty the player chooses: standing still beside a creature that touches the player,
# `difficulty = "gentle"` in the settings file keeps the player alive at least a third longer than
# the standard game (a touch costs half). Being touched, the caption says "you are hurt"; the lose
# picture names the difficulty.
. "$(dirname "$0")/lib.inc"
make_game_folder
mkdir -p "$WORK/config/brelt"
write_level playerpos 4 5 48 hAngle 1.5708 vAngle 0 darknesspos 4 5 -900 enemycount 1 enemypos 10 6 48

# Sets SURVIVED to the game's seconds until the lose picture, as it says, for a difficulty.
survived() {
    printf 'captions = true\ndifficulty = "%s"\n' "$1" > "$WORK/config/brelt/settings.toml"
    start_game
    wait_window 0
    start="$(date +%s.%N)"
    heard=""
    while :; do
        screenshot "$1"
        PICTURE_DIFFERENCE="$(picture_difference "$WORK/$1.png" "$SOURCE/Brelt/TEX/pics/lose-enemies.jpg")"
        greater 0.03 "$PICTURE_DIFFERENCE" && break
        # The creature reaches the player about a second after the first frame.
        elapsed="$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')"
        if [ -z "$heard" ] && greater "$elapsed" 1; then
            read_text "$1-caption" 300x60+720+700 | grep -qi "hurt" && heard=1
        fi
        greater "$elapsed" 60 && fail "$1: not lost within a minute"
    done
    end="$(date +%s.%N)"
    [ -n "$heard" ] || fail "$1: no caption 'you are hurt' while the creature touched the player"
    notice="$(read_text "$1-notice" 1024x160+0+0)"
    echo "$notice" | grep -qi "$1" || fail "$1: the lose picture does not name the difficulty: $notice"
    quit_game
    # The game's own time, as the lose picture gives it (always two decimals): a loaded machine's
    # slow frames count as long as the game counted them, whatever the wall clock says.
    SURVIVED="$(echo "$notice" | sed -n 's/.*Time \([0-9][0-9]*[.,][0-9][0-9]\).*/\1/p' | head -n 1 | tr , .)"
    [ -n "$SURVIVED" ] || fail "$1: no time on the lose picture: $notice (wall clock: $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }') s)"
}
survived standard
standard="$SURVIVED"
survived gentle
gentle="$SURVIVED"
awk -v s="$standard" -v g="$gentle" 'BEGIN { exit !(g >= s * 4 / 3) }' \
    || fail "gentle kept the player alive $gentle s, standard $standard s: not a third longer"
echo "PASS (standing still beside a creature: standard $standard s, gentle $gentle s)"
