# The README's run command on a machine without a display: level 1 runs a minute headless under
# Xvfb with no OpenGL error on the console, saves its screenshot and ends with exit code 0.
. "$(dirname "$0")/lib.inc"
cd "$SOURCE"
env -u DISPLAY BRELT_HEADLESS_SECONDS=60 sh tools/play.sh "$WORK/minute.png" > "$WORK/out.txt" 2>&1
code=$?
[ "$code" = "0" ] || fail "the run command ended with $code"
grep -q 'the game ended with exit code 0' "$WORK/out.txt" || fail "no exit report"
[ -s "$WORK/minute.png" ] || fail "no screenshot"
[ "$(gl_errors)" = "0" ] || fail "GL errors on the console"
echo "PASS"
