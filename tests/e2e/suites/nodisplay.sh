# shellcheck shell=bash
# `make run` on a fresh home without a display that answers: no DISPLAY, a TCP display nothing listens
# on (localhost:0), a local socket left behind by a server that is gone. Each time one line says why,
# at once, and nothing is installed or built; a display that answers passes the check, one that
# refuses this user (no cookie) does not.
# shellcheck disable=SC2034 # run.sh reads this line: no window manager is needed
E2E_WMS="none"
export HOME=$WORK/home
mkdir -p "$HOME"
build=$WORK/build

# runWithout NAME [VAR=VALUE...]: `make run` with that environment and without DISPLAY; sets out and
# status (124 when it did not end within 60 s).
runWithout() {
  local name=$1; shift
  status=0
  env -u DISPLAY "$@" timeout 60 make -C "$ROOT" --no-print-directory run BUILD="$build" > "$WORK/$name.out" 2>&1 || status=$?
  out=$(cat "$WORK/$name.out")
}
# saysOnce PATTERN: one line of output, matching PATTERN, a failure status, and no build folder.
saysOnce() {
  [ "$status" -ne 0 ] && [ "$status" -ne 124 ] && [ "$(grep -c '' <<< "$out")" -eq 1 ] && grep -q -- "$1" <<< "$out" &&
    [ ! -e "$build" ]
}

said() { echo "status $status, build folder $([ -e "$build" ] && echo made || echo absent):"; echo "$out"; }

runWithout unset
check "no DISPLAY: one line naming the package that gives a headless X server" \
  saysOnce 'DISPLAY is not set.*apt-get install xvfb' -- said

runWithout tcp DISPLAY=localhost:0
check "DISPLAY=localhost:0 with nothing listening: one line" saysOnce 'no X server answers on DISPLAY=localhost:0' -- said

# A socket file whose server is gone: bound, never listening.
n=900
while [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
mkdir -p /tmp/.X11-unix
stale=/tmp/.X11-unix/X$n
/usr/bin/python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$stale"
runWithout stale DISPLAY=:$n
rm -f "$stale"
check "DISPLAY=:$n with a socket nothing listens on: one line" saysOnce "no X server answers on DISPLAY=:$n" -- said

# A display that answers passes: the check alone, so that nothing is built.
startDesktop none  # Xvfb alone
answers() { make -C "$ROOT" --no-print-directory need-display > "$WORK/answers.out" 2>&1 && [ ! -s "$WORK/answers.out" ]; }
check "DISPLAY=$DISPLAY of a running Xvfb passes the check silently" answers -- cat "$WORK/answers.out"

# A display that listens but lets in only the holders of its cookie: the check connects as this user
# (without the cookie) and says that it is refused.
xauth -f "$WORK/server.auth" add :0 . "$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')"
Xvfb -displayfd 5 -auth "$WORK/server.auth" -nolisten tcp 5> "$WORK/refusing.display" 2> "$WORK/refusing.log" &
PIDS+=($!)
await "an X server that asks for a cookie starts" 10 grep -qx '[0-9]\+' "$WORK/refusing.display" -- cat "$WORK/refusing.log" ||
  finish
runWithout refused DISPLAY=":$(head -1 "$WORK/refusing.display")" XAUTHORITY=/dev/null
check "a display that refuses this user: one line that says so" saysOnce "does not let this user in" -- said
