# A game played with keys until it is lost is recorded: `brelt --verify` replays the kept run
# without a window and prints the same end and the same time, to the hundredth, as the lose
# picture showed; `brelt --replay` plays it in the window at its pace to the same lose picture.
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
# The whole notice's box, the replay's wider lines too: a glyph cut at the edge is read as
# something else, and the letters beside it with it (a replay's "5.02" was read "5,82").
NOTICE=500x80+262+34
notice="$(read_text notice $NOTICE)"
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

# The replay plays the run at its own pace: the play shows for most of its recorded time (a pause
# of two seconds in it), its line says so, and it ends on the same lose picture, saying it was a
# replay and giving the recorded time. It writes nothing of the player's.
player_files() { (cd "$WORK" && find data config -type f -exec md5sum {} + | sort); }
player_files > "$WORK/files-before.txt"
start_game --replay "$run"
wait_window 0
started=$(date +%s.%N)
# Paused at once, so that a loaded machine's slow reading of the screen does not let the short
# run end meanwhile.
press p 0.05
sleep 0.5
line="$(read_text replay-paused 760x30+132+46)"
echo "$line" | grep -q "Replay" || fail "no replay line over the play: $line"
echo "$line" | grep -q "paused" || fail "P did not pause the replay: $line"
screenshot replay-playing
greater "$(picture_difference "$WORK/replay-playing.png" "$SOURCE/Brelt/TEX/pics/lose.jpg")" 0.05 \
    || fail "the replay showed its end at once"
sleep "$(awk -v b="$started" -v now="$(date +%s.%N)" 'BEGIN { s = 2 - (now - b); print (s > 0 ? s : 0) }')"
press p 0.05
wait_picture replayed "$SOURCE/Brelt/TEX/pics/lose.jpg" 60 || fail "the replay did not end on the lose picture"
took=$(awk -v a="$(date +%s.%N)" -v b="$started" 'BEGIN { print a - b }')
greater "$took" "$(awk -v t="$shown" 'BEGIN { print 0.8 * t + 1.6 }')" \
    || fail "the replay took $took s for a run of $shown s and a pause of 2 s"
sleep 0.5
again="$(read_text notice-again $NOTICE)"
echo "$again" | sed 's/\([0-9]\),\([0-9]\)/\1.\2/g' | grep -q "Recorded time $shown s, played as recorded" \
    || fail "the replay's lose picture shows another time or end: $again (was $shown)"
echo "$again" | grep -q "Replay" || fail "the replay's end picture does not say it was a replay: $again"
echo "$again" | grep -qi "best" && fail "a replay's end picture speaks of a best: $again"
# Enter plays it again from its start (a loaded machine takes a while to load the level afresh).
press Return 0.05
i=0
while :; do
    sleep 0.5
    screenshot replay-again
    greater "$(picture_difference "$WORK/replay-again.png" "$SOURCE/Brelt/TEX/pics/lose.jpg")" 0.05 && break
    i=$((i + 1))
    [ "$i" -gt 40 ] && fail "Enter on the replay's end picture did not play it again"
done
quit_game
player_files > "$WORK/files-after.txt"
cmp -s "$WORK/files-before.txt" "$WORK/files-after.txt" \
    || fail "the replay changed the player's files: $(diff "$WORK/files-before.txt" "$WORK/files-after.txt")"
echo "PASS (lost after $shown s, replayed in $took s with a pause of at least 2 s; verified: $(cat "$WORK/verify.txt"))"
