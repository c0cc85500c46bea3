# shellcheck shell=bash
# The user's files as a new user may leave them, each case on a fresh home: a preferences file that no
# longer parses, in the wrong shape, a FIFO, a device, an endless file, a folder, a link; a save file
# with a byte-order mark, a FIFO, /dev/zero, a folder as its backup; a FIFO as the consent file. Every
# case starts as quickly as a fresh home and within its memory, logs one line naming the file, runs on
# what still reads and leaves the user's things in place. Links in the web folder that lead out of it
# are refused. A second instance on another session bus with the same folders quits.
# Then what needs file modes, as an ordinary user (a throwaway one when the suite runs as root): a save
# file and backup this user may not read, read-only folders; and preferences nested deep or large, a
# FIFO as the autostart entry, relative XDG folders, no HOME, leftovers of killed writes, a full disk.
# Those rows list the home's files before and after.
startDesktop

useBundle "$ROOT/tests/e2e/bundles/files"
ln -s /etc/passwd "$BRINDLOW_RESOURCES/web/link-outside"
ln -s inside.txt "$BRINDLOW_RESOURCES/web/link-inside"

PREFS_TEXT='{"prefs.sound": false, "prefs.lang": "ja", "prefs.ground": "windows",}'
nowMs() { echo $(($(date +%s%N) / 1000000)); }
logged() { grep -q "web: files: $1" "$APP_ERR"; }
doneOrGone() { logged done || logged failed || ! alive "$APP"; }
# The hello line's JSON.
hello() { sed -n 's/^.*web: files: hello //p' "$APP_ERR" | head -1; }
helloIs() { hello | jq -e "$1"; }
# helloShows FILTER: that part of the hello, to show beside a check.
helloShows() { hello | jq -c "$1"; }
fileIs() { jq -e "$1" "$2"; }  # fileIs FILTER FILE
# ownLog: the program's own log lines (not the page's).
ownLog() { grep -v ': web: ' "$APP_ERR"; }
# Lines of the program's own log that name PATH.
linesNaming() { ownLog | grep -cF "$1"; }
loggedOnce() { [ "$(linesNaming "$1")" -eq 1 ]; }
# loggedOnceAnd PATH TEST...: one line names PATH, and the test holds.
loggedOnceAnd() { loggedOnce "$1" && shift && test "$@"; }

# The user the cases that need file modes run as (asUser=1): this one when it is not root; as root a
# throwaway one, removed at the end, whose home in the password database is $WORK/userhome.
E2E_USER= madeUser=
# What this suite adds to the harness's end: the user it made, the file system it mounted.
endSuite() {
  cleanup
  mountpoint -q "$WORK/fullDisk/full" 2> /dev/null && umount "$WORK/fullDisk/full"
  [ -n "$madeUser" ] && userdel "$madeUser" 2> /dev/null
}
trap endSuite EXIT
if [ "$(id -u)" -ne 0 ]; then
  E2E_USER=$(id -un)
else
  userName=bre2e$$
  mkdir -p "$WORK/userhome"
  if useradd --no-create-home --home-dir "$WORK/userhome" --shell /usr/sbin/nologin "$userName" 2> "$WORK/useradd.err"; then
    E2E_USER=$userName madeUser=$userName
    chown "$E2E_USER:" "$WORK/userhome"
    # It reaches its case folders and the bundle, and nothing else of this run.
    chmod 755 "$WORK"
  fi
fi
# skipCase NAME WHY: a case that cannot run here, said plainly and counted neither way.
skipCase() { echo "ok - $SUITE: $1 # SKIP $2"; }
SHELL_HOME=$HOME SHELL_CACHE=$XDG_CACHE_HOME

# runCase NAME [FOLDER]: a fresh home in $WORK/FOLDER (NAME by default) with CONF (the preferences file),
# DATA (the save folder) and CONSENT set, prepared by the function prepare_NAME; runs the program in
# $WORK/FOLDER/cwd until the page has changed one preference and saved, then quits it. With asUser=1 it
# runs as E2E_USER, who owns the folder, with HOME in it. Sets startMs, peakKb, ran (0 when the page got
# that far), and BEFORE, the home's files before the run (listing).
runCase() {
  CASE=$1
  CASE_HOME=$WORK/${2:-$1}
  export XDG_CONFIG_HOME=$CASE_HOME/config XDG_DATA_HOME=$CASE_HOME/data HOME=$SHELL_HOME XDG_CACHE_HOME=$SHELL_CACHE
  if [ "${asUser:-0}" = 1 ]; then export HOME=$CASE_HOME/home XDG_CACHE_HOME=$CASE_HOME/cache; fi
  CONF=$XDG_CONFIG_HOME/brindlow/defaults.json
  DATA=$XDG_DATA_HOME/Brindlow
  CONSENT=$XDG_CONFIG_HOME/brindlow/input-consent
  mkdir -p "$XDG_CONFIG_HOME/brindlow" "$DATA" "$CASE_HOME/cwd"
  KEPT=()
  "prepare_$CASE"
  [ "${asUser:-0}" = 1 ] && [ "$(id -u)" -eq 0 ] && chown -R "$E2E_USER:" "$CASE_HOME"
  BEFORE=$(listing)
  local began
  began=$(nowMs)
  launchCase
  waitFor 60 logged hello
  startMs=$(($(nowMs) - began))
  waitFor 30 doneOrGone
  peakKb=$(awk '/^VmHWM/ {print $2}' "/proc/$APP/status" 2> /dev/null || echo 0)
  ran=1
  logged done && alive "$APP" && ran=0
  [ $ran -eq 0 ] || fail "$CASE: the page says hello, changes a preference and saves" \
    "$(grep 'files:' "$APP_ERR" | tail -2)" "the program: $(appState)"
  terminate 2> /dev/null
  [ -n "${runner:-}" ] && wait "$runner" 2> /dev/null
  runner=
}
# launchCase: the program in the case's cwd, as E2E_USER with asUser=1 (on a session bus of its own:
# another user's bus refuses it); APP is the program itself.
launchCase() {
  APP_ERR=$WORK/$CASE.err
  if [ "${asUser:-0}" = 1 ] && [ "$(id -u)" -eq 0 ]; then
    (cd "$CASE_HOME/cwd" && exec env -u XDG_RUNTIME_DIR setpriv --reuid="$E2E_USER" --regid="$E2E_USER" --init-groups \
      -- dbus-run-session -- "$BIN") > "$WORK/$CASE.out" 2> "$APP_ERR" &
    runner=$!
    PIDS+=("$runner")
    waitFor 10 programUnder "$runner"
    APP=$(programUnder "$runner")
  else
    (cd "$CASE_HOME/cwd" && exec "$BIN") > "$WORK/$CASE.out" 2> "$APP_ERR" &
    APP=$!
    PIDS+=("$APP")
  fi
}
programUnder() { pgrep -P "$1" -x brindlow; }
# listing: the case's files, one a line: type and mode, owner, size, path (the cache left out).
listing() {
  (cd "$CASE_HOME" && find . -path ./cache -prune -o -mindepth 1 -printf '%M %u %s %P -> %l\n' | sed 's/ -> $//' | sort -k4)
}
# peek FILE: what it holds, also when its mode keeps out the user the suite runs as (when not root).
peek() {
  if [ -r "$1" ]; then cat "$1"; else chmod u+r "$1" && cat "$1" && chmod u-r "$1"; fi
}
# keep FILE...: what these hold now must still be somewhere in the home after the run.
keep() { local f; for f in "$@"; do KEPT+=("$(peek "$f" | md5sum | cut -d' ' -f1)"); done; }
keptAll() {
  local sums want f
  sums=$(cd "$CASE_HOME" && find . -path ./cache -prune -o -type f -print |
    while IFS= read -r f; do peek "$f" | md5sum | cut -d' ' -f1; done)
  for want in "${KEPT[@]}"; do grep -qx "$want" <<< "$sums" || return 1; done
}
# showFiles: the home before and after, under a row (always) or a failed check.
showFiles() {
  echo "files before:"
  sed 's/^/  /' <<< "$BEFORE"
  echo "files after:"
  listing | sed 's/^/  /'
}
# nothingLost: the row every case below ends with, its files listed.
nothingLost() {
  check "$CASE: nothing the user had is gone" keptAll -- showFiles
  showFiles | sed 's/^/#   /'
}

# startedLikeFresh: start-up and memory of the case against the fresh home's, with a generous factor.
startedLikeFresh() {
  check "$CASE: starts about as fast as on a fresh home (${startMs} ms, fresh ${freshMs} ms)" \
    test "$startMs" -le $((freshMs * 4))
  check "$CASE: stays within the fresh home's memory (peak ${peakKb} kB, fresh ${freshKb} kB)" \
    test "$peakKb" -gt 0 -a "$peakKb" -le $((freshKb * 3 / 2))
}

prepare_fresh() { :; }
runCase fresh
freshMs=$startMs freshKb=$peakKb
check "fresh: a first change writes the preferences file" fileIs '.["prefs.menuPaws"] == true' "$CONF"
check "fresh: nothing about the files is logged" not grep 'prefs:\|save:\|keys:' <(ownLog)
check "a link in the web folder to a file outside it is a 404, one to a file inside serves" \
  grep -qF 'web: files: links {"outside":404,"inside":200}' "$APP_ERR" -- grep 'web: files: links' "$APP_ERR"

# The preferences file. Each case: what the page was handed, the one line, and what is on disk after.
prepare_trailingComma() { printf '%s' "$PREFS_TEXT" > "$CONF"; }
runCase trailingComma
check "trailingComma: every value that still reads is kept" \
  helloIs '.prefs == {sound: false, lang: "ja", ground: "windows", menuPaws: false}' -- helloShows .prefs
check "trailingComma: one log line names the file" loggedOnce "$CONF" -- ownLog
check "trailingComma: the unreadable file is kept beside it, unchanged" \
  test "$(cat "$CONF.unreadable")" = "$PREFS_TEXT" -- cat "$CONF.unreadable"
check "trailingComma: the change is written with the values kept" \
  fileIs '. == {"prefs.sound": false, "prefs.lang": "ja", "prefs.ground": "windows", "prefs.menuPaws": true}' "$CONF"
startedLikeFresh

prepare_cutShort() { printf '%s' '{"prefs.sound": false, "prefs.lang": "ja", "prefs.gro' > "$CONF"; }
runCase cutShort
check "cutShort: the values before the cut are kept" \
  helloIs '.prefs == {sound: false, lang: "ja", ground: "bottom", menuPaws: false}' -- helloShows .prefs
check "cutShort: one log line names the file" loggedOnce "$CONF" -- ownLog
check "cutShort: the file is kept beside it" grep -q 'prefs.gro$' "$CONF.unreadable"
check "cutShort: the change is written with the values kept" \
  fileIs '. == {"prefs.sound": false, "prefs.lang": "ja", "prefs.menuPaws": true}' "$CONF"
startedLikeFresh

prepare_wrongType() { printf '%s' '["prefs.sound", false]' > "$CONF"; }
runCase wrongType
check "wrongType: a top level that is not an object reads as the defaults, logged once" \
  loggedOnceAnd "$CONF" "$(jq -c . "$CONF.unreadable")" = '["prefs.sound",false]' -- ownLog
startedLikeFresh

prepare_fifo() { mkfifo "$CONF"; }
runCase fifo
check "fifo: a FIFO as the preferences file is logged once and left as it is" loggedOnceAnd "$CONF" -p "$CONF" \
  -- ownLog
startedLikeFresh

prepare_device() { ln -s /dev/zero "$CONF"; }
runCase device
check "device: a link to /dev/zero is logged once and left as it is" \
  loggedOnceAnd "$CONF" "$(readlink "$CONF")" = /dev/zero -- ownLog
startedLikeFresh

# Sparse: as long as a reader has patience, and no space on the disk.
prepare_endless() { truncate -s 8G "$CONF"; }
runCase endless
check "endless: an 8 GB file is not read, logged once and kept beside under its new name" \
  loggedOnceAnd "$CONF" "$(stat -c %s "$CONF.unreadable")" -eq 8589934592 -- ownLog
check "endless: the change is written" fileIs '. == {"prefs.menuPaws": true}' "$CONF"
startedLikeFresh

prepare_folder() { mkdir -p "$CONF" && echo mine > "$CONF/note"; }
runCase folder
check "folder: a folder as the preferences file is logged once and kept with what it holds" \
  loggedOnceAnd "$CONF" "$(cat "$CONF/note")" = mine -- ownLog
startedLikeFresh

prepare_link() {
  mkdir -p "$WORK/link/dotfiles"
  printf '%s' '{"prefs.sound": false, "prefs.lang": "es"}' > "$WORK/link/dotfiles/defaults.json"
  ln -s ../../dotfiles/defaults.json "$CONF"
}
runCase link
check "link: a linked preferences file is read" helloIs '.prefs.sound == false and .prefs.lang == "es"' -- helloShows .prefs
check "link: the link stays a link to its file" test "$(readlink "$CONF")" = ../../dotfiles/defaults.json -- ls -l "$CONF"
check "link: the file it leads to gets the change" \
  fileIs '. == {"prefs.sound": false, "prefs.lang": "es", "prefs.menuPaws": true}' "$WORK/link/dotfiles/defaults.json"
check "link: nothing is logged" not grep -F "$CONF" <(ownLog)
startedLikeFresh

prepare_prefsMark() { printf '\xEF\xBB\xBF%s' '{"prefs.sound": false}' > "$CONF"; }
runCase prefsMark
check "prefsMark: a preferences file with a byte-order mark reads" helloIs '.prefs.sound == false' -- helloShows .prefs
check "prefsMark: and logs nothing" not grep -F "$CONF" <(ownLog)

# The save file and its backup.
prepare_saveMark() { printf '\xEF\xBB\xBF%s' '{"n":1}' > "$DATA/save.json"; }
runCase saveMark
check "saveMark: a save file with a byte-order mark is handed over without it" \
  helloIs '.save == "{\"n\":1}" and .parses and .recovered == false' -- helloShows '{save, parses, recovered}'
startedLikeFresh

prepare_saveFifo() { mkfifo "$DATA/save.json" && printf '%s' '{"n":1}' > "$DATA/save.json.bak"; }
runCase saveFifo
check "saveFifo: a FIFO as the save file is logged once" loggedOnce "$DATA/save.json" -- ownLog
check "saveFifo: and the backup is offered" helloIs '.save == "{\"n\":1}" and .recovered' -- helloShows '{save, recovered}'
check "saveFifo: the FIFO is replaced by the save" fileIs '.n == 2' "$DATA/save.json"
check "saveFifo: the backup is as it was" test "$(cat "$DATA/save.json.bak")" = '{"n":1}' -- cat "$DATA/save.json.bak"
startedLikeFresh

prepare_saveZero() { ln -s /dev/zero "$DATA/save.json"; }
runCase saveZero
check "saveZero: save.json linked to /dev/zero is not read, logged once" loggedOnce "$DATA/save.json" -- ownLog
check "saveZero: the save is stored" fileIs '.n == 2' "$DATA/save.json"
startedLikeFresh

prepare_saveLink() {
  mkdir -p "$WORK/saveLink/synced"
  printf '%s' '{"n":1}' > "$WORK/saveLink/synced/save.json"
  ln -s ../../synced/save.json "$DATA/save.json"
}
runCase saveLink
check "saveLink: a linked save file is read" helloIs '.save == "{\"n\":1}" and .recovered == false' \
  -- helloShows '{save, recovered}'
check "saveLink: the link stays a link to its file" test "$(readlink "$DATA/save.json")" = ../../synced/save.json \
  -- ls -l "$DATA"
check "saveLink: the file it leads to gets the save" fileIs '.n == 2' "$WORK/saveLink/synced/save.json"
check "saveLink: the backup is a copy of what it held" fileIs '. == {"n": 1}' "$DATA/save.json.bak"
startedLikeFresh

prepare_saveEndless() { truncate -s 8G "$DATA/save.json"; }
runCase saveEndless
check "saveEndless: an 8 GB save file is not read, logged once" loggedOnce "$DATA/save.json" -- ownLog
startedLikeFresh

prepare_backupFolder() {
  printf '%s' '{"n":1}' > "$DATA/save.json"
  mkdir "$DATA/save.json.bak" && echo mine > "$DATA/save.json.bak/note"
}
runCase backupFolder
check "backupFolder: a folder as the backup survives the save with what it holds" \
  test "$(cat "$DATA/save.json.bak/note")" = mine -- ls -la "$DATA"
check "backupFolder: the save is stored" fileIs '.n == 2' "$DATA/save.json"
check "backupFolder: the folder is logged once" loggedOnce "$DATA/save.json.bak" -- ownLog

prepare_backupFifo() { mkfifo "$DATA/save.json.bak"; }
runCase backupFifo
check "backupFifo: a FIFO as the backup is logged once and left as it is" \
  loggedOnceAnd "$DATA/save.json.bak" -p "$DATA/save.json.bak" -- ownLog
startedLikeFresh

prepare_consentFifo() { mkfifo "$CONSENT"; }
runCase consentFifo
check "consentFifo: a FIFO as the consent file is no yes" helloIs '.input == "notGranted"' -- helloShows .input
check "consentFifo: it is logged once and left as it is" loggedOnceAnd "$CONSENT" -p "$CONSENT" -- ownLog
startedLikeFresh

# What an ordinary user may have: files this user may not read, folders this user may not write.
# lineNaming TEXT: the program's one line that holds TEXT (a path), to show beside a check.
lineNaming() { ownLog | grep -F "$1"; }
# mode FILE: its octal mode.
mode() { stat -c %a "$1"; }

if [ -z "$E2E_USER" ]; then
  for c in saveUnreadable bothUnreadable readOnlyData readOnlyConfig homeUnset; do
    skipCase "$c" "no ordinary user to run it as ($(head -1 "$WORK/useradd.err" 2> /dev/null))"
  done
else
  asUser=1

  prepare_saveUnreadable() {
    printf '%s' '{"n":1}' > "$DATA/save.json" && printf '%s' '{"n":0}' > "$DATA/save.json.bak"
    chmod 000 "$DATA/save.json"
    keep "$DATA/save.json" "$DATA/save.json.bak"
  }
  runCase saveUnreadable
  check "saveUnreadable: a save file this user may not read hands the page the backup" \
    helloIs '.save == "{\"n\":0}" and .recovered' -- helloShows '{save, recovered}'
  check "saveUnreadable: one line says why and where it goes" loggedOnceAnd "$DATA/save.json" -n \
    "$(lineNaming "Permission denied: $DATA/save.json), using the backup; it is set aside as $DATA/save.json.unreadable")" \
    -- ownLog
  check "saveUnreadable: it is set aside as it was, mode and all" \
    test "$(mode "$DATA/save.json.unreadable"):$(peek "$DATA/save.json.unreadable")" = '0:{"n":1}' -- ls -l "$DATA"
  check "saveUnreadable: the save takes its place, the backup as it was" \
    test "$(jq -c . "$DATA/save.json"):$(cat "$DATA/save.json.bak")" = '{"n":2}:{"n":0}' -- ls -l "$DATA"
  startedLikeFresh
  nothingLost

  prepare_bothUnreadable() {
    printf '%s' '{"n":1}' > "$DATA/save.json" && printf '%s' '{"n":0}' > "$DATA/save.json.bak"
    chmod 000 "$DATA/save.json" "$DATA/save.json.bak"
    keep "$DATA/save.json" "$DATA/save.json.bak"
  }
  runCase bothUnreadable
  check "bothUnreadable: with neither readable the page starts afresh" helloIs '.save == null' -- helloShows '{save}'
  check "bothUnreadable: one line for each file" \
    test "$(linesNaming "$DATA/save.json)"):$(linesNaming "$DATA/save.json.bak)"):$(linesNaming "$DATA")" = 1:1:2 -- ownLog
  check "bothUnreadable: the main file is set aside before the first save, the backup left for a rotation" \
    test "$(peek "$DATA/save.json.unreadable"):$(peek "$DATA/save.json.bak"):$(jq -c . "$DATA/save.json")" \
    = '{"n":1}:{"n":0}:{"n":2}' -- ls -l "$DATA"
  startedLikeFresh
  nothingLost

  prepare_readOnlyData() {
    printf '%s' '{"n":1}' > "$DATA/save.json"
    keep "$DATA/save.json"
    chmod 555 "$DATA"
  }
  runCase readOnlyData
  check "readOnlyData: the save reads" helloIs '.save == "{\"n\":1}"' -- helloShows '{save}'
  check "readOnlyData: the lock says the folder is read-only" \
    grep -qF "save: folder not locked, read-only folder (Permission denied: $DATA)" <(ownLog) -- ownLog
  check "readOnlyData: the page hears the save failed, and one line says so" \
    test "$(grep -c 'web: files: done {"menuPaws":true,"saved":false}' "$APP_ERR"):$(ownLog | grep -c 'save: write failed')" = 1:1 \
    -- ownLog
  check "readOnlyData: the last good save is intact" test "$(cat "$DATA/save.json")" = '{"n":1}' -- ls -l "$DATA"
  startedLikeFresh
  nothingLost
  chmod 755 "$DATA"  # so the run's folder can go

  # The page's prefs.set answers from memory and says nothing is wrong; one line, the file intact.
  prepare_readOnlyConfig() {
    printf '%s' '{"prefs.sound": false}' > "$CONF"
    keep "$CONF"
    chmod 555 "$(dirname "$CONF")"
  }
  runCase readOnlyConfig
  check "readOnlyConfig: prefs.set answers with the change" grep -q 'web: files: done {"menuPaws":true' "$APP_ERR" \
    -- grep 'web: files: done' "$APP_ERR"
  check "readOnlyConfig: one line says it is not saved" \
    test "$(ownLog | grep -c '^.*prefs: not saved, Permission denied')" -eq 1 -a "$(ownLog | grep -c 'prefs:')" -eq 1 -- ownLog
  check "readOnlyConfig: the file is as it was" test "$(cat "$CONF")" = '{"prefs.sound": false}' -- cat "$CONF"
  startedLikeFresh
  nothingLost
  chmod 755 "$(dirname "$CONF")"

  # No HOME and no XDG folders: the home in the password database, nothing in the working folder.
  if [ "$(id -u)" -eq 0 ]; then
    prepare_homeUnset() {
      unset XDG_CONFIG_HOME XDG_DATA_HOME
      CASE_HOME=$WORK/userhome
      export HOME='' XDG_CACHE_HOME=$CASE_HOME/cache
      mkdir -p "$CASE_HOME/cwd"
    }
    runCase homeUnset
    check "homeUnset: the preferences go to the home in the password database" \
      fileIs '.["prefs.menuPaws"] == true' "$WORK/userhome/.config/brindlow/defaults.json" -- listing
    check "homeUnset: and the save" fileIs '.n == 2' "$WORK/userhome/.local/share/Brindlow/save.json" -- listing
    check "homeUnset: nothing lands in the working folder" test -z "$(ls -A "$CASE_HOME/cwd")" -- ls -laR "$CASE_HOME/cwd"
    check "homeUnset: one line says which home" \
      grep -qF "folders: HOME is empty, using the home in the password database: $WORK/userhome" <(ownLog) -- ownLog
    startedLikeFresh
    showFiles | sed 's/^/#   /'
  else
    skipCase homeUnset "its home in the password database is a real one"
  fi
  asUser=0
fi

# A full disk: prefs.set still answers with the change and the page hears the save failed; one line
# each, the last good files intact. The folders are on a small tmpfs, filled up.
prepare_fullDisk() {
  export XDG_CONFIG_HOME=$CASE_HOME/full/config XDG_DATA_HOME=$CASE_HOME/full/data
  CONF=$XDG_CONFIG_HOME/brindlow/defaults.json DATA=$XDG_DATA_HOME/Brindlow
  mkdir -p "$XDG_CONFIG_HOME/brindlow" "$DATA"
  printf '%s' '{"prefs.sound": false}' > "$CONF" && printf '%s' '{"n":1}' > "$DATA/save.json"
  keep "$CONF" "$DATA/save.json"
  dd if=/dev/zero of="$CASE_HOME/full/filler" bs=4k 2> /dev/null
}
mkdir -p "$WORK/fullDisk/full"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=256k tmpfs "$WORK/fullDisk/full" 2> "$WORK/mount.err"; then
  runCase fullDisk
  check "fullDisk: prefs.set answers with the change, the page hears the save failed" \
    grep -q 'web: files: done {"menuPaws":true,"saved":false}' "$APP_ERR" -- grep 'web: files: done' "$APP_ERR"
  check "fullDisk: one line for each" \
    test "$(ownLog | grep -c "prefs: not saved, No space left on device: $CONF"):$(ownLog | grep -c "save: write failed No space left on device")" \
    = 1:1 -- ownLog
  # The rotation moved the save to the backup before the write failed: that is what the next start reads.
  check "fullDisk: the last good files are intact, the save as its backup" \
    test "$(cat "$CONF"):$(cat "$DATA/save.json.bak"):$(ls "$DATA")" = $'{"prefs.sound": false}:{"n":1}:instance.lock\nsave.json.bak' \
    -- listing
  startedLikeFresh
  nothingLost
else
  why=$(head -1 "$WORK/mount.err" 2> /dev/null)
  skipCase fullDisk "no small file system to fill: ${why:-mounting one needs root, the suite runs as $(id -un)}"
fi

# Preferences that grow without bound when written again, or nest deeper than the reader goes.
prepare_prefsLarge() {
  { printf '{"prefs.sound": false, "other": ['; seq -s ', ' 0 99999 | tr -d '\n'; printf ']}'; } > "$CONF"
}
runCase prefsLarge
check "prefsLarge: 100,000 numbers under a key the program does not use read" \
  helloIs '.prefs.sound == false' -- helloShows .prefs
check "prefsLarge: written again within the bound it is read with, the numbers kept" \
  test "$(wc -c < "$CONF")" -le 1048576 -a "$(jq '.other | length' "$CONF")" -eq 100000 -- ls -l "$CONF"
check "prefsLarge: nothing is logged" not grep 'prefs:' <(ownLog) -- ownLog
startedLikeFresh
nothingLost
prepare_prefsLargeAgain() { :; }
runCase prefsLargeAgain prefsLarge
check "prefsLargeAgain: the next start reads the change back" \
  helloIs '.prefs.sound == false and .prefs.menuPaws == true' -- helloShows .prefs
check "prefsLargeAgain: and logs nothing" not grep 'prefs:' <(ownLog) -- ownLog

deep() { printf '{"prefs.sound": false, "other": '; head -c "$1" /dev/zero | tr '\0' '['; head -c "$1" /dev/zero | tr '\0' ']'; printf '}'; }
prepare_prefsDeep() { deep 100000 > "$CONF" && keep "$CONF"; }
runCase prefsDeep
check "prefsDeep: a key nested 100,000 deep is not read, the values before it are" \
  helloIs '.prefs.sound == false' -- helloShows .prefs
check "prefsDeep: one line says why and where the file goes" loggedOnceAnd "$CONF" -n \
  "$(lineNaming "nested deeper than 64 levels: $CONF; 1 values kept, the file is set aside as $CONF.unreadable")" -- ownLog
check "prefsDeep: the change is written small" fileIs '. == {"prefs.sound": false, "prefs.menuPaws": true}' "$CONF"
startedLikeFresh
nothingLost

prepare_prefsDeepEnough() { deep 63 > "$CONF"; }
runCase prefsDeepEnough
check "prefsDeepEnough: nested to the bound, it is read and written back whole, nothing logged" \
  test "$(linesNaming "$CONF"):$(jq '[paths | length] | max' "$CONF")" = 0:63 -- cat "$CONF"

# Temporary files of preference writes killed midway go at the next start, as the save's do.
prepare_prefsLeftovers() {
  printf '%s' '{"prefs.sound": false}' > "$CONF"
  for t in Ab12Cd x9Y8z7 QQQQQQ; do printf '{"prefs.so' > "$(dirname "$CONF")/.defaults.json.$t"; done
  printf 'mine' > "$(dirname "$CONF")/.defaults.json.notes"
  keep "$(dirname "$CONF")/.defaults.json.notes"
}
runCase prefsLeftovers
check "prefsLeftovers: the temporary files are gone, the user's own file of a like name stays" \
  test "$(cd "$(dirname "$CONF")" && ls -A | tr '\n' ' ')" = ".defaults.json.notes defaults.json " -- listing
nothingLost

# A FIFO as the launch-at-login entry: start-up reads it without waiting, and leaves it.
prepare_autostartFifo() { mkdir -p "$XDG_CONFIG_HOME/autostart" && mkfifo "$XDG_CONFIG_HOME/autostart/io.github.brindlow.Brindlow.desktop"; }
runCase autostartFifo
ENTRY=$XDG_CONFIG_HOME/autostart/io.github.brindlow.Brindlow.desktop
check "autostartFifo: it is logged once and left as it is" loggedOnceAnd "$ENTRY" -p "$ENTRY" -- ownLog
startedLikeFresh
nothingLost

# Relative XDG folders are no folders: the home's, and one line for each; nothing in the working folder.
prepare_relativeXdg() {
  export XDG_CONFIG_HOME=rel/config XDG_DATA_HOME=rel/data XDG_CACHE_HOME=rel/cache HOME=$CASE_HOME/home
  CONF=$HOME/.config/brindlow/defaults.json DATA=$HOME/.local/share/Brindlow
}
runCase relativeXdg
check "relativeXdg: the preferences go under the home" fileIs '.["prefs.menuPaws"] == true' "$CONF" -- listing
check "relativeXdg: and the save" fileIs '.n == 2' "$DATA/save.json" -- listing
check "relativeXdg: nothing lands in the working folder" test -z "$(ls -A "$CASE_HOME/cwd")" -- ls -laR "$CASE_HOME/cwd"
check "relativeXdg: one line for each folder ignored" \
  test "$(ownLog | grep -c 'folders: XDG_\(CONFIG\|DATA\|CACHE\)_HOME is not an absolute path, ignored: rel/')" -eq 3 -- ownLog
startedLikeFresh
showFiles | sed 's/^/#   /'

# One instance per data folder, whichever session bus it is on.
prepare_twoBuses() { :; }
CASE=twoBuses
export XDG_CONFIG_HOME=$WORK/$CASE/config XDG_DATA_HOME=$WORK/$CASE/data
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
launch "$CASE"
if await "the first instance starts" 60 logged done -- appState; then
  files() { cat "$XDG_DATA_HOME/Brindlow/save.json" "$XDG_CONFIG_HOME/brindlow/defaults.json" | md5sum; }
  # With no tray here the taskbar entry switches on a few seconds after the start and stores that in
  # the preferences: the files are taken once it has (a slow build says "done" before it).
  await "the taskbar-entry fallback has stored its choice" 20 \
    grep -q '"prefs.dockIconAuto"' "$XDG_CONFIG_HOME/brindlow/defaults.json" -- appState
  before=$(files)
  timeout 30 dbus-run-session -- "$BIN" > "$WORK/second.out" 2> "$WORK/second.err"
  second=$?
  secondQuit() { [ "$second" -eq 0 ] && grep -q 'already running, quitting$' "$WORK/second.err"; }
  check "a second instance on another session bus with the same folders quits (status $second)" secondQuit \
    -- tail -3 "$WORK/second.err"
  check "and it ran no page" not grep 'web: files:' "$WORK/second.err"
  untouched() { alive "$APP" && [ "$(files)" = "$before" ]; }
  check "the running one keeps running, its files untouched" untouched -- appState
  terminate
  check "and quits normally afterwards (status $status)" test "$status" -eq 0 -- appState
fi
