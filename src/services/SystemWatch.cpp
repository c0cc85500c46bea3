/*
 * Collects sleep, wake, session, lock, screen, power, thermal and locale notifications from the
 * platform and keeps a set of hidden reasons. Each change in that set produces one visibility
 * report through `handlers`, deduplicated against the last report sent. Power and language keep
 * baselines of their own and report only differences. Screen changes are reported after a delay,
 * followed by an occlusion recheck. `start()` must run once the watch is owned by a `shared_ptr`,
 * because every observer receives `weak_from_this()`.
 */
#include "services/SystemWatch.h"

#include <algorithm>
#include <utility>

#include "platform/PetPanel.h"
#include "platform/ProcessInfo.h"
#include "platform/Screens.h"
#include "platform/SystemEvents.h"
#include "platform/WeakCallback.h"
#include "util/Enum.h"

namespace brindlow {

using platform::SystemEvent;

SystemWatch::SystemWatch(platform::MainLoop& loop, platform::SystemEvents& events, platform::Screens& screens,
                         const platform::ProcessInfo& process, platform::Capabilities capabilities,
                         std::function<Lang()> detectLang)
    : loop_(loop),
      events_(events),
      screens_(screens),
      process_(process),
      capabilities_(capabilities),
      detectLang_(std::move(detectLang)),
      lastLang_(detectLang_ ? detectLang_() : Lang::en) {}

SystemWatch::~SystemWatch() = default;

void SystemWatch::start() {
  // Sleep and wake, session, power-off and lock first, then screens, power and locale.
  const std::weak_ptr<SystemWatch> weak = weak_from_this();
  // Captures `weak` by reference, which is sound only because `on` is used solely inside
  // `start()`.
  auto on = [this, &weak](SystemEvent e, auto action) {
    tokens_.push_back(events_.observe(e, weakCallback(weak, loop_, std::move(action))));
  };
  on(SystemEvent::screensAsleep, [](SystemWatch& w) { w.setReason(HiddenReason::screensAsleep, true); });
  on(SystemEvent::screensAwake, [](SystemWatch& w) { w.setReason(HiddenReason::screensAsleep, false); });
  on(SystemEvent::aboutToSleep, [](SystemWatch& w) {
    // The sleep handler runs before the reason is set, and on wake the reason clears before
    // `didWake`, so handlers see visibility from before sleep and after wake.
    if (w.handlers.willSleep) w.handlers.willSleep();
    w.setReason(HiddenReason::systemSleep, true);
  });
  on(SystemEvent::wokeUp, [](SystemWatch& w) {
    w.setReason(HiddenReason::systemSleep, false);
    if (w.handlers.didWake) w.handlers.didWake();
  });
  on(SystemEvent::sessionInactive, [](SystemWatch& w) { w.setReason(HiddenReason::sessionInactive, true); });
  on(SystemEvent::sessionActive, [](SystemWatch& w) { w.setReason(HiddenReason::sessionInactive, false); });
  on(SystemEvent::aboutToPowerOff, [](SystemWatch& w) {
    if (w.handlers.willPowerOff) w.handlers.willPowerOff();
  });
  on(SystemEvent::screenLocked, [](SystemWatch& w) { w.setReason(HiddenReason::locked, true); });
  // An unlock also counts as a wake, whether or not the system slept.
  on(SystemEvent::screenUnlocked, [](SystemWatch& w) {
    w.setReason(HiddenReason::locked, false);
    if (w.handlers.didWake) w.handlers.didWake();
  });
  tokens_.push_back(
      screens_.onParametersChanged(weakCallback(weak, loop_, [](SystemWatch& w) { w.debounceScreens(); })));
  on(SystemEvent::powerStateChanged, [](SystemWatch& w) { w.recheckPower(); });
  // Thermal changes are observed only where the platform reports a thermal state.
  if (capabilities_.thermalState) on(SystemEvent::thermalStateChanged, [](SystemWatch& w) { w.recheckPower(); });
  on(SystemEvent::localeChanged, [](SystemWatch& w) { w.recheckLang(); });
  // Started inside a locked or inactive session (a relaunch, say): the events above tell only changes.
  const platform::SessionState session = events_.sessionState();
  if (session.locked || !session.active) {
    if (session.locked) reasons_.insert(HiddenReason::locked);
    if (!session.active) reasons_.insert(HiddenReason::sessionInactive);
    // Reports only when a reason was found. A normal session sends nothing until the first change.
    report();
  }
  // Taken after the observers are installed and not reported, so the first `recheckPower` reports
  // only a real difference.
  lastPower_ = currentPower();
}

void SystemWatch::stop() {
  // Dropping the subscription tokens ends every observer, including the panel's occlusion observer
  // added by `watch`.
  tokens_.clear();
  screensWork_.cancel();
}

void SystemWatch::watch(std::weak_ptr<platform::PetPanel> panel) {
  watchedWindow_ = panel;
  if (auto p = panel.lock()) {
    tokens_.push_back(
        p->onOcclusionChanged(weakCallback(weak_from_this(), loop_, [](SystemWatch& w) { w.recheckOcclusion(); })));
  }
}

VisibilityInfo SystemWatch::visibility() const {
  VisibilityInfo v;
  // Reasons are listed in `allCases` order, so equal sets always compare equal in `report()`.
  for (HiddenReason r : allCases<HiddenReason>()) {
    if (reasons_.count(r) != 0) v.reasons.push_back(r);
  }
  v.visible = v.reasons.empty();
  return v;
}

bool SystemWatch::isSessionAway(const VisibilityInfo& info) {
  return std::ranges::any_of(info.reasons, [](HiddenReason r) {
    return r == HiddenReason::locked || r == HiddenReason::sessionInactive;
  });
}

void SystemWatch::setReason(HiddenReason reason, bool on) {
  if (on) {
    reasons_.insert(reason);
  } else {
    reasons_.erase(reason);
  }
  report();
}

void SystemWatch::report() {
  VisibilityInfo v = visibility();
  // Before the first report `lastSent_` is empty, so the first report is always sent. Setting a
  // reason that is already set sends nothing.
  if (lastSent_ && *lastSent_ == v) return;
  lastSent_ = v;
  if (handlers.visibility) handlers.visibility(v);
}

void SystemWatch::recheckOcclusion() {
  auto panel = watchedWindow_.lock();
  if (!panel) return;
  // While `occlusionArmed` is false, the panel never counts as occluded, whatever its state.
  const bool occluded = occlusionArmed && !(panel->isVisible() && panel->occlusionVisible());
  setReason(HiddenReason::occluded, occluded);
}

void SystemWatch::debounceScreens() {
  // Screen changes are reported `screensDelay` (0.3 s) after the change. The occlusion recheck
  // follows because panels may have moved between screens.
  screensWork_ = loop_.scheduleAfter(screensDelay, weakCallback(weak_from_this(), loop_, [](SystemWatch& w) {
    w.screensWork_ = {};
    if (w.handlers.screens) w.handlers.screens();
    w.recheckOcclusion();
  }));
}

std::string SystemWatch::thermalName(platform::ThermalState state) {
  switch (state) {
    case platform::ThermalState::nominal: return "nominal";
    case platform::ThermalState::fair: return "fair";
    case platform::ThermalState::serious: return "serious";
    case platform::ThermalState::critical: return "critical";
  }
  // Reached only for a value outside the four named cases, which reads as "nominal".
  return "nominal";
}

PowerInfo SystemWatch::currentPower() const {
  // Without a thermal state the machine runs as it should, as far as anyone can tell.
  const std::string thermal =
      thermalName(capabilities_.thermalState ? process_.thermalState() : platform::ThermalState::nominal);
  return PowerInfo{process_.isLowPowerModeEnabled(), thermal};
}

void SystemWatch::recheckPower() {
  PowerInfo p = currentPower();
  // Reports only on a change in either low-power mode or thermal name.
  if (lastPower_ && *lastPower_ == p) return;
  lastPower_ = p;
  if (handlers.power) handlers.power(p);
}

void SystemWatch::recheckLang() {
  if (!detectLang_) return;
  const Lang l = detectLang_();
  if (l == lastLang_) return;
  lastLang_ = l;
  // Only a change is announced. The handler receives no value and reads the language itself.
  if (handlers.deviceLang) handlers.deviceLang();
}

}  // namespace brindlow
