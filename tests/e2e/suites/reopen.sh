# shellcheck shell=bash
# Launching the program again while it runs: the new instance asks the running one, through the
# session bus, to reopen (a hidden pet shows again, the page is asked for its settings) and leaves.
# Restoring the taskbar entry is the same reopen. The update check from the tray menu, with no
# software centre to take it, says so in the log.
# shellcheck disable=SC2034 # run.sh reads this line: the window managers to run under
E2E_WMS="openbox xfwm4 mutter marco kwin_x11 muffin"

useBundle "$ROOT/tests/e2e/bundles/reopen"
# A software centre installed on this machine (KDE's, brought in with kwin) would take appstream://;
# the user's own associations take them away, as a desktop without one.
mkdir -p "$XDG_CONFIG_HOME"
printf '[Removed Associations]\nx-scheme-handler/appstream=%s\n' \
  "$(grep -l 'x-scheme-handler/appstream' /usr/share/applications/*.desktop 2> /dev/null | xargs -r -n1 basename | tr '\n' ';')" \
  > "$XDG_CONFIG_HOME/mimeapps.list"
startDesktop
launch brindlow
awaitReady "the page reaches its ready phase" || finish

settings() { jq '[.menus[] | select(. == "settings")] | length' "$SAVE" 2> /dev/null || echo 0; }
settingsAsked() { [ "$(settings)" -ge "$1" ]; }
# askedOnce N: the page was asked for its settings N times, and no more came in the second after.
askedOnce() {
  waitFor 10 settingsAsked "$1" || return
  sleep 1  # a second request would come at once; that none comes shows only over a stretch of time
  test "$(settings)" -eq "$1"
}
secondLeft() { [ "$second" -eq 0 ] && alive "$APP"; }

runSecond second 20
check "a second launch exits with status 0 (status $second) and the first keeps running" secondLeft \
  -- tail -3 "$WORK/second.err"
check "the second instance says it leaves" grep -q 'already running, quitting$' "$WORK/second.err" -- cat "$WORK/second.err"
check "the running page is asked once for its settings" askedOnce 1 -- savedValue .menus

# The tray menu, as a panel reads it from the bus (the indicator's exported menu).
MENU_PATH=/org/ayatana/NotificationItem/io_github_brindlow_Brindlow/Menu
menuItem() {  # menuItem LABEL-PATTERN: the id of the tray menu item whose label matches
  gdbus call --session --dest io.github.brindlow.Brindlow --object-path "$MENU_PATH" \
    --method com.canonical.dbusmenu.GetLayout -- 0 -1 '["label"]' 2> /dev/null |
    grep -oE "\([0-9]+, \{'label': <'[^']*'>" | grep -E "'($1)" | head -1 | sed -E 's/^\(([0-9]+),.*/\1/'
}
menuClick() {  # menuClick LABEL-PATTERN
  local id
  id=$(menuItem "$1")
  [ -n "$id" ] && gdbus call --session --dest io.github.brindlow.Brindlow --object-path "$MENU_PATH" \
    --method com.canonical.dbusmenu.Event -- "$id" clicked '<"">' 0 > /dev/null
}
petGone() { not petWindow; }
hideFromMenu() { waitFor 10 petWindow && menuClick 'Hide for an Hour|menu.hideHour' && waitFor 10 petGone; }
menuState() { echo "menu item: '$(menuItem 'Hide for an Hour|menu.hideHour')', pet: '$(petWindow)'"; }

if check "the tray menu hides the pet" hideFromMenu -- menuState; then
  runSecond third 20
  check "a second launch while the pet is hidden exits with status 0 (status $second)" secondLeft \
    -- tail -3 "$WORK/third.err"
  expect "and shows the pet again" 10 petWindow -- petFrames
  check "and the page is asked once more for its settings" askedOnce 2 -- savedValue .menus
fi

# With no tray to show the item, the taskbar entry comes 4 s after the start (the Dock-icon fallback);
# restoring it from the taskbar is the same reopen, and it goes back to the taskbar.
taskbarEntry() {
  xdotool search --name '^Brindlow$' 2> /dev/null | while read -r w; do
    xprop -id "$w" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN && echo "$w"
  done | head -1
}
entryShown() { [ -n "$(taskbarEntry)" ]; }
beforeEntry=$(settings)
if await "the taskbar entry is shown when there is no tray" 10 entryShown -- ourTopLevels; then
  # The manager's own steps while it maps the entry minimised are no restore (KWin 6 shows it for a moment).
  check "the entry's appearance asks the page nothing" askedOnce "$beforeEntry" -- savedValue .menus
  before=$(settings)
  xdotool windowactivate "$(taskbarEntry)" 2> /dev/null
  check "restoring the taskbar entry asks the page once for its settings" askedOnce $((before + 1)) -- savedValue .menus
  expect "and the entry goes back to the taskbar" 5 entryShown -- ourTopLevels
fi

if await "the tray menu has the update check" 0 menuClick 'Check for Updates|menu.update'; then
  expect "an update check with nothing to take appstream:// says so in the log" \
    10 grep -q '^io.github.brindlow.Brindlow: update: no program opens appstream://io.github.brindlow.Brindlow$' \
    "$APP_ERR" -- grep -i 'update\|appstream' "$APP_ERR"
fi

terminate
flushed() { [ "$status" -eq 0 ] && saved '.phase == "flushed"'; }
check "the first instance still quits through the page's flush (status $status)" flushed -- appState
