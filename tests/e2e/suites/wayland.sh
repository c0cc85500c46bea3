# shellcheck shell=bash
# A Wayland session: the program runs on XWayland under a headless weston. The pet is drawn at its
# frame, stays above a native Wayland window, and the program quits cleanly.
# shellcheck disable=SC2034 # run.sh reads this line: the window managers to run under
E2E_WMS="weston"
startDesktop
export BRINDLOW_RESOURCES=$ROOT/tests/e2e/bundles/standing

# shoot NAME: weston's own picture of the whole screen, Wayland and X windows alike, as NAME.png.
shoot() {
  rm -rf "$WORK/shots" && mkdir -p "$WORK/shots" &&
    (cd "$WORK/shots" && timeout 10 weston-screenshooter > /dev/null 2>&1) &&
    mv "$WORK"/shots/*.png "$WORK/$1.png"
}
pixel() { convert "$WORK/$1.png" -format "%[pixel:p{$2,$3}]" info: 2> /dev/null; }
ORANGE="srgb(230,99,27)" BLUE="srgb(40,120,200)"

launch wayland
if ! waitReady; then
  fail "the page reaches its ready phase" "$(tail -3 "$WORK/wayland.err")"
  finish
fi
y=$(jq .frame.y "$SAVE")
check "the pet's X window is at its frame on XWayland's display $DISPLAY (seen: $(geometryOf "$(petWindow)"))" \
  waitFor 5 sh -c "$(declare -f petWindow geometryOf); [ \"\$(geometryOf \"\$(petWindow)\")\" = '540,$y,200x200' ]"
# weston fades a window in.
drawnAt() { shoot alone && [ "$(pixel alone 540 "$1")" = "$ORANGE" ] && [ "$(pixel alone 539 "$1")" != "$ORANGE" ]; }
check "the pet is drawn at its frame" waitFor 5 drawnAt $((y + 100))

# ---- A native Wayland window over the whole screen, mapped after the pet
/usr/bin/python3 "$ROOT/tests/e2e/tools/wayland-window.py" > "$WORK/window.out" 2> "$WORK/window.err" &
PIDS+=($!)
window=$!
if waitFor 10 grep -qx mapped "$WORK/window.out"; then
  waitFor 5 sh -c "$(declare -f shoot pixel); WORK='$WORK'; shoot over && [ \"\$(pixel over 100 400)\" = '$BLUE' ]" ||
    fail "the Wayland window is drawn ($(pixel over 100 400))"
  check "the pet stays above the Wayland window ($(pixel over 640 $((y + 100))); beside it $(pixel over 539 $((y + 100))))" \
    sh -c "[ '$(pixel over 640 $((y + 100)))' = '$ORANGE' ] && [ '$(pixel over 539 $((y + 100)))' = '$BLUE' ]"
else
  fail "a native Wayland window maps" "$(tail -3 "$WORK/window.err")"
fi
kill "$window" 2> /dev/null

kill -TERM "$APP"
waitExit 20
check "the program ends with status 0 (status $status)" test "$status" -eq 0
