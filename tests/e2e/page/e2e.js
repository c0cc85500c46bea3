// What the test pages share: the program's two channels, the report a page writes into the save file
// for its suite to read back, and the suite's go-ahead. The suite copies this file beside each page.
"use strict";
const handlers = window.webkit?.messageHandlers;
// A message the program answers nothing to, and a request whose promise settles with its answer.
const post = (type, fields = {}) => handlers?.brindlow?.postMessage({ type, ...fields });
const call = (type, fields = {}) => handlers.brindlowCall.postMessage({ type, ...fields });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What the page saw; each page adds its own fields.
const report = { phase: "start", keys: 0, errors: [] };
let writing = Promise.resolve();
// Writes the report into the save file, after setting the phase (when one is given) and the fields.
// One write at a time, each of the report as it was when asked for, so the last one asked for is the
// one the file keeps; the program's last answer goes into the report, a failed write into its errors.
function save(phase, fields = {}) {
  Object.assign(report, fields);
  if (phase) report.phase = phase;
  const data = JSON.stringify(report);
  writing = writing.then(() => call("save.write", { data }))
    .then((reply) => { report.saveReply = reply; }, (e) => { report.errors.push(String(e?.message ?? e)); });
  return writing;
}
// The end of a page's script that failed: why, saved in phase "failed".
const failed = (e) => {
  report.errors.push(String(e?.stack ?? e));
  return save("failed");
};

// The suite's go-ahead is a key typed anywhere, which the program counts once the user has said yes
// to listening. A page that waits for it puts these handlers into window.brindlow, asks with listen()
// and waits with go().
let keysSeen = 0;
const goAheadHandlers = {
  onKeys: (arg) => { report.keys += arg?.n ?? 0; },
  onPermission: (arg) => { report.permission = arg?.input; },
};
async function listen(hello) {
  report.permission = hello.permission.input;
  await call("perm.request");
  while (report.permission !== "granted") await sleep(50);
}
// Goes on after `n` more keys.
async function go(n = 1) {
  while (report.keys < keysSeen + n) await sleep(50);
  keysSeen = report.keys;
}

// A right click on the pet asks for the menu, as a pet page does where the tray may be missing; each
// one is counted in report.contextMenus and saved.
function menuOnRightClick() {
  report.contextMenus = 0;
  document.getElementById("pet").addEventListener("contextmenu", (e) => {
    e.preventDefault();
    post("menu.context");
    report.contextMenus += 1;
    save();
  });
}

// Runs `step` every 1/60 s, as a walking pet is placed; returns the function that stops it.
function everyFrame(step) {
  const timer = setInterval(step, 1000 / 60);
  return () => clearInterval(timer);
}
// Runs step(i) for i from 1 to `count`, one every 1/60 s; settles after the last.
function steps(count, step) {
  return new Promise((resolve) => {
    let i = 0;
    const stop = everyFrame(() => {
      i += 1;
      step(i);
      if (i >= count) {
        stop();
        resolve();
      }
    });
  });
}
