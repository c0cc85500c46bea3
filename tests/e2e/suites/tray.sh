# shellcheck shell=bash
# The tray item is seen where the desktop has a StatusNotifier host and where it has only an XEmbed
# tray, so the taskbar-entry fallback stays off in both; with neither it switches on. Over the session
# bus the item carries its name as ToolTip and its menu the items' shortcuts; the XEmbed icon shows the
# name on hover. Under a real panel (xfce4-panel with its systray plugin) the menu stays open while
# keys are counted and its status lines change; a panel that starts late takes the taskbar entry back;
# a panel that goes while its menu is open leaves the program and the pet's menu, and one that comes
# back gets the item again. A notification daemon started after the program shows a hint's markup
# characters as they are, with the paw as its icon. MATE's panel draws the item too.
startDesktop
useBundle "$ROOT/tests/e2e/bundles/tray"
DEFAULTS=$XDG_CONFIG_HOME/brindlow/defaults.json
dockIconOn() { [ -f "$DEFAULTS" ] && jq -e '."prefs.dockIcon" == true' "$DEFAULTS" > /dev/null 2>&1; }
noDockIcon() { ! dockIconOn; }
# The taskbar entry is a managed window of its own.
taskbarEntry() { entryWindow > /dev/null; }
noTaskbarEntry() { ! taskbarEntry; }
# popupMenu CLASS: a menu of that program (the panel's plugin, or ours) is open on the screen.
popupMenu() {
  local w
  for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
    xwininfo -id "$w" | grep -q IsViewable && xprop -id "$w" _NET_WM_WINDOW_TYPE 2> /dev/null | grep -q POPUP_MENU &&
      xprop -id "$w" WM_CLASS 2> /dev/null | grep -qi "$1" && return 0
  done
  return 1
}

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
  # A host that calls Activate on a left click (LXQt's panel) gets the menu, as a left click elsewhere.
  activate() { gdbus call --session --dest "$NAME" --object-path "$OBJ" --method org.kde.StatusNotifierItem.Activate 10 10; }
  check "Activate is answered" activate -- activate
  expect "and opens the item's menu at the pointer" 5 popupMenu brindlow
  xdotool key Escape
  expect "Escape closes it" 5 not popupMenu brindlow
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
# The pointer over the embedded icon shows the item's name as its tooltip, a window of the program's.
iconWindow() { trayTree | grep -i brindlow | grep -o '0x[0-9a-f]*' | head -1; }
tooltipShown() {
  local w
  for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
    xwininfo -id "$w" | grep -q IsViewable && xprop -id "$w" _NET_WM_WINDOW_TYPE 2> /dev/null | grep -q TOOLTIP &&
      xprop -id "$w" WM_CLASS 2> /dev/null | grep -qi brindlow && return 0
  done
  return 1
}
if icon=$(iconWindow) && [ -n "$icon" ]; then
  read -r ix iy < <(xwininfo -id "$icon" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
  xdotool mousemove $((ix + 8)) $((iy + 8)) sleep 0.2 mousemove $((ix + 10)) $((iy + 10))
  expect "hovering the XEmbed icon shows its tooltip" 5 tooltipShown -- ourTopLevels
  import -window root "png24:$WORK/trayer.png"
  xdotool mousemove 640 700
fi
fallbackDecided
check "embedded in a tray, no taskbar entry (prefs.dockIcon stays false)" noDockIcon -- defaults
check "no taskbar entry window is mapped" noTaskbarEntry
stopApp
# GDK pairs each map of a top level with an unmap before it; the tray maps the icon first.
check "no GLib criticals with the XEmbed icon" not grep CRITICAL "$WORK/embedded.err"
kill "$TRAYER"
wait "$TRAYER" 2> /dev/null

# ---- Neither: the item cannot be seen, so the taskbar entry switches on once
startApp bare
expect "with neither a host nor a tray the taskbar entry switches on after 4 s" 8 dockIconOn -- defaults
expect "and its taskbar entry window appears" 5 taskbarEntry -- ourTopLevels
# The entry's icon is the application's (orange with a green ground), not the toolkit's generic one.
near() {  # near "r,g,b,a" R G B: within 24 of each channel, opaque
  local r g b a
  IFS=, read -r r g b a <<< "$1"
  [ "${a:-0}" -gt 200 ] && [ $((r - $2)) -le 24 ] && [ $(($2 - r)) -le 24 ] && [ $((g - $3)) -le 24 ] &&
    [ $(($3 - g)) -le 24 ] && [ $((b - $4)) -le 24 ] && [ $(($4 - b)) -le 24 ]
}
entryIcon() { "$ROOT/tests/e2e/tools/wm-icon.py" "$(entryWindow)" 0.1,0.35 0.5,0.86; }
entryIconIsOurs() {
  local colours
  mapfile -t colours < <(entryIcon)
  near "${colours[0]:-}" 230 99 27 && near "${colours[1]:-}" 124 196 85
}
check "the taskbar entry's icon is the application's" entryIconIsOurs -- entryIcon
# An XEmbed tray that starts now embeds the icon and takes the automatic entry back.
trayer --edge top --align right --widthtype request --height 24 --SetDockType true --expand false \
  > "$WORK/trayer-late.log" 2>&1 &
TRAYER=$!
PIDS+=($TRAYER)
expect "a tray started later embeds the icon" 10 embeddedInTray -- trayTree
expect "and the taskbar entry goes" 5 noTaskbarEntry -- ourTopLevels
check "prefs.dockIcon is false again" noDockIcon -- defaults
stopApp
kill "$TRAYER"
wait "$TRAYER" 2> /dev/null

# ---- A real panel: xfce4-panel with its systray plugin, which hosts StatusNotifier items (and owns
# the watcher's name) and XEmbed icons
mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml" "$XDG_CONFIG_HOME/brindlow"
cp "$ROOT/tests/e2e/bundles/tray/xfce4-panel.xml" "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/"
: > "$XDG_CONFIG_HOME/brindlow/input-consent"  # keys are counted
PANEL=""
startPanel() {
  xfce4-panel --sm-client-disable >> "$WORK/panel.log" 2>&1 &
  PANEL=$!
  PIDS+=($PANEL)
}
# The panel and its plugins' processes (the systray plugin runs in one of its own), as a crash takes them.
stopPanel() {
  local pids
  pids="$PANEL $(pgrep -P "$PANEL")"
  # shellcheck disable=SC2086 # several ids
  kill -KILL $pids 2> /dev/null
  for p in $pids; do wait "$p" 2> /dev/null; done
}
watcherItems() {
  gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>&1
}
itemOnPanel() { watcherItems | grep -q io_github_brindlow_Brindlow; }
panelMenu() { popupMenu wrapper; }
# staysShown SECONDS COMMAND...: COMMAND holds at every look, one every 50 ms, for SECONDS.
staysShown() {
  local seconds=$1 end looks=0
  shift
  end=$((${EPOCHREALTIME/./} + seconds * 1000000))
  while [ "${EPOCHREALTIME/./}" -lt "$end" ]; do
    "$@" || { echo "gone at look $looks"; return 1; }
    looks=$((looks + 1))
    sleep 0.05
  done
  echo "$looks looks"
}
# The item's exported menu, as the panel reads it.
exportedLayout() {
  gdbus call --session --dest io.github.brindlow.Brindlow --object-path /org/ayatana/NotificationItem/io_github_brindlow_Brindlow/Menu \
    --method com.canonical.dbusmenu.GetLayout -- 0 -1 '["label"]' 2>&1
}
todayLine() { exportedLayout | grep -o "Today: [0-9]* keys"; }
todayCounts() { [ "$(todayLine)" = "Today: $((42 + $(jq .keys "$SAVE"))) keys" ] && [ "$(jq .keys "$SAVE")" -gt 0 ]; }
panelIcon() { xdotool mousemove 15 15 sleep 0.2 click 1; }  # the only item, first on the panel at the top left
# onPet: the pointer over the pet, which takes it once its hit area is under the pointer.
onPet() {
  xdotool mousemove 640 400 mousemove_relative 1 1
  await "the pet takes the pointer over its hit area" 3 pointerOn "$(petWindow)" -- pointerWindow
}

startPanel
await "the panel's watcher starts" 20 watcherItems -- tail -3 "$WORK/panel.log"
startApp paneled
expect "the panel hosts the item" 10 itemOnPanel -- watcherItems
fallbackDecided
check "hosted by the panel, no taskbar entry (prefs.dockIcon stays false)" noDockIcon -- defaults
sleep 1  # the panel draws the item once it has its icon
panelIcon
if expect "a click on the item opens its menu on the panel" 5 panelMenu -- ourTopLevels; then
  # Keys go on being typed while the menu is open: each batch counted brings a new status.
  (for _ in 1 2 3 4 5 6; do xdotool type --delay 40 abcdef; sleep 0.4; done) &
  TYPIST=$!
  check "the menu stays open, looked at every 50 ms, while keys are counted" staysShown 4 panelMenu
  wait "$TYPIST"
  check "the page sent a new status for the keys (statuses $(savedValue .statuses))" saved '.statuses >= 3 and .keys > 0'
  todaySeen() { echo "$(todayLine), keys counted: $(savedValue .keys)"; }
  expect "and the open menu's status line counts them" 5 todayCounts -- todaySeen
  import -window root "png24:$WORK/panel-menu.png"
  check "the menu is still open" panelMenu

  # ---- The panel goes while its menu is open, and comes back
  stopPanel
  sleep 1
  check "the program keeps running when the panel goes" alive "$APP" -- appState
  onPet
  xdotool click 3
  expect "the pet's own menu opens from a right click (menu.context)" 5 popupMenu brindlow -- savedValue .contextMenus
  xdotool key Escape
  expect "Escape closes it" 5 not popupMenu brindlow
  startPanel
  expect "the restarted panel hosts the item again" 15 itemOnPanel -- watcherItems
fi

# ---- A notification daemon started after the program (dunst with Debian's configuration)
dunst -conf /etc/xdg/dunst/dunstrc > "$WORK/dunst.log" 2>&1 &
DUNST=$!
PIDS+=($DUNST)
notificationsOwned() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.Notifications | grep -q true
}
await "dunst owns the notifications name" 10 notificationsOwned -- tail -3 "$WORK/dunst.log"
sleep 1  # the program asks the new daemon what it reads
onPet
xdotool click 1
expect "a click on the pet shows a hint" 5 sh -c '[ "$(dunstctl count displayed)" -ge 1 ]' -- tail -3 "$WORK/dunst.log"
import -window root "png24:$WORK/hint.png"
dunstctl close-all
history() { dunstctl history; }
check "dunst shows the hint's characters as they are (escaped for its markup)" \
  grep -qF '"if a &lt; b &amp; c &gt; d then &lt;i&gt;go&lt;/i&gt;"' <(history) -- history
check "and finds its icon, the paw" grep -q '"data" : "/.*/brindlow-paw-symbolic.svg"' <(history) -- history
check "dunst found no fault with the icon" not grep -i "no icon found" "$WORK/dunst.log"
stopApp

# ---- A panel that starts after the program: the taskbar entry the fallback switched on goes again
stopPanel
rm -f "$DEFAULTS"
startApp late
expect "without a panel the taskbar entry switches on after 4 s" 8 dockIconOn -- defaults
expect "and its window appears" 5 taskbarEntry -- ourTopLevels
startPanel
expect "the late panel hosts the item" 20 itemOnPanel -- watcherItems
expect "the taskbar entry goes" 5 noTaskbarEntry -- ourTopLevels
check "prefs.dockIcon is false again and the automatic mark cleared" \
  jq -e '."prefs.dockIcon" == false and ."prefs.dockIconAuto" != true' "$DEFAULTS" -- defaults
stopApp
check "no GLib criticals under the panel" not grep CRITICAL "$WORK/paneled.err" "$WORK/late.err"

# ---- MATE's panel: its notification area draws an item's label in place of its icon, and nothing for
# an empty one, so the item has no label while it has no title
stopPanel
mate-panel > "$WORK/mate-panel.log" 2>&1 &
PIDS+=($!)
await "mate-panel's notification area owns the watcher" 30 watcherItems -- tail -3 "$WORK/mate-panel.log"
# darkPixels NAME: how many pixels of the top panel's right part (the notification area and the
# clock) in $WORK/NAME.png are dark, as the paw is.
darkPixels() { convert "$WORK/$1.png" -crop 380x24+900+0 -colorspace gray -threshold 35% -format "%[fx:round(w*h*(1-mean))]" info:; }
sleep 2  # the panel draws its clock
import -window root "png24:$WORK/mate-before.png"
startApp mate
expect "MATE's panel lists the item" 10 itemOnPanel -- watcherItems
pawDrawn() {
  import -window root "png24:$WORK/mate.png"
  [ $(($(darkPixels mate) - $(darkPixels mate-before))) -ge 120 ]
}
pawSeen() { echo "dark pixels before: $(darkPixels mate-before), now: $(darkPixels mate)"; }
expect "and draws it: the paw's dark pixels appear in its notification area" 10 pawDrawn -- pawSeen
stopApp
