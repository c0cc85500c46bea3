#pragma once
// The X side of the desktop backend's owning family (beside GlibUtil.h for GLib): X connections of our
// own, data Xlib allocated, GDK event filters, and the one X error trap. Every release is a destructor.
#include <X11/Xlib.h>
#include <gdk/gdk.h>

#include <memory>

#include "platform/linux/GlibUtil.h"

namespace brindlow::lnx {

// A connection to the X server that we opened ourselves (GDK's own is never closed by us).
using XDisplayPtr = GlibPtr<Display, XCloseDisplay>;
// Memory Xlib handed out (properties, window lists, atom names), freed with XFree.
template <class T>
using XDataPtr = GlibPtr<T, XFree>;

// Opens a connection of our own to the display GDK uses; null when it cannot.
XDisplayPtr openOwnDisplay();

// A filter for GDK's X events, removed when dropped. A null window filters every window's events.
struct GdkFilterKey {
  GdkWindow* window;
  GdkFilterFunc filter;
  gpointer data;
};
inline void removeGdkFilter(const GdkFilterKey& key) { gdk_window_remove_filter(key.window, key.filter, key.data); }
using GdkFilter = Held<GdkFilterKey, removeGdkFilter>;
inline GdkFilter addGdkFilter(GdkWindow* window, GdkFilterFunc filter, gpointer data) {
  gdk_window_add_filter(window, filter, data);
  return GdkFilter(GdkFilterKey{window, filter, data});
}

// The one X error trap. While it lives, a failed request on `dpy` is recorded instead of ending the
// process. On GDK's display it is GDK's own trap, which matches errors to requests by serial; on a
// connection of our own, which GDK does not watch, Xlib's error handler records them meanwhile.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* dpy);
  ~XErrorTrap();  // ends the trap; errors not asked for are dropped
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Waits for the server to answer every request so far and ends the trap: whether one of them failed.
  bool failed();

 private:
  bool endOnOwnConnection();

  Display* dpy_;
  GdkDisplay* gdk_;  // null for a connection of our own
  bool ended_ = false;
  int (*previous_)(Display*, XErrorEvent*) = nullptr;
  unsigned long errorsBefore_ = 0;
};

}  // namespace brindlow::lnx
