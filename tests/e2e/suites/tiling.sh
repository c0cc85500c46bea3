# shellcheck shell=bash
# A tiling window manager without a bar, so without a tray: the taskbar-entry fallback switches on,
# but i3 cannot keep that entry minimised and would tile it over the screen, so it is left out; the
# pet's own menu opens on a right click.
# shellcheck disable=SC2034 # run.sh reads this line: the window managers to run under
E2E_WMS="i3"
startDesktop
export BRINDLOW_RESOURCES=$ROOT/tests/e2e/bundles/standing
DEFAULTS=$XDG_CONFIG_HOME/brindlow/defaults.json

pixel() { convert "$WORK/$1.png" -format "%[pixel:p{$2,$3}]" info: 2> /dev/null; }
# ours: the X ids of the program's viewable windows (GTK names the process on each).
ours() {
  for w in $(xdotool search --pid "$APP" 2> /dev/null); do
    xwininfo -id "$w" 2> /dev/null | grep -q IsViewable && echo "$w"
  done
}
managedOfOurs() {
  for w in $(xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*'); do
    xprop -id "$w" _NET_WM_PID 2> /dev/null | grep -q "= $APP\$" && return 0
  done
  return 1
}
onlyThePet() { [ "$(for w in $(ours); do geometryOf "$w"; done)" = "$1" ]; }
menuShown() {
  for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
    xwininfo -id "$w" | grep -q IsViewable && xprop -id "$w" _NET_WM_WINDOW_TYPE 2> /dev/null | grep -q POPUP_MENU &&
      return 0
  done
  return 1
}

import -window root "png24:$WORK/desktop.png"
launch tiling
if ! waitReady; then
  fail "the page reaches its ready phase" "$(tail -3 "$WORK/tiling.err")"
  finish
fi
y=$(jq .frame.y "$SAVE")
pet="540,$y,200x200"
check "with no tray the taskbar-entry fallback switches on after 4 s" \
  waitFor 8 jq -e '."prefs.dockIcon" == true' "$DEFAULTS"
check "i3 cannot keep the entry minimised, so it is left out, and the log says so" \
  waitFor 5 grep -q "taskbar: the window manager cannot keep the entry minimised, left out" "$WORK/tiling.err"
check "no window of ours is managed (tiled) by i3" waitFor 5 sh -c "$(declare -f managedOfOurs); APP=$APP; ! managedOfOurs"
check "the only window of ours on the screen is the pet at $pet (seen: $(for w in $(ours); do geometryOf "$w"; done))" \
  onlyThePet "$pet"
import -window root "png24:$WORK/shot.png"
same=1
for at in "100 100" "1200 100" "640 300" "100 700" "1200 700"; do
  # shellcheck disable=SC2086 # two numbers
  [ "$(pixel shot $at)" = "$(pixel desktop $at)" ] || same=0
done
check "beside the pet the screen is the desktop as it was before the start" test "$same" = 1
check "the pet is drawn ($(pixel shot 640 $((y + 100))))" test "$(pixel shot 640 $((y + 100)))" = "srgb(230,99,27)"

# ---- The menu from the pet
xdotool mousemove 640 $((y + 100)) mousemove_relative 1 1
sleep 0.3
xdotool click 3
check "a right click on the pet reaches the page, which asks for the menu" waitFor 5 saved '.contextMenus >= 1'
check "the menu pops up" waitFor 5 menuShown
xdotool key Escape
check "Escape closes it" waitFor 5 sh -c "$(declare -f menuShown); ! menuShown"
xdotool click 1
check "a click on the pet reaches the page" waitFor 5 saved '.clicks >= 1'
check "still no window of ours but the pet (seen: $(for w in $(ours); do geometryOf "$w"; done))" onlyThePet "$pet"

kill -TERM "$APP"
waitExit 20
check "the program ends with status 0 (status $status)" test "$status" -eq 0
