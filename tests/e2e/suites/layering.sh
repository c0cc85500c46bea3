# shellcheck shell=bash
# Window levels on a desktop with a file manager's desktop window (started after the program) and an
# ordinary window over our windows: with on-top off the pet, a screen strip in "always" mode and a
# window strip not stood on show above the desktop window and below the ordinary one, also after a new
# placement and an activation; with on-top on the pet and the stood-on strip show above it, and a
# screen strip lifted by typing drops back 6 s after the last key without leaving its picture behind.
# Judged from screenshot pixels and the X stack.
# shellcheck disable=SC2034 # run.sh reads this line: the window managers to run under
E2E_WMS="openbox xfwm4 mutter marco kwin_x11 muffin"
startDesktop
export BRINDLOW_RESOURCES=$ROOT/tests/e2e/bundles/layering
cc -O2 -o "$WORK/solidwindow" "$ROOT/tests/e2e/tools/solidwindow.c" -lX11 || fail "the test tool builds"

phase() { saved ".phase == \"$1\""; }
waitPhase() {
  waitFor 30 phase "$1" && return 0
  fail "the page reaches phase $1" "at $(jq -r .phase "$SAVE" 2> /dev/null); $(tail -3 "$WORK/brindlow.err")"
  finish
}
goOn() { xdotool key x; }

# Colours (compositors may round a channel by one or two): the stand-ins', the page's pet, and its land
# drawn at 85 % over the desktop window and over the ordinary window.
DESKTOP="32 80 160" COVER="48 160 64" PET="230 99 27" LAND="168 53 133" LAND_ON_COVER="170 65 118"
# shows X Y COLOUR: a new screenshot has that colour at X,Y.
shows() {
  import -window root "$WORK/shot.png" 2> /dev/null || return 1
  convert "$WORK/shot.png" -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" \
    info: 2> /dev/null | awk -v want="$3" '{ split(want, w, " "); for (i = 1; i <= 3; i++) { d = $i - w[i]; if (d < -4 || d > 4) exit 1 } }'
}
# expect NAME X Y COLOUR: waits up to 5 s for it (a compositor repaints a little later).
expect() { check "$1 ($(shows "$2" "$3" "$4"; convert "$WORK/shot.png" -format "%[pixel:p{$2,$3}]" info: 2> /dev/null) at $2,$3)" waitFor 5 shows "$2" "$3" "$4"; }

# frameOf W: the root's child holding W (the manager's frame, or W itself).
frameOf() {
  local w=$1 parent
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
# ourWindow W H: our viewable window of that size.
ourWindow() {
  xdotool search --name '^brindlow$' 2> /dev/null | while read -r w; do
    xwininfo -id "$w" | grep -q 'Map State: IsViewable' && xwininfo -id "$w" | grep -q "Width: $1\$" &&
      xwininfo -id "$w" | grep -q "Height: $2\$" && echo "$w"
  done | head -1
}
# between LOW W HIGH: W's frame is above LOW's and below HIGH's in the X stack.
between() {
  local low mid high
  low=$(stackIndex "$1") mid=$(stackIndex "$2") high=$(stackIndex "$3")
  [ -n "$low" ] && [ -n "$mid" ] && [ -n "$high" ] && [ "$low" -lt "$mid" ] && [ "$mid" -lt "$high" ]
}

xdotool mousemove 5 5
launch brindlow
waitPhase below

# A file manager's desktop started after the program, then an ordinary window over the pet's right
# half, the left part of the window strip and the middle of the screen strip.
"$WORK/solidwindow" e2e-desktop DESKTOP 0 0 1280 800 2050a0 &
PIDS+=($!)
waitFor 10 sh -c 'xwininfo -name e2e-desktop 2> /dev/null | grep -q IsViewable' || fail "the desktop window maps"
"$WORK/solidwindow" e2e-cover NORMAL 400 200 500 590 30a040 &
PIDS+=($!)
waitFor 10 sh -c 'xwininfo -name e2e-cover 2> /dev/null | grep -q IsViewable' || fail "the ordinary window maps"
desktop=$(xwininfo -name e2e-desktop | awk '/Window id/ {print $4}')
cover=$(xwininfo -name e2e-cover | awk '/Window id/ {print $4}')

belowChecks() {  # belowChecks WHEN PET-X
  expect "$1: the desktop window shows where nothing of ours is" 100 100 "$DESKTOP"
  expect "$1: the pet (on-top off) shows above the desktop window" $(($2 + 40)) 400 "$PET"
  expect "$1: the pet is hidden below the ordinary window" 450 400 "$COVER"
  expect "$1: the window strip not stood on shows above the desktop window" 950 295 "$LAND"
  expect "$1: the window strip is hidden below the ordinary window" 750 295 "$COVER"
  expect "$1: the screen strip shows above the desktop window" 200 795 "$LAND"
  expect "$1: the screen strip is hidden below the ordinary window" 600 788 "$COVER"
  local pet strip
  pet=$(ourWindow 200 200) strip=$(ourWindow 1272 32)
  [ -n "$strip" ] || strip=$(ourWindow 1280 32)
  check "$1: in the X stack the pet is above the desktop window and below the ordinary one" between "$desktop" "$pet" "$cover"
  check "$1: so is the screen strip" between "$desktop" "$strip" "$cover"
}
belowChecks "on-top off" 300
goOn
waitPhase moved
belowChecks "after a new placement" 310
xdotool windowactivate "$cover" 2> /dev/null
belowChecks "after the ordinary window is activated" 310
check "no window of ours was moved or restacked by someone else" \
  sh -c "! grep -q -E 'moved or resized by someone else|taken out of its layer' '$WORK/brindlow.err'"

goOn
waitPhase onTop
expect "on top: the pet shows above the ordinary window" 450 400 "$PET"
expect "on top: the window strip the pet stands on is lifted above it" 750 295 "$LAND_ON_COVER"
expect "on top, before any key: the screen strip stays below it" 600 788 "$COVER"
xdotool type --delay 100 abc
expect "on top, typing lifts the screen strip above the ordinary window" 600 788 "$LAND_ON_COVER"
# It drops back 6 s after the last key; the ordinary window's own pixels must show again.
check "6 s after the last key the pixels under the ordinary window are its own again" waitFor 15 shows 600 788 "$COVER"
cp "$WORK/shot.png" "$WORK/dropped.png"
expect "the dropped screen strip still shows beside the ordinary window" 200 795 "$LAND"

kill -TERM "$APP"
waitExit 20
check "the program ends with status 0 (status $status)" test "$status" -eq 0
