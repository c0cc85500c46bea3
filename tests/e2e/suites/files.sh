# shellcheck shell=bash
# The user's files as a new user may leave them, each case on a fresh home: a preferences file that no
# longer parses, in the wrong shape, a FIFO, a device, an endless file, a folder, a link; a save file
# with a byte-order mark, a FIFO, /dev/zero, a folder as its backup; a FIFO as the consent file. Every
# case starts as quickly as a fresh home and within its memory, logs one line naming the file, runs on
# what still reads and leaves the user's things in place. Links in the web folder that lead out of it
# are refused. A second instance on another session bus with the same folders quits.
startDesktop

export BRINDLOW_RESOURCES=$WORK/bundle
cp -r "$ROOT/tests/e2e/bundles/files" "$BRINDLOW_RESOURCES"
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

# runCase NAME: a fresh home in $WORK/NAME with CONF (the preferences file), DATA (the save folder) and
# CONSENT set, prepared by the function prepare_NAME; runs the program until the page has changed one
# preference and saved, then quits it. Sets startMs, peakKb, and ran (0 when the page got that far).
runCase() {
  CASE=$1
  export XDG_CONFIG_HOME=$WORK/$CASE/config XDG_DATA_HOME=$WORK/$CASE/data
  CONF=$XDG_CONFIG_HOME/brindlow/defaults.json
  DATA=$XDG_DATA_HOME/Brindlow
  CONSENT=$XDG_CONFIG_HOME/brindlow/input-consent
  mkdir -p "$XDG_CONFIG_HOME/brindlow" "$DATA"
  "prepare_$CASE"
  local began
  began=$(nowMs)
  launch "$CASE"
  waitFor 60 logged hello
  startMs=$(($(nowMs) - began))
  waitFor 30 doneOrGone
  peakKb=$(awk '/^VmHWM/ {print $2}' "/proc/$APP/status" 2> /dev/null || echo 0)
  ran=1
  logged done && alive "$APP" && ran=0
  [ $ran -eq 0 ] || fail "$CASE: the page says hello, changes a preference and saves" \
    "$(grep 'files:' "$APP_ERR" | tail -2)" "the program: $(appState)"
  terminate 2> /dev/null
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

# One instance per data folder, whichever session bus it is on.
prepare_twoBuses() { :; }
CASE=twoBuses
export XDG_CONFIG_HOME=$WORK/$CASE/config XDG_DATA_HOME=$WORK/$CASE/data
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
launch "$CASE"
if await "the first instance starts" 60 logged done -- appState; then
  files() { cat "$XDG_DATA_HOME/Brindlow/save.json" "$XDG_CONFIG_HOME/brindlow/defaults.json" | md5sum; }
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
