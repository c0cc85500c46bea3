# shellcheck shell=bash
# Where the pet window lands on a managed desktop: a walk along the screen bottom in the wide window,
# frames off screen (also beyond X11's 16-bit positions), refused frames, someone else moving the
# window, panel mode with the keyboard and back, a focused full-screen window with "hide on full
# screen" on and off, and at scale 2 the pet placed to the device pixel.
# shellcheck disable=SC2034 # run.sh reads this line: the window managers to run under
E2E_WMS="openbox xfwm4 mutter marco kwin_x11 muffin"
startDesktop
useBundle "$ROOT/tests/e2e/bundles/placement"

# The X round trips of the program, counted by a preloaded wrapper of libxcb's reply waits.
tools=$ROOT/tests/e2e/tools
buildTools() {
  cc -shared -fPIC -O2 -o "$WORK/xroundtrips.so" "$tools/xroundtrips.c" -ldl -lpthread &&
    cc -O2 -o "$WORK/fullscreen" "$tools/fullscreen.c" -lX11
}
await "the test tools build" 0 buildTools

shoot() { import -window root "$WORK/$1.png" && cp "$WORK/$1.png" "$WORK/shot.png"; }
# orange X Y: the last shot has the pet's colour at X,Y.
orange() { case $(pixel shot "$1" "$2") in "srgb(230,99,27)" | "rgb(230,99,27)") return 0 ;; *) return 1 ;; esac; }
# petPixels PNG: some pixel of the picture has the pet's colour.
petPixels() { convert "$1" -alpha off -format %c histogram:info: | grep -qi '#E6631B'; }
roundTrips() { cat "$WORK/rt.$APP" 2> /dev/null || echo 0; }
desktopIs() { [ "$(xdotool get_desktop)" = "$1" ]; }
# pageReady Y WHAT: the page is ready with the pet standing at y = Y on the visible bottom, as WHAT
# says, and goes on.
pageReady() {
  awaitReady "the page reaches its ready phase" || finish
  check "$2" saved ".y == $1" -- savedValue .y
  goOn
}
# quit [WHAT]: the program ends with status 0 on SIGTERM.
quit() {
  terminate
  check "${1:-}the program ends with status 0 (status $status)" test "$status" -eq 0 -- appState
}

# The pointer far from the walk, so no pointer-near report (which reads the pointer) mixes in.
xdotool mousemove 5 5
export LD_PRELOAD=$WORK/xroundtrips.so XROUNDTRIPS=$WORK/rt
launch brindlow
unset LD_PRELOAD XROUNDTRIPS
pageReady 616 "the screen's visible bottom is the Xvfb screen's"

# ---- The walk along the bottom
waitPhase paused
check "walking, the window is the wide one at (-100, 584, 1480, 232)" petAt 1480 232 "-100,584,1480x232" -- petFrames
# The page keeps the pet at its frame while paused; a shot may catch the window half painted.
drawnAtFrame() { shoot paused && orange 701 617 && orange 899 799 && ! orange 698 700 && ! orange 902 700; }
expect "the pet is drawn at its frame (700, 616) inside the wide window" 3 drawnAtFrame \
  -- pixels shot 701,617 899,799 698,700 902,700
goOn
waitPhase walking
steps0=$(jq .steps "$SAVE")
# The rate of round trips is measured over a stretch of walking: this stretch is time, not a wait.
sleep 0.3
before=$(roundTrips) sampled=$(date +%s.%N)
sleep 1.5
after=$(roundTrips)
[ -n "${XROUNDTRIPS_TRACE:-}" ] && echo "# placement: round trips sampled from $sampled to $(date +%s.%N)"
check "still wide while walking on" petAt 1480 232 "-100,584,1480x232" -- petFrames
goOn
waitPhase walked
steps=$(($(jq .steps "$SAVE") - steps0))
# 1.5 s of walking is about 90 steps; a round trip per step (a pointer query, a resize of the
# window) shows as 90 or more. What is left is painting's own occasional sync.
trips=$((after - before))
echo "# placement: $trips X round trips in 1.5 s of walking wide (about 90 steps; the page walked $steps steps in all)"
check "no X round trip per placement step while the pet walks in the wide window ($trips in 1.5 s)" test "$trips" -lt 9
expect "2 s after the last step the window narrows to the pet at (400, 616)" 2.5 petAt 200 200 "400,616,200x200" -- petFrames
goOn

# ---- Off screen
waitPhase far
expect "a frame at x = 1680 stays there" 3 petAt 200 200 "1680,300,200x200" -- petFrames
goOn

# ---- Beyond X11's 16-bit positions: the window stays wholly off screen, the page's frame exact
for far in "farRight 66036 32767" "farLeft -65036 -32768"; do
  read -r phase x xAtX <<< "$far"
  waitPhase "${phase}Summoned"
  shoot "$phase"
  check "a frame at x = $x puts the window at the edge of X11's positions, x = $xAtX" \
    petAt 200 200 "$xAtX,300,200x200" -- petFrames
  check "a frame at x = $x leaves no pet pixel on screen" not petPixels "$WORK/shot.png"
  check "the page is told the frame it sent, x = $x" \
    saved ".farWindow.frame == {x: $x, y: 300, w: 200, h: 200}" -- savedValue .farWindow.frame
  check "the off-screen pet is summoned back" saved '.menus[-1] == "summon"' -- savedValue .menus
  check "a frame at x = $x is no move by someone else" not grep 'someone else' "$APP_ERR"
  goOn
done

waitPhase partly
expect "a frame partly off the bottom left stays there" 3 petAt 200 200 "-60,650,200x200" -- petFrames
goOn

# ---- Refused frames, and someone else moving the window
waitPhase bad
check "refused frames never reach the window" petAt 200 200 "-60,650,200x200" -- petFrames
logged() { grep -c "$1" "$APP_ERR"; }
check "a refused frame is logged once" test "$(logged 'pet.frame: wrong size or value, ignored')" -eq 1 -- grep 'pet.frame:' "$APP_ERR"
check "no move by someone else was seen so far" not grep 'window: moved or resized' "$APP_ERR"
pet=$(petWindow 200 200)
xdotool windowmove "$pet" 500 100 windowsize "$pet" 300 250
await "the program sees the move" 5 grep -q 'window: moved or resized by someone else' "$APP_ERR" -- petFrames
goOn
waitPhase putBack
expect "moved and resized behind our back, the window is put back on the next placement" \
  3 petAt 200 200 "-60,650,200x200" -- petFrames
check "the move is never adopted as the pet's frame" \
  saved '.movedWindow.frame == {x: -60, y: 650, w: 200, h: 200}' -- savedValue .movedWindow.frame
check "the move is logged once" test "$(logged 'window: moved or resized by someone else, put back')" -eq 1 \
  -- grep 'window: moved' "$APP_ERR"
goOn

# ---- Panel mode and back
waitPhase panel
expect "panel mode centres the 760 x 540 panel" 3 petAt 760 540 "260,130,760x540" -- petFrames
xdotool type --delay 80 brindlow
expect "panel mode takes the keyboard: typed text reaches the page's text field" \
  5 saved '.typed == "brindlow"' -- savedValue .typed
waitPhase pet
expect "back in pet mode the window is 200 x 200 at the page's frame" 3 petAt 200 200 "300,300,200x200" -- petFrames
check "the page hears the pet's frame" \
  saved '.petWindow.mode == "pet" and .petWindow.frame == {x: 300, y: 300, w: 200, h: 200}' -- savedValue .petWindow
pet=$(petWindow 200 200)
hex=$(printf '0x%x' "${pet:-0}")
clientLists() { xprop -root _NET_CLIENT_LIST _NET_CLIENT_LIST_STACKING; }
check "the window is in no taskbar, pager or switcher (the window manager's client list)" \
  not grep -qi "$hex\b" <(clientLists) -- clientLists
if xdotool set_desktop 1 2> /dev/null && waitFor 3 desktopIs 1 2> /dev/null; then
  check "on another workspace the pet is still there" petAt 200 200 "300,300,200x200" -- petFrames
  xdotool set_desktop 0
else
  echo "# placement: ${E2E_WM:-openbox} has a single workspace"
fi
focused() { xdotool getwindowfocus; }
check "pet mode gives the keyboard back" test "$(focused)" != "$pet" -- focused
xdotool mousemove 400 400 mousemove_relative 1 1
await "the pet takes the pointer over its hit area" 3 pointerOn "$pet" -- pointerWindow
xdotool click 1
expect "a click on the pet reaches the page" 3 saved '.pointerDown >= 1' -- savedValue .pointerDown
goOn

# ---- A focused full-screen window
waitPhase fullscreenOn
"$WORK/fullscreen" &
PIDS+=($!)
fsPid=$!
fullscreenShown() { xwininfo -name e2e-fullscreen | grep -q "Width: 1280"; }
await "the full-screen window maps" 10 fullscreenShown
noPet() { not petWindow 200 200; }
expect "with hide on full screen, the pet steps out of a focused full-screen window" 4 noPet -- petFrames
goOn
waitPhase fullscreenOff
aboveFullscreen() { shoot fullscreen && orange 400 400 && orange 301 301 && [ "$(pixel shot 290 400)" != "$(pixel shot 400 400)" ]; }
showAbove() { petFrames; pixels shot 400,400 301,301 290,400; }
expect "with it off, the pet stays above the full-screen window" 3 aboveFullscreen -- showAbove
kill "$fsPid" 2> /dev/null
goOn
waitPhase done
quit

# ---- At scale 2 the pet is placed to the device pixel, narrow and inside the wide window
rm -f "$SAVE"
GDK_SCALE=2 launch hidpi
pageReady 216 "at scale 2 the screen is 640 x 400 points"
for x in 210.2 210.6 211.3; do
  first=$(python3 -c "import math; print(math.floor(2 * $x + 0.5))")
  for kind in narrow wide; do
    waitPhase "$kind $x"
    if [ $kind = narrow ]; then size=(400 400); else size=(1680 464); fi
    await "at scale 2 the window is $kind" 5 petWindow "${size[@]}" -- petFrames
    # A shot right after the resize may catch the window not yet painted: shot again until it is.
    # Both edges: the pet is shifted whole, never cut at its last column nor left there.
    drawnFrom() {
      shoot "$kind-$x" && orange "$1" 600 && ! orange $(($1 - 1)) 600 && orange $(($1 + 399)) 600 &&
        ! orange $(($1 + 400)) 600
    }
    expect "at scale 2 the $kind pet at x = $x is drawn in device pixels $first to $((first + 399))" 3 \
      drawnFrom "$first" -- pixels shot "$((first - 1)),600" "$first,600" "$((first + 399)),600" "$((first + 400)),600"
    goOn
  done
done
waitPhase done
quit "at scale 2 "
