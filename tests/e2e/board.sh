# The board of times with the real game and a real brelt-board on 127.0.0.1 (a free port, a real
# SQLite file, both on this folder's content, where level 1 is a straight corridor): the title asks
# for the player's name once a board is set without one and shows the maze of the day's board; a
# level 1 won with keys only is posted and its end picture gives its rank; the best times lead to
# the board, where its first place's run is watched, and Escape there goes back to the title; the
# server stops on SIGTERM and comes back with the entry.
. "$(dirname "$0")/lib.inc"
BOARD="$(dirname "$GAME")/brelt-board"
BOARD_PID=""
trap 'stop_game; stop_display; [ -n "$BOARD_PID" ] && kill "$BOARD_PID" 2>/dev/null;
      [ -n "${BRELT_KEEP_E2E:-}" ] && echo "kept $WORK" || rm -rf "$WORK"' EXIT
make_game_folder
straight_level_one

# The board, on a free port it names.
start_board() {
    (cd "$WORK" && exec "$BOARD" --port 0 --db "$WORK/board.db" > "$WORK/board.txt" 2>&1) &
    BOARD_PID=$!
    i=0
    until grep -q "listening on 127.0.0.1:" "$WORK/board.txt" 2>/dev/null; do
        i=$((i + 1))
        [ "$i" -gt 100 ] && fail "the board did not start: $(cat "$WORK/board.txt")"
        sleep 0.1
    done
    PORT="$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$WORK/board.txt")"
}
start_board
mkdir -p "$WORK/config/brelt"
printf 'board = "http://127.0.0.1:%s"\n' "$PORT" > "$WORK/config/brelt/settings.toml"

# The name asked for over the title, typed, kept.
start_at_title --windowed
wait_window 1
screen="$(read_text name 700x300+162+220)"
echo "$screen" | grep -q "Your name on the board" || fail "no name asked for: $screen"
xdotool type --delay 60 "Runner One"
press Return
sleep 1
grep -q '^name = .Runner One.$' "$WORK/config/brelt/settings.toml" || fail "the name was not kept: $(grep name "$WORK/config/brelt/settings.toml")"
title="$(read_text title 900x700+62+40)"
echo "$title" | grep -q "no time yet" || fail "the title does not show the maze of the day's board: $title"

# Level 1 won: the end picture gives the board's rank.
press Return
sleep 1
xdotool keydown w
wait_picture won "$SOURCE/Brelt/TEX/pics/win.jpg" 15 || fail "no win picture ($PICTURE_DIFFERENCE)"
xdotool keyup w
wait_text notice 900x260+62+20 "Board: rank 1 on level-1" "the win picture gives no rank"
quit_game

# The server stops on SIGTERM, and starts again on its file with the entry.
kill -TERM "$BOARD_PID"
wait "$BOARD_PID"
stopped=$?
BOARD_PID=""
[ "$stopped" = 0 ] || fail "SIGTERM ended the board with $stopped: $(cat "$WORK/board.txt")"
start_board
sed -i "s/^board = .*/board = \"http:\/\/127.0.0.1:$PORT\"/" "$WORK/config/brelt/settings.toml"

# Best times, level 1: the board, its first place, and its run watched; Escape: the title again.
# (After level 1 won, "Continue the run" can be chosen: Best times is four lines down.)
start_at_title --windowed
wait_window 1
for key in Down Down Down Down; do press "$key"; done
press Return
sleep 0.5
press Down # past the maze of the day's board, to level 1's
press Return
wait_text board 900x500+62+100 "You.*rank 1" "level 1's board does not give the player's win and rank"
echo "$TEXT" | grep -q "Of level-1" || fail "not level 1's board: $TEXT"
press Return # its first place (the line chosen, which OCR does not read on its highlight)
sleep 0.5
entry="$(read_text entry 900x500+62+100)"
echo "$entry" | grep -q "Runner One" || fail "the first place is not the player's: $entry"
press Return # Watch the run
wait_text replay 900x40+62+30 "back to the title" "the board's run is not watched"
press Escape
sleep 1.5
kill -0 "$GAME_PID" 2>/dev/null || fail "Escape from the watched run ended the game"
title="$(read_text again 900x700+62+40)"
echo "$title" | grep -q "Best times" || fail "Escape from the watched run did not come back to the title: $title"
press Escape
wait_game 5
[ "$GAME_EXIT" = 0 ] || fail "the game ended with $GAME_EXIT"
echo "PASS"
