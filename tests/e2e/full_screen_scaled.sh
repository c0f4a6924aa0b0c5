# On a 1920 x 1080 screen full screen takes the screen at its own size and shape: the view keeps
# its height and widens (its middle 4:3 is the 1024 x 768 start view, larger), and what is drawn
# over it reaches the screen's edges (the bar at the left, the corner map at the right), not a
# 4:3 picture between black bars. --windowed opens a 1024 x 768 window there, its view level too:
# mouse look counts only the pointer's motion, not where it happened to stand on the larger
# screen; made larger, the window's picture follows it. The settings screen switches between the
# two without a restart, and the settings are legible there.
. "$(dirname "$0")/lib.inc"
make_game_folder
level_one_with_darkness_at -90.00
# Drawn at the screen's full size, so that the pictures compare pixel for pixel.
mkdir -p "$WORK/config/brelt"
printf 'render_scale = 1.0\n' > "$WORK/config/brelt/settings.toml"

# The start view on the test's own 1024 x 768 screen, for comparison.
start_game
wait_window 0.5
screenshot native
quit_game

own_display 1920x1080
start_game
wait_window 0.5
[ "$(window_geometry)" = "1920x1080" ] || fail "full-screen window is $(window_geometry), not 1920x1080"
screenshot wide
quit_game
# 1080 / 768 = 1.40625: the view's middle 1440 columns are the 4:3 view. Compared below the bars
# and the corner map and above the health bar, where only the scene is drawn.
convert "$WORK/wide.png" -crop 1440x1080+240+0 +repage -resize 1024x768! -crop 1024x430+0+250 +repage "$WORK/fitted.png"
convert "$WORK/native.png" -crop 1024x430+0+250 +repage "$WORK/native-middle.png"
difference="$(compare -metric RMSE "$WORK/fitted.png" "$WORK/native-middle.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')"
greater 0.06 "$difference" || fail "the wide view's middle is not the start view (RMSE $difference)"
# The health bar's red at the screen's lower left and the corner map's frame at its upper right,
# where a 4:3 picture would have left black bars.
health="$(convert "$WORK/wide.png" -crop 200x30+10+1040 +repage -fx 'r>0.5&&g<0.4?1:0' -format '%[fx:mean]' info:)"
greater "$health" 0.1 || fail "no health bar at the screen's lower left edge ($health of its corner red)"
greater "$(brightness wide 60x300+1850+20)" 0.02 || fail "nothing of the corner map at the screen's right edge"

start_game --windowed
wait_window 0.5
[ "$(window_geometry)" = "1024x768" ] || fail "--windowed window is $(window_geometry), not 1024x768"
place="$(xdotool getwindowgeometry "$(game_window)" | grep Position | awk '{print $2}' | tr ',' '+')"
screenshot windowed
convert "$WORK/windowed.png" -crop "1024x768+$place" +repage "$WORK/window.png"
windowed="$(compare -metric RMSE "$WORK/window.png" "$WORK/native.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')"
greater 0.06 "$windowed" || fail "the window on the larger screen does not start at the start view (RMSE $windowed)"
# Made larger, the picture fills the window: the gun's grip at its lower right edge.
xdotool windowsize "$(game_window)" 1600 900
sleep 1.5
[ "$(window_geometry)" = "1600x900" ] || fail "the window made larger is $(window_geometry)"
place="$(xdotool getwindowgeometry "$(game_window)" | grep Position | awk '{print $2}' | tr ',' '+')"
screenshot resized
convert "$WORK/resized.png" -crop "1600x900+$place" +repage "$WORK/resized-window.png"
grip="$(convert "$WORK/resized-window.png" -crop 300x200+1000+700 +repage -colorspace Gray -format '%[fx:mean]' info:)"
greater "$grip" 0.05 || fail "the picture does not follow the window made larger (its lower right $grip)"
quit_game
# Full screen on and off from the settings screen, the game going on.
start_at_title --windowed
wait_window 0.5
for key in Down Down Down Down Return Down Down Down Down Down Down Right; do press "$key" 0.05; sleep 0.3; done
sleep 1.5
[ "$(window_geometry)" = "1920x1080" ] || fail "full screen switched on in the settings gave a window of $(window_geometry)"
screenshot settings_full_screen
read_text settings_text 1340x1080+290+0 | grep -q "Darkness at the edges" || fail "the settings are not legible at 1920 x 1080: $(cat "$WORK/bar-settings_text.txt")"
press Left 0.05
sleep 1.5
[ "$(window_geometry)" = "1024x768" ] || fail "full screen switched off in the settings left a window of $(window_geometry)"
press Escape 0.05 # back to the title
sleep 0.5
quit_game

echo "PASS (the wide view's middle against the 1024 x 768 view: RMSE $difference; window on 1920 x 1080: RMSE $windowed; resized window's lower right $grip)"
