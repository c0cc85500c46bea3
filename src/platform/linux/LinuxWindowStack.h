#pragma once
#include <X11/Xlib.h>
#include <gtk/gtk.h>

#include <map>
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
  // After a placement: where the manager restacked our managed windows against their layers since
  // the last look, they are put back in order (and that is logged once).
  void placed();

 private:
  static GdkFilterReturn onXEvent(GdkXEvent* xevent, GdkEvent*, gpointer self);
  void lowerUnmanaged(const std::vector<LinuxToplevel*>& ascending);
  LinuxToplevel* ours(::Window w) const;
  // Where the compositor draws unmanaged windows in map order: maps ours again where one is drawn
  // over a window of a higher layer.
  void keepDrawOrder();

  std::vector<LinuxToplevel*> windows_;
  GdkMonitor* fullscreenMonitor_ = nullptr;
  std::unique_ptr<LinuxBelowLayer> below_;
  Display* dpy_ = nullptr;
  ::Window root_ = 0;
  Atom clientList_ = None;
  Atom managerCheck_ = None;
  // The frames a manager put our windows in, and the sibling each frame was last stacked on.
  std::map<::Window, ::Window> frameOf_;
  std::map<::Window, ::Window> frameAbove_;
  bool restackedSinceLook_ = false;
  // Our unmanaged windows that are mapped, and when, counted in maps.
  std::map<::Window, int> mappedAt_;
  int maps_ = 0;
  GdkFilter filter_;
};

}  // namespace brindlow::lnx
