# The settings file: with mouse_sensitivity = 2.0 the same mouse motion turns the view as far as
# twice the motion does with the default; a broken file is named with its line, the game plays
# with the defaults, and the file as the player wrote it is set aside where the game says.
. "$(dirname "$0")/lib.inc"
make_game_folder
level_one_with_darkness_at -900.00
settings="$XDG_CONFIG_HOME/brelt/settings.toml"
mkdir -p "$XDG_CONFIG_HOME/brelt"
# Turns right by $1 steps of 30 pixels.
turn() {
    n=0
    while [ "$n" -lt "$1" ]; do xdotool mousemove_relative -- 30 0; sleep 0.15; n=$((n + 1)); done
    sleep 1
}
run_game() {
    start_game
    wait_window 2
}

printf 'mouse_sensitivity = 2.0\n' > "$settings"
run_game
turn 4
screenshot doubled
quit_game

rm "$settings" # the game writes the defaults
run_game
grep -q '^mouse_sensitivity = 1.0$' "$settings" || fail "no settings file with the defaults after a first game"
turn 4
screenshot single
turn 4
screenshot twice
quit_game
same="$(difference doubled twice)"
other="$(difference doubled single)"
greater 0.02 "$same" || fail "sensitivity 2 did not turn as far as twice the motion ($same of the pixels differ)"
greater "$other" 0.1 || fail "sensitivity 2 turned no further than the default ($other of the pixels differ)"

printf 'volume = 40\nmouse_sensitivity = = 2\n' > "$settings"
cp "$settings" "$WORK/as-written.toml"
run_game
grep -q "settings.toml line 2: " "$WORK/out.txt" || fail "the broken line was not named"
kill -0 "$GAME_PID" || fail "a broken settings file stopped the game"
quit_game
grep -q "It is kept as $settings.damaged" "$WORK/out.txt" || fail "the player was not told where the broken file went"
cmp -s "$settings.damaged" "$WORK/as-written.toml" || fail "the broken settings file was not kept as the player wrote it"
grep -q "^volume = 100$" "$settings" || fail "no fresh settings file in its place: $(cat "$settings")"
echo "PASS (sensitivity 2 against twice the motion: $same of the pixels differ; against the same motion: $other)"
