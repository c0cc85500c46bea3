/*
 * Drives SystemWatch through fake main loop, system events, screens and process info, then checks
 * the order of its callbacks. The fixture builds one watch with every capability and a language
 * source that reads the fixture's lang field. Each handler appends one text line to calls. take()
 * hands the log back and empties it, so each check sees only what happened since the previous one.
 * Tests emit fake events, advance the fake clock or change fake panel state, then compare the log.
 */
#include "services/SystemWatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fake/FakeCapabilities.h"
#include "platform/fake/FakeMainLoop.h"
#include "platform/fake/FakePetPanel.h"
#include "platform/fake/FakeProcessInfo.h"
#include "platform/fake/FakeScreens.h"
#include "platform/fake/FakeSystemEvents.h"
#include "platform/fake/FakeWindowServer.h"

namespace brindlow {
namespace {

using platform::SystemEvent;

// Every callback of the watch lands in one ordered log: "visibility:locked,screensAsleep", "willSleep", ...
class SystemWatchTest : public ::testing::Test {
 protected:
  SystemWatchTest() {
    // The language callback captures this, so setting lang in a test changes what the watch
    // detects at the next locale event.
    watch = std::make_shared<SystemWatch>(loop, events, screens, process, fake::kEveryCapability,
                                          [this] { return lang; });
    watch->handlers.visibility = [this](const VisibilityInfo& v) {
      std::string text = "visibility:";
      // Reasons are joined in the order the watch gives them, so the text also checks that order.
      // An empty list gives just "visibility:".
      for (size_t i = 0; i < v.reasons.size(); ++i) text += (i ? "," : "") + std::string(rawValue(v.reasons[i]));
      calls.push_back(text);
      // Every report must have visible true exactly when no reason hides it.
      EXPECT_EQ(v.visible, v.reasons.empty());
    };
    watch->handlers.screens = [this] { calls.push_back("screens"); };
    watch->handlers.power = [this](const PowerInfo& p) {
      // Low power adds "low," before the thermal name, as in "power:low,serious".
      calls.push_back("power:" + std::string(p.lowPower ? "low," : "") + p.thermal);
    };
    watch->handlers.deviceLang = [this] { calls.push_back("deviceLang"); };
    watch->handlers.willSleep = [this] { calls.push_back("willSleep"); };
    watch->handlers.didWake = [this] { calls.push_back("didWake"); };
    watch->handlers.willPowerOff = [this] { calls.push_back("willPowerOff"); };
  }

  // Returns the log so far and leaves calls empty.
  std::vector<std::string> take() { return std::exchange(calls, {}); }
  using Calls = std::vector<std::string>;

  fake::FakeMainLoop loop;
  fake::FakeSystemEvents events;
  fake::FakeScreens screens;
  fake::FakeProcessInfo process;
  Lang lang = Lang::en;
  std::shared_ptr<SystemWatch> watch;
  Calls calls;
};

TEST_F(SystemWatchTest, FirstReasonChangeAlwaysReportsThenOnlyChanges) {
  // The hello reply's read neither causes nor suppresses a report.
  EXPECT_EQ(watch->visibility(), (VisibilityInfo{true, {}}));
  // Clearing occluded on a fresh watch still reports, because it is the first reason change.
  watch->setReason(HiddenReason::occluded, false);
  EXPECT_EQ(take(), Calls{"visibility:"});
  watch->start();
  // The second lock repeats a reason already present and gives no second report.
  events.emit(SystemEvent::screenLocked);
  events.emit(SystemEvent::screenLocked);
  EXPECT_EQ(take(), Calls{"visibility:locked"});
  // Reading visibility reports nothing, as the following empty take shows.
  EXPECT_EQ(watch->visibility(), (VisibilityInfo{false, {HiddenReason::locked}}));
  EXPECT_EQ(take(), Calls{});
}

TEST_F(SystemWatchTest, StartInsideALockedOrInactiveSessionReportsItOnce) {
  // Each case pairs the session state read at start with the log start must produce. An active,
  // unlocked session reports nothing.
  const std::pair<platform::SessionState, Calls> cases[] = {
      {{.locked = false, .active = true}, {}},
      {{.locked = true, .active = true}, {"visibility:locked"}},
      {{.locked = false, .active = false}, {"visibility:sessionInactive"}},
      {{.locked = true, .active = false}, {"visibility:locked,sessionInactive"}},
  };
  for (const auto& [session, reported] : cases) {
    // A fresh watch per case, so its first reasons come from events.session. It shares the
    // fixture's visibility handler and therefore the same log.
    auto fresh = std::make_shared<SystemWatch>(loop, events, screens, process, fake::kEveryCapability,
                                               [] { return Lang::en; });
    fresh->handlers.visibility = watch->handlers.visibility;
    events.session = session;
    fresh->start();
    EXPECT_EQ(take(), reported);
    // The state read at start leaves by its event like any other.
    events.emit(SystemEvent::screenUnlocked);
    // Both leaving events are sent even where that reason was never set; either way the watch ends
    // visible with no reasons.
    events.emit(SystemEvent::sessionActive);
    EXPECT_EQ(fresh->visibility(), (VisibilityInfo{true, {}}));
    // Drops what the leaving events reported, so the next case starts from an empty log.
    take();
  }
}

TEST_F(SystemWatchTest, ReasonsKeepTheirFixedOrderWhateverTheArrival) {
  watch->start();
  // Reasons arrive in reverse of the listed order, yet every report lists them as occluded,
  // locked, screensAsleep, sessionInactive.
  for (auto e : {SystemEvent::sessionInactive, SystemEvent::screensAsleep, SystemEvent::screenLocked}) {
    events.emit(e);
  }
  watch->setReason(HiddenReason::occluded, true);
  EXPECT_EQ(take(), (Calls{"visibility:sessionInactive", "visibility:screensAsleep,sessionInactive",
                           "visibility:locked,screensAsleep,sessionInactive",
                           "visibility:occluded,locked,screensAsleep,sessionInactive"}));
  // Each reason leaves only by its own notification.
  events.emit(SystemEvent::screensAwake);
  // The second sessionActive finds its reason already gone and reports nothing, so only two lines
  // follow.
  events.emit(SystemEvent::sessionActive);
  events.emit(SystemEvent::sessionActive);
  EXPECT_EQ(take(), (Calls{"visibility:occluded,locked,sessionInactive", "visibility:occluded,locked"}));
}

TEST_F(SystemWatchTest, SleepWakeUnlockAndPowerOffRunInTheirOrder) {
  watch->start();
  // On sleep, willSleep runs before systemSleep is reported; on wake, the reason is cleared before
  // didWake.
  events.emit(SystemEvent::aboutToSleep);
  EXPECT_EQ(take(), (Calls{"willSleep", "visibility:systemSleep"}));
  events.emit(SystemEvent::wokeUp);
  EXPECT_EQ(take(), (Calls{"visibility:", "didWake"}));
  // An unlock is also a wake, slept or not.
  events.emit(SystemEvent::screenLocked);
  // Unlock first clears locked, then calls didWake.
  events.emit(SystemEvent::screenUnlocked);
  EXPECT_EQ(take(), (Calls{"visibility:locked", "visibility:", "didWake"}));
  // A second unlock has no reason left to clear, so only didWake is logged.
  events.emit(SystemEvent::screenUnlocked);
  EXPECT_EQ(take(), Calls{"didWake"});
  events.emit(SystemEvent::aboutToPowerOff);
  EXPECT_EQ(take(), Calls{"willPowerOff"});
}

TEST_F(SystemWatchTest, StartObservesEverythingAndStopRemovesItAll) {
  watch->start();
  // Twelve event observers and one screen subscription in all; each event checked below has
  // exactly one observer.
  EXPECT_EQ(events.observerCount(), 12u);
  EXPECT_EQ(screens.subscriberCount(), 1u);
  for (auto e : {SystemEvent::screensAsleep, SystemEvent::aboutToSleep, SystemEvent::screenUnlocked,
                 SystemEvent::thermalStateChanged, SystemEvent::localeChanged}) {
    EXPECT_EQ(events.observerCount(e), 1u);
  }
  // A screen change schedules a delayed report. stop must cancel that timer too, so advancing a
  // second afterwards logs nothing.
  screens.emitParametersChanged();
  watch->stop();
  EXPECT_EQ(events.observerCount(), 0u);
  EXPECT_EQ(screens.subscriberCount(), 0u);
  EXPECT_EQ(loop.pendingTimers(), 0u);
  loop.advance(1);
  EXPECT_EQ(take(), Calls{});
}

TEST_F(SystemWatchTest, ScreenBurstGivesOneReportAfterTheLastThenRechecksOcclusion) {
  fake::FakeWindowServer server;
  std::shared_ptr<platform::PetPanel> panel = server.createPetPanel();  // hidden
  watch->watch(panel);
  // Arming occlusion lets the recheck after the burst count the hidden panel as occluded.
  watch->occlusionArmed = true;
  watch->start();
  const double t0 = loop.uptime();
  // Changes at t0, t0+0.125 and t0+0.25. Each one restarts the wait, so the single report comes
  // about 0.3 s after the last change.
  for (int i = 0; i < 3; ++i) {
    screens.emitParametersChanged();
    loop.advance(0.125);
  }
  EXPECT_EQ(take(), Calls{});
  // Now t0+0.54, which is 0.29 s after the last change: still quiet.
  loop.advance(0.3 - 0.125 - 0.01);
  EXPECT_EQ(take(), Calls{});
  loop.advance(0.02);
  // Now t0+0.56. The screens report comes first, then the recheck finds the hidden panel and
  // reports occluded.
  EXPECT_EQ(take(), (Calls{"screens", "visibility:occluded"}));
  EXPECT_NEAR(loop.uptime() - t0, 0.25 + 0.31, 1e-9);
  EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST_F(SystemWatchTest, OcclusionCountsOnlyOnceArmed) {
  fake::FakeWindowServer server;
  std::shared_ptr<platform::PetPanel> panel = server.createPetPanel();
  auto* fakePanel = static_cast<fake::FakePetPanel*>(panel.get());
  watch->watch(panel);
  EXPECT_EQ(take(), Calls{});  // watching runs no recheck
  // Showing the panel and marking it not visible triggers a recheck on its own. While unarmed,
  // that recheck clears occluded, and as the first reason change it is reported.
  fakePanel->show();
  fakePanel->setOcclusionVisible(false);
  EXPECT_EQ(take(), Calls{"visibility:"});  // not armed: "occluded" is removed
  watch->occlusionArmed = true;
  // Once armed, the same not-visible panel counts as occluded.
  watch->recheckOcclusion();
  EXPECT_EQ(take(), Calls{"visibility:occluded"});
  fakePanel->setOcclusionVisible(true);
  EXPECT_EQ(take(), Calls{"visibility:"});
  fakePanel->hide();  // hidden counts as occluded
  watch->recheckOcclusion();
  EXPECT_EQ(take(), Calls{"visibility:occluded"});
  // Once the panel is gone, "occluded" stays as last set.
  panel.reset();
  // With the panel released and occlusion disarmed, the recheck leaves the reason untouched and
  // reports nothing.
  watch->occlusionArmed = false;
  watch->recheckOcclusion();
  EXPECT_EQ(take(), Calls{});
  EXPECT_EQ(watch->visibility().reasons, std::vector<HiddenReason>{HiddenReason::occluded});
}

TEST_F(SystemWatchTest, PowerReportsOnlyChangesFromTheStartBaseline) {
  // Serious is set before start, so it becomes the baseline; the first two events match it and
  // report nothing.
  process.setThermalState(platform::ThermalState::serious);
  watch->start();
  events.emit(SystemEvent::powerStateChanged);
  events.emit(SystemEvent::thermalStateChanged);
  EXPECT_EQ(take(), Calls{});
  // Each report carries both values: low power stays on through every later thermal change.
  process.setLowPowerMode(true);
  events.emit(SystemEvent::powerStateChanged);
  process.setThermalState(platform::ThermalState::critical);
  events.emit(SystemEvent::thermalStateChanged);
  process.setThermalState(platform::ThermalState::nominal);
  events.emit(SystemEvent::thermalStateChanged);
  events.emit(SystemEvent::thermalStateChanged);  // the same state again: no report
  EXPECT_EQ(take(), (Calls{"power:low,serious", "power:low,critical", "power:low,nominal"}));
  EXPECT_EQ(watch->currentPower(), (PowerInfo{true, "nominal"}));
}

TEST_F(SystemWatchTest, WithoutAThermalStateNeitherTheStateNorItsChangesAreAsked) {
  platform::Capabilities none;
  // With empty capabilities, no thermal observer is added and the thermal name stays nominal,
  // though the fake holds critical.
  auto bare = std::make_shared<SystemWatch>(loop, events, screens, process, none, [] { return Lang::en; });
  bare->handlers.power = [this](const PowerInfo& p) { calls.push_back("power:" + p.thermal); };
  process.setThermalState(platform::ThermalState::critical);  // a fake that would answer, were it asked
  bare->start();
  EXPECT_EQ(events.observerCount(SystemEvent::thermalStateChanged), 0u);
  EXPECT_EQ(bare->currentPower(), (PowerInfo{false, "nominal"}));
  // Low power is unchanged, so a power event reports nothing.
  events.emit(SystemEvent::powerStateChanged);
  EXPECT_EQ(take(), Calls{});
}

TEST(SystemWatchThermal, NamesEveryState) {
  using platform::ThermalState;
  const std::vector<std::pair<ThermalState, std::string>> cases{{ThermalState::nominal, "nominal"},
                                                                 {ThermalState::fair, "fair"},
                                                                 {ThermalState::serious, "serious"},
                                                                 {ThermalState::critical, "critical"}};
  // Each enum value maps to its lower-case name.
  for (const auto& [state, name] : cases) EXPECT_EQ(SystemWatch::thermalName(state), name) << name;
}

TEST_F(SystemWatchTest, LanguageReportsOnlyWhenDetectionChanges) {
  watch->start();
  // An unchanged detected language reports nothing. After the switch to ja, the first event
  // reports and the repeat does not.
  events.emit(SystemEvent::localeChanged);
  EXPECT_EQ(take(), Calls{});
  lang = Lang::ja;
  events.emit(SystemEvent::localeChanged);
  events.emit(SystemEvent::localeChanged);
  EXPECT_EQ(take(), Calls{"deviceLang"});
}

TEST_F(SystemWatchTest, NothingRunsOnceTheWatchIsGone) {
  fake::FakeWindowServer server;
  std::shared_ptr<platform::PetPanel> panel = server.createPetPanel();
  watch->watch(panel);
  watch->start();
  watch->start();  // a second start adds a second full set
  EXPECT_EQ(events.observerCount(SystemEvent::aboutToSleep), 2u);
  screens.emitParametersChanged();
  // Dropping the last owner: later events, occlusion changes and the pending screen timer must run
  // none of its handlers, and every observer is gone.
  watch.reset();
  events.emit(SystemEvent::aboutToSleep);
  static_cast<fake::FakePetPanel*>(panel.get())->setOcclusionVisible(false);
  loop.advance(1);
  EXPECT_EQ(take(), Calls{});
  EXPECT_EQ(events.observerCount(), 0u);
}

}  // namespace
}  // namespace brindlow
