# A game played with keys until it is lost is recorded: `brelt --verify` replays the kept run
# without a window and prints the same end and the same time, to the hundredth, as the lose
# picture showed; `brelt --replay` plays it in the window to the same lose picture.
. "$(dirname "$0")/lib.inc"
make_game_folder
level_one_with_darkness_at -40.00
start_game
wait_window 0
# A few steps away from the darkness and a look aside, then standing still until it comes.
xdotool keydown w; sleep 0.8; xdotool keyup w
xdotool mousemove_relative -- 60 0
wait_picture lost "$SOURCE/Brelt/TEX/pics/lose.jpg" 60 || fail "the darkness never came (difference $PICTURE_DIFFERENCE)"
sleep 0.5
notice="$(read_text notice 400x110+312+30)"
# The seconds after "Time" (OCR reads the "s" after them, and at times the point, loosely).
shown="$(echo "$notice" | grep -Eo 'Time [0-9]+[.,][0-9][0-9]' | grep -Eo '[0-9]+[.,][0-9][0-9]' | tr ',' '.' | head -1)"
[ -n "$shown" ] || fail "no time on the lose picture: $notice"
quit_game
run="$WORK/data/brelt/runs/last.brun"
[ -s "$run" ] || fail "the game kept no run"

(cd "$WORK" && "$GAME" --verify "$run") > "$WORK/verify.txt" 2>&1
code=$?
[ "$code" = "0" ] || fail "--verify ended with $code: $(cat "$WORK/verify.txt")"
grep -q "^level 1 (standard): lost after $shown s (the darkness caught the player), as recorded$" "$WORK/verify.txt" \
    || fail "--verify said otherwise than the lose picture ($shown): $(cat "$WORK/verify.txt")"

start_game --replay "$run"
wait_picture replayed "$SOURCE/Brelt/TEX/pics/lose.jpg" 60 || fail "the replay did not end on the lose picture"
sleep 0.5
again="$(read_text notice-again 400x110+312+30)"
echo "$again" | tr ',' '.' | grep -q "$shown" || fail "the replay's lose picture shows another time: $again (was $shown)"
quit_game
echo "PASS (lost after $shown s; verified: $(cat "$WORK/verify.txt"))"
