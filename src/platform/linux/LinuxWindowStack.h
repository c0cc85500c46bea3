#pragma once
#include <X11/Xlib.h>
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/linux/GlibUtil.h"
#include "platform/linux/LinuxBelowLayer.h"
#include "platform/linux/XUtil.h"
#include "platform/StackOrder.h"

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
  // Whether `window` may be mapped now: a managed one waits for the managed windows of ours of lower
  // layers that wait for the manager, or it would be stacked below them as they map.
  bool mayMap(const LinuxToplevel* window) const;
  // A window waited for may be mapped now: each window is shown as wanted, lowest layer first.
  void mapWaiting();
  // All windows in layer order; `lowered` also reorders the managed lower ones in their layer.
  void restack(bool lowered = true);
  // Null without an X11 display.
  LinuxBelowLayer* belowLayer() const { return below_.get(); }
  GdkMonitor* fullscreenMonitor() const { return fullscreenMonitor_; }
  void setFullscreenMonitor(GdkMonitor* monitor);
  // After a placement: where someone (the manager, another program) restacked our windows against
  // their layers since the last look, they are put back in order (and that is logged once). While
  // the manager may still be answering our own raises, the look waits for that.
  void placed();

 private:
  static GdkFilterReturn onXEvent(GdkXEvent* xevent, GdkEvent*, gpointer self);
  static gboolean onLookLater(gpointer self);
  void lowerUnmanaged(const std::vector<LinuxToplevel*>& ascending);
  LinuxToplevel* ours(::Window w) const;
  // `w` is one of our windows or a manager's frame around one.
  bool holdsOurs(::Window w) const;
  // The places in the X stack of those of `tops` that are mapped there; `tops` keeps just those.
  std::vector<StackedWindow> stackPlaces(std::vector<LinuxToplevel*>& tops) const;
  // Those of `tops` that lie below a window of a lower layer, and every one of a higher layer than the
  // lowest of them: in the order to raise them (toMapAgain).
  std::vector<LinuxToplevel*> outOfOrder(std::vector<LinuxToplevel*> tops) const;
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
  // The frames a manager put our windows in, and the sibling each root child holding one of ours
  // (its frame, or the window itself) was last stacked on.
  std::map<::Window, ::Window> frameOf_;
  std::map<::Window, ::Window> aboveOf_;
  bool restackedSinceLook_ = false;
  gint64 ownRaiseAt_ = 0;  // when we last stacked managed windows of ours, monotonic microseconds
  SourceId lookLater_;     // the look at the X stack, once the manager has answered our raises
  // Our unmanaged windows that are mapped, and when, counted in maps.
  std::map<::Window, int> mappedAt_;
  int maps_ = 0;
  GdkFilter filter_;
};

}  // namespace brindlow::lnx
