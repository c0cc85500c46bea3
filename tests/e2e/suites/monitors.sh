# shellcheck shell=bash
# Two monitors on Xorg's dummy driver: 1280x800 and 1024x768 side by side, then with the second one
# 200 pixels lower so the bottoms differ. The screens the page hears, a strip along each bottom, a
# walk from one screen onto the other in the wide window, the off-screen rule and the summon over
# both screens, the panel on the pet's screen, the second monitor switched off while the pet stands
# on it, while the panel is open and during a drag, and screen keys across mode changes, a framebuffer
# smaller than both monitors and a mirror.
# shellcheck disable=SC2034 # run.sh reads this line: the window managers to run under
E2E_WMS="openbox mutter"
if ! command -v Xorg > /dev/null || ! command -v xrandr > /dev/null; then
  fail "Xorg and xrandr are installed (make e2e installs them)"
  finish
fi
export BRINDLOW_RESOURCES=$ROOT/tests/e2e/bundles/monitors

phase() { saved ".phase == \"$1\""; }
waitPhase() {
  waitFor 30 phase "$1" && return 0
  fail "$layout: the page reaches phase $1" "at $(jq -r .phase "$SAVE" 2> /dev/null)"
  finish
}
goOn() { xdotool key x; }
# ourWindows: "x,y,WxH" of each viewable window of ours.
ourWindows() {
  for w in $(xdotool search --name '^brindlow$' 2> /dev/null); do
    xwininfo -id "$w" | grep -q IsViewable && geometryOf "$w"
  done
}
where() { ourWindows | tr '\n' ' '; }
shows() { ourWindows | grep -qxF -e "$1"; }
# The last screens the page heard (hello, then every onScreens).
lastScreens() { jq -c '(.screensEvents | last) // .hello.screens' "$SAVE"; }
screensAre() {  # screensAre JQ-TEST: on the last screens the page heard
  jq -e "((.screensEvents | last) // .hello.screens) | $1" "$SAVE" > /dev/null 2>&1
}
heardScreens() { [ "$(jq '.screensEvents | length' "$SAVE" 2> /dev/null)" -gt "$1" ]; }
rect() { echo "{x: $1, y: $2, w: $3, h: $4}"; }
# The window information's screen key at a phase is the key of screen I of the hello.
keyIs() { saved "$1.screenKey == .hello.screens[$2].key"; }
# The keys of the last screens are the hello's, in order.
keysKept() { screensAre "map(.key) == $(jq -c '.hello.screens | map(.key)' "$SAVE")"; }
unplug() { xrandr --output DUMMY1 --off; }
replug() { xrandr --output DUMMY1 --mode 1024x768 --pos "1280x$secondY"; }
shoot() { command -v import > /dev/null && import -window root "$WORK/$1.png" 2> /dev/null; }

runLayout() {  # runLayout NAME SECOND-Y
  layout=$1 secondY=$2
  local b0=800 b1=$((secondY + 768)) n
  rm -f "$SAVE"
  xrandr --output DUMMY1 --pos "1280x$secondY"
  waitFor 10 sh -c "xrandr --listmonitors | grep -q '1024/[0-9]*x768/[0-9]*+1280+$secondY'" ||
    fail "$layout: the second monitor moves to (1280, $secondY)"
  xdotool mousemove 1700 400
  launch "brindlow-$layout"
  if ! waitReady; then
    fail "$layout: the page reaches its ready phase" "$(tail -3 "$WORK/brindlow-$layout.err")"
    finish
  fi

  # ---- The hello and the strips
  check "$layout: the hello lists two screens with distinct keys ($(jq -c '.hello.screens | map(.key)' "$SAVE"))" \
    saved '.hello.screens | length == 2 and .[0].key != .[1].key and all(.[]; .key | test("^display-[0-9]+$"))'
  check "$layout: their frames are 1280x800 at (0, 0) and 1024x768 at (1280, $secondY)" \
    saved ".hello.screens | map(.frame) == [$(rect 0 0 1280 800), $(rect 1280 "$secondY" 1024 768)]"
  check "$layout: with no panels their visible frames are the frames, the first is primary" \
    saved '.hello.screens | all(.[]; .visible == .frame) and map(.primary) == [true, false]'
  check "$layout: a strip along each bottom (seen: $(where))" \
    waitFor 5 sh -c "$(declare -f ourWindows shows geometryOf); shows 0,$((b0 - 32)),1280x32 && shows 1280,$((b1 - 32)),1024x32"
  shoot "$layout-strips"
  goOn

  # ---- The walk from one screen onto the other
  waitPhase walk0
  check "$layout: walking on the first screen, the wide window spans its bottom (seen: $(where))" \
    waitFor 3 shows "-100,$((b0 - 216)),1480x232"
  check "$layout: the pet's window information names the first screen" keyIs .window0 0
  goOn
  waitPhase walk1
  check "$layout: walked onto the second screen, the wide window spans its bottom (seen: $(where))" \
    waitFor 3 shows "1180,$((b1 - 216)),1224x232"
  check "$layout: the pet's window information names the second screen ($(jq -c .window1 "$SAVE"))" keyIs .window1 1
  check "$layout: the page hears the pet's frame, not the wide window" \
    saved ".window1.frame == .frame1"
  shoot "$layout-walk1"
  goOn

  # ---- Off screen over both screens, and the summon
  waitPhase dead
  check "$layout: a pet across the seam, off screen on its own screen but not on both, is not summoned" \
    saved '.summonsAtSeam == 0'
  check "$layout: a pet where no monitor shows it, inside the root window, is summoned to the pointer" \
    waitFor 10 saved '.summons | length == 1 and .[0] == {x: 1700, y: 400}'
  waitPhase summoned
  check "$layout: the summoned pet stands on the pointer's screen (seen: $(where))" \
    waitFor 3 shows "1600,$((b1 - 184)),200x200"
  goOn

  # ---- The panel on the pet's screen
  waitPhase panel
  check "$layout: the panel centres on the pet's screen (seen: $(where))" \
    waitFor 3 shows "1412,$((secondY + 114)),760x540"
  check "$layout: its window information names the second screen" keyIs .panelWindow 1
  goOn

  # ---- The second monitor switched off and back on
  waitPhase unplug-standing
  n=$(jq '.screensEvents | length' "$SAVE")
  unplug
  check "$layout: switching the second monitor off sends onScreens with the first alone" \
    waitFor 5 sh -c "$(declare -f heardScreens saved); SAVE='$SAVE'; heardScreens $n && saved '. as \$r | .screensEvents | last | map(.key) == [\$r.hello.screens[0].key]'"
  check "$layout: its strip goes, the first screen's stays (seen: $(where))" \
    waitFor 3 sh -c "$(declare -f ourWindows shows geometryOf); shows 0,768,1280x32 && ! ourWindows | grep -q ,1024x32\$"
  goOn
  waitPhase back-standing
  check "$layout: the pet that stood on it is brought back to the first screen (seen: $(where))" \
    waitFor 3 shows "1156,$((b0 - 184)),200x200"
  check "$layout: its window information names the first screen" keyIs '."backWindow-standing"' 0
  n=$(jq '.screensEvents | length' "$SAVE")
  replug
  check "$layout: switched back on, the second monitor has its old key" \
    waitFor 5 sh -c "$(declare -f heardScreens saved screensAre keysKept); SAVE='$SAVE'; heardScreens $n && keysKept"
  check "$layout: and its strip is back (seen: $(where))" waitFor 3 shows "1280,$((b1 - 32)),1024x32"
  goOn

  waitPhase unplug-panel
  check "$layout: the panel is open on the second screen (seen: $(where))" \
    waitFor 3 shows "1412,$((secondY + 114)),760x540"
  unplug
  check "$layout: the second monitor unplugged with the panel open, the panel moves to the first (seen: $(where))" \
    waitFor 5 shows "260,130,760x540"
  goOn
  waitPhase panel-gone
  check "$layout: the panel's window information names the first screen" keyIs .panelGoneWindow 0
  goOn
  waitPhase back-panel
  check "$layout: back from the panel, the pet stands on the first screen (seen: $(where))" \
    waitFor 3 shows "1156,$((b0 - 184)),200x200"
  n=$(jq '.screensEvents | length' "$SAVE")
  replug
  waitFor 5 sh -c "$(declare -f heardScreens saved screensAre keysKept); SAVE='$SAVE'; heardScreens $n && keysKept" ||
    fail "$layout: the second monitor comes back after the panel"
  goOn

  waitPhase unplug-drag
  # Moves the pointer really makes (not warps), so the hit test sees the pointer over the pet.
  xdotool mousemove 1779 $((b1 - 85)) mousemove_relative 1 1
  sleep 0.5
  xdotool mousedown 1
  # No event marks a drag's start: the pointer moves on until the page hears the first move.
  check "$layout: pressing the pet starts a drag" waitFor 5 sh -c "xdotool mousemove_relative -- 3 -5; $(declare -f saved); SAVE='$SAVE'; saved '.drags | length > 0'"
  unplug
  waitFor 5 sh -c 'xrandr --listmonitors | grep -q "^Monitors: 1"'
  xdotool mousemove_relative -- -5 0 mouseup 1
  check "$layout: the drag ends ($(jq -c '.drags | last' "$SAVE"))" waitFor 5 saved '.drags | last | .phase == "end"'
  goOn
  waitPhase back-drag
  check "$layout: the second monitor unplugged during a drag, the pet is on the first screen ($(jq -c '."backWindow-drag"' "$SAVE"))" \
    keyIs '."backWindow-drag"' 0
  check "$layout: and it is enough on screen there" saved '."backWindow-drag".frame | .x + .w * 0.3 <= 1280 and .y >= 0 and .y + .h * 0.3 <= 800'
  n=$(jq '.screensEvents | length' "$SAVE")
  replug
  waitFor 5 sh -c "$(declare -f heardScreens saved screensAre keysKept); SAVE='$SAVE'; heardScreens $n && keysKept" ||
    fail "$layout: the second monitor comes back after the drag"
  goOn

  # ---- Keys across mode changes
  waitPhase modes
  modeChange "$layout: the second monitor at 800x600" xrandr --output DUMMY1 --mode 800x600 \
    "$(rect 1280 "$secondY" 800 600)" 1
  modeChange "$layout: the first monitor at 1024x768" xrandr --output DUMMY0 --mode 1024x768 \
    "$(rect 0 0 1024 768)" 0
  modeChange "$layout: the first monitor back at 1280x800" xrandr --output DUMMY0 --mode 1280x800 \
    "$(rect 0 0 1280 800)" 0
  modeChange "$layout: the framebuffer alone grows" xrandr --fb 2600x1100 "$(rect 1280 "$secondY" 800 600)" 1
  check "$layout: the strips stay on both screens after the framebuffer change (seen: $(where))" \
    waitFor 3 sh -c "$(declare -f ourWindows shows geometryOf); shows 0,768,1280x32 && shows 1280,$((secondY + 568)),800x32"
  modeChange "$layout: the second monitor back at 1024x768" xrandr --output DUMMY1 --mode 1024x768 \
    "$(rect 1280 "$secondY" 1024 768)" 1
  # xrandr turns both outputs off to shrink the framebuffer below them, then cannot turn them on
  # again: GDK shows the bare screen as one monitor of no output, which keeps the first one's key.
  n=$(jq '.screensEvents | length' "$SAVE")
  xrandr --fb 1024x700 2> /dev/null
  check "$layout: a framebuffer smaller than both monitors is one screen with the first one's key" \
    waitFor 5 sh -c "$(declare -f heardScreens saved); SAVE='$SAVE'; heardScreens $n &&
      saved '. as \$r | .screensEvents | last | map([.key, .frame]) == [[\$r.hello.screens[0].key, $(rect 0 0 1024 700)]]'"
  check "$layout: its strip is still there, at its new bottom (seen: $(where))" waitFor 3 shows "0,668,1024x32"
  modeChange "$layout: both monitors back" xrandr --output DUMMY0 --mode 1280x800 --pos 0x0 \
    --output DUMMY1 --mode 1024x768 --pos "1280x$secondY" "$(rect 1280 "$secondY" 1024 768)" 1
  # A mirror: the second monitor shows the first one's picture, on an output of its own.
  n=$(jq '.screensEvents | length' "$SAVE")
  xrandr --output DUMMY1 --mode 1280x800 --same-as DUMMY0
  check "$layout: two monitors showing the same picture still have two keys, the ones they had" \
    waitFor 5 sh -c "$(declare -f heardScreens saved screensAre keysKept); SAVE='$SAVE'; heardScreens $n && keysKept &&
      screensAre 'map(.frame) == [$(rect 0 0 1280 800), $(rect 0 0 1280 800)]'"
  replug
  goOn
  waitPhase "done"
  kill -TERM "$APP"
  waitExit 20
  check "$layout: the program ends with status 0 (status $status)" test "$status" -eq 0
}

# modeChange NAME COMMAND... FRAME INDEX: after the command the page hears screens whose keys are the
# hello's and whose screen INDEX has FRAME.
modeChange() {
  local name=$1; shift
  local index=${*: -1} frame=${*: -2:1}
  local n
  n=$(jq '.screensEvents | length' "$SAVE")
  "${@:1:$#-2}"
  check "$name: the page hears it, with the same keys ($(lastScreens | jq -c 'map([.key, .frame])'))" \
    waitFor 5 sh -c "$(declare -f heardScreens saved screensAre keysKept); SAVE='$SAVE'; heardScreens $n && keysKept &&
      screensAre '.[$index].frame == $frame'"
}

startXorgDummy
runLayout "side by side" 0
runLayout "second lower" 200
