# On a 1920 x 1080 screen full screen takes the screen as it is and shows the 1024 x 768 frame
# scaled to fit and centred between black bars, with the view level as on a 1024 x 768 screen;
# --windowed opens a 1024 x 768 window there instead, its view level too: mouse look counts only
# the pointer's motion, not where it happened to stand on the larger screen. The settings screen
# switches between the two without a restart, and the title is legible there (kept as a picture).
. "$(dirname "$0")/lib.inc"
make_game_folder
level_one_with_darkness_at -90.00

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
# 1080 / 768 = 1.40625: the frame is 1440 x 1080, with bars of 240 on each side.
for bar in 240x1080+0+0 240x1080+1680+0; do
    greater 0.002 "$(brightness wide "$bar")" || fail "the side bar $bar is not black"
done
convert "$WORK/wide.png" -crop 1440x1080+240+0 +repage -resize 1024x768! "$WORK/fitted.png"
difference="$(compare -metric RMSE "$WORK/fitted.png" "$WORK/native.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')"
greater 0.06 "$difference" || fail "the scaled frame is not the start view (RMSE $difference)"

start_game --windowed
wait_window 0.5
[ "$(window_geometry)" = "1024x768" ] || fail "--windowed window is $(window_geometry), not 1024x768"
place="$(xdotool getwindowgeometry "$(game_window)" | grep Position | awk '{print $2}' | tr ',' '+')"
screenshot windowed
convert "$WORK/windowed.png" -crop "1024x768+$place" +repage "$WORK/window.png"
quit_game
windowed="$(compare -metric RMSE "$WORK/window.png" "$WORK/native.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')"
greater 0.06 "$windowed" || fail "the window on the larger screen does not start at the start view (RMSE $windowed)"
# Full screen on and off from the settings screen, the game going on.
start_at_title --windowed
wait_window 0.5
for key in Down Down Down Down Return Down Down Down Down Down Down Right; do press "$key" 0.05; sleep 0.3; done
sleep 1.5
[ "$(window_geometry)" = "1920x1080" ] || fail "full screen switched on in the settings gave a window of $(window_geometry)"
screenshot settings_full_screen
read_text settings_text 1440x1080+240+0 | grep -q "Darkness at the edges" || fail "the settings are not legible at 1920 x 1080: $(cat "$WORK/bar-settings_text.txt")"
press Left 0.05
sleep 1.5
[ "$(window_geometry)" = "1024x768" ] || fail "full screen switched off in the settings left a window of $(window_geometry)"
press Escape 0.05 # back to the title
sleep 0.5
quit_game

echo "PASS (scaled frame against the 1024 x 768 one: RMSE $difference; window on 1920 x 1080: RMSE $windowed)"
