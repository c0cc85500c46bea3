# shellcheck shell=bash
# What the page's engine hands the bridge as text: strings cut inside an emoji (lone surrogates) in a
# post and in requests, a save over the body cap; and a save file a crash left with a tail of zeros
# and a temporary file, recovered from the backup.
startDesktop
export BRINDLOW_RESOURCES=$ROOT/tests/e2e/bundles/text

dir=$(dirname "$SAVE")
mkdir -p "$dir"
printf '{"from":"main"}\0\0\0\0\0\0\0\0' > "$SAVE"
printf '{"from":"backup"}' > "$SAVE.bak"
printf '{"half' > "$dir/.save.json.k1LL3d"
printf 'kept' > "$dir/.save.json.tmp"

launch brindlow
await "the page reports" 60 saved '.phase == "ready"' -- appState || finish
check "a save file with a tail of zeros is recovered from the backup" \
  saved '.hello.saveRecovered and (.hello.save | fromjson | .from) == "backup"' -- savedValue '.hello | {save, saveRecovered}'
tempFilesCleaned() { [ ! -e "$dir/.save.json.k1LL3d" ] && [ -e "$dir/.save.json.tmp" ]; }
check "the temporary file a killed save left is removed, other files stay" tempFilesCleaned -- ls -a "$dir"
check "a post with a lone surrogate is read, U+FFFD in its place" \
  grep -q "^io.github.brindlow.Brindlow: web: cut paw $(printf '\xef\xbf\xbd')\$" "$APP_ERR" -- grep web: "$APP_ERR"
check "the log has no unknown message" not grep 'post: unknown message' "$APP_ERR"
check "a request with a lone surrogate is answered" saved '.status.input | type == "string"' -- savedValue .status
check "a save whose text escapes a lone surrogate is stored and handed back as it stands" \
  saved '.written == {ok: true, bytes: 21} and (.reread | contains("\\ud83d"))' -- savedValue '{written, reread}'
check "a save text with a lone surrogate is stored as U+FFFD, three bytes" \
  saved '.rawCut == {ok: true, bytes: 7}' -- savedValue .rawCut
check "a save over the body cap is answered not ok with its size" \
  saved '.big == {ok: false, bytes: 17825792}' -- savedValue .big
terminate
