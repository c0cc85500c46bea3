# shellcheck shell=bash
# Screens asleep where the desktop says so: a stand-in for GNOME's display configuration service turns
# the screens off and on, and the page hears "screensAsleep" come and go.
startDesktop
useBundle "$ROOT/tests/e2e/bundles/asleep"

/usr/bin/python3 "$ROOT/tests/e2e/bundles/asleep/displayconfig.py" 0 "$WORK/owned" > "$WORK/displayconfig.log" 2>&1 &
CONFIG=$!
PIDS+=($CONFIG)
await "the display configuration stand-in owns its name" 10 test -f "$WORK/owned" -- tail -3 "$WORK/displayconfig.log"
launch asleep
awaitReady "the page reaches its ready phase" || finish
check "the screens are on at the start" \
  saved '.hello.visibility.visible and (.hello.visibility.reasons | any(. == "screensAsleep") | not)' \
  -- savedValue .hello.visibility
kill -USR1 "$CONFIG"
expect "power-save mode off: the page hears screensAsleep" \
  5 saved '.visibility | last | .visible == false and (.reasons | any(. == "screensAsleep"))' -- savedValue .visibility
kill -USR2 "$CONFIG"
expect "power-save mode on again: visible" \
  5 saved '.visibility | last | .visible and (.reasons | any(. == "screensAsleep") | not)' -- savedValue .visibility
check "one report each way" saved '[.visibility[] | select(.reasons | any(. == "screensAsleep"))] | length == 1' \
  -- savedValue .visibility
terminate

# A start while the screens are already off: the hello, or the first report after it, says so.
kill "$CONFIG"
wait "$CONFIG" 2> /dev/null
rm -rf "$WORK/owned" "$XDG_DATA_HOME/Brindlow"
/usr/bin/python3 "$ROOT/tests/e2e/bundles/asleep/displayconfig.py" 3 "$WORK/owned" > "$WORK/displayconfig2.log" 2>&1 &
CONFIG=$!
PIDS+=($CONFIG)
await "the display configuration stand-in starts again" 10 test -f "$WORK/owned" -- tail -3 "$WORK/displayconfig2.log"
launch asleepAtStart
if awaitReady "the page reaches its ready phase again"; then
  expect "a start with the screens off reports screensAsleep" \
    5 saved '([.hello.visibility] + .visibility) | last | .visible == false and (.reasons | any(. == "screensAsleep"))' \
    -- savedValue '{hello: .hello.visibility, visibility}'
  terminate
fi
