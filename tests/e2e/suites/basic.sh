# shellcheck shell=bash
# The first start on a fresh desktop: the page's handshake, the pet window from outside, clicks that
# fall through beside the hit area, typing, quit with its flush, and a second start on the saved game.
# shellcheck disable=SC2034 # run.sh reads this line: the window managers to run under
E2E_WMS="openbox xfwm4 mutter marco kwin_x11 muffin"
startDesktop

# A window below the pet, to see clicks that fall through it.
xev -geometry 400x400+250+150 -name e2e-below > "$WORK/xev.log" 2>&1 &
PIDS+=($!)
await "window below the pet maps" 10 xwininfo -name e2e-below

# ---- The program

started=$(date +%s%N)
launch brindlow

awaitReady "the page reaches its ready phase" || finish
pass "the page loads from brindlow://app, says hello and saves through the bridge ($(( ($(date +%s%N) - started) / 1000000 )) ms)"

check "page served from the private scheme" saved '.location == "brindlow://app/index.html"' -- savedValue .location
check "hello snapshot: protocol, version and build from the bundle's info.json" \
  saved '.hello.protocol == 6 and .hello.appVersion == "7.6.5" and .hello.build == "4321" and .hello.soak == false' \
  -- savedValue '.hello | {protocol, appVersion, build, soak}'
check "hello snapshot: the Xvfb screen through XRandR/GDK" \
  saved '.hello.screens | length == 1 and .[0].primary and .[0].frame == {x: 0, y: 0, w: 1280, h: 800} and .[0].scale == 1' \
  -- savedValue .hello.screens
check "hello snapshot: window, prefs, permission (granted by the page's perm.request), power, visibility, no save yet" \
  saved '.hello.window.mode == "pet" and .hello.window.frame.w == 200 and (.hello.prefs | has("onTop") and has("ground"))
         and .hello.permission == {input: "notGranted", asked: false} and .permRequest.input == "granted"
         and .hello.power.thermal == "nominal" and .hello.visibility.visible
         and .hello.save == null and .hello.saveRecovered == false' \
  -- savedValue '{hello: .hello | {window, prefs, permission, power, visibility, save, saveRecovered}, permRequest}'
check "request errors reach the page as rejections (protocol, unknown)" \
  saved '.helloBadProtocol == "protocol" and .unknownType == "unknown"' -- savedValue '{helloBadProtocol, unknownType}'
check "pet.frame moves the pet (the second hello reports it)" \
  saved '.windowAfterFrame.frame == {x: 300, y: 200, w: 200, h: 200}' -- savedValue .windowAfterFrame
check "a subframe's save.write and pet.frame have no effect" \
  saved '(.saveAfterFrame | fromjson | .phase) == "marked" and .frame != {replied: {ok: true}}' \
  -- savedValue '{frame, saveAfterFrame}'

# The pet window as the X server and the window manager see it.
if PET=$(petWindow); then
  check "the pet window is at 300,200 200x200 on the X server" petAt 200 200 "300,200,200x200" -- petFrames
  # Unmanaged, the window keeps its own stacking above the others and is in no taskbar.
  unmanaged() {
    xwininfo -id "$PET" | grep -q 'Override Redirect State: yes' &&
      not grep -qi "$(printf '0x%x' "$PET")\b" <(xprop -root _NET_CLIENT_LIST)
  }
  check "no window manager manages it (override-redirect, not in the client list)" unmanaged \
    -- sh -c "xwininfo -id $PET | grep 'Override Redirect'; xprop -root _NET_CLIENT_LIST"
else
  fail "the pet window is mapped" "$(ourTopLevels)"
fi

# A second start in the same session finds the first one through the session bus and leaves.
runSecond second 15
secondLeft() { [ "$second" -ne 124 ] && alive "$APP"; }
secondState() { tail -3 "$WORK/second.err"; echo "the first: $(appState)"; }
check "a second instance in the same session exits (status $second) and the first keeps running" secondLeft -- secondState

# Beside the hit rectangle (page 0,0 100x100 of the pet) a click reaches the window below. Absolute
# XTest motion makes no raw motion event on Xvfb; the relative nudge does, so the hit tester sees it.
presses() { grep -c ButtonPress "$WORK/xev.log"; }
pressedSince() { [ "$(presses)" -gt "$1" ]; }
petTakesPointer() { pointerOn "$PET"; }
clickBeside() {
  xdotool mousemove 450 350 mousemove_relative 1 1
  waitFor 3 not petTakesPointer || return
  local before
  before=$(presses)
  xdotool click 1
  waitFor 3 pressedSince "$before"
}
check "a click beside the hit area falls through to the window below" clickBeside -- pointerWindow
# Over the hit rectangle the panel takes the mouse; moved off it, the panel lets clicks through again.
xdotool mousemove 350 250 mousemove_relative 1 1
await "over the hit area the pet takes the pointer" 3 petTakesPointer -- pointerWindow
check "a click beside the hit area falls through again after the pointer was over it" clickBeside -- pointerWindow

# Keys typed anywhere are counted through XInput 2 raw events.
xdotool type --delay 150 hello
sleep 1.5  # the page keeps the count to itself until its flush: nothing outside shows the batch came

# On the hit rectangle the click reaches the page, which then saves, quits and flushes.
xdotool mousemove 350 250 mousemove_relative 1 1
await "over the hit area the pet takes the pointer again" 3 petTakesPointer -- pointerWindow
xdotool click 1
waitExit 20
check "app.quit ends the program with status 0 (status $status, 124: still running after 20 s)" test "$status" -eq 0 \
  -- appState

check "a click on the hit area reaches the page" saved '.pointerDown >= 1' -- savedValue .pointerDown
check "pointer-near events reach the page" saved '.events.onPointerNear >= 1' -- savedValue .events
check "typed keys reach the page as onKeys" saved '.keys == 5' -- savedValue .keys
check "events from the system watch reach the page (onVisibility)" saved '.events.onVisibility >= 1' -- savedValue .events
check "the quit flushes the page with reason quit, and its last save lands on disk" \
  saved '.phase == "flushed" and .flush == "quit" and .saveReply.ok' -- savedValue '{phase, flush, saveReply}'
check "preferences are stored under XDG_CONFIG_HOME" test -s "$WORK/config/brindlow/defaults.json" -- ls -l "$WORK/config/brindlow"
check "BRINDLOW_LOG_STDERR=1 writes the bridge's log lines to stderr" \
  grep -q '^io.github.brindlow.Brindlow: bridge: protocol 5 != 6$' "$APP_ERR" -- grep bridge: "$APP_ERR"
check "the page's log message reaches the log" grep -q '^io.github.brindlow.Brindlow: web: e2e page log$' "$APP_ERR" \
  -- grep web: "$APP_ERR"
check "the subframe's log message does not" not grep 'e2e frame log' "$APP_ERR"

# A second run finds the saved game of the first, and SIGTERM ends it through the page's flush.
first=$(jq -r '.phase' "$SAVE" 2> /dev/null)
launch again
if awaitReady "the program starts again on the saved game (last phase $first)"; then
  check "the next start hands the page the game the last one saved" \
    saved '(.hello.save | fromjson | .phase) == "flushed" and .hello.saveRecovered == false' \
    -- savedValue '.hello | {save, saveRecovered}'
  terminate
  flushedOnQuit() { [ "$status" -eq 0 ] && saved '.phase == "flushed" and .flush == "quit"'; }
  check "SIGTERM ends the program with status 0 after the flush (status $status)" flushedOnQuit -- appState
fi
