# Content that would hold the window is refused at once with its name: a level model that is a pipe
# (reading it would wait for ever) or one larger than a model can be (a sparse file of 100 MB), and
# a sound that is a pipe, end the game with their line and exit code -1 within seconds; a texture
# that is a pipe is told and left blank, and the game plays on.
. "$(dirname "$0")/lib.inc"
make_game_folder
W="$WORK/Brelt/OBJ/Level1"

# Breaks level 1's walls ($1: a shell command), expects the line ($2, a pattern) within 20 s.
refused() {
    rm -f "$W/level1_walls.obj"
    sh -c "$1"
    start_game
    wait_game 20
    [ "$GAME_EXIT" = "255" ] || fail "$1: exit code $GAME_EXIT, expected 255"
    grep -q "$2" "$WORK/out.txt" || fail "$1: no line '$2'"
}
refused "mkfifo $W/level1_walls.obj" "^Failed to import model Brelt/OBJ/Level1/level1_walls.obj: not a regular file$"
refused "truncate -s 100M $W/level1_walls.obj" \
    "^Failed to import model Brelt/OBJ/Level1/level1_walls.obj: larger than 64 MB (100 MB)$"
rm -f "$W/level1_walls.obj"
ln -s "$SOURCE/Brelt/OBJ/Level1/level1_walls.obj" "$W/level1_walls.obj"

# A sound that is a pipe: refused at once as a sound that cannot be read.
own_folder Sounds
rm "$WORK/Brelt/Sounds/strike.wav" && mkfifo "$WORK/Brelt/Sounds/strike.wav"
start_game
wait_game 20
[ "$GAME_EXIT" = "255" ] || fail "a sound that is a pipe: exit code $GAME_EXIT, expected 255"
grep -q "^Failed to load sound Brelt/Sounds/strike.wav: The sound file is no regular file" "$WORK/out.txt" \
    || fail "no line for the sound that is a pipe"
rm "$WORK/Brelt/Sounds/strike.wav" && cp "$SOURCE/Brelt/Sounds/strike.wav" "$WORK/Brelt/Sounds/strike.wav"

# A texture that is a pipe: told, blank, and the game goes on.
own_folder TEX
rm "$WORK/Brelt/TEX/crate.jpg" 2>/dev/null || fail "no crate texture to break"
mkfifo "$WORK/Brelt/TEX/crate.jpg"
start_game --windowed
wait_window 2
kill -0 "$GAME_PID" 2>/dev/null || fail "the game did not go on past a texture that is a pipe"
grep -q "^Failed to decode image Brelt/TEX/crate.jpg: not a regular file$" "$WORK/out.txt" \
    || fail "no line for the texture that is a pipe"
quit_game
echo "PASS"
