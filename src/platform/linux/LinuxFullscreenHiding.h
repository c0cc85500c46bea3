#pragma once
#include <gtk/gtk.h>

#include "model/Geometry.h"

namespace brindlow::lnx {

// Whether a focused full-screen window keeps one of our windows out: it does on the monitor that
// window covers (LinuxFullscreenWatch tells which), unless ours is marked to stay beside full screen.
class LinuxFullscreenHiding {
 public:
  // Reads it again for `window` at `rootFrame` (root coordinates, logical pixels); true when it changed.
  bool update(GtkWidget* window, GdkMonitor* fullscreen, GRect rootFrame, bool besideFullscreen);
  bool keepsOut() const { return keptOut_; }

 private:
  bool keptOut_ = false;
};

}  // namespace brindlow::lnx
