# shellcheck shell=bash
# A Wayland session: the program runs on XWayland under a headless weston. The pet is drawn at its
# frame, stays above a native Wayland window, and the program quits cleanly.
# shellcheck disable=SC2034 # run.sh reads this line: the window managers to run under
E2E_WMS="weston"
startDesktop
useBundle "$ROOT/tests/e2e/bundles/standing"

# shoot NAME: weston's own picture of the whole screen, Wayland and X windows alike, as NAME.png.
shoot() {
  rm -rf "$WORK/shots" && mkdir -p "$WORK/shots" &&
    (cd "$WORK/shots" && timeout 10 weston-screenshooter > /dev/null 2>&1) &&
    mv "$WORK"/shots/*.png "$WORK/$1.png"
}
ORANGE="srgb(230,99,27)" BLUE="srgb(40,120,200)"

launch wayland
awaitReady "the page reaches its ready phase" || finish
y=$(jq .frame.y "$SAVE")
expect "the pet's X window is at its frame on XWayland's display $DISPLAY" 5 petAt 200 200 "540,$y,200x200" -- petFrames
# weston fades a window in.
drawnAt() { shoot alone && [ "$(pixel alone 540 "$1")" = "$ORANGE" ] && [ "$(pixel alone 539 "$1")" != "$ORANGE" ]; }
expect "the pet is drawn at its frame" 5 drawnAt $((y + 100)) -- pixels alone "540,$((y + 100))" "539,$((y + 100))"

# ---- A native Wayland window over the whole screen, mapped after the pet
/usr/bin/python3 "$ROOT/tests/e2e/tools/wayland-window.py" > "$WORK/window.out" 2> "$WORK/window.err" &
PIDS+=($!)
window=$!
windowDrawn() { shoot over && [ "$(pixel over 100 400)" = "$BLUE" ]; }
petAbove() { [ "$(pixel over 640 $((y + 100)))" = "$ORANGE" ] && [ "$(pixel over 539 $((y + 100)))" = "$BLUE" ]; }
if await "a native Wayland window maps" 10 grep -qx mapped "$WORK/window.out" -- tail -3 "$WORK/window.err"; then
  await "the Wayland window is drawn" 5 windowDrawn -- pixels over 100,400
  check "the pet stays above the Wayland window" petAbove -- pixels over "640,$((y + 100))" "539,$((y + 100))"
fi
kill "$window" 2> /dev/null

terminate
check "the program ends with status 0 (status $status)" test "$status" -eq 0 -- appState
