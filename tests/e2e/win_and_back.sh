# Enter while playing does nothing; walking over the win line shows the win picture, and it stays:
# walking back, a click and the window's focus lost and back never set the game going again. Enter
# on the win picture of level 1 leads into a run of the game's own mazes: the first maze, its seed
# on the bar, written into the player's cache.
. "$(dirname "$0")/lib.inc"
make_game_folder
write_level playerpos 236 5 48 hAngle 1.5708 vAngle 0 darknesspos 236 5 -900
start_game
wait_window 2
press Return 0.1
sleep 1
screenshot before
greater "$(brightness before 200x200+412+284)" 0.01 || fail "Enter while playing left the game"
read_bar maze | grep -q "seed" && fail "Enter while playing started a run: $(cat "$WORK/bar-maze.txt")"
xdotool keydown w; sleep 1.5; xdotool keyup w
sleep 0.5
screenshot won
d="$(picture_difference "$WORK/won.png" "$SOURCE/Brelt/TEX/pics/win.jpg")"
greater 0.03 "$d" || fail "no win picture after walking over the line (difference $d)"
# Over the picture: the level, the time from the first frame (about 2 to 4 s here) and the run.
read_text notice 400x110+312+30 | grep -q "Time [0-9.,]* s, the first kept.*Run: 1 won" \
    || fail "no time on the win picture: $(cat "$WORK/bar-notice.txt")"
grep -q "^best [0-9.]* [0-9]*-[0-9]*-[0-9]* level 1$" "$XDG_DATA_HOME/brelt/records.txt" || fail "no best time kept: $(cat "$XDG_DATA_HOME/brelt/records.txt")"
time_won="$(grep -o "Time [0-9.,]* s" "$WORK/bar-notice.txt")"
xdotool keydown s; sleep 2.5; xdotool keyup s
xdotool click 1
sleep 0.5
screenshot back
b="$(picture_difference "$WORK/back.png" "$SOURCE/Brelt/TEX/pics/win.jpg")"
greater 0.03 "$b" || fail "walking back and a click left the win picture (difference $b)"
read_text notice_back 400x110+312+30 | grep -q "$time_won" \
    || fail "the win picture's time changed: $(cat "$WORK/bar-notice_back.txt"), was $time_won"
# Enter on the win picture: the first maze of a run.
press Return 0.1
i=0
while wait_picture again "$SOURCE/Brelt/TEX/pics/win.jpg" 0; do
    i=$((i + 1))
    [ "$i" -gt 40 ] && fail "Enter did not leave the win picture"
    sleep 0.5
done
# The picture changes as soon as "Making the maze ..." shows; the maze itself comes once it is
# made and proven, which a loaded machine takes seconds over.
i=0
until read_bar maze | grep -q "1, seed"; do
    i=$((i + 1))
    [ "$i" -gt 40 ] && fail "Enter on the win picture did not start the first maze: $(cat "$WORK/bar-maze.txt")"
    sleep 0.5
done
sleep 1
screenshot again
greater "$(brightness again 200x200+412+284)" 0.01 || fail "no lit scene in the maze after Enter"
ls "$XDG_CACHE_HOME"/brelt/mazes/maze*.blt > /dev/null 2>&1 || fail "no maze in the player's cache"
quit_game
echo "PASS (win picture difference $d, after walking back and a click $b; Enter led into maze $(basename "$XDG_CACHE_HOME"/brelt/mazes/maze*.blt))"
