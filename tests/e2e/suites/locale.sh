# shellcheck shell=bash
# The language follows the desktop while the preference is "auto": stand-ins for localed and
# AccountsService on a private system bus (tests/e2e/stand-ins/locale-services.py) change the system's locale
# and the user's language; the page hears each change once as onLang and the tray menu's texts switch.
# A service answering garbage leaves the language as it was with one log line; without the services
# nothing is logged.
startDesktop
export LANG=en_US.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES
# The program's own string tables beside this suite's page.
export BRINDLOW_RESOURCES=$WORK/resources
mkdir -p "$BRINDLOW_RESOURCES"
cp -r "$ROOT"/resources/. "$ROOT"/tests/e2e/bundles/locale/. "$BRINDLOW_RESOURCES"/

# A private system bus, where the program finds the services.
startSystemBus
/usr/bin/python3 "$ROOT/tests/e2e/stand-ins/locale-services.py" LANG=ja_JP.UTF-8 > "$WORK/stand-ins.out" 2> "$WORK/stand-ins.err" &
STANDINS=$!
PIDS+=($STANDINS)
waitFor 10 grep -q ready "$WORK/stand-ins.out" || { fail "the locale stand-ins start" "$(tail -3 "$WORK/stand-ins.err")"; finish; }
# A StatusNotifier watcher, so that the tray menu is exported and can be read.
/usr/bin/python3 "$ROOT/tests/e2e/bundles/tray/watcher.py" "$WORK/items" > "$WORK/watcher.log" 2>&1 &
PIDS+=($!)
waitFor 10 test -f "$WORK/items.owned" || fail "the watcher stand-in owns its name" "$(tail -3 "$WORK/watcher.log")"

setLocale() {  # setLocale ASSIGNMENT...: the system's locale, as localectl set-locale does
  local list
  list=$(printf "'%s'," "$@")
  gdbus call --address "$E2E_SYSTEM_BUS" --dest org.freedesktop.locale1 --object-path /org/freedesktop/locale1 \
    --method org.freedesktop.locale1.SetLocale "[${list%,}]" false > /dev/null
}
setLanguage() {  # setLanguage LANGUAGE: the user's language, as a settings panel sets it
  gdbus call --address "$E2E_SYSTEM_BUS" --dest org.freedesktop.Accounts \
    --object-path "/org/freedesktop/Accounts/User$(id -u)" --method org.freedesktop.Accounts.User.SetLanguage "$1" \
    > /dev/null
}
langs() { jq -c '.langs' "$SAVE" 2> /dev/null; }
heard() { [ "$(langs)" = "$1" ]; }
# hears NAME EXPECTED: the page's onLang languages become EXPECTED (a JSON list).
hears() {
  if waitFor 10 heard "$2"; then pass "$1: $2"; else fail "$1" "the page heard $(langs), not $2"; fi
}
# menuSays KEY LANG: the exported menu holds the text of KEY in the string table of LANG.
text() { sed -n "s/^\"$2\" = \"\\(.*\\)\";\$/\\1/p" "$ROOT/resources/$1.lproj/Localizable.strings"; }
menuSays() {
  [ -s "$WORK/items" ] || return 1
  read -r NAME OBJ < "$WORK/items"
  /usr/bin/python3 "$ROOT/tests/e2e/tools/menu-items.py" "$NAME" "$OBJ/Menu" 2> /dev/null | cut -f1 |
    grep -qxF "$(text "$2" "$1")"
}
localeLines() { grep -c '^io.github.brindlow.Brindlow: locale:' "$WORK/$1.err"; }

launch brindlow
if ! waitReady; then
  fail "the page reaches its ready phase" "$(jq -c . "$SAVE" 2> /dev/null || echo 'no save file'); $(tail -3 "$WORK/brindlow.err")"
  finish
fi
check "hello: the language of the environment, en" saved '.hello.lang == "en" and .langs == []'
check "the menu is in English" waitFor 10 menuSays menu.quit en

# The system's locale is Japanese from the start, the session's English: only a change counts, and a
# change of another part of the locale (LC_TIME) is none.
setLocale LANG=ja_JP.UTF-8 LC_TIME=en_GB.UTF-8
setLanguage es_ES.UTF-8
hears "a change of LC_TIME says nothing; the user's language es does" '["es"]'
check "and the menu's texts switch to Spanish" waitFor 10 menuSays menu.quit es
setLanguage ""
hears "without a language of the user's own the system's, ja, counts" '["es","ja"]'
check "and the menu's texts switch to Japanese" waitFor 10 menuSays menu.quit ja
setLocale LANG=ko_KR.UTF-8
hears "the system's locale becomes Korean" '["es","ja","ko"]'
check "and the menu's texts switch to Korean" waitFor 10 menuSays menu.quit ko
# The user's language leads the system's: a system change under it says nothing.
setLanguage pt_BR.UTF-8
setLocale LANG=ja_JP.UTF-8
setLanguage pt_PT.UTF-8
setLanguage es_MX.UTF-8
hears "under the user's language pt a system change says nothing" '["es","ja","ko","pt","es"]'

# Garbage twice, then a real change to know both were heard: one log line, the language as it was.
gdbus call --address "$E2E_SYSTEM_BUS" --dest org.freedesktop.locale1 --object-path /org/freedesktop/locale1 \
  --method org.freedesktop.locale1.SendGarbage > /dev/null
gdbus call --address "$E2E_SYSTEM_BUS" --dest org.freedesktop.locale1 --object-path /org/freedesktop/locale1 \
  --method org.freedesktop.locale1.SendGarbage > /dev/null
setLanguage pt_BR.UTF-8
hears "a garbage locale changes nothing, the next change still counts" '["es","ja","ko","pt","es","pt"]'
check "and costs one log line ($(localeLines brindlow))" test "$(localeLines brindlow)" -eq 1
kill -TERM "$APP"
waitExit 20

# Without the services: nothing heard, nothing logged.
kill "$STANDINS"
wait "$STANDINS" 2> /dev/null
rm -f "$SAVE"
launch alone
if waitReady; then
  check "without localed and AccountsService the environment's language stands, nothing logged" \
    sh -c "jq -e '.hello.lang == \"en\"' '$SAVE' > /dev/null && [ \"\$(grep -c 'locale:' '$WORK/alone.err')\" -eq 0 ]"
  kill -TERM "$APP"
  waitExit 20
else
  fail "the page reaches its ready phase without the services" "$(tail -3 "$WORK/alone.err")"
fi
