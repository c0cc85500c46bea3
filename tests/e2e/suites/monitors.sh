# shellcheck shell=bash
# Two monitors on Xorg's dummy driver: 1280x800 and 1024x768 side by side, then with the second one
# 200 pixels lower so the bottoms differ. The screens the page hears, a strip along each bottom, a
# walk from one screen onto the other in the wide window, the off-screen rule and the summon over
# both screens, the panel on the pet's screen, the second monitor switched off while the pet stands
# on it, while the panel is open and during a drag, and screen keys across mode changes, a framebuffer
# smaller than both monitors and a mirror.
# shellcheck disable=SC2034 # run.sh reads this line: the window managers to run under
E2E_WMS="openbox xfwm4 mutter marco kwin_x11 muffin"
installed() { local c; for c in "$@"; do command -v "$c" || return; done; }
await "Xorg and xrandr are installed (make e2e installs them)" 0 installed Xorg xrandr || finish
useBundle "$ROOT/tests/e2e/bundles/monitors"

# ourWindows: "x,y,WxH" of each viewable window of ours, one a line.
ourWindows() { petFrames | tr ' ' '\n' | grep .; }
# shows FRAME...: each of these is one of our windows.
shows() { local f; for f in "$@"; do ourWindows | grep -qxF -e "$f" || return; done; }
# The last screens the page heard (hello, then every onScreens).
lastScreens() { jq -c '(.screensEvents | last) // .hello.screens' "$SAVE"; }
screensAre() {  # screensAre JQ-TEST: on the last screens the page heard
  jq -e "((.screensEvents | last) // .hello.screens) | $1" "$SAVE"
}
screenCount() { jq '.screensEvents | length' "$SAVE"; }
heardScreens() { [ "$(screenCount)" -gt "$1" ]; }
rect() { echo "{x: $1, y: $2, w: $3, h: $4}"; }
# The window information's screen key at a phase is the key of screen I of the hello.
keyIs() { saved "$1.screenKey == .hello.screens[$2].key"; }
# The keys of the last screens are the hello's, in order.
keysKept() { screensAre "map(.key) == $(jq -c '.hello.screens | map(.key)' "$SAVE")"; }
# heardKept N [JQ-TEST]: onScreens came after the N-th, with the hello's keys (and JQ-TEST on them).
heardKept() { heardScreens "$1" && keysKept && screensAre "${2:-true}"; }
# screensKept FRAME INDEX: the last screens the page heard have the hello's keys and screen INDEX has FRAME.
screensKept() { keysKept && screensAre ".[$2].frame == $1"; }
# heardAlone N KEYED-FRAMES: onScreens came after the N-th, and its [key, frame] pairs are these
# (with $r the whole save file, for the hello's keys).
heardAlone() { heardScreens "$1" && saved ". as \$r | .screensEvents | last | map([.key, .frame]) == $2"; }
keyedScreens() { lastScreens | jq -c 'map([.key, .frame])'; }
unplug() { xrandr --output DUMMY1 --off; }
replug() { xrandr --output DUMMY1 --mode 1024x768 --pos "1280x$secondY"; }
shoot() { import -window root "$WORK/$1.png"; }
monitorsAre() { xrandr --listmonitors | grep -q "$1"; }
# pointerStaysAt X Y: the pointer, moved to (X, Y), is still there a second later.
pointerStaysAt() { xdotool mousemove "$1" "$2" && sleep 1 && xdotool getmouselocation | grep -q "^x:$1 y:$2 "; }

# backOnFirst: the last summon came to a point on the first screen, and the pet stands there on its
# bottom as the page put it (the point is the pointer, which the X server or the window manager
# moves onto a live screen: openbox leaves it at the edge, muffin moves it further in).
backOnFirst() {
  local x
  x=$(jq '.summons | last | .x | floor' "$SAVE") && [ "$x" -ge 0 ] && [ "$x" -lt 1280 ] || return
  x=$((x < 24 ? 24 : x > 1256 ? 1256 : x))
  shows "$((x - 100)),$((800 - 184)),200x200"
}

runLayout() {  # runLayout NAME SECOND-Y
  layout=$1 secondY=$2
  local b0=800 b1=$((secondY + 768)) n
  rm -f "$SAVE"
  xrandr --output DUMMY1 --pos "1280x$secondY"
  await "$layout: the second monitor moves to (1280, $secondY)" 10 monitorsAre "1024/[0-9]*x768/[0-9]*+1280+$secondY" \
    -- xrandr --listmonitors
  # KWin keeps the pointer where it was on its output when it lays the outputs out again, which it
  # does a moment after the server moved them: the pointer counts as placed once it stays put.
  await "$layout: the pointer stays at (1700, 400)" 10 pointerStaysAt 1700 400 -- xdotool getmouselocation
  launch "brindlow-$layout"
  awaitReady "$layout: the page reaches its ready phase" || finish

  # ---- The hello and the strips
  check "$layout: the hello lists two screens with distinct keys" \
    saved '.hello.screens | length == 2 and .[0].key != .[1].key and all(.[]; .key | test("^display-[0-9]+$"))' \
    -- savedValue '.hello.screens | map(.key)'
  check "$layout: their frames are 1280x800 at (0, 0) and 1024x768 at (1280, $secondY)" \
    saved ".hello.screens | map(.frame) == [$(rect 0 0 1280 800), $(rect 1280 "$secondY" 1024 768)]" \
    -- savedValue '.hello.screens | map(.frame)'
  check "$layout: with no panels their visible frames are the frames, the first is primary" \
    saved '.hello.screens | all(.[]; .visible == .frame) and map(.primary) == [true, false]' -- savedValue .hello.screens
  expect "$layout: a strip along each bottom" 5 shows "0,$((b0 - 32)),1280x32" "1280,$((b1 - 32)),1024x32" -- petFrames
  shoot "$layout-strips"
  goOn

  # ---- The walk from one screen onto the other
  waitPhase walk0
  expect "$layout: walking on the first screen, the wide window spans its bottom" 3 shows "-100,$((b0 - 216)),1480x232" \
    -- petFrames
  check "$layout: the pet's window information names the first screen" keyIs .window0 0 -- savedValue .window0
  goOn
  waitPhase walk1
  expect "$layout: walked onto the second screen, the wide window spans its bottom" 3 shows "1180,$((b1 - 216)),1224x232" \
    -- petFrames
  check "$layout: the pet's window information names the second screen" keyIs .window1 1 -- savedValue .window1
  check "$layout: the page hears the pet's frame, not the wide window" \
    saved ".window1.frame == .frame1" -- savedValue '{window1, frame1}'
  shoot "$layout-walk1"
  goOn

  # ---- Off screen over both screens, and the summon
  waitPhase dead
  check "$layout: a pet across the seam, off screen on its own screen but not on both, is not summoned" \
    saved '.summonsAtSeam == 0' -- savedValue .summonsAtSeam
  expect "$layout: a pet where no monitor shows it, inside the root window, is summoned to the pointer" \
    10 saved '.summons | length == 1 and .[0] == {x: 1700, y: 400}' -- savedValue .summons
  waitPhase summoned
  expect "$layout: the summoned pet stands on the pointer's screen" 3 shows "1600,$((b1 - 184)),200x200" -- petFrames
  goOn

  # ---- The panel on the pet's screen
  waitPhase panel
  expect "$layout: the panel centres on the pet's screen" 3 shows "1412,$((secondY + 114)),760x540" -- petFrames
  check "$layout: its window information names the second screen" keyIs .panelWindow 1 -- savedValue .panelWindow
  goOn

  # ---- The second monitor switched off and back on
  waitPhase unplug-standing
  n=$(screenCount)
  unplug
  firstAlone() { heardScreens "$1" && saved '. as $r | .screensEvents | last | map(.key) == [$r.hello.screens[0].key]'; }
  expect "$layout: switching the second monitor off sends onScreens with the first alone" 5 firstAlone "$n" \
    -- keyedScreens
  firstStripOnly() { shows 0,768,1280x32 && not grep -q ',1024x32$' <(ourWindows); }
  expect "$layout: its strip goes, the first screen's stays" 3 firstStripOnly -- petFrames
  goOn
  waitPhase back-standing
  expect "$layout: the pet that stood on it is brought back to the first screen" 3 backOnFirst -- petFrames
  check "$layout: its window information names the first screen" keyIs '."backWindow-standing"' 0 \
    -- savedValue '."backWindow-standing"'
  n=$(screenCount)
  replug
  expect "$layout: switched back on, the second monitor has its old key" 5 heardKept "$n" -- keyedScreens
  expect "$layout: and its strip is back" 3 shows "1280,$((b1 - 32)),1024x32" -- petFrames
  goOn

  waitPhase unplug-panel
  expect "$layout: the panel is open on the second screen" 3 shows "1412,$((secondY + 114)),760x540" -- petFrames
  unplug
  expect "$layout: the second monitor unplugged with the panel open, the panel moves to the first" \
    5 shows "260,130,760x540" -- petFrames
  goOn
  waitPhase panel-gone
  check "$layout: the panel's window information names the first screen" keyIs .panelGoneWindow 0 \
    -- savedValue .panelGoneWindow
  goOn
  waitPhase back-panel
  expect "$layout: back from the panel, the pet stands on the first screen" 3 backOnFirst \
    -- petFrames
  n=$(screenCount)
  replug
  await "$layout: the second monitor comes back after the panel" 5 heardKept "$n" -- keyedScreens
  goOn

  waitPhase unplug-drag
  # Moves the pointer really makes (not warps), so the hit test sees the pointer over the pet.
  xdotool mousemove 1779 $((b1 - 85)) mousemove_relative 1 1
  await "$layout: the pet takes the pointer over its hit area" 3 pointerOn "$(petWindow)" -- pointerWindow
  xdotool mousedown 1
  # No event marks a drag's start: the pointer moves on until the page hears the first move.
  dragStarted() { xdotool mousemove_relative -- 3 -5 && saved '.drags | length > 0'; }
  expect "$layout: pressing the pet starts a drag" 5 dragStarted -- savedValue .drags
  unplug
  waitFor 5 monitorsAre "^Monitors: 1"
  xdotool mousemove_relative -- -5 0 mouseup 1
  expect "$layout: the drag ends" 5 saved '.drags | last | .phase == "end"' -- savedValue '.drags | last'
  goOn
  waitPhase back-drag
  check "$layout: the second monitor unplugged during a drag, the pet is on the first screen" \
    keyIs '."backWindow-drag"' 0 -- savedValue '."backWindow-drag"'
  check "$layout: and it is enough on screen there" \
    saved '."backWindow-drag".frame | .x + .w * 0.3 <= 1280 and .y >= 0 and .y + .h * 0.3 <= 800' \
    -- savedValue '."backWindow-drag"'
  n=$(screenCount)
  replug
  await "$layout: the second monitor comes back after the drag" 5 heardKept "$n" -- keyedScreens
  goOn

  # ---- Keys across mode changes
  waitPhase modes
  modeChange "$layout: the second monitor at 800x600" xrandr --output DUMMY1 --mode 800x600 \
    "$(rect 1280 "$secondY" 800 600)" 1
  modeChange "$layout: the first monitor at 1024x768" xrandr --output DUMMY0 --mode 1024x768 \
    "$(rect 0 0 1024 768)" 0
  modeChange "$layout: the first monitor back at 1280x800" xrandr --output DUMMY0 --mode 1280x800 \
    "$(rect 0 0 1280 800)" 0
  # A framebuffer that alone grows moves no monitor. Under openbox, mutter and marco GDK still
  # reports a change; under xfwm4 it reports none, and the page rightly hears nothing new.
  n=$(screenCount)
  xrandr --fb 2600x1100
  waitFor 2 heardScreens "$n" || true
  expect "$layout: the framebuffer alone grows: the page's screens keep their keys and frames" 3 \
    screensKept "$(rect 1280 "$secondY" 800 600)" 1 -- keyedScreens
  expect "$layout: the strips stay on both screens after the framebuffer change" \
    3 shows 0,768,1280x32 "1280,$((secondY + 568)),800x32" -- petFrames
  modeChange "$layout: the second monitor back at 1024x768" xrandr --output DUMMY1 --mode 1024x768 \
    "$(rect 1280 "$secondY" 1024 768)" 1
  # xrandr turns both outputs off to shrink the framebuffer below them, then cannot turn them on
  # again: GDK shows the bare screen as one monitor of no output, which keeps the first one's key.
  n=$(screenCount)
  xrandr --fb 1024x700 2> /dev/null
  expect "$layout: a framebuffer smaller than both monitors is one screen with the first one's key" \
    5 heardAlone "$n" "[[\$r.hello.screens[0].key, $(rect 0 0 1024 700)]]" -- keyedScreens
  expect "$layout: its strip is still there, at its new bottom" 3 shows "0,668,1024x32" -- petFrames
  modeChange "$layout: both monitors back" xrandr --output DUMMY0 --mode 1280x800 --pos 0x0 \
    --output DUMMY1 --mode 1024x768 --pos "1280x$secondY" "$(rect 1280 "$secondY" 1024 768)" 1
  # A mirror: the second monitor shows the first one's picture, on an output of its own.
  n=$(screenCount)
  xrandr --output DUMMY1 --mode 1280x800 --same-as DUMMY0
  expect "$layout: two monitors showing the same picture still have two keys, the ones they had" \
    5 heardKept "$n" "map(.frame) == [$(rect 0 0 1280 800), $(rect 0 0 1280 800)]" -- keyedScreens
  replug
  goOn
  waitPhase "done"
  terminate
  check "$layout: the program ends with status 0 (status $status)" test "$status" -eq 0 -- appState
}

# modeChange NAME COMMAND... FRAME INDEX: after the command the page hears screens whose keys are the
# hello's and whose screen INDEX has FRAME.
modeChange() {
  local name=$1; shift
  local index=${*: -1} frame=${*: -2:1}
  local n
  n=$(screenCount)
  "${@:1:$#-2}"
  expect "$name: the page hears it, with the same keys" 5 heardKept "$n" ".[$index].frame == $frame" -- keyedScreens
}

startXorgDummy
runLayout "side by side" 0
runLayout "second lower" 200
