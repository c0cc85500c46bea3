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
logged() { grep -q "web: files: $1" "$WORK/$CASE.err"; }
doneOrGone() { logged done || logged failed || ! alive "$APP"; }
# The hello line's JSON.
hello() { sed -n 's/^.*web: files: hello //p' "$WORK/$CASE.err" | head -1; }
helloIs() { hello | jq -e "$1" > /dev/null 2>&1; }
fileIs() { jq -e "$1" "$2" > /dev/null 2>&1; }  # fileIs FILTER FILE
loggedOnce() { [ "$(linesNaming "$1")" -eq 1 ]; }
# Lines of the program's own log (not the page's) that name PATH.
linesNaming() { grep -v ': web: ' "$WORK/$CASE.err" | grep -cF "$1"; }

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
    "$(grep 'files:' "$WORK/$CASE.err" | tail -2 | tr '\n' ' ')$(alive "$APP" || echo 'the program ended')"
  kill -TERM "$APP" 2> /dev/null
  waitExit 20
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
check "fresh: a first change writes the preferences file ($(tr -d ' \n' < "$CONF" 2> /dev/null))" \
  fileIs '.["prefs.menuPaws"] == true' "$CONF"
check "fresh: nothing about the files is logged" test "$(grep -v ': web: ' "$WORK/fresh.err" | grep -c 'prefs:\|save:\|keys:')" -eq 0
check "a link in the web folder to a file outside it is a 404, one to a file inside serves ($(sed -n 's/^.*web: files: links //p' "$WORK/fresh.err"))" \
  grep -qF 'web: files: links {"outside":404,"inside":200}' "$WORK/fresh.err"

# The preferences file. Each case: what the page was handed, the one line, and what is on disk after.
prepare_trailingComma() { printf '%s' "$PREFS_TEXT" > "$CONF"; }
runCase trailingComma
check "trailingComma: every value that still reads is kept ($(hello | jq -c .prefs))" \
  helloIs '.prefs == {sound: false, lang: "ja", ground: "windows", menuPaws: false}'
check "trailingComma: one log line names the file" test "$(linesNaming "$CONF")" -eq 1
check "trailingComma: the unreadable file is kept beside it, unchanged" \
  test "$(cat "$CONF.unreadable" 2> /dev/null)" = "$PREFS_TEXT"
check "trailingComma: the change is written with the values kept ($(tr -d ' \n' < "$CONF"))" \
  fileIs '. == {"prefs.sound": false, "prefs.lang": "ja", "prefs.ground": "windows", "prefs.menuPaws": true}' "$CONF"
startedLikeFresh

prepare_cutShort() { printf '%s' '{"prefs.sound": false, "prefs.lang": "ja", "prefs.gro' > "$CONF"; }
runCase cutShort
check "cutShort: the values before the cut are kept ($(hello | jq -c .prefs))" \
  helloIs '.prefs == {sound: false, lang: "ja", ground: "bottom", menuPaws: false}'
check "cutShort: one log line names the file" loggedOnce "$CONF"
check "cutShort: the file is kept beside it" grep -q 'prefs.gro$' "$CONF.unreadable"
check "cutShort: the change is written with the values kept" \
  fileIs '. == {"prefs.sound": false, "prefs.lang": "ja", "prefs.menuPaws": true}' "$CONF"
startedLikeFresh

prepare_wrongType() { printf '%s' '["prefs.sound", false]' > "$CONF"; }
runCase wrongType
check "wrongType: a top level that is not an object reads as the defaults, logged once" \
  sh -c "[ $(linesNaming "$CONF") -eq 1 ] && jq -e '. == [\"prefs.sound\", false]' '$CONF.unreadable' > /dev/null"
startedLikeFresh

prepare_fifo() { mkfifo "$CONF"; }
runCase fifo
check "fifo: a FIFO as the preferences file is logged once and left as it is" \
  sh -c "[ $(linesNaming "$CONF") -eq 1 ] && [ -p '$CONF' ]"
startedLikeFresh

prepare_device() { ln -s /dev/zero "$CONF"; }
runCase device
check "device: a link to /dev/zero is logged once and left as it is" \
  sh -c "[ $(linesNaming "$CONF") -eq 1 ] && [ \"\$(readlink '$CONF')\" = /dev/zero ]"
startedLikeFresh

# Sparse: as long as a reader has patience, and no space on the disk.
prepare_endless() { truncate -s 8G "$CONF"; }
runCase endless
check "endless: an 8 GB file is not read, logged once and kept beside under its new name" \
  sh -c "[ $(linesNaming "$CONF") -eq 1 ] && [ \$(stat -c %s '$CONF.unreadable') -eq 8589934592 ]"
check "endless: the change is written" fileIs '. == {"prefs.menuPaws": true}' "$CONF"
startedLikeFresh

prepare_folder() { mkdir -p "$CONF" && echo mine > "$CONF/note"; }
runCase folder
check "folder: a folder as the preferences file is logged once and kept with what it holds" \
  sh -c "[ $(linesNaming "$CONF") -eq 1 ] && [ \"\$(cat '$CONF/note')\" = mine ]"
startedLikeFresh

prepare_link() {
  mkdir -p "$WORK/link/dotfiles"
  printf '%s' '{"prefs.sound": false, "prefs.lang": "es"}' > "$WORK/link/dotfiles/defaults.json"
  ln -s ../../dotfiles/defaults.json "$CONF"
}
runCase link
check "link: a linked preferences file is read ($(hello | jq -c .prefs))" helloIs '.prefs.sound == false and .prefs.lang == "es"'
check "link: the link stays a link to its file" test "$(readlink "$CONF")" = ../../dotfiles/defaults.json
check "link: the file it leads to gets the change" \
  fileIs '. == {"prefs.sound": false, "prefs.lang": "es", "prefs.menuPaws": true}' "$WORK/link/dotfiles/defaults.json"
check "link: nothing is logged" test "$(linesNaming "$CONF")" -eq 0
startedLikeFresh

prepare_prefsMark() { printf '\xEF\xBB\xBF%s' '{"prefs.sound": false}' > "$CONF"; }
runCase prefsMark
check "prefsMark: a preferences file with a byte-order mark reads ($(hello | jq -c .prefs.sound))" helloIs '.prefs.sound == false'
check "prefsMark: and logs nothing" test "$(linesNaming "$CONF")" -eq 0

# The save file and its backup.
prepare_saveMark() { printf '\xEF\xBB\xBF%s' '{"n":1}' > "$DATA/save.json"; }
runCase saveMark
check "saveMark: a save file with a byte-order mark is handed over without it ($(hello | jq -c '{save, parses, recovered}'))" \
  helloIs '.save == "{\"n\":1}" and .parses and .recovered == false'
startedLikeFresh

prepare_saveFifo() { mkfifo "$DATA/save.json" && printf '%s' '{"n":1}' > "$DATA/save.json.bak"; }
runCase saveFifo
check "saveFifo: a FIFO as the save file is logged once" loggedOnce "$DATA/save.json"
check "saveFifo: and the backup is offered ($(hello | jq -c '{save, recovered}'))" helloIs '.save == "{\"n\":1}" and .recovered'
check "saveFifo: the FIFO is replaced by the save" fileIs '.n == 2' "$DATA/save.json"
check "saveFifo: the backup is as it was" test "$(cat "$DATA/save.json.bak")" = '{"n":1}'
startedLikeFresh

prepare_saveZero() { ln -s /dev/zero "$DATA/save.json"; }
runCase saveZero
check "saveZero: save.json linked to /dev/zero is not read, logged once" test "$(linesNaming "$DATA/save.json")" -eq 1
check "saveZero: the save is stored" fileIs '.n == 2' "$DATA/save.json"
startedLikeFresh

prepare_saveEndless() { truncate -s 8G "$DATA/save.json"; }
runCase saveEndless
check "saveEndless: an 8 GB save file is not read, logged once" test "$(linesNaming "$DATA/save.json")" -eq 1
startedLikeFresh

prepare_backupFolder() {
  printf '%s' '{"n":1}' > "$DATA/save.json"
  mkdir "$DATA/save.json.bak" && echo mine > "$DATA/save.json.bak/note"
}
runCase backupFolder
check "backupFolder: a folder as the backup survives the save with what it holds" \
  test "$(cat "$DATA/save.json.bak/note" 2> /dev/null)" = mine
check "backupFolder: the save is stored" fileIs '.n == 2' "$DATA/save.json"
check "backupFolder: the folder is logged once" loggedOnce "$DATA/save.json.bak"

prepare_backupFifo() { mkfifo "$DATA/save.json.bak"; }
runCase backupFifo
check "backupFifo: a FIFO as the backup is logged once and left as it is" \
  sh -c "[ $(linesNaming "$DATA/save.json.bak") -eq 1 ] && [ -p '$DATA/save.json.bak' ]"
startedLikeFresh

prepare_consentFifo() { mkfifo "$CONSENT"; }
runCase consentFifo
check "consentFifo: a FIFO as the consent file is no yes ($(hello | jq -c .input))" helloIs '.input == "notGranted"'
check "consentFifo: it is logged once and left as it is" sh -c "[ $(linesNaming "$CONSENT") -eq 1 ] && [ -p '$CONSENT' ]"
startedLikeFresh

# One instance per data folder, whichever session bus it is on.
prepare_twoBuses() { :; }
CASE=twoBuses
export XDG_CONFIG_HOME=$WORK/$CASE/config XDG_DATA_HOME=$WORK/$CASE/data
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
launch "$CASE"
if waitFor 60 logged done; then
  before=$(cat "$XDG_DATA_HOME/Brindlow/save.json" "$XDG_CONFIG_HOME/brindlow/defaults.json" | md5sum)
  timeout 30 dbus-run-session -- "$BIN" > "$WORK/second.out" 2> "$WORK/second.err"
  second=$?
  check "a second instance on another session bus with the same folders quits (status $second)" \
    sh -c "[ $second -eq 0 ] && grep -q 'already running, quitting\$' '$WORK/second.err'"
  check "and it ran no page" test "$(grep -c 'web: files:' "$WORK/second.err")" -eq 0
  check "the running one keeps running, its files untouched" \
    sh -c "kill -0 $APP && [ \"\$(cat '$XDG_DATA_HOME/Brindlow/save.json' '$XDG_CONFIG_HOME/brindlow/defaults.json' | md5sum)\" = '$before' ]"
  kill -TERM "$APP"
  waitExit 20
  check "and quits normally afterwards (status $status)" test "$status" -eq 0
else
  fail "the first instance starts" "$(tail -3 "$WORK/$CASE.err")"
fi
