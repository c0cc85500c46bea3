#pragma once
#include <gtk/gtk.h>

#include <utility>

#include "platform/RequestEchoes.h"
#include "platform/Window.h"
#include "platform/WindowManagerQuirks.h"

namespace brindlow::lnx {

class LinuxBelowLayer;

// Whether one of our top-level windows is unmanaged (override-redirect) or managed in the window
// manager's below layer, and what keeps a managed one there. Managers read override-redirect and the
// hints only when a window is mapped, so a window that changes mode is unmapped and mapped again by
// its owner (LinuxToplevel).
class LinuxWindowMode {
 public:
  BelowMode mode() const { return mode_; }
  bool managed() const { return mode_ != BelowMode::overrideRedirect; }
  // The mode for a window at or below the normal layer (`lower`) under `below` (null without X11);
  // true when it changed.
  bool choose(LinuxBelowLayer* below, bool lower);
  // Writes the mode into the realized `window`: override-redirect, type hint, no decorations, and the
  // states the manager reads at the map while it is unmapped.
  void apply(GtkWidget* window, bool lower, platform::WorkspaceBehavior behavior) const;
  // Keeps the mapped managed `window` in the below layer and, where the manager moves it as a pager,
  // at `requested` (logical pixels).
  void place(GtkWidget* window, LinuxBelowLayer* below, const PixelRect& requested);
  // Someone, or a request of ours that came late, took the managed window out of the below layer.
  void belowLost() { belowLost_ = true; }

  // A reparenting manager (KWin, xfwm4) hands a withdrawn window back to the root later; mapped
  // before that, it would map inside the old frame. `withdrawn` is the window just unmapped.
  void withdrew(GtkWidget* withdrawn);
  bool awaitingRoot() const { return awaitingRoot_; }
  // The manager handed it back: true when the window was waiting for that.
  bool backOnRoot() { return std::exchange(awaitingRoot_, false); }

 private:
  static bool parentIsRoot(GtkWidget* window);
  static void writeStates(GtkWidget* window, bool lower, platform::WorkspaceBehavior behavior);

  BelowMode mode_ = BelowMode::overrideRedirect;
  bool belowLost_ = false;     // someone took the managed window out of the below layer
  bool awaitingRoot_ = false;  // withdrawn from a manager's frame, not yet back on the root
};

}  // namespace brindlow::lnx
