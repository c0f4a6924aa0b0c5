# The installed game: cmake --install puts the game, the level generator, the content, a desktop
# entry and an icon under the prefix, and the installed game plays from any working folder.
. "$(dirname "$0")/lib.inc"
cmake --install "$(dirname "$GAME")" --prefix "$WORK/prefix" > "$WORK/install.txt" 2>&1 \
    || fail "install: $(tail -5 "$WORK/install.txt")"
for file in bin/brelt bin/brelt-levelgen share/brelt/Brelt/level1.blt share/brelt/Brelt/Shader/meshShader.frag \
    share/applications/brelt.desktop share/icons/hicolor/256x256/apps/brelt.png; do
    [ -s "$WORK/prefix/$file" ] || fail "$file was not installed"
done
grep -q '^Exec=brelt$' "$WORK/prefix/share/applications/brelt.desktop" || fail "the desktop entry does not start brelt"
mkdir -p "$WORK/home"
GAME="$WORK/prefix/bin/brelt"
(cd "$WORK/home" && exec "$GAME" --windowed < /dev/null > "$WORK/out.txt" 2>&1) &
GAME_PID=$!
wait_window 0.5
quit_game
echo "PASS"
