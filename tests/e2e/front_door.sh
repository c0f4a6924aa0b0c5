# The front door, driven by keys only, in one game from its title: at the first start the brightness
# screen comes first (two presses lift its faint mark, Escape goes on); the title shows over level 1
# held still (the darkness, six seconds off, has not come 20 s later); the settings screen changes
# the volume and binds forward to Up, and settings.toml is written with the new values and what each
# key does; the best times screen; Enter on Play starts level 1, where Up walks and W does not,
# and the darkness then comes. Then: field_of_view = 90 shows a wider view than 60 (the lamp's
# circle narrower on the screen), and --maze 42 starts play without the title.
. "$(dirname "$0")/lib.inc"
make_game_folder
level_one_with_darkness_at -56.00
MENU=700x480+162+144 # where the menus stand on the picture

start_at_title --windowed
wait_window 1
# A first start (no settings file yet): the brightness, with its marks in the dark, before the title.
tries=0
until shown="$(read_text brightness "$MENU")"; echo "$shown" | grep -q "Done"; do
    tries=$((tries + 1)); [ "$tries" -gt 20 ] && fail "no brightness screen at the first start: $shown"; sleep 0.5
done
echo "$shown" | grep -q "barely seen" || fail "the brightness screen says nothing of its marks: $shown"
screenshot brightness_at_1
press Right 0.05; sleep 0.3; press Right 0.05; sleep 0.8
screenshot brightness_lifted
convert "$WORK/brightness_at_1.png" -crop 80x80+400+385 +repage "$WORK/mark_at_1.png"
convert "$WORK/brightness_lifted.png" -crop 80x80+400+385 +repage "$WORK/mark_lifted.png"
mark1="$(convert "$WORK/mark_at_1.png" -colorspace Gray -format '%[fx:mean]' info:)"
mark2="$(convert "$WORK/mark_lifted.png" -colorspace Gray -format '%[fx:mean]' info:)"
greater "$mark2" "$(awk -v a="$mark1" 'BEGIN { print a * 1.3 }')" || fail "the faint mark was not lifted with the brightness: $mark1, then $mark2"
press Escape 0.05 # on to the title
sleep 0.5
began="$(date +%s.%N)"
# The first picture held once the title's menu is drawn over it (on a loaded machine the first
# frames come a second or more apart).
tries=0
until menu="$(read_text title "$MENU")"; echo "$menu" | grep -q "Quit"; do
    tries=$((tries + 1)); [ "$tries" -gt 20 ] && break; sleep 0.5
done
screenshot held_first
# (the chosen line, white on blue, reads badly: "Play" is looked for as "Pl.y" or "Ply")
for line in "Pl.\?y" "Maze of the day" "Best times" Settings Controls Quit; do
    echo "$menu" | grep -q "$line" || fail "the title does not offer $line: $menu"
done

# Settings: the volume one step down, forward bound to Up; Escape goes back and writes the file.
for key in Down Down Down Down Return; do press "$key" 0.05; sleep 0.3; done
read_text settings "$MENU" | grep -q "Key: Forward" || fail "no settings screen: $(cat "$WORK/bar-settings.txt")"
for key in Down Down Left Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Return; do press "$key" 0.05; sleep 0.3; done
press Up 0.05
sleep 0.5
press Escape 0.05
sleep 1
file="$WORK/config/brelt/settings.toml"
grep -qx "volume = 90" "$file" || fail "the volume was not written: $(grep volume "$file")"
grep -qx "brightness = 1.2" "$file" || fail "the first start's brightness was not kept: $(grep brightness "$file")"
grep -qx "forward = 'Up'" "$file" || fail "forward was not bound to Up: $(grep forward "$file")"
grep -q "^# The volume of every sound" "$file" || fail "the settings file lost what its keys do"
grep -qx "difficulty = \"standard\"" "$file" || fail "another setting changed on the way: $(grep difficulty "$file")"
kill -0 "$GAME_PID" 2>/dev/null || fail "Escape on the settings screen ended the game"

# The best times (none yet) and back.
press Up 0.05; sleep 0.3; press Return 0.05; sleep 0.5
read_text best "$MENU" | grep -q "Longest run" || fail "no best times screen: $(cat "$WORK/bar-best.txt")"
press Escape 0.05

# Twenty seconds at the title: nothing moves, the darkness does not come.
sleep "$(awk -v b="$began" -v now="$(date +%s.%N)" 'BEGIN { s = 20 - (now - b); print (s > 0 ? s : 0) }')"
screenshot held_last
for shot in held_first held_last; do convert "$WORK/$shot.png" -crop 1024x120+0+600 +repage "$WORK/$shot-below.png"; done
held="$(compare -metric AE -fuzz 5% "$WORK/held_first-below.png" "$WORK/held_last-below.png" null: 2>&1 | awk '{ print $1 / (1024 * 120) }')"
greater 0.01 "$held" || fail "the picture below the title changed in 20 s (a share of $held): the game went on behind it"
read_text still "$MENU" | grep -q "Controls" || fail "the title went: $(cat "$WORK/bar-still.txt")"

# Play: level 1 from its start. The darkness stopped (F11) while the keys are tried: the picture
# stays as it is for W and changes for Up.
for key in Up Up Up Return; do press "$key" 0.05; sleep 0.3; done
sleep 0.5
press F11 0.05
sleep 1
screenshot start
press w 1
sleep 0.5
screenshot after_w
press Up 1
sleep 0.5
screenshot after_up
by_w="$(difference start after_w)"
by_up="$(difference after_w after_up)"
greater 0.01 "$by_w" || fail "W still walks forward (a share of $by_w of the picture changed) after forward was bound to Up"
greater "$by_up" 0.1 || fail "Up did not walk forward (a share of $by_up of the picture changed)"
press F11 0.05
wait_picture caught "$SOURCE/Brelt/TEX/pics/lose.jpg" 40 || fail "after Play the darkness never came ($PICTURE_DIFFERENCE)"
quit_game

# The field of view: the lamp's circle across the middle of the picture, in pixels, at 60 and 90.
lit_width() {
    printf 'field_of_view = %s\n' "$1" > "$WORK/config/brelt/settings.toml"
    start_game --windowed
    wait_window 1
    screenshot "view$1"
    quit_game
    convert "$WORK/view$1.png" -crop 1024x20+0+374 +repage -colorspace Gray -threshold 12% -format '%[fx:mean*1024]' info:
}
narrow="$(lit_width 60)"
wide="$(lit_width 90)"
greater "$narrow" "$(awk -v w="$wide" 'BEGIN { print w * 1.4 }')" \
    || fail "field_of_view 90 does not show a wider view: the lamp's circle $wide px across, at 60 $narrow px"

# A maze on the command line is played at once.
start_at_title --windowed --maze 42
wait_window 1
read_text maze "$MENU" | grep -q "Quit" && fail "--maze 42 showed the title"
read_bar maze_bar | grep -q "42" || fail "--maze 42 is not played: $(cat "$WORK/bar-maze_bar.txt")"
quit_game
echo "PASS (a share of $held changed below the title in 20 s; the lamp's circle $narrow px across at 60 degrees, $wide px at 90; a share of $by_w of the picture changed for W, $by_up for Up)"
