# Broken content is refused alike, each with a line naming the file and exit code -1, without
# waiting on a closed standard input: the mesh shader's vertex source missing, a sound missing, a
# sound that is no sound, a model missing and a model that is no model.
. "$(dirname "$0")/lib.inc"
make_game_folder
own_folder Shader
own_folder Sounds
rm "$WORK/Brelt/OBJ/eyes.obj" && cp "$SOURCE/Brelt/OBJ/eyes.obj" "$WORK/Brelt/OBJ/eyes.obj"

# Breaks one file ($1: a shell command), expects the line ($2, a pattern), then mends it ($3).
refused() {
    sh -c "$1"
    start_game
    wait_game 20
    [ "$GAME_EXIT" = "255" ] || fail "$1: exit code $GAME_EXIT, expected 255"
    grep -q "$2" "$WORK/out.txt" || fail "$1: no line '$2'"
    sh -c "$3"
}
W="$WORK/Brelt"
refused "mv $W/Shader/meshShader.vert $W/meshShader.vert" '^Failed to open fileBrelt/Shader/meshShader.vert$' \
    "mv $W/meshShader.vert $W/Shader/meshShader.vert"
refused "mv $W/Sounds/creature.wav $W/creature.wav" '^Failed to load sound Brelt/Sounds/creature.wav: ' \
    "mv $W/creature.wav $W/Sounds/creature.wav"
refused "cp $W/Sounds/strike.wav $W/strike.wav && echo noise > $W/Sounds/strike.wav" \
    '^Failed to load sound Brelt/Sounds/strike.wav: ' "mv $W/strike.wav $W/Sounds/strike.wav"
refused "mv $W/OBJ/eyes.obj $W/eyes.obj" '^Failed to import model Brelt/OBJ/eyes.obj: ' "mv $W/eyes.obj $W/OBJ/eyes.obj"
refused "cp $W/OBJ/eyes.obj $W/eyes.obj && printf 'v 0 0 0\\nv 1 0 0\\nl 1 2\\n' > $W/OBJ/eyes.obj" \
    'Model Brelt/OBJ/eyes.obj has no triangle mesh' "mv $W/eyes.obj $W/OBJ/eyes.obj"
echo "PASS"
