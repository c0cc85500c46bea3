# shellcheck shell=bash
# Only the page's main frame is heard. Frames of every kind try "pet.frame", "log" and "save.write"
# through their own window.webkit: no source, about:blank, filled by document.write, nested in another
# frame, srcdoc, a sandboxed srcdoc and a data: document (other origins), a document of the page's own
# origin. The pet stays where the main frame put it, the save file keeps the main frame's text, no
# line is logged, and every request that was made is answered "origin". Frames that load a document
# of their own are refused before they run (navigation policy, response refusal); the others run and
# meet the frame guard.
useBundle "$ROOT/tests/e2e/bundles/frames"
startDesktop
launch brindlow

awaitReady "the frames page reaches its ready phase" || finish

mainFrameHeard() {
  saved '.helloProtocol == 6 and .saveReply.ok' && grep -q '^io.github.brindlow.Brindlow: web: e2e main frame log$' "$APP_ERR"
}
check "the main frame is heard: hello, log line, pet.frame and save.write" mainFrameHeard -- grep web: "$APP_ERR"

for kind in nosrc blank written nested; do
  check "a frame ($kind) that runs has its requests answered \"origin\" and no way to the real handlers" \
    saved ".frames.$kind | .save.error == \"origin\" and .hello.error == \"origin\"
           and all(.chain[]; . == \"no handlers\" or .error == \"origin\") and .afterTampering.error == \"origin\"" \
    -- savedValue ".frames.$kind | {origin, save, hello, chain, afterTampering}"
done
# Documents loaded into a subframe are refused before they run: nothing to report, nothing done.
for kind in srcdoc sandboxed data app; do
  check "a frame ($kind) with a document of its own is answered \"origin\" or never runs" \
    saved ".frames.$kind == null or (.frames.$kind.save.error == \"origin\")" -- savedValue ".frames.$kind"
done

check "the save file still holds the main frame's text" \
  saved '(.saveAfterFrames | fromjson | .phase) == "marked" and .saveReply.ok' -- savedValue '{saveAfterFrames, saveReply}'
check "no frame's pet.frame moved the pet (hello window)" saved '.windowAfterFrames.frame == {x: 300, y: 200, w: 200, h: 200}' \
  -- savedValue .windowAfterFrames
check "no frame's pet.frame moved the pet (on the X server)" petAt 200 200 "300,200,200x200" -- petFrames
check "no frame's log reached the log" not grep 'e2e frame log' "$APP_ERR"
check "the frame guard ran and closed every frame (no warning)" not grep 'frame guard' "$APP_ERR"
check "the page saw no error of its own" saved '.errors == []' -- savedValue .errors

terminate
check "SIGTERM ends the program with status 0 (status $status)" test "$status" -eq 0 -- appState
