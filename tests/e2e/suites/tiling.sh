# shellcheck shell=bash
# A tiling window manager without a bar, so without a tray: the taskbar-entry fallback switches on,
# but i3 cannot keep that entry minimised and would tile it over the screen, so it is left out; the
# pet's own menu opens on a right click.
# shellcheck disable=SC2034 # run.sh reads this line: the window managers to run under
E2E_WMS="i3"
startDesktop
useBundle "$ROOT/tests/e2e/bundles/standing"
DEFAULTS=$XDG_CONFIG_HOME/brindlow/defaults.json

# ours: the X ids of the program's viewable windows (GTK names the process on each).
ours() {
  for w in $(xdotool search --pid "$APP" 2> /dev/null); do
    xwininfo -id "$w" 2> /dev/null | grep -q IsViewable && echo "$w"
  done
}
oursSeen() { for w in $(ours); do geometryOf "$w"; done; }
managedOfOurs() {
  for w in $(xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*'); do
    xprop -id "$w" _NET_WM_PID 2> /dev/null | grep -q "= $APP\$" && echo "$w" && return 0
  done
  return 1
}
onlyThePet() { [ "$(oursSeen)" = "$1" ]; }
menuShown() {
  for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
    xwininfo -id "$w" | grep -q IsViewable && xprop -id "$w" _NET_WM_WINDOW_TYPE 2> /dev/null | grep -q POPUP_MENU &&
      return 0
  done
  return 1
}

import -window root "png24:$WORK/desktop.png"
launch tiling
awaitReady "the page reaches its ready phase" || finish
y=$(jq .frame.y "$SAVE")
pet="540,$y,200x200"
defaults() { cat "$DEFAULTS"; }
expect "with no tray the taskbar-entry fallback switches on after 4 s" \
  8 jq -e '."prefs.dockIcon" == true' "$DEFAULTS" -- defaults
expect "i3 cannot keep the entry minimised, so it is left out, and the log says so" \
  5 grep -q "taskbar: the window manager cannot keep the entry minimised, left out" "$APP_ERR" -- grep taskbar: "$APP_ERR"
expect "no window of ours is managed (tiled) by i3" 5 not managedOfOurs
check "the only window of ours on the screen is the pet at $pet" onlyThePet "$pet" -- oursSeen
import -window root "png24:$WORK/shot.png"
asBefore() {
  local at
  for at in "100 100" "1200 100" "640 300" "100 700" "1200 700"; do
    # shellcheck disable=SC2086 # two numbers
    [ "$(pixel shot $at)" = "$(pixel desktop $at)" ] || { echo "at $at: $(pixel shot $at), before $(pixel desktop $at)"; return 1; }
  done
}
check "beside the pet the screen is the desktop as it was before the start" asBefore
check "the pet is drawn" test "$(pixel shot 640 $((y + 100)))" = "srgb(230,99,27)" -- pixel shot 640 $((y + 100))

# ---- The menu from the pet
xdotool mousemove 640 $((y + 100)) mousemove_relative 1 1
await "the pet takes the pointer over its hit area" 3 pointerOn "$(petWindow)" -- pointerWindow
xdotool click 3
expect "a right click on the pet reaches the page, which asks for the menu" 5 saved '.contextMenus >= 1' \
  -- savedValue .contextMenus
expect "the menu pops up" 5 menuShown
xdotool key Escape
expect "Escape closes it" 5 not menuShown
xdotool click 1
expect "a click on the pet reaches the page" 5 saved '.clicks >= 1' -- savedValue .clicks
check "still no window of ours but the pet" onlyThePet "$pet" -- oursSeen

terminate
check "the program ends with status 0 (status $status)" test "$status" -eq 0 -- appState

# ---- The entry switched on at the last start maps at once, and i3 tiles it while its hidden state
# stays: it is left out as well
launch again
awaitReady "the second start reaches its ready phase" || finish
expect "the entry switched on before is left out at this start too" \
  5 grep -q "taskbar: the window manager cannot keep the entry minimised, left out" "$APP_ERR" -- grep taskbar: "$APP_ERR"
expect "and no window of ours is managed by i3" 5 not managedOfOurs
check "the only window of ours on the screen is the pet" onlyThePet "$pet" -- oursSeen
terminate
check "the program ends with status 0 (status $status)" test "$status" -eq 0 -- appState
