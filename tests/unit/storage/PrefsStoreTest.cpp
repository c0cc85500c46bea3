/*
 * Checks PrefsStore against fake defaults, login items and main loop. It covers which defaults are
 * registered, how stored values read back into Prefs, and how a PrefsPatch is written. onChange
 * runs at most once per apply, and only when something changed. launchAtLogin is not among the
 * defaults keys: it comes from the login item status, and changes go through register or
 * unregister. The fixture records every onChange pair in changes and captures log lines.
 */
#include "storage/PrefsStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/FakeDefaults.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/FakeMainLoop.h"
#include "support/LogCapture.h"

namespace brindlow {
namespace {

using platform::DefaultsValue;
using platform::LoginItemStatus;

struct PrefsStoreTest : ::testing::Test {
  PrefsStoreTest() {
    // Each onChange call is recorded as the new and the previous Prefs.
    store.onChange = [this](const Prefs& now, const Prefs& old) { changes.push_back({now, old}); };
  }
  struct Change {
    Prefs now, old;
  };
  test::LogCapture log;
  fake::FakeMainLoop loop;
  fake::FakeDefaults defaults;
  fake::FakeLoginItems login;
  // Declared after the fakes it uses, so they exist before the store is built; building it
  // registers the defaults.
  PrefsStore store{defaults, login, loop};
  std::vector<Change> changes;
};

TEST_F(PrefsStoreTest, FreshInstallReadsTheRegisteredDefaults) {
  // Registration already happened in the constructor, before any load.
  EXPECT_EQ(defaults.registerCalls(), 1u);
  const std::map<std::string, DefaultsValue, std::less<>> expected = {
      {"prefs.onTop", true},          {"prefs.sound", true},
      {"prefs.resting", false},       {"prefs.landShow", std::string("typing")},
      {"prefs.hideOnFullscreen", true}, {"prefs.menuPaws", false},
      {"prefs.lang", std::string("auto")}, {"prefs.ground", std::string("bottom")},
      {"prefs.dockIcon", false},
  };
  EXPECT_EQ(defaults.registered(), expected);

  const Prefs p = store.load();
  EXPECT_TRUE(p.onTop);
  EXPECT_TRUE(p.sound);
  EXPECT_FALSE(p.launchAtLogin);
  EXPECT_FALSE(p.resting);
  EXPECT_EQ(p.landShow, LandShow::typing);
  EXPECT_TRUE(p.hideOnFullscreen);
  EXPECT_FALSE(p.menuPaws);
  EXPECT_EQ(p.lang, LangPref::automatic);
  EXPECT_EQ(p.ground, GroundMode::bottom);
  EXPECT_FALSE(p.dockIcon);
  // Loading only reads; it writes nothing back.
  EXPECT_TRUE(defaults.writes().empty());

  // Only the enabled status reads as on; waiting for user consent counts as off.
  for (auto [status, on] : {std::pair{LoginItemStatus::enabled, true}, {LoginItemStatus::needsUserConsent, false},
                            {LoginItemStatus::notFound, false}, {LoginItemStatus::notRegistered, false}}) {
    login.currentStatus = status;
    EXPECT_EQ(store.load().launchAtLogin, on);
  }
}

TEST_F(PrefsStoreTest, UnknownTextsAndWrongTypesReadAsTheFallback) {
  struct Case {
    const char* key;
    DefaultsValue stored;
  };
  // Texts that match no name exactly (wrong case, empty, unknown) and values of another type each
  // read as the whole default Prefs.
  const std::vector<Case> cases = {
      {"prefs.ground", std::string("Windows")}, {"prefs.ground", std::string("PLACED")},
      {"prefs.ground", std::string("")},        {"prefs.ground", true},
      {"prefs.ground", int64_t{1}},             {"prefs.landShow", std::string("Always")},
      {"prefs.landShow", std::string("never")}, {"prefs.landShow", 2.5},
      {"prefs.lang", std::string("EN")},        {"prefs.lang", std::string("de")},
      {"prefs.lang", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    fake::FakeDefaults d;
    d.store(c.key, c.stored);
    fake::FakeLoginItems l;
    // Each case gets its own store and fakes, so one bad key cannot affect another case.
    const Prefs p = PrefsStore(d, l, loop).load();
    EXPECT_EQ(p, Prefs{});
    EXPECT_EQ(d.stored(c.key), c.stored) << "left in the defaults untouched";
  }

  // Exact lower-case names are accepted.
  defaults.store("prefs.ground", std::string("windows"));
  defaults.store("prefs.landShow", std::string("off"));
  defaults.store("prefs.lang", std::string("pt"));
  const Prefs p = store.load();
  EXPECT_EQ(p.ground, GroundMode::windows);
  EXPECT_EQ(p.landShow, LandShow::off);
  EXPECT_EQ(p.lang, LangPref::pt);
}

TEST_F(PrefsStoreTest, BoolKeysReadOtherStoredTypesAsTheDefaultsDo) {
  // Unlike the text keys, bool keys convert other types: "banana" and 0 read false, "YES" and 2
  // read true.
  defaults.store("prefs.onTop", std::string("banana"));
  defaults.store("prefs.sound", int64_t{0});
  defaults.store("prefs.resting", std::string("YES"));
  defaults.store("prefs.menuPaws", int64_t{2});
  const Prefs p = store.load();
  EXPECT_FALSE(p.onTop);
  EXPECT_FALSE(p.sound);
  EXPECT_TRUE(p.resting);
  EXPECT_TRUE(p.menuPaws);
}

TEST_F(PrefsStoreTest, EmptyPatchWritesAndReportsNothing) {
  // An empty patch returns the current Prefs without writing, reporting or touching the login
  // service.
  EXPECT_EQ(store.apply({}), store.load());
  EXPECT_TRUE(defaults.writes().empty());
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(login.registerCalls + login.unregisterCalls, 0);
}

TEST_F(PrefsStoreTest, PatchWritesInOrderAndReportsOnlyRealChanges) {
  // Fields are filled in reverse of the order they are written, which follows the key order
  // instead.
  PrefsPatch all;
  all.dockIcon = true;
  all.ground = GroundMode::placed;
  all.lang = LangPref::ja;
  all.menuPaws = true;
  all.hideOnFullscreen = false;
  all.landShow = LandShow::always;
  all.resting = true;
  all.sound = false;
  all.onTop = false;
  const Prefs before = store.load();
  const Prefs after = store.apply(all);

  // Written in one fixed key order, whatever order the patch was filled in.
  std::vector<fake::FakeDefaults::Write> expected = {
      {"prefs.onTop", false},
      {"prefs.sound", false},
      {"prefs.resting", true},
      {"prefs.landShow", std::string("always")},
      {"prefs.hideOnFullscreen", false},
      {"prefs.menuPaws", true},
      {"prefs.lang", std::string("ja")},
      {"prefs.ground", std::string("placed")},
      {"prefs.dockIcon", true},
  };
  EXPECT_EQ(defaults.writes(), expected);
  // Nine writes give a single onChange carrying the state before and after.
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].old, before);
  EXPECT_EQ(changes[0].now, after);
  EXPECT_EQ(after, store.load());
  EXPECT_EQ(after.ground, GroundMode::placed);

  // Repeating the stored values writes them again and reports nothing.
  EXPECT_EQ(store.apply(all), after);
  // The second apply writes all nine keys again, 18 writes in total, but the Prefs are equal, so
  // no onChange follows.
  EXPECT_EQ(defaults.writes().size(), 18u);
  EXPECT_EQ(changes.size(), 1u);
}

TEST_F(PrefsStoreTest, LaunchAtLoginGoesThroughTheLoginItemService) {
  PrefsPatch on;
  on.launchAtLogin = true;
  // A successful register turns the loaded value on without opening the login settings.
  Prefs p = store.apply(on);
  EXPECT_TRUE(p.launchAtLogin);
  EXPECT_EQ(login.registerCalls, 1);
  EXPECT_EQ(login.settingsOpens, 0);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_FALSE(changes[0].old.launchAtLogin);

  // Equal to the loaded value: the service is not touched.
  store.apply(on);
  EXPECT_EQ(login.registerCalls, 1);

  PrefsPatch off;
  off.launchAtLogin = false;
  // Turning it off unregisters once and counts as the second change.
  EXPECT_FALSE(store.apply(off).launchAtLogin);
  EXPECT_EQ(login.unregisterCalls, 1);
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(PrefsStoreTest, PendingApprovalOpensTheSettingsAndReadsOff) {
  // The item is left waiting for consent, so the settings open and the value reads off. Nothing
  // changed, so onChange is not called.
  login.statusAfterRegister = LoginItemStatus::needsUserConsent;
  PrefsPatch on;
  on.launchAtLogin = true;
  EXPECT_FALSE(store.apply(on).launchAtLogin);
  EXPECT_EQ(login.settingsOpens, 1);
  EXPECT_TRUE(changes.empty());

  // The same patch with sound off: launchAtLogin still reads off, and the sound change alone gives
  // the report.
  on.sound = false;
  store.apply(on);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_FALSE(changes[0].now.sound);
}

TEST_F(PrefsStoreTest, LoginItemFailureIsLoggedAfterApplyReturns) {
  // A register error leaves the value off and nothing changed. The log line appears only once the
  // loop runs its posted work.
  login.registerError = "Operation not permitted";
  PrefsPatch on;
  on.launchAtLogin = true;
  EXPECT_FALSE(store.apply(on).launchAtLogin);
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(log.lines().empty());
  loop.runPosted();
  EXPECT_EQ(log.lines(), std::vector<std::string>{"login item: Operation not permitted"});

  // With the status reading enabled, turning it off goes to unregister, whose error is likewise
  // logged only after posted work runs.
  login.currentStatus = LoginItemStatus::enabled;
  login.unregisterError = "busy";
  store.setLaunchAtLogin(false);
  loop.runPosted();
  EXPECT_EQ(log.count("login item: busy"), 1u);
}

}  // namespace
}  // namespace brindlow
