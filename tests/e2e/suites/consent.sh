# shellcheck shell=bash
# Keys are counted only after the user's yes ("perm.request"): a fresh start counts nothing, the yes
# starts the counting, a restart keeps it and deleting the file that holds it withdraws it.
startDesktop
useBundle "$ROOT/tests/e2e/bundles/consent"
CONSENT=$XDG_CONFIG_HOME/brindlow/input-consent

# pressPet PHASE: a press on the pet's hit area, after which the page saves PHASE.
pressPet() {
  xdotool mousemove 350 250 mousemove_relative 1 1
  waitFor 3 pointerOn "$(petWindow)" || return
  xdotool click 1
  waitFor 10 saved ".phase == \"$1\""
}
typeKeys() {
  xdotool type --delay 150 "$1"
  sleep 1.5  # a batch is flushed 0.1 s (1 s while hidden) after its first key
}

launch fresh
awaitReady "the page reaches its ready phase" || finish
check "a fresh start reports listen access notGranted, never asked" \
  saved '.hello.permission == {input: "notGranted", asked: false}' -- savedValue .hello.permission
check "no consent file before the yes" test ! -e "$CONSENT"
typeKeys hello
if await "a press on the pet reaches the page" 0 pressPet click1 -- savedValue .phase; then
  check "keys typed before the yes send no onKeys" saved '.clicks[0].onKeys == 0 and .clicks[0].keys == 0' \
    -- savedValue '.clicks[0]'
  grantStored() { saved '.clicks[0].request == {input: "granted", asked: true}' && test -s "$CONSENT"; }
  check "perm.request answers granted and stores the yes in $CONSENT" grantStored -- ls -l "$CONSENT"
fi
# The permission's next poll (2 s) reports the grant, which starts the counter; the page keeps what
# it hears to itself until the next press, so this wait is a stretch of time.
sleep 2.5
typeKeys hello
if await "a second press on the pet reaches the page" 0 pressPet click2 -- savedValue .phase; then
  check "after perm.request typing sends onKeys" saved '.clicks[1].keys == 5 and .clicks[1].onKeys >= 1' \
    -- savedValue '.clicks[1]'
  check "the page hears of the grant (onPermission)" saved '.permissions | any(.input == "granted")' \
    -- savedValue .permissions
fi
terminate

launch again
if awaitReady "the program starts again"; then
  check "a restart keeps the yes" saved '.hello.permission == {input: "granted", asked: true}' -- savedValue .hello.permission
  typeKeys abc
  pressPet click1 && check "keys are counted from the start" saved '.clicks[0].keys == 3' -- savedValue '.clicks[0]'
  rm -f "$CONSENT"
  sleep 1  # a stretch for the withdrawal to be seen: nothing outside shows it
  typeKeys abc
  pressPet click2 && check "deleting the consent file withdraws it: later keys are not counted" \
    saved '.clicks[1].keys == 3' -- savedValue '.clicks[1]'
  terminate
fi
