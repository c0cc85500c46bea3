# shellcheck shell=bash
# A real install into a temporary prefix: the program, its resources and page, the menu entry, the
# icon and the software centre's metainfo land in their XDG places and validate; the entry speaks the
# program's five languages; the desktop finds the entry and starts the installed program through it,
# which runs the installed page from the prefix and whose taskbar entry the menu entry names; "Open at
# Login" names the installed program; `make uninstall` then leaves the prefix as it was. The taskbar
# entry stays minimised under each manager, under mutter the way GNOME does it (the hidden state,
# WM_STATE left normal).
# shellcheck disable=SC2034 # run.sh reads this line: the window managers to run under
E2E_WMS="openbox xfwm4 mutter marco kwin_x11 muffin"
startDesktop

APP_ID=io.github.brindlow.Brindlow
BUILD_DIR=$(dirname "$BIN")
PREFIX=$WORK/prefix
SHARE=$PREFIX/share
# cmake --install rewrites the build folder's install_manifest.txt and install_directories.txt, which
# `make uninstall` reads: the user's own are put back when the suite ends.
records=(install_manifest.txt install_directories.txt)
for r in "${records[@]}"; do [ -f "$BUILD_DIR/$r" ] && cp "$BUILD_DIR/$r" "$WORK/user-$r"; done
restoreRecords() {
  for r in "${records[@]}"; do
    if [ -f "$WORK/user-$r" ]; then mv "$WORK/user-$r" "$BUILD_DIR/$r"; else rm -f "$BUILD_DIR/$r"; fi
  done
}
trap 'restoreRecords; cleanup' EXIT
# A folder that was there before the install stays after the uninstall, even empty.
mkdir -p "$SHARE/applications"
installed=0
check "cmake --install into a temporary prefix" cmake --install "$BUILD_DIR" --prefix "$PREFIX" || installed=$?
[ "$installed" -eq 0 ] || finish

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
check "the program in bin/, the resources and the page in share/brindlow/" \
  test -x "$PREFIX/bin/brindlow" -a -f "$SHARE/brindlow/web/index.html" -a -f "$SHARE/brindlow/links.json" \
  -a -d "$SHARE/brindlow/en.lproj" -a -d "$SHARE/brindlow/icons" -- ls -R "$PREFIX/bin" "$SHARE/brindlow"
infoIsBuilt() {
  jq -e --arg v "$version" '.CFBundleShortVersionString == $v and (.CFBundleVersion | test("^[0-9]+$"))' \
    "$SHARE/brindlow/info.json"
}
check "info.json with the version ($version) and a build number" infoIsBuilt
entry=$SHARE/applications/$APP_ID.desktop
entryNamesInstalled() {
  grep -qx "Exec=$PREFIX/bin/brindlow" "$entry" && grep -qx "Icon=$APP_ID" "$entry" &&
    ls "$SHARE"/icons/hicolor/*/apps/$APP_ID.*
}
check "the menu entry names the installed program and an installed icon" entryNamesInstalled -- cat "$entry"
# desktop-file-validate (desktop-file-utils) prints its findings and still exits 0 on hints: any line
# is a failure.
entryValid() { desktop-file-validate "$entry" && [ -z "$(desktop-file-validate "$entry")" ]; }
check "the menu entry validates" entryValid
metainfo=$SHARE/metainfo/$APP_ID.metainfo.xml
check "the metainfo validates (appstreamcli from appstream)" appstreamcli validate --no-net "$metainfo"
metainfoLaunches() {
  grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$metainfo" && not grep project_license "$metainfo"
}
check "the metainfo launches the installed menu entry and names no license of the project" metainfoLaunches \
  -- grep 'launchable' "$metainfo"

# The entry in each language of the program, as the desktop reads it: the name is the program's own
# ("app.name" of its string table), the generic name and comment are translated.
resourceText() {  # resourceText LANG KEY
  sed -n "s/^\"$2\" = \"\(.*\)\";$/\1/p" "$ROOT/resources/$1.lproj/Localizable.strings"
}
entryAs() {  # entryAs LANG: name|generic name|comment as GLib reads them under that language
  LANGUAGE=$1 LC_ALL=C.UTF-8 /usr/bin/python3 -c '
import sys
from gi.repository import Gio
e = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])
print("|".join([e.get_name(), e.get_generic_name() or "", e.get_description() or ""]))' "$entry"
}
english=$(entryAs en)
for lang in ko ja es pt; do
  read -r seen < <(entryAs "$lang")
  IFS='|' read -r name generic comment <<< "$seen"
  IFS='|' read -r _ englishGeneric englishComment <<< "$english"
  check "the entry in $lang: $seen" test "$name" = "$(resourceText "$lang" app.name)" -a -n "$generic" \
    -a "$generic" != "$englishGeneric" -a -n "$comment" -a "$comment" != "$englishComment" -- echo "in English: $english"
done

# The desktop's view of the prefix, and the installed program on its own resources.
export XDG_DATA_DIRS=$SHARE:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}
unset BRINDLOW_RESOURCES
busPid() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID "string:$APP_ID" 2> /dev/null | awk '/uint32/ {print $2}'
}
# With the taskbar entry on, so that its window class can be compared with the menu entry's.
mkdir -p "$XDG_CONFIG_HOME/brindlow"
echo '{"prefs.dockIcon": true}' > "$XDG_CONFIG_HOME/brindlow/defaults.json"
gtk-launch "$APP_ID" > "$WORK/menu.out" 2> "$WORK/menu.err"
launched=$?
busOwned() { [ -n "$(busPid)" ]; }
if await "gtk-launch $APP_ID starts the installed program (status $launched)" 15 busOwned -- tail -3 "$WORK/menu.err"; then
  APP=$(busPid) APP_ERR=$WORK/menu.err
  PIDS+=("$APP")
  exe() { readlink "/proc/$APP/exe"; }
  check "started through its menu entry, it is the installed program" test "$(exe)" = "$PREFIX/bin/brindlow" -- exe
  # The sample page places the pet on the bottom of the screen after its hello: the panel shows only then.
  onFloor() { PET=$(petWindow) && [ "$(geometryOf "$PET" | cut -d, -f2)" = 616 ]; }
  expect "the installed page says hello and stands the pet on the screen bottom" 30 onFloor -- petFrames
  # The taskbar entry's WM_CLASS is "instance", "class".
  entryClass() { local w; w=$(entryWindow) && xprop -id "$w" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p'; }
  classNamed() { local c; c=$(entryClass) && grep -qx "StartupWMClass=$c" "$entry"; }
  classes() { echo "the entry's window: $(entryClass)"; grep StartupWMClass "$entry"; }
  expect "StartupWMClass names the taskbar entry's window class" 10 classNamed -- classes
  # Minimised as the manager says it: WM_STATE iconic, or (GNOME's way) the hidden state.
  entryMinimised() {
    local w
    w=$(entryWindow) && { xprop -id "$w" WM_STATE | grep -q 'window state: Iconic' ||
      xprop -id "$w" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }
  }
  entryStates() { local w; w=$(entryWindow) && xprop -id "$w" WM_STATE _NET_WM_STATE; }
  expect "the taskbar entry is minimised, not a window on the desktop" 5 entryMinimised -- entryStates
  # Not a child of this shell: there is no exit status to read, only that it ends.
  kill -TERM "$APP"
  savedOnExit() { waitFor 20 appGone && saved '.v == 1 and (.day | length) == 10'; }
  check "SIGTERM ends it after the installed page saved its game" savedOnExit -- appState
fi

# "Open at Login" from the installed program: its autostart entry starts the installed program.
rm -f "$SAVE"
export BRINDLOW_RESOURCES=$ROOT/tests/e2e/bundles/install
BIN=$PREFIX/bin/brindlow
launch login
autostart=$XDG_CONFIG_HOME/autostart/$APP_ID.desktop
if awaitReady "the installed program starts on the install page"; then
  check "prefs.set turns launchAtLogin on" saved '.prefs.launchAtLogin == true' -- savedValue .prefs
  autostartNamesInstalled() {
    grep -qx "Exec=$PREFIX/bin/brindlow" "$autostart" && grep -qx "TryExec=$PREFIX/bin/brindlow" "$autostart"
  }
  check "the autostart entry names the installed program" autostartNamesInstalled -- cat "$autostart"
  check "the autostart entry validates" desktop-file-validate "$autostart"
  terminate
fi

# `make uninstall` from the build folder: nothing of ours is left, not even an empty folder, and the
# folder that was there before stays.
make -C "$ROOT" --no-print-directory uninstall BUILD="$BUILD_DIR" > "$WORK/uninstall.log" 2>&1
left=$(cd "$PREFIX" && find . -mindepth 1 | sort | tr '\n' ' ')
check "make uninstall leaves only the folder that was there before (left: $left)" \
  test "$left" = "./share ./share/applications " -- tail -3 "$WORK/uninstall.log"
