# shellcheck shell=bash
# Every frame of a walk's start and end, as it reached the screen: the screen's row through the pet
# is read every few milliseconds while the window widens into the wide window (a walk starts) and
# while it narrows back (2 s after the walk's last step), and every single sample must show the pet,
# only within the span between its old and its new place, and while walking only at a device pixel one
# of the steps put it at; at scale 1 and at scale 2 (half points).
# Under the six stacking managers with their compositors, and under none, where the X server draws
# the window itself, cut to the pet by its bounding shape.
# shellcheck disable=SC2034 # run.sh reads this line: the window managers to run under
E2E_WMS="openbox xfwm4 mutter marco kwin_x11 muffin none"
startDesktop
useBundle "$ROOT/tests/e2e/bundles/timeline"
await "the timeline tool builds" 0 cc -O2 -o "$WORK/rowtimeline" "$ROOT/tests/e2e/tools/rowtimeline.c" -lX11 -lXext
PET_RGB=e6631b
ROUNDS=6

# startSampling NAME ROW FROM TO: reads ROW in the background into $WORK/NAME.timeline, judging the
# columns FROM..TO-1 and noting each change of the pet's columns; returns once the first sample is taken.
startSampling() {
  ROWTIMELINE_TRACE=1 "$WORK/rowtimeline" "$2" "$3" "$4" "$PET_RGB" > "$WORK/$1.timeline" 2>&1 &
  sampler=$!
  PIDS+=("$sampler")
  waitFor 5 grep -q '^sampling' "$WORK/$1.timeline"
}
# stopSampling NAME: ends the sampling; true when every sample showed the pet, and only within its
# columns (a frame without the pet is a flash too).
stopSampling() {
  kill -TERM "$sampler"
  wait "$sampler" && [ "$(awk '/^samples/ {print $4}' "$WORK/$1.timeline")" = 0 ]
}
summaryOf() { sed -n 's/^samples //p' "$WORK/$1.timeline"; }
medianGap() { awk '/^samples/ {print $8}' "$WORK/$1.timeline"; }
# drawnAt NAME LEFT RIGHT: the last sample of that sampling shows the pet in exactly these columns.
drawnAt() { [ "$(grep '^at ' "$WORK/$1.timeline" | tail -1 | cut -d' ' -f3-)" = "$2 $3" ]; }
# device X: the device pixel a page x is drawn from at the current scale.
device() { python3 -c "import math; print(math.floor($scale * $1 + 0.5))"; }
# placedColumns FROM TO: the device pixels the walk's steps put the pet's left edge at, both ways.
placedColumns() {
  python3 -c "import math; print(*sorted({math.floor($scale * (x0 + (x1 - x0) * i / 8) + 0.5)
    for x0, x1 in (($1, $2), ($2, $1)) for i in range(9)}))"
}
# offColumns SIDE PLACED FILE...: the changes of the pet's columns in these samplings that show it with
# neither edge where a step placed it, one line each, then how many of how many changes.
offColumns() {
  local side=$1 placed=$2
  shift 2
  awk -v side="$side" -v placed="$placed" 'BEGIN { n = split(placed, p, " "); for (i = 1; i <= n; i++) at[p[i]] = 1 }
    /^at / && $3 >= 0 { changes++; if (!($3 in at) && !(($4 - side + 1) in at)) { off++; print FILENAME ": " $0 } }
    END { print off + 0, changes + 0 }' "$@"
}

# One run of the program at a scale: ROUNDS walks there and back, each sampled at its start and end.
timeline() {  # timeline SCALE-LABEL
  awaitReady "the page reaches its ready phase" || return
  scale=$(jq .scale "$SAVE") y=$(jq .y "$SAVE") a=$(jq .a "$SAVE") b=$(jq .b "$SAVE")
  local row lo hi round starts=0 ends=0 startBad=() endBad=() gaps=() side=$((200 * scale))
  row=$(device "$y + 100")
  lo=$(device "$a") hi=$(($(device "$b") + side))
  local wideW=$((1480 * scale))
  [ "$scale" = 2 ] && wideW=1680
  for ((round = 0; round < ROUNDS; round++)); do
    local to=$b
    [ $((round % 2)) = 1 ] && to=$a
    startSampling "start-$1-$round" "$row" "$lo" "$hi" || { fail "$1: the sampler starts"; return; }
    goOn
    waitPhase "walked $round"
    # The screen can show the walk some frames after the page made it (a busy compositor): its
    # samples stay judged against the walk's span until the pet is drawn at its new place.
    local at
    at=$(device "$to")
    await "$1, walk $round: the screen shows the pet at its new place" 5 drawnAt "start-$1-$round" "$at" \
      $((at + side - 1)) -- tail -3 "$WORK/start-$1-$round.timeline"
    if ! stopSampling "start-$1-$round"; then
      starts=$((starts + 1))
      startBad+=("walk start $round: $(tr '\n' ';' < "$WORK/start-$1-$round.timeline")")
    fi
    gaps+=("$(medianGap "start-$1-$round")")
    check "$1, walk $round: the window is the wide one" petWindow "$wideW" -- petFrames
    # Narrowing: the pet stands at its new place before and after.
    startSampling "end-$1-$round" "$row" "$at" $((at + side)) || { fail "$1: the sampler starts"; return; }
    waitPhase "narrowed $round"
    if ! stopSampling "end-$1-$round"; then
      ends=$((ends + 1))
      endBad+=("narrowing $round: $(tr '\n' ';' < "$WORK/end-$1-$round.timeline")")
    fi
    gaps+=("$(medianGap "end-$1-$round")")
    check "$1, walk $round: the window narrowed back to the pet" petWindow "$side" "$side" -- petFrames
  done
  echo "# timeline [${E2E_WM:-openbox}] $1: walk starts showing the pet elsewhere or nowhere $starts/$ROUNDS, narrowings $ends/$ROUNDS"
  # Every change of the pet's columns while walking shows it where a step put it, to the device pixel:
  # a frame a device pixel off is a frame the page never asked for.
  local off offLog="$WORK/off-${1// /-}"
  offColumns "$side" "$(placedColumns "$a" "$b")" "$WORK/start-$1-"*.timeline > "$offLog"
  off=$(tail -1 "$offLog")
  echo "# timeline [${E2E_WM:-openbox}] $1: while walking, the pet drawn with neither edge at a step's device pixel in ${off% *} of ${off#* } changes"
  check "$1: in $ROUNDS walk starts every sample shows the pet, within the span of its walk" test "$starts" -eq 0 \
    -- printf '%s\n' "${startBad[@]}"
  check "$1: in $ROUNDS narrowings every sample shows the pet at its place" test "$ends" -eq 0 \
    -- printf '%s\n' "${endBad[@]}"
  check "$1: while walking every frame shows the pet at a step's device pixel" test "${off% *}" -eq 0 \
    -- head -n -1 "$offLog"
  local slow
  slow=$(printf '%s\n' "${gaps[@]}" | awk '$1 > 5' | wc -l)
  check "$1: the row was read every 5 ms or less (median gap of each sampling)" test "$slow" -eq 0 \
    -- echo "${gaps[*]}"
  goOn
  waitPhase "done"
  terminate
}

xdotool mousemove 5 5
launch brindlow
timeline "scale 1"
rm -f "$SAVE"
GDK_SCALE=2 launch hidpi
timeline "scale 2"
