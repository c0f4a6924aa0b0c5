# The README's run command on a machine without a display: level 1 runs a minute headless under
# Xvfb without ending on its own, shows a picture (not a black screen) at the end, writes no
# OpenGL error on the console and ends with exit code 0 on Escape.
. "$(dirname "$0")/lib.inc"
cd "$SOURCE"
env -u DISPLAY BRELT_HEADLESS_SECONDS=60 sh tools/play.sh "$WORK/minute.png" > "$WORK/out.txt" 2>&1
code=$?
grep -q 'ended on its own' "$WORK/out.txt" && fail "the game ended before the minute was over"
[ "$code" = "0" ] || fail "the run command ended with $code"
grep -q 'the game ended with exit code 0' "$WORK/out.txt" || fail "no exit report"
[ -s "$WORK/minute.png" ] || fail "no screenshot"
shown="$(brightness minute 1024x768+0+0)"
greater "$shown" 0.05 || fail "the screen is black after a minute (brightness $shown)"
[ "$(gl_errors)" = "0" ] || fail "GL errors on the console"
echo "PASS (brightness after a minute $shown)"
