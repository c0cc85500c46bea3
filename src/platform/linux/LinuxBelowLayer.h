#pragma once
#include <X11/Xlib.h>

namespace brindlow::lnx {

// How a window of ours below the normal layer is shown under the running window manager.
enum class BelowMode {
  // Unmanaged, stacked by us just above the desktop windows: for managers whose compositor draws
  // in the X stacking order (openbox with xcompmgr) and for unknown ones.
  overrideRedirect,
  // Managed dock in the manager's below layer (_NET_WM_STATE_BELOW): mutter, muffin and marco draw
  // unmanaged windows above every managed one, and neither they nor xfwm4 keep a dock in the work
  // area, so frames partly off screen stay where we put them.
  dock,
  // Managed normal window in the below layer, moved as a pager moves windows: KWin keeps a kept-below
  // dock in the normal layer, and keeps a program's normal window in the work area unless the move
  // comes from a pager (_NET_MOVERESIZE_WINDOW with source 2).
  pagerMoved,
};

// What our windows below the normal layer need to know about the window manager and the desktop
// windows (a file manager's full-screen _NET_WM_WINDOW_TYPE_DESKTOP window).
class LinuxBelowLayer {
 public:
  explicit LinuxBelowLayer(Display* dpy);

  // Read from the manager's name each time: a manager can be replaced while we run.
  BelowMode mode() const;
  // The root child (frame) of the topmost desktop window, or 0; kept until `desktopsChanged`.
  ::Window desktopFrame();
  void desktopsChanged() { desktopKnown_ = false; }

  // Gives the frame a reparenting manager put `w` in the input shape of `w`, so clicks that pass
  // through `w` also pass through the frame; nothing while `w` is a child of the root.
  void copyInputShapeToFrame(::Window w) const;

  void moveResizeAsPager(::Window w, int x, int y, int width, int height) const;
  // To the top of its layer, through the manager (a raise request from a program may be refused).
  void raiseAsPager(::Window w) const;

 private:
  // The root child holding `w` (the manager's frame, or `w` itself), or 0 when `w` is gone.
  ::Window frameOf(::Window w) const;
  void sendToRoot(::Window w, Atom type, long a, long b, long c, long d, long e) const;

  Display* dpy_;
  ::Window root_;
  bool desktopKnown_ = false;
  ::Window desktopFrame_ = 0;
};

}  // namespace brindlow::lnx
