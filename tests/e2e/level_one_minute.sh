# The README's run command on a machine without a display: level 1 runs a minute headless under
# Xvfb without ending on its own, writes no OpenGL error on the console and ends with exit code 0
# on Escape. Nobody plays, so the darkness catches the player within seconds: after the minute
# the window shows the lose picture (not a black screen, not a frozen first frame).
. "$(dirname "$0")/lib.inc"
cd "$SOURCE"
env -u DISPLAY BRELT_HEADLESS_SECONDS=60 sh tools/play.sh "$WORK/minute.png" > "$WORK/out.txt" 2>&1
code=$?
grep -q 'ended on its own' "$WORK/out.txt" && fail "the game ended before the minute was over"
[ "$code" = "0" ] || fail "the run command ended with $code"
grep -q 'the game ended with exit code 0' "$WORK/out.txt" || fail "no exit report"
[ -s "$WORK/minute.png" ] || fail "no screenshot"
shown="$(picture_difference "$WORK/minute.png" "$SOURCE/Brelt/TEX/pics/lose.jpg")"
greater 0.03 "$shown" || fail "the window after a minute is not the lose picture (difference $shown)"
[ "$(gl_errors)" = "0" ] || fail "GL errors on the console"
echo "PASS (difference from the lose picture after a minute $shown)"
