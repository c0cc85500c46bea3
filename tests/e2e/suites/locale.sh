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
useBundle "$ROOT/resources" "$ROOT/tests/e2e/bundles/locale"

# A private system bus, where the program finds the services.
startSystemBus
/usr/bin/python3 "$ROOT/tests/e2e/stand-ins/locale-services.py" LANG=ja_JP.UTF-8 > "$WORK/stand-ins.out" 2> "$WORK/stand-ins.err" &
STANDINS=$!
PIDS+=($STANDINS)
await "the locale stand-ins start" 10 grep -q ready "$WORK/stand-ins.out" -- tail -3 "$WORK/stand-ins.err" || finish
# A StatusNotifier watcher, so that the tray menu is exported and can be read.
/usr/bin/python3 "$ROOT/tests/e2e/bundles/tray/watcher.py" "$WORK/items" > "$WORK/watcher.log" 2>&1 &
PIDS+=($!)
await "the watcher stand-in owns its name" 10 test -f "$WORK/items.owned" -- tail -3 "$WORK/watcher.log"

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
langs() { savedValue .langs; }
heard() { [ "$(langs)" = "$1" ]; }
# hears NAME EXPECTED: the page's onLang languages become EXPECTED (a JSON list).
hears() { expect "$1: $2" 10 heard "$2" -- langs; }
# menuSays KEY LANG: the exported menu holds the text of KEY in the string table of LANG.
text() { sed -n "s/^\"$2\" = \"\\(.*\\)\";\$/\\1/p" "$ROOT/resources/$1.lproj/Localizable.strings"; }
menuItems() {
  [ -s "$WORK/items" ] || { echo "no item registered"; return 1; }
  read -r NAME OBJ < "$WORK/items"
  /usr/bin/python3 "$ROOT/tests/e2e/tools/menu-items.py" "$NAME" "$OBJ/Menu" | cut -f1
}
menuSays() { grep -qxF "$(text "$2" "$1")" <(menuItems); }
localeLines() { grep '^io.github.brindlow.Brindlow: locale:' "$APP_ERR"; }

launch brindlow
awaitReady "the page reaches its ready phase" || finish
check "hello: the language of the environment, en" saved '.hello.lang == "en" and .langs == []' \
  -- savedValue '{hello: .hello.lang, langs}'
expect "the menu is in English" 10 menuSays menu.quit en -- menuItems

# The system's locale is Japanese from the start, the session's English: only a change counts, and a
# change of another part of the locale (LC_TIME) is none.
setLocale LANG=ja_JP.UTF-8 LC_TIME=en_GB.UTF-8
setLanguage es_ES.UTF-8
hears "a change of LC_TIME says nothing; the user's language es does" '["es"]'
expect "and the menu's texts switch to Spanish" 10 menuSays menu.quit es -- menuItems
setLanguage ""
hears "without a language of the user's own the system's, ja, counts" '["es","ja"]'
expect "and the menu's texts switch to Japanese" 10 menuSays menu.quit ja -- menuItems
setLocale LANG=ko_KR.UTF-8
hears "the system's locale becomes Korean" '["es","ja","ko"]'
expect "and the menu's texts switch to Korean" 10 menuSays menu.quit ko -- menuItems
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
check "and costs one log line" test "$(localeLines | grep -c '')" -eq 1 -- localeLines
terminate

# Without the services: nothing heard, nothing logged.
kill "$STANDINS"
wait "$STANDINS" 2> /dev/null
rm -f "$SAVE"
launch alone
if awaitReady "the page reaches its ready phase without the services"; then
  languageStands() { saved '.hello.lang == "en"' && not grep 'locale:' "$APP_ERR"; }
  check "without localed and AccountsService the environment's language stands, nothing logged" languageStands \
    -- savedValue .hello.lang
  terminate
fi
