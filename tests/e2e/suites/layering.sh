# shellcheck shell=bash
# Window levels on a desktop with a file manager's desktop window (started after the program) and an
# ordinary window over our windows: with on-top off the pet, a screen strip in "always" mode and a
# window strip not stood on show above the desktop window and below the ordinary one, also after a new
# placement and an activation, and clicks pass through them to the desktop window (also where a
# window manager framed them) except on the pet's hit area, which takes its click; with on-top on the
# pet and the stood-on strip show above it, and a screen strip lifted by typing drops back 6 s after
# the last key without leaving its picture behind and lets clicks through again; on-top off once more,
# the pet lets clicks through beside its hit area. Then the desktop window goes and a new one comes,
# as when the file manager restarts: our windows stay where they were in the stack. Last, the pet's
# feet over a screen strip: the pet stays above the strip as it is shown, lifted under the on-top pet,
# dropped back and placed again, in every frame across each change (the row read every 2 ms); and
# after another program raised a strip over the pet, the next placement puts the pet back above it.
# Judged from screenshot pixels and the X stack.
# shellcheck disable=SC2034 # run.sh reads this line: the window managers to run under
E2E_WMS="openbox xfwm4 mutter marco kwin_x11 muffin"
startDesktop
useBundle "$ROOT/tests/e2e/bundles/layering"
await "the test tool builds" 0 cc -O2 -o "$WORK/solidwindow" "$ROOT/tests/e2e/tools/solidwindow.c" -lX11
await "the shape tool builds" 0 cc -O2 -o "$WORK/inputshape" "$ROOT/tests/e2e/tools/inputshape.c" -lX11 -lXext
await "the row reader builds" 0 cc -O2 -o "$WORK/rowtimeline" "$ROOT/tests/e2e/tools/rowtimeline.c" -lX11 -lXext

# Colours (compositors may round a channel by one or two): the stand-ins', the page's pet, and its land
# drawn at 85 % over the desktop window and over the ordinary window.
DESKTOP="32 80 160" COVER="48 160 64" PET="230 99 27" LAND="168 53 133" LAND_ON_COVER="170 65 118"
PET_RGB=e6631b LAND_ON_PET_RGB=c63871  # the pet, and its land drawn at 85 % over it (198 56 113)
# shows X Y COLOUR: a new screenshot has that colour at X,Y.
shows() {
  import -window root "$WORK/shot.png" || return 1
  convert "$WORK/shot.png" -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" \
    info: | awk -v want="$3" '{ split(want, w, " "); for (i = 1; i <= 3; i++) { d = $i - w[i]; if (d < -4 || d > 4) exit 1 } }'
}
# shown NAME X Y COLOUR: waits up to 5 s for it (a compositor repaints a little later).
shown() { expect "$1" 5 shows "$2" "$3" "$4" -- pixels shot "$2,$3"; }

# frameOf W: the root's child holding W (the manager's frame, or W itself).
frameOf() {
  local w=$1 parent
  [ -n "$w" ] || return 1  # xwininfo without an id waits for a click
  while parent=$(xwininfo -id "$w" -tree 2> /dev/null | awk '/Parent window id/ {print $4}') && [ -n "$parent" ]; do
    xwininfo -id "$parent" 2> /dev/null | grep -q '(the root window)' && break
    w=$parent
  done
  printf '0x%x\n' "$w"
}
# stackIndex W: the position of W's frame among the root's children, 0 at the bottom.
stackIndex() {
  local frame i=0 w
  frame=$(($(frameOf "$1")))
  for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}' | tac); do
    [ $((w)) -eq "$frame" ] && echo $i && return
    i=$((i + 1))
  done
}
# between LOW W HIGH: W's frame is above LOW's and below HIGH's in the X stack.
# stack W...: the place of each window's frame in the X stack, 0 at the bottom.
stack() { local w; for w in "$@"; do printf '%s at %s  ' "$w" "$(stackIndex "$w")"; done; echo; }
between() {
  local low mid high
  low=$(stackIndex "$1") mid=$(stackIndex "$2") high=$(stackIndex "$3")
  [ -n "$low" ] && [ -n "$mid" ] && [ -n "$high" ] && [ "$low" -lt "$mid" ] && [ "$mid" -lt "$high" ]
}

xdotool mousemove 5 5
launch brindlow
waitPhase below
viewable() { xwininfo -name "$1" | grep -q IsViewable; }

# A file manager's desktop started after the program, then an ordinary window over the pet's right
# half, the left part of the window strip and the middle of the screen strip.
"$WORK/solidwindow" e2e-desktop DESKTOP 0 0 1280 800 2050a0 "$WORK/presses" &
desktopPid=$!
PIDS+=($desktopPid)
await "the desktop window maps" 10 viewable e2e-desktop
"$WORK/solidwindow" e2e-cover NORMAL 400 200 500 590 30a040 &
PIDS+=($!)
await "the ordinary window maps" 10 viewable e2e-cover
desktop=$(xwininfo -name e2e-desktop | awk '/Window id/ {print $4}')
cover=$(xwininfo -name e2e-cover | awk '/Window id/ {print $4}')

belowChecks() {  # belowChecks WHEN PET-X
  shown "$1: the desktop window shows where nothing of ours is" 100 100 "$DESKTOP"
  shown "$1: the pet (on-top off) shows above the desktop window" $(($2 + 40)) 400 "$PET"
  shown "$1: the pet is hidden below the ordinary window" 450 400 "$COVER"
  shown "$1: the window strip not stood on shows above the desktop window" 950 295 "$LAND"
  shown "$1: the window strip is hidden below the ordinary window" 750 295 "$COVER"
  shown "$1: the screen strip shows above the desktop window" 200 795 "$LAND"
  shown "$1: the screen strip is hidden below the ordinary window" 600 788 "$COVER"
  local pet strip
  pet=$(petWindow 200 200) strip=$(petWindow 1272 32 || petWindow 1280 32)
  check "$1: in the X stack the pet is above the desktop window and below the ordinary one" \
    between "$desktop" "$pet" "$cover" -- stack "$desktop" "$pet" "$cover"
  check "$1: so is the screen strip" between "$desktop" "$strip" "$cover" -- stack "$desktop" "$strip" "$cover"
}
belowChecks "on-top off" 300
goOn
waitPhase moved
belowChecks "after a new placement" 310
xdotool windowactivate "$cover" 2> /dev/null
belowChecks "after the ordinary window is activated" 310
check "no window of ours was moved or restacked by someone else" \
  not grep -E 'moved or resized by someone else|taken out of its layer' "$APP_ERR"

# Clicks with on-top off. A reparenting manager puts a managed window of ours in a frame of its own;
# a click there must still reach the desktop window below, not the frame.
pet=$(petWindow 200 200)
presses() { if [ -f "$WORK/presses" ]; then wc -l < "$WORK/presses"; else echo 0; fi; }
# pointTo X Y: the relative nudge makes the raw motion that the hit tester follows (XTest's absolute
# moves make none on Xvfb).
pointTo() { xdotool mousemove "$1" "$(($2 - 1))" mousemove_relative 0 1; }
clickThrough() { [ "$("$WORK/inputshape" "$pet")" = 0 ]; }
takesMouse() { not clickThrough; }
morePresses() { [ "$(presses)" -gt "$1" ]; }
# reachesDesktop X Y: with the pet click-through, a click there reaches the desktop window.
reachesDesktop() {
  local before
  pointTo "$1" "$2"
  waitFor 5 clickThrough || return 1
  before=$(presses)
  xdotool click 1
  waitFor 5 morePresses "$before"
}
# underPointer: the root's child under the pointer (a manager's frame?), to show beside a failed click.
underPointer() { xwininfo -id "$(pointerWindow)" | sed -n 2p; }
# checkReachesDesktop NAME X Y
checkReachesDesktop() { check "$1" reachesDesktop "$2" "$3" -- underPointer; }
checkReachesDesktop "on-top off, a click where nothing of ours is reaches the desktop window" 100 100
checkReachesDesktop "on-top off, a click on the screen strip reaches the desktop window" 200 790
checkReachesDesktop "on-top off, a click on the window strip not stood on reaches the desktop window" 950 290
# petClicks WHEN PRESSES-ON-THE-PAGE-AFTER
petClicks() {
  checkReachesDesktop "$1, a click on the pet beside its hit area reaches the desktop window" 350 450
  pointTo 350 350
  if await "$1, the pet takes the mouse over its hit area" 5 takesMouse -- "$WORK/inputshape" "$pet"; then
    local before
    before=$(presses)
    xdotool click 1
    expect "$1, a click on the pet's hit area reaches the page" 5 saved ".pointerDown == $2" -- savedValue .pointerDown
    check "$1, and not the desktop window" test "$(presses)" -eq "$before" -- presses
  fi
  checkReachesDesktop "$1, moved off the hit area the pet lets clicks through again" 350 450
}
petClicks "on-top off" 1

goOn
waitPhase onTop
shown "on top: the pet shows above the ordinary window" 450 400 "$PET"
shown "on top: the window strip the pet stands on is lifted above it" 750 295 "$LAND_ON_COVER"
shown "on top, before any key: the screen strip stays below it" 600 788 "$COVER"
xdotool type --delay 100 abc
shown "on top, typing lifts the screen strip above the ordinary window" 600 788 "$LAND_ON_COVER"
# It drops back 6 s after the last key; the ordinary window's own pixels must show again.
expect "6 s after the last key the pixels under the ordinary window are its own again" 15 shows 600 788 "$COVER" \
  -- pixels shot 600,788
cp "$WORK/shot.png" "$WORK/dropped.png"
shown "the dropped screen strip still shows beside the ordinary window" 200 795 "$LAND"
checkReachesDesktop "a click on the dropped screen strip reaches the desktop window" 200 790

# On-top off again: the pet goes back into the below layer (a new frame where the manager frames it).
goOn
waitPhase belowAgain
shown "on-top off again: the pet is hidden below the ordinary window" 450 400 "$COVER"
pet=$(petWindow 200 200)
petClicks "on-top off again" 2

# The file manager quits, and a new one starts: its desktop window goes, then another one comes.
kill "$desktopPid"
await "the desktop window goes" 10 not viewable e2e-desktop
shown "without a desktop window: the pet still shows" 350 400 "$PET"
shown "without a desktop window: the pet is still hidden below the ordinary window" 450 400 "$COVER"
stripThere() { petWindow 1272 32 || petWindow 1280 32; }
check "without a desktop window: the screen strip is still there" stripThere -- petFrames
"$WORK/solidwindow" e2e-desktop DESKTOP 0 0 1280 800 2050a0 "$WORK/presses" &
PIDS+=($!)
await "a new desktop window maps" 10 viewable e2e-desktop
desktop=$(xwininfo -name e2e-desktop | awk '/Window id/ {print $4}')
shown "a new desktop window shows where nothing of ours is" 100 100 "$DESKTOP"
shown "a new desktop window: the pet shows above it" 350 400 "$PET"
shown "a new desktop window: the screen strip shows above it" 200 795 "$LAND"
shown "a new desktop window: the pet is still hidden below the ordinary window" 450 400 "$COVER"
check "a new desktop window: in the X stack the pet is above it and below the ordinary window" \
  between "$desktop" "$pet" "$cover" -- stack "$desktop" "$pet" "$cover"

# ---- Our own windows keep their order: the pet's feet over the screen strip. With on-top off the pet
# is above every strip of ours; on top, above a lifted strip.
# ownOrder WHEN: the strip is shown, the pet's feet show over it, and the pet is above it in the X stack.
ownOrder() {
  local pet strip
  await "$1: the screen strip is shown" 5 stripThere -- petFrames || return
  shown "$1: the screen strip shows beside the pet" 360 795 "$LAND"
  shown "$1: the pet's feet show over the screen strip" 150 790 "$PET"
  pet=$(petWindow 200 200) strip=$(stripThere)
  check "$1: in the X stack the pet is above the screen strip" above "$pet" "$strip" -- stack "$strip" "$pet"
}
# Every frame of a change: from just before it until the order has settled, the row through the pet's
# feet is read every 2 ms and each sample is judged on its own. One reader looks for the land drawn
# over the pet (every column counts: its columns are 0..-1), the other for the pet anywhere on the row.
watchFeet() {
  changes=$((${changes:-0} + 1))
  "$WORK/rowtimeline" 790 0 0 "$LAND_ON_PET_RGB" > "$WORK/over-$changes.timeline" 2>&1 &
  overReader=$!
  "$WORK/rowtimeline" 790 0 1280 "$PET_RGB" > "$WORK/pet-$changes.timeline" 2>&1 &
  petReader=$!
  PIDS+=("$overReader" "$petReader")
  waitFor 5 reading
}
reading() { grep -q '^sampling' "$WORK/over-$changes.timeline" && grep -q '^sampling' "$WORK/pet-$changes.timeline"; }
# none FIELD FILE: the reader of FILE took samples every 5 ms or less (median) and FIELD (blank,
# outside) counts none of them.
none() {
  awk -v field="$1" '/^samples / { for (i = 1; i < NF; i += 2) v[$i] = $(i + 1); found = 1 }
    END { exit !(found && v["samples"] > 0 && v["gap-median"] <= 5 && v[field] == 0) }' "$2"
}
# feetJudged WHEN [stays|remapped] [MANAGERS]: ends the reading; no sample showed the land over the
# pet's feet and, where the pet stays (the change maps no window of the pet anew), every sample showed
# the pet. Under MANAGERS the land over the pet's feet is counted and not judged (an open fault).
feetJudged() {
  kill -TERM "$overReader" "$petReader"
  wait "$overReader" "$petReader"
  local over=$WORK/over-$changes.timeline
  if [[ " ${3:-} " == *" $WM "* ]]; then
    echo "# $1: $(awk '/^samples/ {print $6 " of " $2}' "$over") samples show the land over the pet's feet (not judged under $WM)"
  else
    check "$1: in every frame the land is drawn under the pet's feet" none outside "$over" -- cat "$over"
  fi
  [ "${2:-}" != stays ] ||
    check "$1: in every frame the pet is drawn" none blank "$WORK/pet-$changes.timeline" -- cat "$WORK/pet-$changes.timeline"
}
activeWindow() { xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}'; }
# above HIGH LOW: HIGH's frame is above LOW's in the X stack.
above() {
  local high low
  high=$(stackIndex "$1") low=$(stackIndex "$2")
  [ -n "$high" ] && [ -n "$low" ] && [ "$high" -gt "$low" ]
}
goOn
waitPhase overStrip
watchFeet
xdotool type --delay 100 abc
ownOrder "on-top off, a strip shown while typing"
feetJudged "on-top off, a strip shown while typing" stays
goOn
waitPhase onTopOverStrip
watchFeet
xdotool type --delay 100 abc
ownOrder "on top, a strip lifted while typing"
feetJudged "on top, a strip lifted while typing" stays
watchFeet
goOn
waitPhase offInLinger
ownOrder "on-top switched off within the linger"
feetJudged "on-top switched off within the linger" remapped
goOn
waitPhase onTopAlways
activeBefore=$(activeWindow)
watchFeet
xdotool type --delay 100 abc
ownOrder "on top, the strip shown always and lifted while typing"
feetJudged "on top, the strip shown always and lifted while typing" stays
watchFeet
sleep 7  # it drops back 6 s after the last key
ownOrder "on top, after the strip dropped back"
feetJudged "on top, the strip dropping back" stays
# Where the pet was mapped again to be drawn over the lifted strip, it took no focus and kept its input
# shape.
check "on top, the active window is the one before the strip was lifted" test "$(activeWindow)" = "$activeBefore" \
  -- activeWindow
pet=$(petWindow 200 200)
checkReachesDesktop "on top, a click on the pet beside its hit area reaches the desktop window" 250 700
pointTo 150 650
expect "on top, the pet takes the mouse over its hit area" 5 takesMouse -- "$WORK/inputshape" "$pet"
xdotool mousemove 5 5
# The key that goes on lifts the strip again, and on-top goes off right after: the strip and the pet
# both go into the manager's below layer, where a manager stacks each window it maps on top; the pet
# is mapped only once the strips are, and raising the pet over them makes no step that puts a strip
# over it.
watchFeet
goOn
waitPhase placedAgain
ownOrder "on-top off, after a new placement"
feetJudged "on-top off, a new placement" remapped

# Another program raises the screen strip over the pet: with on top (both unmanaged) and with it off
# (in the manager's below layer where it has one). The page's next placement puts the pet back above
# it, in the X stack and in pixels, and the log says so once.
await "the raise tool builds" 0 cc -O2 -o "$WORK/raisewindow" "$ROOT/tests/e2e/tools/raisewindow.c" -lX11
restackLine='restacked against their layers by someone else'
restackLines() { grep -c "$restackLine" "$APP_ERR"; }
# raiseStrip WHEN: the strip goes over the pet in the X stack.
raiseStrip() {
  local pet strip
  pet=$(petWindow 200 200) strip=$(stripThere)
  "$WORK/raisewindow" "$strip"
  await "$1: another program raised the strip over the pet" 5 above "$strip" "$pet" -- stack "$strip" "$pet"
}
lifted() { local strip; strip=$(stripThere) && xwininfo -id "$strip" | grep -q 'Override Redirect State: yes'; }
goOn
waitPhase raiseOnTop
check "none of our own restacks was taken for someone else's" test "$(restackLines)" -eq 0 -- restackLines
xdotool type --delay 100 abc
await "on top, typing lifts the strip" 5 lifted -- petFrames
raiseStrip "on top"
goOn
waitPhase raisedOnTop
ownOrder "on top, the next placement after another program raised the strip"
check "on top, the log says once that our windows were put back" test "$(restackLines)" -eq 1 -- restackLines
goOn
waitPhase raiseBelow
raiseStrip "on-top off"
goOn
waitPhase raisedBelow
ownOrder "on-top off, the next placement after another program raised the strip"
check "on-top off, the log still says it once" test "$(restackLines)" -eq 1 -- restackLines

terminate
check "the program ends with status 0 (status $status)" test "$status" -eq 0 -- appState
