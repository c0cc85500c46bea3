#pragma once
#include <X11/Xlib.h>
#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "platform/linux/LinuxBelowLayer.h"
#include "platform/linux/XUtil.h"

namespace brindlow::lnx {

class LinuxToplevel;

// Our own top-level windows. Windows above the normal layer are override-redirect, so no window
// manager places, constrains or stacks them, and go on top of everything in ascending layer; whenever
// a managed window is mapped or restacked, they are raised again. The others sit just above the
// desktop windows and below ordinary ones: managed in the manager's below layer where its compositor
// draws unmanaged windows over managed ones, else unmanaged and stacked by us (LinuxBelowLayer). It
// also knows the monitor a focused full-screen window covers, which hides the windows not marked
// beside full screen.
class WindowStack {
 public:
  WindowStack();
  ~WindowStack();
  WindowStack(const WindowStack&) = delete;
  WindowStack& operator=(const WindowStack&) = delete;

  void add(LinuxToplevel* window) { windows_.push_back(window); }
  void remove(LinuxToplevel* window);
  // All windows in layer order; `lowered` also reorders the managed lower ones in their layer.
  void restack(bool lowered = true);
  // Null without an X11 display.
  LinuxBelowLayer* belowLayer() const { return below_.get(); }
  GdkMonitor* fullscreenMonitor() const { return fullscreenMonitor_; }
  void setFullscreenMonitor(GdkMonitor* monitor);

 private:
  static GdkFilterReturn onXEvent(GdkXEvent* xevent, GdkEvent*, gpointer self);
  void lowerUnmanaged(const std::vector<LinuxToplevel*>& ascending);

  std::vector<LinuxToplevel*> windows_;
  GdkMonitor* fullscreenMonitor_ = nullptr;
  std::unique_ptr<LinuxBelowLayer> below_;
  Display* dpy_ = nullptr;
  ::Window root_ = 0;
  Atom clientList_ = None;
  Atom managerCheck_ = None;
  GdkFilter filter_;
};

}  // namespace brindlow::lnx
