# shellcheck shell=bash
# The tray item is seen where the desktop has a StatusNotifier host and where it has only an XEmbed
# tray, so the taskbar-entry fallback stays off in both; with neither it switches on. Over the session
# bus the item carries its name as ToolTip and its menu the items' shortcuts.
startDesktop
export BRINDLOW_RESOURCES=$ROOT/tests/e2e/bundles/tray
DEFAULTS=$XDG_CONFIG_HOME/brindlow/defaults.json
dockIconOn() { [ -f "$DEFAULTS" ] && jq -e '."prefs.dockIcon" == true' "$DEFAULTS" > /dev/null 2>&1; }
noDockIcon() { ! dockIconOn; }
# The taskbar entry is a managed window of its own, titled "Brindlow".
taskbarEntry() {
  for w in $(xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*'); do
    xprop -id "$w" WM_NAME 2> /dev/null | grep -q '= "Brindlow"$' && return 0
  done
  return 1
}
noTaskbarEntry() { ! taskbarEntry; }

# startApp NAME: launches and waits for the page; the fallback check runs 4 s after the start.
startApp() {
  launch "$1"
  awaitReady "$1: the page reaches its ready phase" || finish
}
stopApp() {
  terminate
  rm -f "$SAVE"
}
defaults() { cat "$DEFAULTS"; }
# That the fallback stays off shows only over a stretch of time: the check runs 4 s after the start.
fallbackDecided() { sleep 5; }

# ---- A StatusNotifierWatcher stand-in on the session bus
/usr/bin/python3 "$ROOT/tests/e2e/bundles/tray/watcher.py" "$WORK/items" > "$WORK/watcher.log" 2>&1 &
WATCHER=$!
PIDS+=($WATCHER)
await "the watcher stand-in owns its name" 10 test -f "$WORK/items.owned" -- tail -3 "$WORK/watcher.log"
startApp watched
if expect "the item registers with the watcher" 10 test -s "$WORK/items" -- tail -3 "$WORK/watcher.log"; then
  read -r NAME OBJ < "$WORK/items"
  echo "# tray: the item is $NAME $OBJ"
  MENU=$(gdbus call --session --dest "$NAME" --object-path "$OBJ" \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem Menu | sed -n "s/.*objectpath '\([^']*\)'.*/\1/p")
  layout() { gdbus call --session --dest "$NAME" --object-path "$MENU" --method com.canonical.dbusmenu.GetLayout -- 0 -1 '[]'; }
  menuHolds() { layout > "$WORK/layout" && grep -q "Tray Tester · Lv 4" "$WORK/layout" && grep -q "Today: 42 keys · 7 cells" "$WORK/layout"; }
  expect "its exported menu ($MENU) holds the page's status lines" 10 menuHolds -- cat "$WORK/layout"
  # The tooltip is the item's name, "app.name" of the string table, also among all properties.
  label() { sed -n "s/^\"$1\" = \"\\(.*\\)\";\$/\\1/p" "$BRINDLOW_RESOURCES/en.lproj/Localizable.strings"; }
  appName=$(label app.name)
  property() {  # property METHOD [NAME]: Get or GetAll of the item's properties
    gdbus call --session --dest "$NAME" --object-path "$OBJ" --method "org.freedesktop.DBus.Properties.$1" \
      org.kde.StatusNotifierItem ${2:+"$2"}
  }
  check "its ToolTip carries the name $appName" grep -qF "'$appName'" <(property Get ToolTip) -- property Get ToolTip
  check "and GetAll lists it beside the library's own properties" \
    grep -qF "'ToolTip': <('', @a(iiay) [], '$appName', '')>" <(property GetAll) -- property GetAll
  # Three items have key equivalents, exported as their shortcuts; no other item has one.
  shortcuts() { /usr/bin/python3 "$ROOT/tests/e2e/tools/menu-items.py" "$NAME" "$MENU" | awk -F'\t' '$2 != ""'; }
  expected=$(printf '%s\tControl+o\n%s\tControl+comma\n%s\tControl+q' "$(label menu.wardrobe)" "$(label menu.settings)" \
    "$(label menu.quit)")
  check "the exported items carry the shortcuts Control+o, Control+comma and Control+q" \
    test "$(shortcuts)" = "$expected" -- shortcuts
fi
fallbackDecided
check "registered with a host, no taskbar entry (prefs.dockIcon stays false)" noDockIcon -- defaults
check "and no taskbar entry window" noTaskbarEntry
stopApp
# The exported menu was rebuilt for each status: its key groups outlive every rebuild.
check "no GLib criticals while the menu was rebuilt" not grep CRITICAL "$WORK/watched.err"
kill "$WATCHER"
wait "$WATCHER" 2> /dev/null

# ---- Only an XEmbed tray
trayer --edge top --align right --widthtype request --height 24 --SetDockType true --expand false \
  > "$WORK/trayer.log" 2>&1 &
TRAYER=$!
PIDS+=($TRAYER)
await "trayer starts" 10 xdotool search --class trayer -- tail -3 "$WORK/trayer.log"
startApp embedded
trayTree() { for w in $(xdotool search --class trayer); do xwininfo -id "$w" -tree; done; }
embeddedInTray() { trayTree | grep -qi brindlow; }
expect "the tray embeds the icon" 10 embeddedInTray -- trayTree
fallbackDecided
check "embedded in a tray, no taskbar entry (prefs.dockIcon stays false)" noDockIcon -- defaults
check "no taskbar entry window is mapped" noTaskbarEntry
stopApp
kill "$TRAYER"
wait "$TRAYER" 2> /dev/null

# ---- Neither: the item cannot be seen, so the taskbar entry switches on once
startApp bare
expect "with neither a host nor a tray the taskbar entry switches on after 4 s" 8 dockIconOn -- defaults
expect "and its taskbar entry window appears" 5 taskbarEntry -- ourTopLevels
stopApp
