# Shared harness of the end-to-end suites, sourced by run.sh inside one suite's private session bus.
# A suite gets: WORK (its own folder), SAVE, DISPLAY of its own Xvfb with a window manager and a
# compositor (WM names it once startDesktop ran), XDG_* folders under WORK, and the helpers below.
# It reports with check, expect and await (or pass and fail); every wait is on a condition.
# shellcheck shell=bash

PIDS=()
E2E_XSERVER=()
passed=0
failed=0

pass() { passed=$((passed + 1)); echo "ok - ${SUITE:-}${SUITE:+: }$1"; }
# fail NAME [DETAIL...]: each line of each DETAIL goes under the verdict as a diagnostic.
fail() {
  failed=$((failed + 1))
  echo "not ok - ${SUITE:-}${SUITE:+: }$1"
  shift
  local detail line
  for detail in "$@"; do
    while IFS= read -r line; do echo "#   $line"; done <<< "$detail"
  done
}

# The verdicts. A condition is a command (often a function of the suite) that holds when it exits 0;
# after its arguments may come -- and a command whose output shows what the condition looked at.
#   check NAME CONDITION... [-- SHOW...]              one look, now
#   expect NAME SECONDS CONDITION... [-- SHOW...]     waits up to SECONDS for the condition
#   await NAME SECONDS CONDITION... [-- SHOW...]      a step the checks after it need: silent when it
#                                                     comes (no verdict), a failure when not
# On failure the report says what was looked for, what SHOW printed after the wait and the
# condition's own output (standard output and error) with its exit status, from its last try.
# Conditions run in the suite's shell: the harness's own locals start with _ so that a condition reads
# the suite's variables (status, second, ...), not the harness's.
check() { local _name=$1; shift; verdict pass "$_name" 0 "$@"; }
expect() { verdict pass "$@"; }
await() { verdict : "$@"; }
verdict() {  # verdict ON-SUCCESS NAME SECONDS CONDITION... [-- SHOW...]
  local _onSuccess=$1 _name=$2 _seconds=$3 _condition=() _show=() _status
  shift 3
  while [ $# -gt 0 ] && [ "$1" != -- ]; do _condition+=("$1"); shift; done
  [ $# -gt 0 ] && shift && _show=("$@")
  local _out
  _out=$(mktemp "$WORK/.poll.XXXXXX")
  if poll "$_out" "$_seconds" "${_condition[@]}"; then
    rm -f "$_out"
    "$_onSuccess" "$_name"
    return 0
  else
    _status=$?
  fi
  local _looked="checked"
  [ "$_seconds" != 0 ] && _looked="waited $_seconds s for"
  local _lines=("$_looked: $(squeeze "${_condition[*]}")")
  if [ ${#_show[@]} -gt 0 ]; then
    local _seen
    _seen=$("${_show[@]}" 2>&1)
    if [[ $_seen == *$'\n'* ]]; then _lines+=("seen after it:" "$(sed 's/^/  /' <<< "$_seen")"); else _lines+=("seen after it: $_seen"); fi
  fi
  if [ -s "$_out" ]; then
    _lines+=("its output (exit status $_status):" "$(tail -n 30 "$_out" | sed 's/^/  /')")
  else
    _lines+=("exit status $_status, no output")
  fi
  rm -f "$_out"
  fail "$_name" "${_lines[@]}"
  return "$_status"
}
squeeze() { printf '%s' "$1" | tr -s ' \n' ' '; }
# poll OUT SECONDS COMMAND...: runs COMMAND until it exits 0 or SECONDS (may be fractional; 0: one
# try) have passed, every 0.1 s, in this shell (so it may set variables). OUT keeps the output of the
# last try; the status is that of the last try.
poll() {
  local _out=$1 _status _whole=${2%%.*} _part=000000
  [[ $2 == *.* ]] && _part=${2#*.}000000
  local _deadline=$((${EPOCHREALTIME/./} + ${_whole:-0} * 1000000 + 10#${_part:0:6}))
  shift 2
  while :; do
    "$@" > "$_out" 2>&1
    _status=$?
    [ "$_status" -eq 0 ] && return 0
    [ "${EPOCHREALTIME/./}" -ge "$_deadline" ] && return "$_status"
    sleep 0.1
  done
}
# waitFor SECONDS COMMAND...: the same wait without a verdict; on timeout the last try's output goes
# to standard error.
waitFor() {
  local _out _status=0
  _out=$(mktemp "$WORK/.poll.XXXXXX")
  poll "$_out" "$@" || { _status=$?; cat "$_out" >&2; }
  rm -f "$_out"
  return "$_status"
}
not() { ! "$@"; }
# A jq test on the file the page wrote; when it does not hold, what the file holds goes to stderr.
saved() {
  [ -f "$SAVE" ] && jq -e "$1" "$SAVE" > /dev/null && return 0
  local _status=$?
  saveDump >&2
  return "$_status"
}
saveDump() {
  if [ -f "$SAVE" ]; then echo "the save file holds: $(jq -c . "$SAVE" 2>&1 | head -c 600)"; else echo "no save file at $SAVE"; fi
}
# savedValue FILTER: the compact value of FILTER in the save file (to show beside a check).
savedValue() { jq -c "$1" "$SAVE" 2>&1 || echo "no save file at $SAVE"; }
alive() { kill -0 "$1" 2> /dev/null; }

cleanup() {
  [ -n "${cleaned:-}" ] && return
  cleaned=1
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[i]}" 2> /dev/null; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2> /dev/null; done
}
trap cleanup EXIT

# A program built with the sanitizers writes each report into WORK (its own stderr may be a suite's
# fixture); a preloaded helper of a suite need not come after the runtime. Builds without them ignore this.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$WORK/sanitizer:verify_asan_link_order=0:detect_leaks=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$WORK/sanitizer:print_stacktrace=1"
# sanitizerReports: a failure for each report the sanitizers wrote.
sanitizerReports() {
  local report
  for report in "$WORK"/sanitizer.*; do
    [ -e "$report" ] || continue
    fail "the sanitizers report nothing (${report##*/})" "$(grep -m 1 -E 'ERROR|runtime error' "$report")" \
      "$(head -n 40 "$report")"
  done
}

# Ends the suite: the counts go to run.sh on the last line.
finish() {
  cleanup
  sanitizerReports
  echo "suite-result $passed $failed"
  exit 0
}

# ownsSelection NAME: whether a client owns the X selection (WM_S0, _NET_WM_CM_S0, ...).
ownsSelection() {
  python3 - "$1" << 'EOF'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGetSelectionOwner.restype = ctypes.c_ulong
d = x.XOpenDisplay(None)
sys.exit(0 if d and x.XGetSelectionOwner(d, x.XInternAtom(d, sys.argv[1].encode(), 0)) else 1)
EOF
}
wmReady() { xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id"; }

# desktopFailed WHAT [DETAIL...]: the desktop did not start; ends the suite. Before the program was
# launched the verdict says "desktop did not start", which is all that .ci/run may start a suite again
# for (a loaded machine can fail the desktop's own start); after it, it is an ordinary failure.
desktopFailed() {
  local what=$1
  shift
  if [ -z "${launched:-}" ]; then fail "desktop did not start: $what" "$@"; else fail "$what" "$@"; fi
  finish
}
# lastWords LOG: the last line of LOG that says what went wrong (else its last line), in one line.
lastWords() {
  local said
  said=$(grep -iE 'error|fail|unable|cannot|can.t|unsupported|not installed|no such|abort' "$1" 2> /dev/null | tail -1)
  [ -n "$said" ] || said=$(grep . "$1" 2> /dev/null | tail -1)
  squeeze "${said:-it said nothing}" | cut -c 1-240
}
# wmNeeds WM LOG: what a window manager that did not start needs, from its own words in LOG.
wmNeeds() {
  local package=$1
  case $1 in kwin_x11) package=kwin-x11 ;; esac
  if grep -q 'Unsupported session type' "$2" 2> /dev/null; then
    echo "it needs --x11 or XDG_SESSION_TYPE=x11"
  elif grep -qiE 'schema .* (is not installed|not found)|No such schema' "$2" 2> /dev/null; then
    case $1 in
      marco) echo "it needs the schemas of the package mate-settings-daemon-common" ;;
      muffin) echo "it needs the schemas of the package cinnamon-settings-daemon" ;;
      *) echo "it needs the package that holds the schema it names" ;;
    esac
  elif grep -qiE 'Could not load the Qt platform plugin|could not connect to display' "$2" 2> /dev/null; then
    echo "it needs QT_QPA_PLATFORM=xcb and the display it was given"
  elif grep -qiE 'command not found|No such file or directory' "$2" 2> /dev/null && ! command -v "$1" > /dev/null; then
    echo "it needs the package $package (make deps-e2e)"
  fi
}

# xServerOwns N PID: the X server PID holds every socket that listens for display N, and the socket file
# is there: a client that reached another server leaving display N would prove nothing.
xServerOwns() {
  local n=$1 pid=$2 inode listening=0
  [ -S "/tmp/.X11-unix/X$n" ] || { echo "no socket /tmp/.X11-unix/X$n"; return 1; }
  local ours
  ours=$(find "/proc/$pid/fd" -lname 'socket:*' -printf '%l\n' 2> /dev/null | tr -dc '0-9\n')
  [ -n "$ours" ] || { echo "cannot read the sockets of the X server $pid"; return 1; }
  while read -r inode; do
    listening=$((listening + 1))
    grep -qx "$inode" <<< "$ours" || { echo "another process listens for display $n (socket $inode)"; return 1; }
  done < <(awk -v a="@/tmp/.X11-unix/X$n" -v f="/tmp/.X11-unix/X$n" '$6 == "01" && ($8 == a || $8 == f) { print $7 }' /proc/net/unix)
  [ "$listening" -gt 0 ] || { echo "nothing listens for display $n"; return 1; }
}

# startDesktop [WM]: Xvfb 1280x800, a window manager and its compositor; returns once both hold their
# selections (a window mapped before the compositor runs gets no alpha channel). WM is one of
#   openbox   openbox with xcompmgr (the default)
#   xfwm4     xfwm4 with its own compositor
#   mutter    mutter --x11, GNOME's compositing window manager
#   marco     marco with its compositor
#   i3        i3 with xcompmgr, tiling, with no bar and so no tray
#   weston    a headless weston (Wayland) with XWayland, which is the display then
#   kwin_x11  KDE Plasma's KWin on X11, compositing with OpenGL (llvmpipe)
#   muffin    Cinnamon's window manager (needs the schemas of cinnamon-settings-daemon)
#   none      neither
# and defaults to E2E_WM (run.sh sets it for each run of a suite), else openbox. When any of it does
# not start, the suite ends with one verdict that says so in the words of what did not start.
startDesktop() {
  WM=${1:-${E2E_WM:-openbox}}
  # startXorgDummy names another X server in E2E_XSERVER.
  local server=("${E2E_XSERVER[@]}")
  # -noreset: a server that resets when its last client leaves refuses the clients that come during
  # the reset, so the window manager that came right after the check's client went found no display
  # ("Unable to open X display", "Failed to open the display").
  [ ${#server[@]} -gt 0 ] || server=(Xvfb -screen 0 1280x800x24 -noreset)
  # The server reports its display on descriptor 4 once it listens; the window manager starts only once
  # a client reaches that server and no other. One that does not get there is replaced once.
  local attempt serverPid n problem
  for attempt in 1 2; do
    : > "$WORK/display"
    "${server[@]}" -displayfd 4 -nolisten tcp 4> "$WORK/display" 2> "$WORK/xvfb.log" &
    serverPid=$!
    PIDS+=("$serverPid")
    waitFor 10 grep -qx '[0-9]\+' "$WORK/display" 2> /dev/null ||
      desktopFailed "${server[0]} reports no display: $(lastWords "$WORK/xvfb.log")" "$(tail -5 "$WORK/xvfb.log")"
    n=$(head -1 "$WORK/display")
    export DISPLAY=:$n
    problem=""
    waitFor 5 xServerOwns "$n" "$serverPid" 2> "$WORK/xserver.check" || problem=$(tail -1 "$WORK/xserver.check")
    [ -z "$problem" ] && { waitFor 5 xprop -root -len 0 WM_NAME > /dev/null 2> "$WORK/xserver.check" || problem=$(tail -1 "$WORK/xserver.check"); }
    [ -z "$problem" ] && break
    [ "$attempt" = 2 ] && desktopFailed "the X server on $DISPLAY takes no client: $problem" "$(tail -5 "$WORK/xvfb.log")"
    kill "$serverPid" 2> /dev/null
    wait "$serverPid" 2> /dev/null
  done
  # What the bus starts for the window manager (a settings daemon) sees this display and these folders.
  dbus-update-activation-environment DISPLAY XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME 2> /dev/null
  local wm=()
  case $WM in
    openbox) wm=(openbox --sm-disable) ;;
    xfwm4) wm=(xfwm4 --replace --compositor=on --vblank=off --sm-client-disable) ;;
    mutter) wm=(mutter --x11 --replace --sm-disable) ;;
    marco) wm=(marco --replace --composite --sm-disable) ;;
    i3)
      # A config of its own: without one i3 starts a bar with a tray, or asks for a config.
      printf '# i3 config file (v4)\nfont pango:monospace 8\n' > "$WORK/i3.config"
      xcompmgr > "$WORK/xcompmgr.log" 2>&1 &
      PIDS+=($!)
      wm=(i3 -c "$WORK/i3.config")
      ;;
    weston)
      # The Xvfb above stays unused: the program's X server is weston's XWayland. --debug lets
      # weston-screenshooter read the screen; no idle time, so the screen never blanks.
      export XDG_RUNTIME_DIR=$WORK/runtime WAYLAND_DISPLAY=wayland-e2e
      mkdir -m 0700 "$XDG_RUNTIME_DIR"
      weston --backend=headless-backend.so --use-pixman --xwayland --socket="$WAYLAND_DISPLAY" --width=1280 \
        --height=800 --idle-time=0 --debug > "$WORK/wm.log" 2>&1 &
      PIDS+=($!)
      waitFor 30 grep -q "xserver listening on display :" "$WORK/wm.log" 2> /dev/null ||
        desktopFailed "weston starts no XWayland: $(lastWords "$WORK/wm.log")" "$(tail -5 "$WORK/wm.log")"
      DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$WORK/wm.log" | head -1)
      export DISPLAY
      dbus-update-activation-environment DISPLAY WAYLAND_DISPLAY XDG_RUNTIME_DIR 2> /dev/null
      return 0
      ;;
    kwin_x11)
      # Two workspaces, as many Plasma desktops have, so the workspace checks run under it too.
      mkdir -p "$XDG_CONFIG_HOME"
      printf '[Desktops]\nNumber=2\nRows=1\n' > "$XDG_CONFIG_HOME/kwinrc"
      # Qt picks Wayland when it can; here it must talk to Xvfb.
      wm=(env QT_QPA_PLATFORM=xcb kwin_x11 --replace)
      ;;
    # Muffin 6.4 refuses a session it cannot tell is X11 ("Unsupported session type"); 5.x ignores this.
    muffin) wm=(env XDG_SESSION_TYPE=x11 muffin --replace --sm-disable) ;;
    none) return 0 ;;
    *) desktopFailed "startDesktop knows no window manager $WM" ;;
  esac
  "${wm[@]}" > "$WORK/wm.log" 2>&1 &
  local wmPid=$!
  PIDS+=("$wmPid")
  wmReadyOrGone() { wmReady || ! alive "$wmPid"; }
  waitFor 30 wmReadyOrGone 2> /dev/null
  if ! wmReady; then
    local how="did not take the screen in 30 s" needs
    alive "$wmPid" || how="ended"
    needs=$(wmNeeds "$WM" "$WORK/wm.log")
    desktopFailed "$WM $how: $(lastWords "$WORK/wm.log")${needs:+ ($needs)}" "$(tail -5 "$WORK/wm.log")"
  fi
  if [ "$WM" = openbox ]; then
    xcompmgr > "$WORK/xcompmgr.log" 2>&1 &
    PIDS+=($!)
  fi
  waitFor 30 ownsSelection _NET_WM_CM_S0 2> /dev/null ||
    desktopFailed "$WM runs no compositor: $(lastWords "$WORK/wm.log")" "$(tail -5 "$WORK/wm.log")"
}

# useBundle FOLDER...: the program's resources become a copy of these folders in WORK, the files of
# later ones over those of earlier ones and links followed, with the files the test pages share
# (tests/e2e/page/) in its web folder. A copy, since the program serves no link that leads out of
# the web folder.
useBundle() {
  export BRINDLOW_RESOURCES=$WORK/resources
  rm -rf "$BRINDLOW_RESOURCES"
  mkdir -p "$BRINDLOW_RESOURCES/web"
  local folder
  for folder in "$@"; do cp -RL "$folder"/. "$BRINDLOW_RESOURCES"/; done
  cp "$ROOT"/tests/e2e/page/* "$BRINDLOW_RESOURCES/web/"
}

# The program, on the bundle $BRINDLOW_RESOURCES: tests/e2e/bundle unless the suite sets another.
export XDG_DATA_HOME=$WORK/data XDG_CONFIG_HOME=$WORK/config XDG_CACHE_HOME=$WORK/cache
export BRINDLOW_LOG_STDERR=1
if [ -z "${BRINDLOW_RESOURCES:-}" ]; then useBundle "$ROOT/tests/e2e/bundle"; else export BRINDLOW_RESOURCES; fi
SAVE=$XDG_DATA_HOME/Brindlow/save.json

launch() {  # launch LOG-NAME [ARGS...]: starts the program, sets APP and APP_ERR (its standard error)
  local log=$1; shift
  launched=1
  APP_ERR=$WORK/$log.err
  "$BIN" "$@" > "$WORK/$log.out" 2> "$APP_ERR" &
  APP=$!
  PIDS+=($APP)
}
appGone() { ! alive "$APP"; }
# waitExit SECONDS: waits for APP to end and sets status; 124 when it is still running.
waitExit() {
  if waitFor "$1" appGone; then
    wait "$APP"
    status=$?
  else
    status=124
    kill "$APP" 2> /dev/null
  fi
}
# terminate: SIGTERM to APP, which ends through the page's flush; sets status as waitExit 20 does.
terminate() {
  kill -TERM "$APP"
  waitExit 20
}
# runSecond LOG-NAME SECONDS: runs another instance to its end; sets second to its exit status (124:
# still running after SECONDS).
runSecond() {
  timeout "$2" "$BIN" > "$WORK/$1.out" 2> "$WORK/$1.err"
  second=$?
}
# What the program said last and whether it still runs, to show beside a check about it.
appState() {
  alive "$APP" && echo "running" || echo "ended"
  tail -3 "$APP_ERR" 2> /dev/null
}

# waitReady: the page wrote its ready phase, or the program is gone (then false at once).
readyOrGone() { saved '.phase == "ready"' 2> /dev/null || ! alive "$APP"; }
waitReady() { waitFor 30 readyOrGone && saved '.phase == "ready"'; }
# awaitReady NAME: waitReady, and a failure NAME with the save file and the program's last words.
awaitReady() {
  waitReady 2> /dev/null && return 0
  fail "$1" "$(saveDump)" "the program: $(appState)"
  return 1
}

# The test pages go through phases, each saved as .phase; a key typed anywhere is their go-ahead.
phase() { saved ".phase == \"$1\""; }
phaseState() { echo "phase $(savedValue .phase)"; appState; }
# waitPhase PHASE: waits for the page to reach PHASE, else ends the suite.
waitPhase() { await "the page reaches phase $1" 30 phase "$1" -- phaseState || finish; }
goOn() { xdotool key x; }

# petWindow [W [H]]: the X id of our viewable top level that is W wide (default 200) and H high
# (any when not given); false when there is none.
petWindow() {
  local w info
  for w in $(xdotool search --name '^brindlow$' 2> /dev/null); do
    info=$(xwininfo -id "$w" 2> /dev/null) || continue
    grep -q 'Map State: IsViewable' <<< "$info" && grep -q "Width: ${1:-200}\$" <<< "$info" &&
      { [ -z "${2:-}" ] || grep -q "Height: $2\$" <<< "$info"; } && echo "$w" && return 0
  done
  return 1
}
# geometryOf ID: "x,y,wxh" of a window in root coordinates.
geometryOf() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width/ {w=$NF} /Height/ {h=$NF} END {print x","y","w"x"h}'
}
# petAt W H "x,y,WxH": our viewable window of that size is at that place.
petAt() { local w; w=$(petWindow "$1" "$2") && [ "$(geometryOf "$w")" = "$3" ]; }
# petFrames: the geometry of each of our viewable windows (what petAt looked at).
petFrames() {
  local w
  for w in $(xdotool search --name '^brindlow$' 2> /dev/null); do
    xwininfo -id "$w" 2> /dev/null | grep -q IsViewable && printf '%s ' "$(geometryOf "$w")"
  done
  echo
}
# pixel NAME X Y: the colour at X,Y of $WORK/NAME.png; pixels NAME X,Y...: those at several places.
pixel() { convert "$WORK/$1.png" -format "%[pixel:p{$2,$3}]" info:; }
pixels() { local p; for p in "${@:2}"; do printf '%s %s  ' "$p" "$(pixel "$1" "${p%,*}" "${p#*,}")"; done; echo; }
# ourTopLevels: the program's windows in the X server's tree (what is there when petWindow finds none).
ourTopLevels() { xwininfo -root -tree | grep -i brindlow | head -5; }
# entryWindow: the X id of the taskbar entry, the managed window titled "Brindlow"; false when there
# is none.
entryWindow() {
  local w
  for w in $(xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*'); do
    xprop -id "$w" WM_NAME 2> /dev/null | grep -q '= "Brindlow"$' && echo "$w" && return 0
  done
  return 1
}
# pointerWindow: the top level that takes pointer events at the pointer's place (input shapes count).
pointerWindow() {
  python3 - << 'EOF'
import ctypes
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
w, i = ctypes.c_ulong, ctypes.c_int
x.XQueryPointer.argtypes = [ctypes.c_void_p, w] + [ctypes.POINTER(w)] * 2 + [ctypes.POINTER(i)] * 4 + [
    ctypes.POINTER(ctypes.c_uint)]
d = x.XOpenDisplay(None)
root, child, rx, ry, wx, wy, mask = w(), w(), i(), i(), i(), i(), ctypes.c_uint()
x.XQueryPointer(d, x.XDefaultRootWindow(d), root, child, rx, ry, wx, wy, mask)
print(child.value)
EOF
}
# pointerOn ID: pointer events at the pointer's place go to that window.
pointerOn() { [ "$(pointerWindow)" = "$(($1))" ]; }

twoMonitors() {
  xrandr --listmonitors | grep -q '^Monitors: 2' && xrandr --listmonitors | grep -q '1024/[0-9]*x768/[0-9]*+1280+0'
}
# startXorgDummy [WM]: startDesktop on Xorg with the dummy video driver instead of Xvfb, for two
# monitors that GTK sees (Xvfb's monitors made with xrandr --setmonitor have no output, and GTK
# ignores them): DUMMY0 at 1280x800 and DUMMY1 at 1024x768 right of it, tops aligned. Both are in the server's configuration, so the window manager starts on them (mutter
# gives an output that appears later a mode of its own choosing). The configuration and the log stay
# in WORK; -noreset keeps the server up when the last client leaves.
startXorgDummy() {
  mkdir -p "$WORK/xorg.conf.d"
  cat > "$WORK/xorg.conf" << 'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  # KiB: room for a framebuffer of 3200x1600 at 32 bits, beyond what the suites ask for.
  VideoRam 65536
  Option "Monitor-DUMMY0" "first"
  Option "Monitor-DUMMY1" "second"
EndSection
Section "Monitor"
  Identifier "first"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Option "PreferredMode" "1280x800"
  Option "Primary" "true"
EndSection
Section "Monitor"
  Identifier "second"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Option "Enable" "true"
  Option "PreferredMode" "1024x768"
  Option "Position" "1280 0"
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "first"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 3200 1600
  EndSubSection
EndSection
CONF
  E2E_XSERVER=(Xorg -config "$WORK/xorg.conf" -configdir "$WORK/xorg.conf.d" -logfile "$WORK/xorg.log" -noreset
    +extension RANDR)
  startDesktop "$@"
  E2E_XSERVER=()
  waitFor 10 twoMonitors 2> /dev/null ||
    desktopFailed "the X server shows no two monitors, the second at (1280, 0)" "$(xrandr --listmonitors 2>&1)"
}

# startSystemBus: a private bus standing for the system bus, for the suites' stand-ins of system
# services; the program finds it through DBUS_SYSTEM_BUS_ADDRESS, the stand-ins through E2E_SYSTEM_BUS.
startSystemBus() {
  dbus-daemon --session --nofork --address="unix:path=$WORK/system_bus" --print-address=5 5> "$WORK/system_bus.address" \
    > "$WORK/system_bus.log" 2>&1 &
  PIDS+=($!)
  await "the private system bus starts" 10 test -s "$WORK/system_bus.address" -- cat "$WORK/system_bus.log" || finish
  DBUS_SYSTEM_BUS_ADDRESS=$(head -1 "$WORK/system_bus.address")
  E2E_SYSTEM_BUS=$DBUS_SYSTEM_BUS_ADDRESS
  export DBUS_SYSTEM_BUS_ADDRESS E2E_SYSTEM_BUS
}
