/*
 * Tests how a started delegate connects preferences, the input permission, key counting, the
 * status item, the pet window and the land strips. The fixture grants listen access and launches
 * with no extra arguments. patch builds a PrefsPatch that is passed to prefs().apply, and
 * screenStrip gives the land one screen entry and returns its fake strip window so its operations
 * can be checked. Timed behaviour is driven with the fake loop's advance and runPosted, as in the
 * life-cycle tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "platform/Window.h"
#include "platform/fake/FakePetPanel.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FakeStripWindow.h"
#include "support/LogCapture.h"
#include "support/WindowPrinters.h"

namespace brindlow {
namespace {

using platform::TaskbarPresence;

constexpr std::string_view kScreenKey = "00000000-0000-0000-0000-000000000001";

// A started delegate on the fake desktop, with listen access granted.
class AppDelegateWiringTest : public testing::Test {
 protected:
  AppDelegateWiringTest() {
    fakes.processInfo.setArguments({"/usr/bin/brindlow"});
    fakes.keyTap.listenAccess = true;
  }

  void launch() { fakes.application.run(*delegate); }
  // Takes a plain function pointer, so only lambdas without captures can be passed.
  PrefsPatch patch(void (*set)(PrefsPatch&)) {
    PrefsPatch p;
    set(p);
    return p;
  }
  // One screen strip along the bottom of the only screen.
  fake::FakeStripWindow& screenStrip() {
    delegate->land().applyState({}, {}, {{std::string(kScreenKey), 10, std::vector<uint8_t>(10, 0), std::nullopt}});
    // The cast works because the fake platform creates every strip window as a FakeStripWindow.
    return static_cast<fake::FakeStripWindow&>(*delegate->land().windows().at(std::string(kScreenKey)).window);
  }

  test::LogCapture log;
  fake::FakePlatform fakes;
  std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>(fakes.platform());
};

// Stored land preferences are read at start. Because hideOnFullscreen defaults to on, the land
// keeps its base behaviour.
TEST_F(AppDelegateWiringTest, StartAppliesTheStoredPreferencesToTheLand) {
  fakes.defaults.store("prefs.landShow", std::string("off"));
  fakes.defaults.store("prefs.onTop", false);
  launch();
  EXPECT_EQ(delegate->land().show(), LandShow::off);
  EXPECT_FALSE(delegate->land().onTop());
  EXPECT_EQ(delegate->land().behavior, LandStrips::kBaseBehavior);  // hideOnFullscreen is on by default
}

// Turning hideOnFullscreen off sets besideFullscreen on the land's behaviour and on each existing
// strip; turning it back on restores the base behaviour with a single call.
TEST_F(AppDelegateWiringTest, HideOnFullscreenTogglesTheAuxiliaryFlagOnEveryStrip) {
  launch();
  fake::FakeStripWindow& strip = screenStrip();
  ASSERT_FALSE(strip.workspaceBehavior().besideFullscreen);

  delegate->prefs().apply(patch([](PrefsPatch& p) { p.hideOnFullscreen = false; }));
  platform::WorkspaceBehavior beside = LandStrips::kBaseBehavior;
  beside.besideFullscreen = true;
  EXPECT_EQ(delegate->land().behavior, beside);
  EXPECT_EQ(strip.workspaceBehavior(), delegate->land().behavior);

  // Clearing the recorded operations means the count below covers only the second change.
  strip.clearOps();
  delegate->prefs().apply(patch([](PrefsPatch& p) { p.hideOnFullscreen = true; }));
  EXPECT_EQ(strip.workspaceBehavior(), LandStrips::kBaseBehavior);
  EXPECT_EQ(strip.count("setWorkspaceBehavior"), 1);
}

// The presence is set only when the dock-icon preference changes. The patch that changes only
// sound adds nothing, so the list holds two entries.
TEST_F(AppDelegateWiringTest, TaskbarPresenceFollowsTheDockIconAndIsSetOnlyOnChange) {
  launch();
  EXPECT_EQ(fakes.application.presencesSet(), std::vector{TaskbarPresence::unlisted});
  delegate->prefs().apply(patch([](PrefsPatch& p) { p.dockIcon = true; }));
  delegate->prefs().apply(patch([](PrefsPatch& p) { p.sound = false; }));
  EXPECT_EQ(fakes.application.presencesSet(), (std::vector{TaskbarPresence::unlisted, TaskbarPresence::listed}));
  delegate->prefs().apply(patch([](PrefsPatch& p) { p.dockIcon = false; }));
  EXPECT_EQ(fakes.application.taskbarPresence(), TaskbarPresence::unlisted);
}

// Language is resolved again on each change, and automatic goes back to the system language.
TEST_F(AppDelegateWiringTest, LanguagePreferenceIsResolvedAgainOnChange) {
  fakes.locale.setPreferredLanguages({"ja-JP"});
  launch();
  ASSERT_EQ(delegate->lang(), Lang::ja);
  delegate->prefs().apply(patch([](PrefsPatch& p) { p.lang = LangPref::es; }));
  EXPECT_EQ(delegate->lang(), Lang::es);
  delegate->prefs().apply(patch([](PrefsPatch& p) { p.lang = LangPref::automatic; }));
  EXPECT_EQ(delegate->lang(), Lang::ja);
}

// A notGranted status stops counting and granted restarts it. Only one tap is live afterwards, so
// the first one is not left open.
TEST_F(AppDelegateWiringTest, PermissionChangesStartAndStopTheKeyCounter) {
  launch();
  ASSERT_TRUE(delegate->keys().isCounting());
  delegate->permissionChanged({"notGranted", true});
  EXPECT_FALSE(delegate->keys().isCounting());
  delegate->permissionChanged({"granted", true});
  EXPECT_TRUE(delegate->keys().isCounting());
  EXPECT_EQ(fakes.keyTap.liveTaps(), 1u);
}

// The batch goes up 0.1 s after the key, and the land records that time rather than the time the
// key was typed.
TEST_F(AppDelegateWiringTest, KeyBatchesReachTheLand) {
  launch();
  ASSERT_FALSE(delegate->land().lastKey());
  const double typedAt = fakes.loop.uptime();
  fakes.keyTap.emitKeyDown();
  fakes.loop.advance(0.125);
  ASSERT_TRUE(delegate->land().lastKey());
  EXPECT_NEAR(*delegate->land().lastKey(), typedAt + 0.1, 1e-9);  // noted when the batch went up
}

// With menu paws the item fits its content and shows the title " 0". Turning the option off goes
// back to one icon and an empty title.
TEST_F(AppDelegateWiringTest, MenuPawsMakesTheItemVariableLengthWithThePawsTitle) {
  launch();
  fake::FakeStatusItem& item = *fakes.statusBar.item();
  delegate->prefs().apply(patch([](PrefsPatch& p) { p.menuPaws = true; }));
  EXPECT_TRUE(delegate->status()->menuPaws);
  EXPECT_EQ(item.length(), platform::StatusItemLength::fitContent);
  EXPECT_EQ(item.title(), " 0");
  delegate->prefs().apply(patch([](PrefsPatch& p) { p.menuPaws = false; }));
  EXPECT_EQ(item.length(), platform::StatusItemLength::oneIcon);
  EXPECT_EQ(item.title(), "");
}

// With no capabilities, no idle-exit reason is recorded, the land is not stationary, and the item
// keeps its one-icon length.
TEST_F(AppDelegateWiringTest, WhatTheDesktopDoesNotOfferIsNeverAskedOfIt) {
  fakes.capabilities = {};
  delegate = std::make_shared<AppDelegate>(fakes.platform());
  launch();
  EXPECT_TRUE(fakes.processInfo.idleExitReasons().empty());
  EXPECT_FALSE(delegate->land().behavior.stationary);
  fake::FakeStatusItem& item = *fakes.statusBar.item();
  delegate->prefs().apply(patch([](PrefsPatch& p) { p.menuPaws = true; }));
  EXPECT_EQ(item.length(), platform::StatusItemLength::oneIcon);  // the tray host sizes the item
  EXPECT_EQ(item.title(), " 0");                                 // the paws still show
}

// Each toggle stores the opposite of the stored value, so sound goes from on to off and back to
// on. The launch-at-login change appears only after posted work runs, and checking for updates
// activates the application once.
TEST_F(AppDelegateWiringTest, MenuTogglesWriteTheOppositeOfTheStoredValue) {
  launch();
  StatusItemController::Actions& actions = delegate->status()->actions;
  actions.toggleSound();
  actions.toggleResting();
  actions.toggleOnTop();
  actions.setGround(GroundMode::windows);
  Prefs p = delegate->prefs().load();
  EXPECT_FALSE(p.sound);
  EXPECT_TRUE(p.resting);
  EXPECT_FALSE(p.onTop);
  EXPECT_EQ(p.ground, GroundMode::windows);
  EXPECT_FALSE(delegate->land().onTop());
  actions.toggleSound();
  EXPECT_TRUE(delegate->prefs().load().sound);

  actions.toggleLaunchAtLogin();
  fakes.loop.runPosted();
  EXPECT_TRUE(delegate->menuState().prefs.launchAtLogin);

  delegate->status()->checkForUpdates();
  EXPECT_EQ(fakes.application.activations(), 1);
}

// About four seconds after start, a status item with no button rect on screen counts as unseen.
// The check has not run at 3.9 s and has run by 4.025 s. If the item is unseen, the dock icon is
// switched on and dockIconAuto is stored, so the fallback never runs again for that user. A seen
// item, or a stored dockIconAuto, prevents the switch.
TEST_F(AppDelegateWiringTest, DockIconFallbackRunsOncePerUserAndOnlyForAnUnseenItem) {
  struct Case {
    const char* name;
    bool itemOnMenuBar;
    bool autoDone;
    bool switched;
  };
  for (const Case& c : {Case{"unseen item", false, false, true}, Case{"seen item", true, false, false},
                        Case{"switched before", false, true, false}}) {
    SCOPED_TRACE(c.name);
    fake::FakePlatform f;
    f.processInfo.setArguments({"/usr/bin/brindlow"});
    if (c.autoDone) f.defaults.store("prefs.dockIconAuto", true);
    auto d = std::make_shared<AppDelegate>(f.platform());
    f.application.run(*d);
    if (c.itemOnMenuBar) f.statusBar.item()->setButtonScreenRect(GRect{1300, 0, 24, 24});
    f.loop.advance(3.9);
    EXPECT_FALSE(d->prefs().load().dockIcon);
    f.loop.advance(0.125);
    EXPECT_EQ(d->prefs().load().dockIcon, c.switched);
    EXPECT_EQ(f.application.taskbarPresence(),
              c.switched ? TaskbarPresence::listed : TaskbarPresence::unlisted);
    EXPECT_EQ(f.defaults.boolValue("prefs.dockIconAuto"), c.switched || c.autoDone);
  }
}

// When the tray button appears late, it takes back only a taskbar entry that the fallback added,
// whether at this start or an earlier one. An entry the user switched off and on again by hand
// stays. dockIconAuto ends up cleared in every case.
TEST_F(AppDelegateWiringTest, ALateTrayTakesBackOnlyTheAutomaticTaskbarEntry) {
  struct Case {
    const char* name;
    bool storedOnAutomatically;  // by the fallback at an earlier start
    bool userSwitchesOn;         // by hand, after the fallback
    bool trayAtStart;
    bool dockIconAfter;
  };
  for (const Case& c : {Case{"switched on now, tray later", false, false, false, false},
                        Case{"switched on at an earlier start, tray later", true, false, false, false},
                        Case{"switched on at an earlier start, tray at start", true, false, true, false},
                        Case{"the user's own entry", false, true, false, true}}) {
    SCOPED_TRACE(c.name);
    fake::FakePlatform f;
    f.processInfo.setArguments({"/usr/bin/brindlow"});
    if (c.storedOnAutomatically) {
      f.defaults.store("prefs.dockIconAuto", true);
      f.defaults.store("prefs.dockIcon", true);
    }
    auto d = std::make_shared<AppDelegate>(f.platform());
    f.application.run(*d);
    auto& item = *f.statusBar.item();
    if (c.trayAtStart) item.setButtonScreenRect(GRect{1300, 0, 24, 24});
    // 4.1 s is past the fallback check.
    f.loop.advance(4.1);
    f.loop.runPosted();
    if (!c.trayAtStart) {
      ASSERT_TRUE(d->prefs().load().dockIcon);
      if (c.userSwitchesOn) {
        d->prefs().apply(patch([](PrefsPatch& p) { p.dockIcon = false; }));
        d->prefs().apply(patch([](PrefsPatch& p) { p.dockIcon = true; }));
      }
      item.setVisible(false);  // a tray that has not embedded the button yet changes nothing
      f.loop.runPosted();
      EXPECT_TRUE(d->prefs().load().dockIcon);
      item.setVisible(true);
      item.setButtonScreenRect(GRect{1300, 0, 24, 24});
      f.loop.runPosted();
    }
    EXPECT_EQ(d->prefs().load().dockIcon, c.dockIconAfter);
    EXPECT_EQ(f.application.taskbarPresence(),
              c.dockIconAfter ? TaskbarPresence::listed : TaskbarPresence::unlisted);
    EXPECT_FALSE(f.defaults.boolValue("prefs.dockIconAuto"));
  }
}

// Quitting removes the tap, every system-event observer, the ground's change handler, the bridge's
// attachment, every land window and the status item.
TEST_F(AppDelegateWiringTest, QuitTearsDownEveryService) {
  launch();
  screenStrip();
  ASSERT_GT(fakes.systemEvents.observerCount(), 0u);
  fakes.application.terminate();
  fakes.loop.runPosted();
  ASSERT_TRUE(fakes.application.terminated());
  EXPECT_EQ(fakes.keyTap.liveTaps(), 0u);
  EXPECT_EQ(fakes.systemEvents.observerCount(), 0u);
  EXPECT_FALSE(delegate->ground().onChange);
  EXPECT_FALSE(delegate->bridge().attached());
  EXPECT_TRUE(delegate->land().windows().empty());
  EXPECT_TRUE(fakes.statusBar.item()->removed());
}

// The dock-icon check would fall due at about 4 s, but it does nothing once the delegate is torn
// down.
TEST_F(AppDelegateWiringTest, DockIconCheckDoesNotRunAfterTheTeardown) {
  launch();
  fakes.application.terminate();
  fakes.loop.runPosted();
  ASSERT_TRUE(fakes.application.terminated());
  fakes.loop.advance(5);
  EXPECT_FALSE(delegate->prefs().load().dockIcon);
  EXPECT_FALSE(fakes.defaults.boolValue("prefs.dockIconAuto"));
  EXPECT_EQ(fakes.application.taskbarPresence(), TaskbarPresence::unlisted);
}

// Without a ready page, the 200-wide pet is centred on the point's x and clamped so that it may
// overhang each edge of the 1440-wide screen by 76: x -300 gives -76, 700 gives 600, and 1500
// gives 1316. The point's y is ignored, and every frame stands at y 716.
TEST_F(AppDelegateWiringTest, SummonWithoutThePagePlacesThePetOnTheVisibleBottom) {
  launch();
  struct Case {
    GPoint at;
    GRect frame;
  };
  // The only screen's visible frame is (0, 25, 1440, 875) in page coordinates.
  for (const Case& c : {Case{{-300, 500}, {-76, 716, 200, 200}}, Case{{700, 100}, {600, 716, 200, 200}},
                        Case{{1500, 880}, {1316, 716, 200, 200}}}) {
    delegate->summon(c.at);
    EXPECT_EQ(delegate->window()->petFrame(), c.frame) << c.at.x;
  }
}

// Summoning from the menu first clears the user-hidden state, then centres the pet on the
// pointer's x: 300 - 100 gives 200.
TEST_F(AppDelegateWiringTest, SummonFromTheMenuShowsAHiddenPetFirst) {
  launch();
  fakes.screens.setPointer({300, 400});
  delegate->status()->actions.toggleHidden();
  ASSERT_TRUE(delegate->window()->userHidden());
  EXPECT_TRUE(delegate->menuState().hidden);
  delegate->status()->actions.summon();
  EXPECT_FALSE(delegate->window()->userHidden());
  EXPECT_EQ(delegate->window()->petFrame(), (GRect{200, 716, 200, 200}));
}

// Hiding the pet hides the land after posted work runs, and reopen shows both again.
TEST_F(AppDelegateWiringTest, HiddenPetHidesTheLandAndReopenShowsItAgain) {
  launch();
  delegate->window()->setUserHidden(true, 60);
  fakes.loop.runPosted();
  EXPECT_TRUE(delegate->land().hidden);
  EXPECT_FALSE(fakes.application.simulateReopen(false));
  fakes.loop.runPosted();
  EXPECT_FALSE(delegate->window()->userHidden());
  EXPECT_FALSE(delegate->land().hidden);
}

// The panel follows hideOnFullscreen the same way the strips do.
TEST_F(AppDelegateWiringTest, HideOnFullscreenTogglesTheAuxiliaryFlagOnThePanel) {
  launch();
  const auto& panel = delegate->window()->panel();
  ASSERT_FALSE(panel.workspaceBehavior().besideFullscreen);
  delegate->prefs().apply(patch([](PrefsPatch& p) { p.hideOnFullscreen = false; }));
  EXPECT_TRUE(panel.workspaceBehavior().besideFullscreen);
  delegate->prefs().apply(patch([](PrefsPatch& p) { p.hideOnFullscreen = true; }));
  EXPECT_FALSE(panel.workspaceBehavior().besideFullscreen);
}

TEST_F(AppDelegateWiringTest, OnTopOffNarrowsAWideWindowAndLowersThePanelToThePetLevel) {
  launch();
  PetWindowController& window = *delegate->window();
  // The visible bottom of the only screen is at page y 900, so the pet stands at y 716.
  window.applyPetFrame({600, 716, 200, 200});
  // A second frame 1/64 s later, moved 1.25 to the side, puts the window into its wide state.
  fakes.loop.advance(1.0 / 64);
  window.applyPetFrame({601.25, 716, 200, 200});
  ASSERT_TRUE(window.wide());
  ASSERT_EQ(window.panel().layer(), platform::Layer::floating);

  delegate->prefs().apply(patch([](PrefsPatch& p) { p.onTop = false; }));
  EXPECT_FALSE(window.onTop());
  EXPECT_FALSE(window.wide());
  // Turning on-top off narrows the window back to the pet frame and lowers it to desktopFront.
  EXPECT_EQ(window.panel().frame(), (GRect{601.25, 716, 200, 200}));
  EXPECT_EQ(window.panel().layer(), platform::Layer::desktopFront);
}

TEST_F(AppDelegateWiringTest, SwitchingOnTopKeepsThePetAboveAStripLiftedByTypingAtEveryStep) {
  launch();
  fake::FakePetPanel& panel = *fakes.windowServer.panel();
  fake::FakeStripWindow& strip = screenStrip();
  bool pastThePet = false;
  // Runs on every layer change of either window, so it catches a moment when the strip reaches the
  // pet's layer in the middle of a switch as well as at the end.
  const auto look = [&] { pastThePet = pastThePet || strip.layer() >= panel.layer(); };
  panel.onLayer = look;
  strip.onLayer = look;
  struct Step {
    bool onTop;
    platform::Layer pet, strip;
  };
  // Typed within the linger, the strip is lifted while the pet is on top and at rest under it else.
  for (const Step& step : {Step{false, platform::Layer::desktopFront, platform::Layer::desktop},
                           Step{true, platform::Layer::floating, platform::Layer::raised},
                           Step{false, platform::Layer::desktopFront, platform::Layer::desktop}}) {
    // A key within the linger lifts the strip to raised while the pet is on top, and leaves it at
    // desktop otherwise.
    delegate->land().noteKey();
    PrefsPatch onTop;
    onTop.onTop = step.onTop;
    delegate->prefs().apply(onTop);
    EXPECT_EQ(panel.layer(), step.pet) << "on top " << step.onTop;
    EXPECT_EQ(strip.layer(), step.strip) << "on top " << step.onTop;
    // exchange reads the flag and resets it for the next step.
    EXPECT_FALSE(std::exchange(pastThePet, false)) << "on top " << step.onTop << ": the strip reached the pet's layer";
  }
}

TEST_F(AppDelegateWiringTest, WakeRefreshesThePermissionAndChecksThePetIsOnScreen) {
  launch();
  delegate->bridge().ready = true;  // so the page, not the delegate, is asked to bring the pet back
  // x 3000 is past the right edge of the 1440-wide screen.
  delegate->window()->applyPetFrame({3000, 716, 200, 200});
  // Five seconds lets any check started by the move finish, so the pending flag afterwards comes
  // from the wake.
  fakes.loop.advance(5);
  ASSERT_FALSE(delegate->window()->offscreenCheckPending());
  const int probes = fakes.keyTap.accessChecks;
  // The wake notice re-probes listen access and schedules a new check that the pet is on screen.
  fakes.systemEvents.emit(platform::SystemEvent::wokeUp);
  fakes.loop.runPosted();
  EXPECT_TRUE(delegate->window()->offscreenCheckPending());
  EXPECT_GT(fakes.keyTap.accessChecks, probes);
}

}  // namespace
}  // namespace brindlow
