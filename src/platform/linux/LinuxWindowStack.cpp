#include "platform/linux/LinuxWindowStack.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <vector>

#include "platform/linux/GlibUtil.h"
#include "platform/linux/LinuxToplevel.h"
#include "platform/linux/XUtil.h"

namespace brindlow::lnx {

WindowStack::WindowStack() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
  dpy_ = GDK_DISPLAY_XDISPLAY(display);
  root_ = DefaultRootWindow(dpy_);
  GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
  gdk_window_set_events(root, static_cast<GdkEventMask>(gdk_window_get_events(root) | GDK_SUBSTRUCTURE_MASK |
                                                         GDK_PROPERTY_CHANGE_MASK));
  below_ = std::make_unique<LinuxBelowLayer>(dpy_);
  clientList_ = XInternAtom(dpy_, "_NET_CLIENT_LIST", False);
  managerCheck_ = XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False);
  filter_ = addGdkFilter(nullptr, guard<onXEvent>, this);
}

WindowStack::~WindowStack() = default;

void WindowStack::remove(LinuxToplevel* window) { std::erase(windows_, window); }

void WindowStack::restack(bool lowered) {
  if (dpy_ == nullptr) return;
  auto order = windows_;
  std::erase_if(order, [](auto* top) { return top->xid() == 0; });
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->layer() < b->layer(); });
  // Plain requests, no round trip: raising in ascending order leaves the highest layer on top.
  // The managed lower ones go to the top of the manager's below layer, in the same order.
  for (LinuxToplevel* top : order) {
    if (lowered && top->lower() && top->managed()) below_->raiseInLayer(top->xid());
  }
  lowerUnmanaged(order);
  for (LinuxToplevel* top : order) {
    if (!top->lower()) XRaiseWindow(dpy_, top->xid());
  }
}

void WindowStack::lowerUnmanaged(const std::vector<LinuxToplevel*>& ascending) {
  std::vector<::Window> unmanaged;
  for (LinuxToplevel* top : ascending) {
    if (top->lower() && !top->managed()) unmanaged.push_back(top->xid());
  }
  if (unmanaged.empty()) return;
  // Just above the topmost desktop window (a file manager's desktop), in ascending layer; with
  // none, lowering in descending order leaves the lowest at the bottom.
  const ::Window desktop = below_->desktopFrame();
  if (desktop == 0) {
    for (auto it = unmanaged.rbegin(); it != unmanaged.rend(); ++it) XLowerWindow(dpy_, *it);
    return;
  }
  XErrorTrap trap(dpy_);  // the desktop window may be gone already
  ::Window sibling = desktop;
  for (::Window w : unmanaged) {
    XWindowChanges changes{};
    changes.sibling = sibling;
    changes.stack_mode = Above;
    XConfigureWindow(dpy_, w, CWSibling | CWStackMode, &changes);
    sibling = w;
  }
  if (trap.failed()) below_->desktopsChanged();
}

GdkFilterReturn WindowStack::onXEvent(GdkXEvent* xevent, GdkEvent*, gpointer self) {
  const auto* ev = static_cast<const XEvent*>(xevent);
  auto* stack = static_cast<WindowStack*>(self);
  // A desktop window (a file manager started or ended after us) may have come or gone.
  const bool managedCameOrWent = (ev->type == MapNotify && ev->xmap.event == stack->root_ && !ev->xmap.override_redirect) ||
                                 (ev->type == UnmapNotify && ev->xunmap.event == stack->root_) ||
                                 (ev->type == DestroyNotify && ev->xdestroywindow.event == stack->root_);
  const bool clientsChanged = ev->type == PropertyNotify && ev->xproperty.window == stack->root_ &&
                              ev->xproperty.atom == stack->clientList_;
  if (managedCameOrWent || clientsChanged) stack->below_->desktopsChanged();
  // Another window manager took over: its quirks are told again.
  if (ev->type == PropertyNotify && ev->xproperty.window == stack->root_ &&
      ev->xproperty.atom == stack->managerCheck_) {
    stack->below_->managerChanged();
  }
  if (ev->type == ReparentNotify) {
    const bool toRoot = ev->xreparent.parent == stack->root_;
    for (LinuxToplevel* top : std::vector(stack->windows_)) {
      if (top->xid() != ev->xreparent.window) continue;
      // Into a manager's frame: the frame takes our input shape.
      guarded("the window stack", [top, toRoot] { toRoot ? top->backOnRoot() : top->applyInputShape(); });
    }
  }
  if (clientsChanged) guarded("the window stack", [stack] { stack->restack(false); });
  // A managed window mapped or restacked may now lie above ours; menus and tooltips of other
  // programs (override-redirect like ours) may stay above the pet.
  const bool managedMoved = (ev->type == ConfigureNotify && ev->xconfigure.event == stack->root_ &&
                             !ev->xconfigure.override_redirect) ||
                            (ev->type == MapNotify && ev->xmap.event == stack->root_ && !ev->xmap.override_redirect);
  if (managedMoved) guarded("the window stack", [stack] { stack->restack(false); });
  return GDK_FILTER_CONTINUE;
}

void WindowStack::setFullscreenMonitor(GdkMonitor* monitor) {
  if (monitor == fullscreenMonitor_) return;
  fullscreenMonitor_ = monitor;
  for (LinuxToplevel* top : std::vector(windows_)) top->updateSuppression();
}

}  // namespace brindlow::lnx
