/*
 * Tests each request kind the page can call, on a BridgeRig bridge whose parts (preferences,
 * ground, key tap, save file, workspace, screens and windows) are all fakes. The hello answer is
 * deferred to a posted task: the reply and the ready flag appear only after the loop runs, and
 * only then do held key batches go to the page. Other calls answer at once. The tests check save
 * size limits counted in UTF-8 bytes, applying a preference patch, and that a malformed request is
 * answered "bad" and changes nothing.
 */
#include "bridge/CallCatalogue.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "bridge/BridgeRig.h"

namespace brindlow {
namespace {

using Record = std::shared_ptr<const fake::ReplyRecord>;

// The save file and its backup. The hello reads the backup only when the main file is missing, and
// reports it as recovered.
const std::string kMain = "/home/user/.local/share/Brindlow/save.json";
const std::string kBackup = "/home/user/.local/share/Brindlow/save.json.bak";

void expectError(const Record& reply, const std::string& code) {
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->replies(), 1);
  EXPECT_EQ(reply->errors, std::vector<std::string>{code});
}

// Returns a null Json when there is no value, so a missing reply fails the test instead of
// crashing. The streamed errors.front() is evaluated only when the check fails, which means the
// list is not empty.
Json onlyValue(const Record& reply) {
  EXPECT_TRUE(reply);
  if (!reply) return nullptr;
  EXPECT_EQ(reply->replies(), 1);
  EXPECT_TRUE(reply->errors.empty()) << reply->errors.front();
  return reply->values.empty() ? Json() : reply->values.front();
}

// An object of exactly `bytes` UTF-8 bytes, made of `unit` (ASCII or a two-byte letter).
std::string objectOfSize(std::size_t bytes, std::string_view unit = "x") {
  // Precondition: at least 8 bytes. The prefix takes 6 and the closing quote and brace take 2.
  // Whole units go in while they fit, then 'x' fills any odd byte left over. For 262144 this gives
  // 262136 'x' between the prefix and the close.
  std::string text = "{\"a\":\"";
  while (text.size() + unit.size() + 2 <= bytes) text += unit;
  text.append(bytes - text.size() - 2, 'x');
  return text + "\"}";
}

class CallCatalogueTest : public test::BridgeRig {
 protected:
  // The protocol is a Json, so tests can send wrong values and wrong types.
  Record hello(Json protocol = 6) {
    return call({{"type", "app.hello"}, {"protocol", std::move(protocol)}, {"webVersion", "web-1"}});
  }
  // Every script call must carry "fn". A flush call has none and would make at() throw.
  std::vector<std::string> pageCalls() {
    std::vector<std::string> names;
    for (const auto& script : pageView().scriptCalls()) names.push_back(script.arguments.at("fn").get<std::string>());
    return names;
  }
};

TEST_F(CallCatalogueTest, HelloAnswersLaterWithTheSnapshotThenTheBridgeIsReadyAndHeldKeysGo) {
  resources.setInfoValue("CFBundleShortVersionString", "1.4.0");
  resources.setInfoValue("CFBundleVersion", "140");
  locale.setPreferredLanguages({"ja-JP", "en-US"});
  bridge->ready = true;
  // Sent at once while ready. Clearing ready makes the next batch be held.
  bridge->deliverKeys({3, 1000, 200});  // sent at once: ready
  bridge->ready = false;
  bridge->deliverKeys({2, 1500, 100});

  const Record reply = hello();
  EXPECT_FALSE(bridge->ready);
  // The hello has not been answered yet, and ready stays false until the posted task runs. The
  // onPrefs sent in that window is lost.
  EXPECT_EQ(reply->replies(), 0);
  bridge->send(PageEvent::onPrefs, parts.prefs->load());  // not ready: lost
  loop.runPosted();

  const Json value = onlyValue(reply);
  std::set<std::string> keys;
  for (const auto& [key, member] : value.items()) keys.insert(key);
  EXPECT_EQ(keys, (std::set<std::string>{"protocol", "appVersion", "build", "lang", "screens", "window", "prefs",
                                         "permission", "save", "saveRecovered", "visibility", "power", "soak"}));
  EXPECT_EQ(value["protocol"], 6);
  EXPECT_EQ(value["appVersion"], "1.4.0");
  EXPECT_EQ(value["build"], "140");
  EXPECT_EQ(value["lang"], "ja");  // the preference is "auto"
  EXPECT_EQ(value["screens"].size(), 1u);
  EXPECT_EQ(value["screens"][0]["key"], "SCREEN-A");
  EXPECT_EQ(value["window"]["mode"], "pet");
  EXPECT_EQ(value["prefs"], *encode(parts.prefs->load()));
  EXPECT_EQ(value["permission"]["input"], "notGranted");
  EXPECT_EQ(value["save"], nullptr);
  EXPECT_EQ(value["saveRecovered"], false);
  EXPECT_EQ(value["visibility"]["visible"], true);
  EXPECT_EQ(value["power"]["thermal"], "nominal");
  EXPECT_EQ(value["soak"], false);

  EXPECT_TRUE(bridge->ready);
  EXPECT_FALSE(bridge->pendingKeys);
  // The first onKeys went out directly, and the held batch followed the hello reply.
  EXPECT_EQ(pageCalls(), (std::vector<std::string>{"onKeys", "onKeys"}));
  EXPECT_EQ(pageView().scriptCalls().back().arguments.at("arg"), Json::parse(R"({"n": 2, "at": 1500, "span": 100})"));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(CallCatalogueTest, HelloTakesAChosenLanguageAndTheSavedGame) {
  PrefsPatch korean;
  korean.lang = LangPref::ko;
  parts.prefs->apply(korean);
  files.setFile(kBackup, R"({"coins": 3})");
  Record reply = hello();
  loop.runPosted();
  Json value = onlyValue(reply);
  EXPECT_EQ(value["lang"], "ko");
  EXPECT_EQ(value["save"], R"({"coins": 3})");
  EXPECT_EQ(value["saveRecovered"], true);

  // Once the main file exists it wins over the backup, and nothing is reported recovered.
  files.setFile(kMain, R"({"coins": 4})");
  reply = hello();
  loop.runPosted();
  value = onlyValue(reply);
  EXPECT_EQ(value["save"], R"({"coins": 4})");
  EXPECT_EQ(value["saveRecovered"], false);
}

TEST_F(CallCatalogueTest, TwoHellosBackToBackBothGetAFullReply) {
  bridge->ready = true;
  const Record first = hello();
  const Record second = hello();
  // Each hello clears ready until its deferred answer runs. Both replies then carry the same
  // 13-member snapshot.
  EXPECT_FALSE(bridge->ready);
  loop.runPosted();
  const Json a = onlyValue(first);
  EXPECT_EQ(a["protocol"], 6);
  EXPECT_EQ(a.size(), 13u);
  EXPECT_EQ(onlyValue(second), a);
  EXPECT_TRUE(bridge->ready);
}

TEST_F(CallCatalogueTest, HelloOfAnotherProtocolIsRefusedAndLeavesReadyAlone) {
  for (bool ready : {true, false}) {
    bridge->ready = ready;
    // A protocol mismatch is answered at once, without a deferred step, and does not touch ready.
    expectError(hello(5), "protocol");
    loop.runPosted();
    EXPECT_EQ(bridge->ready, ready);
  }
  // Logged every time, not once.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"bridge: protocol 5 != 6", "bridge: protocol 5 != 6"}));
  expectError(hello(-7), "protocol");
  EXPECT_EQ(log.lines().back(), "bridge: protocol -7 != 6");
}

TEST_F(CallCatalogueTest, AnUnencodableHelloIsAnsweredEncodeAndTheBridgeIsReadyAllTheSame) {
  // A NaN in the display's last field makes the snapshot unencodable.
  screens.setDisplays({{1u, "SCREEN-A", {0, 0, 1440, 900}, {0, 25, 1440, 850},
                        std::numeric_limits<double>::quiet_NaN()}});
  const Record reply = hello();
  loop.runPosted();
  expectError(reply, "encode");
  // Ready is set even though the reply failed, so page events still flow.
  EXPECT_TRUE(bridge->ready);
}

TEST_F(CallCatalogueTest, HelloSurvivesADetach) {
  const Record reply = hello();
  // The deferred answer does not depend on the channels, so it still replies and sets ready after
  // a detach.
  bridge->detach();
  loop.runPosted();
  EXPECT_EQ(onlyValue(reply)["protocol"], 6);
  EXPECT_TRUE(bridge->ready);
}

TEST_F(CallCatalogueTest, HelloOfABridgeReleasedBeforeItsTurnIsAnsweredEncode) {
  const Record reply = hello();
  // The posted task outlives the bridge. Its Reply can then only answer "encode".
  bridge.reset();
  EXPECT_EQ(reply->replies(), 0);
  loop.runPosted();
  expectError(reply, "encode");
}

TEST_F(CallCatalogueTest, SaveWriteMeasuresUtf8BytesAndWarnsOncePerRun) {
  // 262144 bytes is accepted, so the limit is inclusive. One byte more is refused with ok false,
  // and the file keeps the last good save.
  const std::string largest = objectOfSize(262144);
  EXPECT_EQ(onlyValue(call({{"type", "save.write"}, {"data", largest}})), Json::parse(R"({"ok": true, "bytes": 262144})"));
  EXPECT_EQ(files.contents(kMain), largest);

  const std::string over = objectOfSize(262145);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(onlyValue(call({{"type", "save.write"}, {"data", over}})),
              Json::parse(R"({"ok": false, "bytes": 262145})"));
  }
  // 140000 two-byte letters: fewer characters than the limit, too many bytes.
  const std::string wide = objectOfSize(280000, "\xC3\xA9");
  EXPECT_EQ(onlyValue(call({{"type", "save.write"}, {"data", wide}})), Json::parse(R"({"ok": false, "bytes": 280000})"));
  EXPECT_EQ(files.contents(kMain), largest);
  // Three refusals give a single warning.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"save.write: over limit"});
}

TEST_F(CallCatalogueTest, AnUnpairedSurrogateInARequestReadsAsAReplacementCharacter) {
  // callText sends raw text, so the escape reaches the parser unchanged.
  EXPECT_EQ(onlyValue(callText(R"({"type": "perm.status", "note": "\uDE00"})")),
            onlyValue(call(body(R"({"type": "perm.status"})"))));
  // Stored as a browser encodes such a string: U+FFFD, three bytes.
  EXPECT_EQ(onlyValue(callText(R"({"type": "save.write", "data": "{\"name\": \"Mo\uD83D\"}"})")),
            Json::parse(R"({"ok": true, "bytes": 17})"));
  // 17 bytes: 12 for the opening through "Mo", 3 for U+FFFD, 2 for the closing quote and brace.
  EXPECT_EQ(files.contents(kMain), "{\"name\": \"Mo\xEF\xBF\xBD\"}");
}

TEST_F(CallCatalogueTest, TextAfterTheValueIsUnknown) {
  using namespace std::string_literals;
  // The body fails to parse as a whole, so no kind is found and the answer is "unknown", not
  // "bad".
  for (const std::string& text : {R"({"type": "perm.status"} 1)"s, "{\"type\": \"perm.status\"}\0"s,
                                  "{\"type\": \"perm.status\"}\0\0{}"s}) {
    expectError(callText(text), "unknown");
  }
}

TEST_F(CallCatalogueTest, SaveWriteOverTheBodyCapIsANotOkReply) {
  // Escapes count as the bytes they stand for: "\u00e9" is two.
  const std::string data = std::string(Bridge::bodyCap, 'x') + R"(\u00e9)";
  EXPECT_EQ(onlyValue(callText(R"({"type": "save.write", "data": ")" + data + R"("})")),
            (Json{{"ok", false}, {"bytes", Bridge::bodyCap + 2}}));
  // Without a text "data" the kind has nothing to answer but "bad"; an unknown kind stays unknown.
  expectError(callText(R"({"type": "save.write", "pad": ")" + data + R"("})"), "bad");
  expectError(callText(R"({"type": "no.such", "data": ")" + data + R"("})"), "unknown");
  EXPECT_FALSE(files.contents(kMain));
  EXPECT_EQ(log.lines(), std::vector<std::string>{"save.write: over limit"});
}

TEST_F(CallCatalogueTest, PrefsSetAppliesThePatchAndAnswersThePreferences) {
  const Prefs before = parts.prefs->load();
  // An empty patch changes nothing and answers the current preferences.
  EXPECT_EQ(onlyValue(call(body(R"({"type": "prefs.set", "patch": {}})"))), *encode(before));
  EXPECT_EQ(parts.prefs->load(), before);

  std::vector<Prefs> changes;
  parts.prefs->onChange = [&](const Prefs& now, const Prefs&) { changes.push_back(now); };
  // A null member leaves that preference as it was. The patch fires onChange exactly once.
  const Json value = onlyValue(call(body(R"({"type": "prefs.set", "patch": {"ground": "windows", "sound": null}})")));
  EXPECT_EQ(value["ground"], "windows");
  EXPECT_EQ(value["sound"], before.sound);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].ground, GroundMode::windows);
}

TEST_F(CallCatalogueTest, PermissionRelaunchAndWindowListAnswerFromTheirServices) {
  EXPECT_EQ(onlyValue(call(body(R"({"type": "perm.status"})"))), Json::parse(R"({"input": "notGranted", "asked": false})"));
  EXPECT_EQ(onlyValue(call(body(R"({"type": "perm.request"})")))["asked"], true);
  EXPECT_EQ(keyTap.requestCalls, 1);
  EXPECT_EQ(onlyValue(call(body(R"({"type": "perm.openSettings"})"))), Json::parse(R"({"opened": true})"));

  EXPECT_EQ(onlyValue(call(body(R"({"type": "app.relaunch"})"))), Json::parse(R"({"opened": true})"));
  // A relaunch that does not begin still counts as an attempt and answers opened false.
  relaunchBegins = false;
  EXPECT_EQ(onlyValue(call(body(R"({"type": "app.relaunch"})"))), Json::parse(R"({"opened": false})"));
  EXPECT_EQ(relaunches, 2);

  windowList.setEntries({{7, 501, platform::Layer::normal, 1.0, GRect{100, 200, 400, 300}}});
  // The list stays empty unless the ground mode is windows.
  EXPECT_EQ(onlyValue(call(body(R"({"type": "windows.list"})"))), Json::parse(R"({"windows": []})"));
  parts.ground->mode = GroundMode::windows;
  EXPECT_EQ(onlyValue(call(body(R"({"type": "windows.list"})"))),
            Json::parse(R"({"windows": [{"id": 7, "x": 100, "y": 200, "w": 400, "h": 300}]})"));
}

TEST_F(CallCatalogueTest, OpenLinkOpensTheTablesAddress) {
  // The link name is looked up in a fixed table. The answer is whatever the workspace's open
  // returns, and both addresses are recorded either way.
  EXPECT_EQ(onlyValue(call(body(R"({"type": "app.openLink", "link": "privacy"})"))), Json::parse(R"({"opened": true})"));
  workspace.setOpenUrlResult(false);
  EXPECT_EQ(onlyValue(call(body(R"({"type": "app.openLink", "link": "support"})"))), Json::parse(R"({"opened": false})"));
  EXPECT_EQ(workspace.openedUrls(), (std::vector<std::string>{"https://example.org/privacy", "https://example.org/support"}));
}

TEST_F(CallCatalogueTest, MalformedRequestsAreBadAndChangeNothing) {
  const Prefs prefs = parts.prefs->load();
  // Wrong types, missing members, letter case, unknown preference values and unknown link names
  // are all "bad". Each is answered at once, leaving ready, the preferences, the save file and the
  // opened links untouched.
  const char* bodies[] = {
      R"({"type": "app.hello", "protocol": 6})",
      R"({"type": "app.hello", "webVersion": "1"})",
      R"({"type": "app.hello", "protocol": "6", "webVersion": "1"})",
      R"({"type": "app.hello", "protocol": 6.5, "webVersion": "1"})",
      R"({"type": "app.hello", "protocol": 6, "webVersion": 1})",
      R"({"type": "app.hello", "protocol": null, "webVersion": "1"})",
      R"({"type": "save.write", "data": 12})",
      R"({"type": "save.write", "data": null})",
      R"({"type": "save.write", "data": {"coins": 1}})",
      R"({"type": "save.write"})",
      R"({"type": "prefs.set"})",
      R"({"type": "prefs.set", "patch": "sound"})",
      R"({"type": "prefs.set", "patch": {"ground": "Windows"}})",
      R"({"type": "prefs.set", "patch": {"sound": false, "onTop": 1}})",
      R"({"type": "prefs.set", "patch": {"lang": "fr"}})",
      R"({"type": "app.openLink"})",
      R"({"type": "app.openLink", "link": "Support"})",
      R"({"type": "app.openLink", "link": 3})",
      R"({"type": "app.openLink", "link": "terms"})",
  };
  bridge->ready = true;
  for (const char* text : bodies) {
    SCOPED_TRACE(text);
    expectError(call(body(text)), "bad");
    loop.runPosted();
  }
  EXPECT_TRUE(bridge->ready);
  EXPECT_EQ(parts.prefs->load(), prefs);
  EXPECT_FALSE(files.fileExists(kMain));
  EXPECT_TRUE(workspace.openedUrls().empty());
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace brindlow
