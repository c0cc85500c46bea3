#include "platform/linux/LinuxFullscreenHiding.h"

#include <cmath>

namespace brindlow::lnx {

bool LinuxFullscreenHiding::update(GtkWidget* window, GdkMonitor* fullscreen, GRect rootFrame,
                                   bool besideFullscreen) {
  bool keptOut = false;
  if (window != nullptr && fullscreen != nullptr && !besideFullscreen) {
    const auto centre = [](double v) { return static_cast<int>(std::lround(v)); };
    GdkMonitor* ours = gdk_display_get_monitor_at_point(gtk_widget_get_display(window),
                                                        centre(rootFrame.x + rootFrame.w / 2),
                                                        centre(rootFrame.y + rootFrame.h / 2));
    keptOut = ours == fullscreen;
  }
  if (keptOut == keptOut_) return false;
  keptOut_ = keptOut;
  return true;
}

}  // namespace brindlow::lnx
