# shellcheck shell=bash
# The seam's conformance suite (tests/conformance/) on the real backend, on this suite's desktop:
# the same promises the unit tests hold the fake to, read back from the X server. Under each stacking
# manager, since each treats the below layer and the strips in its own way.
# shellcheck disable=SC2034 # run.sh reads this line: the window managers to run under
E2E_WMS="openbox xfwm4 mutter marco kwin_x11 muffin"
startDesktop

conformance=${BRINDLOW_CONFORMANCE_BIN:-$(dirname "$BIN")/seam_conformance_linux}
await "the conformance suite is built" 0 test -x "$conformance" -- echo "no program at $conformance" || finish

"$conformance" --gtest_color=no > "$WORK/conformance.log" 2>&1
status=$?
# testOutput NAME: what the test printed between its start and its verdict (its failures).
testOutput() {
  awk -v run="[ RUN      ] $1" -v end="[  FAILED  ] $1" '$0 == run { on = 1; next } index($0, end) == 1 { exit } on' \
    "$WORK/conformance.log" | head -40
}
# One line per promise, named after its test.
while read -r verdict name; do
  case $verdict in
    OK) pass "seam: $name" ;;
    FAILED) fail "seam: $name" "$(testOutput "$name")" ;;
  esac
# A typed test's failure line names its type: "[  FAILED  ] NAME, where TypeParam = ... (N ms)".
done < <(sed -n -E 's/^\[ +(OK|FAILED) +\] ([A-Za-z0-9_/.]+)(, where .*)? \([0-9]+ ms\)$/\1 \2/p' "$WORK/conformance.log")
ranToEnd() { grep -q '^\[  PASSED  \]' "$WORK/conformance.log" && [ "$status" -eq 0 ]; }
await "the conformance suite runs to its end" 0 ranToEnd -- sh -c "echo 'exit $status'; tail -3 '$WORK/conformance.log'"
