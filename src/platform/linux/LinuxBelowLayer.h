#pragma once
#include <X11/Xlib.h>

#include <optional>
#include <vector>

#include "platform/WindowManagerQuirks.h"

namespace brindlow::lnx {

// What our windows below the normal layer need to know about the window manager and the desktop
// windows (a file manager's full-screen _NET_WM_WINDOW_TYPE_DESKTOP window).
class LinuxBelowLayer {
 public:
  explicit LinuxBelowLayer(Display* dpy);

  // The running manager's quirks, told from its name once; `managerChanged` when a manager is
  // replaced while we run.
  const WindowManagerQuirks& quirks();
  BelowMode mode() { return quirks().below; }
  void managerChanged() { quirks_.reset(); }
  // The root child (frame) of the topmost desktop window, or 0; kept until `desktopsChanged`.
  ::Window desktopFrame();
  void desktopsChanged() { desktopKnown_ = false; }

  // Gives the frame a reparenting manager put `w` in the input shape of `w`, so clicks that pass
  // through `w` also pass through the frame; nothing while `w` is a child of the root.
  void copyInputShapeToFrame(::Window w) const;

  void moveResizeAsPager(::Window w, int x, int y, int width, int height) const;
  // To the top of their layer in this order, through the manager: as a pager where the manager takes
  // that (a raise request from a program may be refused), else by raise requests (WindowManagerQuirks).
  void raiseInLayer(const std::vector<::Window>& ascending);
  // The time of an event the server just sent: no user action we take part in came later.
  void noteServerTime(Time time) { serverTime_ = time; }
  // The root child holding `w` (the manager's frame, or `w` itself), or 0 when `w` is gone. KWin puts
  // a window in a wrapper inside its frame.
  ::Window frameOf(::Window w) const;

 private:
  void sendToRoot(::Window w, Atom type, long a, long b, long c, long d, long e) const;

  Display* dpy_;
  ::Window root_;
  std::optional<WindowManagerQuirks> quirks_;
  bool desktopKnown_ = false;
  ::Window desktopFrame_ = 0;
  Time serverTime_ = CurrentTime;
};

}  // namespace brindlow::lnx
