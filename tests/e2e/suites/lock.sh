# shellcheck shell=bash
# A locked session counts no keys: a stand-in logind on a private system bus and a screen saver on the
# session bus (tests/e2e/stand-ins/session-lock.py) that disagree, in both orders, and a start while
# the session is already locked.
startDesktop
useBundle "$ROOT/tests/e2e/bundles/lock"

# A private system bus, where the program finds logind.
startSystemBus

standIns() {  # standIns [--locked]: (re)starts the stand-ins, sets STANDINS
  /usr/bin/python3 "$ROOT/tests/e2e/stand-ins/session-lock.py" "$@" > "$WORK/stand-ins.out" 2> "$WORK/stand-ins.err" &
  STANDINS=$!
  PIDS+=($STANDINS)
  await "the logind and screen saver stand-ins start $*" 10 grep -q ready "$WORK/stand-ins.out" -- tail -3 "$WORK/stand-ins.err"
}
standIns || finish

hint() { gdbus call --address "$E2E_SYSTEM_BUS" --dest org.freedesktop.login1 --object-path /org/freedesktop/login1/session/e2e \
  --method org.freedesktop.login1.Session.SetLockedHint "$1" > /dev/null; }
saver() { gdbus call --session --dest org.freedesktop.ScreenSaver --object-path /org/freedesktop/ScreenSaver \
  --method org.freedesktop.ScreenSaver.SetActive "$1" > /dev/null; }
keys() { jq '.keys' "$SAVE" 2> /dev/null; }
locked() { saved '.visibility.reasons | index("locked")'; }
unlocked() { saved '.visibility.visible'; }
# typed: types five keys and waits for the batch (a hidden pet's waits a second); prints the new keys.
# That no key is counted shows only over a stretch of time: this wait is one.
typed() {
  local before
  before=$(keys)
  xdotool type --delay 120 abcde
  sleep 2
  echo $(($(keys) - before))
}

launch brindlow
awaitReady "the page reaches its ready phase" || finish
check "hello: the session is unlocked and listen access granted" \
  saved '.hello.visibility.visible and .permission.input == "granted"' -- savedValue '{hello: .hello.visibility, permission}'
n=$(typed)
check "typing at the unlocked desktop reaches the page as onKeys (n = $n)" test "$n" -eq 5

# logind locks; the screen saver then says the opposite.
hint true
await "logind's lock reaches the page" 5 locked -- savedValue .visibility
saver false
sleep 0.5  # that the lock stays shows only over a stretch of time
check "logind locked, the screen saver says inactive: still locked" locked -- savedValue .visibility
n=$(typed)
check "typing while logind says locked sends no onKeys (n = $n)" test "$n" -eq 0

# The other order: the screen saver holds the lock while logind lets go.
saver true
hint false
sleep 0.5  # as above
check "the screen saver active, logind unlocked: still locked" locked -- savedValue .visibility
n=$(typed)
check "typing while the screen saver holds the lock sends no onKeys (n = $n)" test "$n" -eq 0
saver false
expect "unlocked once neither says locked" 5 unlocked -- savedValue .visibility
n=$(typed)
check "typing after the unlock is counted again (n = $n)" test "$n" -eq 5

# A start inside a session that is already locked.
terminate
check "SIGTERM ends the program (status $status)" test "$status" -eq 0 -- appState
kill "$STANDINS" 2> /dev/null
wait "$STANDINS" 2> /dev/null
standIns --locked
launch again
if awaitReady "the program starts inside the locked session"; then
  check "a start while locked: the hello says locked" \
    saved '.hello.visibility.visible == false and (.hello.visibility.reasons | index("locked"))' \
    -- savedValue .hello.visibility
  n=$(typed)
  check "typing on the lock screen after that start sends no onKeys (n = $n)" test "$n" -eq 0
  hint false
  await "the unlock reaches the page" 5 unlocked -- savedValue .visibility
  n=$(typed)
  check "after the unlock typing is counted (n = $n)" test "$n" -eq 5
  terminate
fi
