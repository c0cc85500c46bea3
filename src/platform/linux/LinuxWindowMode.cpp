/*
 * Keeps one pet top-level either unmanaged or in the window manager's below layer, and writes that
 * choice into the X window. choose picks the mode and reports a change. The owner then unmaps the
 * window, calls apply while it is unmapped, and maps it again. place, called after each placement
 * of the mapped window, restores keep-below and, in pager mode, moves the window through the below
 * layer. withdrew and backOnRoot track a withdrawn window until the manager reparents it to the
 * root.
 */
#include "platform/linux/LinuxWindowMode.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <utility>
#include <vector>

#include "platform/linux/LinuxBelowLayer.h"
#include "platform/linux/XUtil.h"

namespace brindlow::lnx {

bool LinuxWindowMode::choose(LinuxBelowLayer* below, bool lower) {
  // Without a below layer, or for a window above the normal layer, the window is always left
  // override-redirect.
  const BelowMode mode = below != nullptr && lower ? below->mode() : BelowMode::overrideRedirect;
  if (mode == mode_) return false;
  mode_ = mode;
  // A new mode starts out in the below layer, so an earlier loss no longer applies.
  belowLost_ = false;
  return true;
}

void LinuxWindowMode::apply(GtkWidget* window, bool lower, platform::WorkspaceBehavior behavior) const {
  GdkWindow* w = gtk_widget_get_window(window);
  if (w == nullptr || !GDK_IS_X11_WINDOW(w)) return;
  // A managed window must not be override-redirect, or the manager would never take it in.
  gdk_window_set_override_redirect(w, !managed());
  gdk_window_set_type_hint(w, mode_ == BelowMode::dock         ? GDK_WINDOW_TYPE_HINT_DOCK
                              : mode_ == BelowMode::pagerMoved ? GDK_WINDOW_TYPE_HINT_NORMAL
                                                               : GDK_WINDOW_TYPE_HINT_UTILITY);
  gdk_window_set_decorations(w, static_cast<GdkWMDecoration>(0));
  // Once mapped, the manager owns _NET_WM_STATE, so the states are written only while the window
  // is hidden.
  if (managed() && !gtk_widget_get_visible(window)) writeStates(window, lower, behavior);
}

void LinuxWindowMode::place(GtkWidget* window, LinuxBelowLayer* below, const PixelRect& requested) {
  GdkWindow* w = window != nullptr ? gtk_widget_get_window(window) : nullptr;
  if (!managed() || w == nullptr || below == nullptr || !gdk_window_is_visible(w)) return;
  // Keep-below is asked for again once per loss, not on every placement.
  if (std::exchange(belowLost_, false)) gdk_window_set_keep_below(w, TRUE);
  if (mode_ == BelowMode::pagerMoved) {
    const int scale = gdk_window_get_scale_factor(w);
    // The below layer takes device pixels: at scale 2, a requested x of 10 is sent as 20.
    below->moveResizeAsPager(GDK_WINDOW_XID(w), requested.x * scale, requested.y * scale, requested.w * scale,
                             requested.h * scale);
  }
}

void LinuxWindowMode::withdrew(GtkWidget* withdrawn) {
  if (!parentIsRoot(withdrawn)) awaitingRoot_ = true;
}

bool LinuxWindowMode::parentIsRoot(GtkWidget* window) {
  GdkWindow* w = gtk_widget_get_window(window);
  Display* dpy = GDK_WINDOW_XDISPLAY(w);
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  const int status = XQueryTree(dpy, GDK_WINDOW_XID(w), &root, &parent, &children, &n);
  const XDataPtr<::Window> owned(children);
  // A failed query counts as on the root, so the window never waits for a reparent that will not
  // come.
  return status == 0 || parent == root;
}

void LinuxWindowMode::writeStates(GtkWidget* window, bool lower, platform::WorkspaceBehavior behavior) {
  // GDK still counts an override-redirect window as mapped until its unmap comes back, so it would
  // ask the manager instead of writing the property the manager reads when the window maps again.
  GdkWindow* w = gtk_widget_get_window(window);
  Display* dpy = GDK_WINDOW_XDISPLAY(w);
  // PropModeReplace drops any state not listed here, so each call writes the whole set.
  std::vector<Atom> states{XInternAtom(dpy, lower ? "_NET_WM_STATE_BELOW" : "_NET_WM_STATE_ABOVE", False)};
  if (behavior.onEveryWorkspace) states.push_back(XInternAtom(dpy, "_NET_WM_STATE_STICKY", False));
  if (behavior.outOfSwitcher) {
    states.push_back(XInternAtom(dpy, "_NET_WM_STATE_SKIP_TASKBAR", False));
    states.push_back(XInternAtom(dpy, "_NET_WM_STATE_SKIP_PAGER", False));
  }
  XChangeProperty(dpy, GDK_WINDOW_XID(w), XInternAtom(dpy, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
}

}  // namespace brindlow::lnx
