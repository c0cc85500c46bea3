# shellcheck shell=bash
# The bundled page (web/) on the real program: it walks off its starting place on its own (seen on
# the screen), counts typed keys, grows land and saves the game through the flush when the program ends.
export BRINDLOW_RESOURCES=${E2E_PAGE_BUNDLE:-$ROOT/build/share/brindlow}
startDesktop
# The user said yes to key counting before (the tray menu's item records it in this file).
mkdir -p "$XDG_CONFIG_HOME/brindlow" && : > "$XDG_CONFIG_HOME/brindlow/input-consent"
launch brindlow

# The page writes nothing before its flush; a mapped pet window (narrow or as wide as the screen)
# means the hello went out.
petShown() { petWindow 200 || petWindow 1280; }
petShownOrGone() { petShown || appGone; }
waitFor 30 petShownOrGone
await "the bundled page's pet window maps" 0 petShown -- appState || finish
# The left edge of the pet's orange body on a row of the screen through its middle, or nothing.
bodyLeft() {
  import -window root -crop 1280x1+0+740 -depth 8 txt:- |
    awk -F'[^0-9]+' '/^[0-9]/ && $3 > 200 && $4 > 80 && $4 < 200 && $5 < 120 { print $1; exit }'
}
start=""
bodyFound() { start=$(bodyLeft); [ -n "$start" ]; }
# The first walk starts at once, the next within 18 s if the window was hidden at the start.
walkedAway() { local x; x=$(bodyLeft); [ -n "$x" ] && [ $((x > start ? x - start : start - x)) -ge 30 ]; }
if await "the pet's body shows on the screen (orange on the row y = 740)" 10 bodyFound -- petFrames; then
  expect "the pet walks on its own: its body leaves x = $start on the screen" 25 walkedAway -- bodyLeft
fi
xdotool type --delay 60 "the pet grows land while you type"  # 33 keys: three levels
sleep 2  # the page saves only in its flush: nothing outside shows that the keys arrived
terminate
check "SIGTERM ends the program with status 0 after the page's flush (status $status)" test "$status" -eq 0 -- appState
check "the page saved the typed keys" saved '.keys == 33 and .todayKeys == 33' -- savedValue '{keys, todayKeys}'
check "the typing grew land under the pet" saved '[.levels[] | add] | add >= 3' -- savedValue '.levels | map_values(add)'
check "the page saved where the pet stands" saved '.x | type == "number"' -- savedValue .x
