# The frame loop reports an OpenGL error the game made, once per frame on standard error: a mesh
# shader whose "shininess" is an int makes start-up's glUniform1f on it an illegal operation.
# (The other scripts' "no GL error" checks rely on this report.)
. "$(dirname "$0")/lib.inc"
make_game_folder
own_folder Shader
sed -i 's/^uniform float shininess;/uniform int shininess;/' "$WORK/Brelt/Shader/meshShader.frag"
sed -i 's/pow(max(dot(n, h), 0.0), shininess)/pow(max(dot(n, h), 0.0), float(shininess))/' "$WORK/Brelt/Shader/meshShader.frag"
grep -q 'uniform int shininess' "$WORK/Brelt/Shader/meshShader.frag" || fail "fixture shader not written"
start_game
wait_window 1
wait_drawing
press Escape
wait_game 5
[ "$GAME_EXIT" = "0" ] || fail "Escape ended the game with $GAME_EXIT"
grep -q '^GL: Operation illegal in current state\.$' "$WORK/out.txt" || fail "the GL error was not reported"
echo "PASS ($(gl_errors) GL error line(s))"
