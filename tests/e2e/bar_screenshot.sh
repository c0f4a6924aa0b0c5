# The bar is readable in front of the scene with its five rows, and after F2 the "FPS: " row
# shows a number (read from the screenshot by OCR).
. "$(dirname "$0")/lib.inc"
make_game_folder
write_level playerpos 4 5 48 hAngle 1.5708 vAngle 0 darknesspos 4 5 -900
start_game
wait_window 2
text="$(read_bar start)"
for word in Health Shading TextureSampling Bilinear 'Mi ?p ?Mapping' Linear Transparency off; do
    echo "$text" | grep -Eq "$word" || fail "'$word' not readable on the bar: $text"
done
echo "$text" | grep -q FPS && fail "FPS row before F2"
switch_until F2 FPS
# The number changes with every refresh of the bar; OCR now and then reads a digit as a letter
# (8 as B), so a few reads are allowed before the number counts as missing.
for try in 1 2 3 4 5; do
    sleep 0.5
    text2="$(read_bar fps)"
    echo "$text2" | grep -q 'FPS' || fail "no FPS row after F2: $text2"
    echo "$text2" | grep -Eq 'FPS: *[0-9]+[ .,][0-9]{4,}' && break
done
echo "$text2" | grep -Eq 'FPS: *[0-9]+[ .,][0-9]{4,}' || fail "no number on the FPS row: $text2"
quit_game
echo "PASS: $text2"
