# With the mesh shader's vertex source missing the game prints the open failure with the path
# and exits with -1, without waiting on a closed standard input.
. "$(dirname "$0")/lib.inc"
make_game_folder
own_folder Shader
rm "$WORK/Brelt/Shader/meshShader.vert"
start_game
wait_game 10
code="$GAME_EXIT"
[ "$code" = "255" ] || fail "exit code $code, expected 255"
grep -q '^Failed to open fileBrelt/Shader/meshShader.vert$' "$WORK/out.txt" || fail "no open-failure line"
echo "PASS"
