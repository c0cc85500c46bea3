#include "platform/linux/LinuxBelowLayer.h"

#include <X11/Xatom.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/linux/LinuxXProperty.h"
#include "platform/linux/XUtil.h"

namespace brindlow::lnx {

namespace {

std::string utf8Property(Display* dpy, ::Window w, Atom name) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* raw = nullptr;
  std::string out;
  const int status =
      XGetWindowProperty(dpy, w, name, 0, 256, False, AnyPropertyType, &actual, &format, &count, &after, &raw);
  const XDataPtr<unsigned char> data(raw);
  if (status == Success && data && format == 8) out.assign(reinterpret_cast<const char*>(data.get()), count);
  return out;
}

}  // namespace

LinuxBelowLayer::LinuxBelowLayer(Display* dpy) : dpy_(dpy), root_(DefaultRootWindow(dpy)) {}

// The windows looked at belong to others and may go at any time: every read is under a trap.
const WindowManagerQuirks& LinuxBelowLayer::quirks() {
  if (!quirks_) {
    const XErrorTrap trap(dpy_);
    const auto check = readProperty32(dpy_, root_, XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW);
    const std::string name =  // empty without a manager
        check.empty() ? std::string() : utf8Property(dpy_, check.front(), XInternAtom(dpy_, "_NET_WM_NAME", False));
    const auto supported = readProperty32(dpy_, root_, XInternAtom(dpy_, "_NET_SUPPORTED", False), XA_ATOM);
    const unsigned long restack = XInternAtom(dpy_, "_NET_RESTACK_WINDOW", False);
    quirks_ = WindowManagerQuirks::of(name, std::find(supported.begin(), supported.end(), restack) != supported.end());
  }
  return *quirks_;
}

::Window LinuxBelowLayer::desktopFrame() {
  if (desktopKnown_) return desktopFrame_;
  desktopKnown_ = true;
  desktopFrame_ = 0;
  const XErrorTrap trap(dpy_);
  const Atom type = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False);
  const Atom desktop = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
  auto clients = readProperty32(dpy_, root_, XInternAtom(dpy_, "_NET_CLIENT_LIST_STACKING", False), XA_WINDOW);
  // Bottom to top: the last desktop window found from the top is the one to sit on.
  for (auto it = clients.rbegin(); it != clients.rend(); ++it) {
    const auto types = readProperty32(dpy_, *it, type, XA_ATOM);
    if (std::find(types.begin(), types.end(), desktop) != types.end()) {
      desktopFrame_ = frameOf(*it);
      break;
    }
  }
  return desktopFrame_;
}

::Window LinuxBelowLayer::frameOf(::Window w) const {
  for (;;) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    const int status = XQueryTree(dpy_, w, &root, &parent, &children, &n);
    const XDataPtr<::Window> owned(children);
    if (status == 0) return 0;
    if (parent == root_ || parent == 0) return w;
    w = parent;
  }
}

void LinuxBelowLayer::copyInputShapeToFrame(::Window w) const {
  const XErrorTrap trap(dpy_);
  const ::Window frame = frameOf(w);
  int x = 0, y = 0;
  ::Window child = 0;
  if (frame == 0 || frame == w || XTranslateCoordinates(dpy_, w, frame, 0, 0, &x, &y, &child) == 0) return;
  XShapeCombineShape(dpy_, frame, ShapeInput, x, y, w, ShapeInput, ShapeSet);
}

void LinuxBelowLayer::sendToRoot(::Window w, Atom type, long a, long b, long c, long d, long e) const {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = type;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = a;
  ev.xclient.data.l[1] = b;
  ev.xclient.data.l[2] = c;
  ev.xclient.data.l[3] = d;
  ev.xclient.data.l[4] = e;
  XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

void LinuxBelowLayer::moveResizeAsPager(::Window w, int x, int y, int width, int height) const {
  constexpr long kNorthWestAndAllFields = 1 | (0xF << 8);
  sendToRoot(w, XInternAtom(dpy_, "_NET_MOVERESIZE_WINDOW", False), kNorthWestAndAllFields | (kFromPager << 12), x, y,
             width, height);
}

void LinuxBelowLayer::raiseInLayer(const std::vector<::Window>& ascending) {
  if (ascending.empty()) return;
  if (!quirks().raisesByMessage) {
    // Configure requests, which the manager applies within the layer. marco ignores one from a window
    // used less recently than the active window of another program (a click on the desktop after our
    // last event left a strip over the pet): each window's user time is the latest the server told.
    GdkDisplay* display = gdk_x11_lookup_xdisplay(dpy_);
    for (const ::Window w : ascending) {
      GdkWindow* ours = display != nullptr ? gdk_x11_window_lookup_for_display(display, w) : nullptr;
      if (ours != nullptr && serverTime_ != CurrentTime) gdk_x11_window_set_user_time(ours, static_cast<guint32>(serverTime_));
      XRaiseWindow(dpy_, w);
    }
    return;
  }
  // From the top down: the highest to the top of the layer, each other one just below the one before
  // it, so that no step on the way puts a window over one of a higher layer for a frame.
  const Atom restack = XInternAtom(dpy_, "_NET_RESTACK_WINDOW", False);
  ::Window above = None;
  for (auto it = ascending.rbegin(); it != ascending.rend(); ++it) {
    sendToRoot(*it, restack, kFromPager, static_cast<long>(above), above == None ? Above : Below, 0, 0);
    above = *it;
  }
}

}  // namespace brindlow::lnx
