# The installed game: cmake --install puts the game, the level generator, the board of times, the content, a desktop
# entry, an icon, the AppStream description, the manual pages, the copyright and the changelog
# under the prefix; the desktop entry and the description pass Debian's validators, and the
# installed game plays from any working folder.
. "$(dirname "$0")/lib.inc"
cmake --install "$(dirname "$GAME")" --prefix "$WORK/prefix" > "$WORK/install.txt" 2>&1 \
    || fail "install: $(tail -5 "$WORK/install.txt")"
for file in bin/brelt bin/brelt-levelgen bin/brelt-board share/brelt/Brelt/level1.blt share/brelt/Brelt/Shader/meshShader.frag \
    share/applications/brelt.desktop share/icons/hicolor/256x256/apps/brelt.png \
    share/metainfo/io.github.brelt.brelt.metainfo.xml share/man/man6/brelt.6.gz share/man/man6/brelt-levelgen.6.gz \
    share/man/man6/brelt-board.6.gz share/doc/brelt/copyright share/doc/brelt/changelog.gz; do
    [ -s "$WORK/prefix/$file" ] || fail "$file was not installed"
done
# The entry starts the game where this install put it, whatever prefix the build was configured with.
grep -qx "Exec=$WORK/prefix/bin/brelt" "$WORK/prefix/share/applications/brelt.desktop" \
    || fail "the desktop entry does not start the installed game: $(grep '^Exec' "$WORK/prefix/share/applications/brelt.desktop")"
grep -qx "StartupWMClass=brelt" "$WORK/prefix/share/applications/brelt.desktop" || fail "the desktop entry names no window class"
desktop-file-validate "$WORK/prefix/share/applications/brelt.desktop" > "$WORK/desktop.txt" 2>&1 \
    || fail "desktop-file-validate: $(cat "$WORK/desktop.txt")"
appstreamcli validate --no-net "$WORK/prefix/share/metainfo/io.github.brelt.brelt.metainfo.xml" > "$WORK/appstream.txt" 2>&1 \
    || fail "appstreamcli validate: $(cat "$WORK/appstream.txt")"
# Each manual page reads without a complaint from man and names its program.
for page in brelt brelt-levelgen brelt-board; do
    warnings=$(MANWIDTH=80 man --warnings -l "$WORK/prefix/share/man/man6/$page.6.gz" 2>&1 > "$WORK/$page.txt") \
        || fail "man $page: $warnings"
    [ -z "$warnings" ] || fail "man $page: $warnings"
    grep -q "^NAME" "$WORK/$page.txt" && grep -q "$page -" "$WORK/$page.txt" || fail "the manual page of $page: $(head -5 "$WORK/$page.txt")"
done
mkdir -p "$WORK/home"
GAME="$WORK/prefix/bin/brelt"
(cd "$WORK/home" && exec "$GAME" --windowed < /dev/null > "$WORK/out.txt" 2>&1) &
GAME_PID=$!
wait_window 0.5
# The window's class is the one the desktop entry names, so a desktop ties the window to its entry.
xprop -id "$(game_window)" WM_CLASS | grep -q '"brelt", "brelt"' || fail "the window's class: $(xprop -id "$(game_window)" WM_CLASS)"
# And it carries the game's icon, 256 x 256.
icon="$(xprop -id "$(game_window)" -f _NET_WM_ICON 32c '\n$0 $1\n' _NET_WM_ICON | sed -n 2p)"
[ "$icon" = "256 256" ] || fail "no icon of 256 x 256 on the window: '$icon'"
press Escape 0.05 # a first start: past the brightness screen to the title, where Escape quits
sleep 0.5
quit_game
echo "PASS"
