# Enter on the lose picture starts the level afresh in the same process: health 10 on the bar, the
# darkness behind the player again (it takes as long as at first to catch up), twice over.
. "$(dirname "$0")/lib.inc"
make_game_folder
level_one_with_darkness_at -60.00
start_game
wait_window 0
for round in 1 2; do
    wait_picture "lost$round" "$SOURCE/Brelt/TEX/pics/lose.jpg" 60 \
        || fail "round $round: the window is not the lose picture (difference $PICTURE_DIFFERENCE)"
    press Return 0.1
    # Playing again: the picture gives way to the maze with the bar.
    i=0
    while wait_picture "again$round" "$SOURCE/Brelt/TEX/pics/lose.jpg" 0; do
        i=$((i + 1))
        [ "$i" -gt 60 ] && fail "round $round: Enter did not leave the lose picture"
        sleep 0.5
    done
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended on Enter"
    # The bar comes back with the level's first frames.
    i=0
    # Two digits can only be 10 (the OCR may read its 0 as 8 or O).
    until read_bar "again$round" | grep -qE 'Health:? *1[0-9Oo]'; do
        i=$((i + 1))
        [ "$i" -gt 40 ] && fail "round $round: the bar does not show health 10: $(cat "$WORK/bar-again$round.txt")"
        sleep 0.25
    done
done
quit_game
echo "PASS"
