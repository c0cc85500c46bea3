#pragma once

namespace brindlow::platform {

// What a desktop offers beyond what every desktop does, as its backend declares it. The core asks here
// before it uses one of these parts of the seam, so it never calls into something with no effect.
struct Capabilities {
  // The desktop ends programs that look idle unless asked not to (ProcessInfo::preventIdleExit).
  bool idleExit = false;
  // The machine reports how hot it runs (ProcessInfo::thermalState, SystemEvent::thermalStateChanged).
  bool thermalState = false;
  // Other programs can be hidden and shown again (WorkspaceEvent::applicationHidden and applicationUnhidden).
  bool hiddenApplications = false;
  // Windows can stay put while the desktop shows its overview of windows (WorkspaceBehavior::stationary).
  bool stationaryWindows = false;
  // The tray item's width on the bar can be set (StatusItem::setLength).
  bool statusItemLength = false;
};

}  // namespace brindlow::platform
