#include "platform/linux/LinuxWindowStack.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/linux/GlibUtil.h"
#include "platform/linux/LinuxToplevel.h"
#include "platform/linux/XUtil.h"
#include "platform/StackOrder.h"
#include "util/Log.h"

namespace brindlow::lnx {

namespace {

// Microseconds within which the manager has answered our raises.
constexpr gint64 kOwnRaiseSettle = 250'000;

}  // namespace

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

void WindowStack::remove(LinuxToplevel* window) {
  std::erase(windows_, window);
  if (window->mapWaits()) mapWaiting();
}

bool WindowStack::mayMap(const LinuxToplevel* window) const {
  std::vector<WindowToMap> others;
  for (const LinuxToplevel* top : windows_) {
    if (top != window) others.push_back({static_cast<int>(top->layer()), top->managed(), top->mapWaits()});
  }
  return mayMapNow({static_cast<int>(window->layer()), window->managed(), false}, others);
}

void WindowStack::mapWaiting() {
  auto order = windows_;
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->layer() < b->layer(); });
  // Mapped bottom-up, the manager stacks each one it takes in above the ones before it.
  for (LinuxToplevel* top : order) top->syncVisibility();
}

void WindowStack::restack(bool lowered) {
  if (dpy_ == nullptr) return;
  auto order = windows_;
  std::erase_if(order, [](auto* top) { return top->xid() == 0; });
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->layer() < b->layer(); });
  // The managed lower ones go to the top of the manager's below layer in layer order: as a pager
  // asks, in plain requests. A plain raise puts a window on top of its layer at once, so raising all
  // of them bottom-up would put a strip over the pet for a moment (a frame of land over its feet
  // under xfwm4): there only the ones below a window of a lower layer go up, lowest layer first.
  std::vector<LinuxToplevel*> managedLower;
  for (LinuxToplevel* top : order) {
    if (lowered && top->lower() && top->managed()) managedLower.push_back(top);
  }
  if (!managedLower.empty()) ownRaiseAt_ = g_get_monotonic_time();
  if (!managedLower.empty() && !below_->quirks().raisesByMessage) managedLower = outOfOrder(managedLower);
  std::vector<::Window> raised;
  for (LinuxToplevel* top : managedLower) raised.push_back(top->xid());
  below_->raiseInLayer(raised);
  lowerUnmanaged(order);
  // From the top down: the highest to the top, each other one just below the one before it, so that
  // no step on the way puts a window over one of a higher layer for a frame.
  // A window on its way out of a manager's frame is no sibling of the others yet.
  const XErrorTrap trap(dpy_);
  ::Window above = None;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if ((*it)->lower() || (*it)->awaitingRoot()) continue;
    XWindowChanges changes{};
    changes.sibling = above;
    changes.stack_mode = above == None ? Above : Below;
    XConfigureWindow(dpy_, (*it)->xid(), above == None ? CWStackMode : CWSibling | CWStackMode, &changes);
    above = (*it)->xid();
  }
  keepDrawOrder();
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
  // The active window changes on the root too: its time is no earlier than the user's last action.
  if (ev->type == PropertyNotify && ev->xproperty.window == stack->root_) stack->below_->noteServerTime(ev->xproperty.time);
  // Another window manager took over: its quirks are told again.
  if (ev->type == PropertyNotify && ev->xproperty.window == stack->root_ &&
      ev->xproperty.atom == stack->managerCheck_) {
    stack->below_->managerChanged();
  }
  if (ev->type == ReparentNotify) {
    const bool toRoot = ev->xreparent.parent == stack->root_;
    if (const auto old = stack->frameOf_.find(ev->xreparent.window); toRoot && old != stack->frameOf_.end()) {
      stack->aboveOf_.erase(old->second);
      stack->frameOf_.erase(old);
    } else if (!toRoot && stack->ours(ev->xreparent.window) != nullptr) {
      const XErrorTrap trap(stack->dpy_);  // the frame may be gone already
      stack->frameOf_[ev->xreparent.window] = stack->below_->frameOf(ev->xreparent.parent);
    }
    for (LinuxToplevel* top : std::vector(stack->windows_)) {
      if (top->xid() != ev->xreparent.window) continue;
      // Into a manager's frame: the frame takes our input shape.
      guarded("the window stack", [top, toRoot] { toRoot ? top->backOnRoot() : top->applyInputShape(); });
    }
  }
  if (ev->type == ConfigureNotify && ev->xconfigure.event == stack->root_ && stack->holdsOurs(ev->xconfigure.window)) {
    // One of our windows or their frames now lies on another sibling: someone restacked it (we too,
    // at times). Only looked at in the next placement, so a walk's moves make no round trip.
    auto& above = stack->aboveOf_[ev->xconfigure.window];
    if (above != ev->xconfigure.above) stack->restackedSinceLook_ = true;
    above = ev->xconfigure.above;
  }
  if (ev->type == MapNotify && ev->xmap.event == stack->root_ && ev->xmap.override_redirect &&
      stack->ours(ev->xmap.window) != nullptr) {
    stack->mappedAt_[ev->xmap.window] = ++stack->maps_;
    guarded("the window stack", [stack] { stack->keepDrawOrder(); });
  }
  if (ev->type == UnmapNotify && ev->xunmap.event == stack->root_) stack->mappedAt_.erase(ev->xunmap.window);
  if (ev->type == DestroyNotify && ev->xdestroywindow.event == stack->root_) {
    stack->mappedAt_.erase(ev->xdestroywindow.window);
    stack->aboveOf_.erase(ev->xdestroywindow.window);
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

LinuxToplevel* WindowStack::ours(::Window w) const {
  const auto it = std::find_if(windows_.begin(), windows_.end(), [w](LinuxToplevel* top) { return top->xid() == w; });
  return it != windows_.end() ? *it : nullptr;
}

bool WindowStack::holdsOurs(::Window w) const {
  return ours(w) != nullptr ||
         std::any_of(frameOf_.begin(), frameOf_.end(), [w](const auto& client) { return client.second == w; });
}

void WindowStack::keepDrawOrder() {
  if (!below_->quirks().drawsUnmanagedInMapOrder) return;
  std::vector<LinuxToplevel*> tops;
  std::vector<StackedWindow> drawn;
  for (LinuxToplevel* top : windows_) {
    const auto at = mappedAt_.find(top->xid());
    if (at == mappedAt_.end() || top->managed()) continue;
    tops.push_back(top);
    drawn.push_back({static_cast<int>(top->layer()), at->second});
  }
  for (const std::size_t i : toMapAgain(drawn)) {
    // Counted as mapped now: the map itself comes with the window's next frame, after any map seen
    // before it.
    mappedAt_[tops[i]->xid()] = ++maps_;
    tops[i]->mapAgain();
  }
}

gboolean WindowStack::onLookLater(gpointer self) {
  auto* stack = static_cast<WindowStack*>(self);
  stack->lookLater_.forget();
  stack->placed();
  return G_SOURCE_REMOVE;
}

std::vector<StackedWindow> WindowStack::stackPlaces(std::vector<LinuxToplevel*>& tops) const {
  std::vector<StackedWindow> places;
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (XQueryTree(dpy_, root_, &root, &parent, &children, &n) == 0) {
    tops.clear();
    return places;
  }
  const XDataPtr<::Window> owned(children);
  std::vector<LinuxToplevel*> stacked;
  for (LinuxToplevel* top : tops) {
    // By the frame a reparenting manager put it in, else by the window itself.
    const auto frame = frameOf_.find(top->xid());
    const auto at = std::find(children, children + n, frame != frameOf_.end() ? frame->second : top->xid());
    if (!top->mapped() || at == children + n) continue;
    stacked.push_back(top);
    places.push_back({static_cast<int>(top->layer()), static_cast<int>(at - children)});
  }
  tops = std::move(stacked);
  return places;
}

std::vector<LinuxToplevel*> WindowStack::outOfOrder(std::vector<LinuxToplevel*> tops) const {
  const std::vector<StackedWindow> places = stackPlaces(tops);
  std::vector<LinuxToplevel*> out;
  for (const std::size_t i : toMapAgain(places)) out.push_back(tops[i]);
  return out;
}

void WindowStack::placed() {
  if (dpy_ == nullptr || !restackedSinceLook_ || lookLater_) return;
  // The manager answers our own raises, and stacks a window it maps, a moment later: until then the
  // order it shows is nobody else's doing, and the look waits until it has settled.
  if (const gint64 since = g_get_monotonic_time() - ownRaiseAt_; since < kOwnRaiseSettle) {
    lookLater_ = SourceId(g_timeout_add(static_cast<guint>((kOwnRaiseSettle - since) / 1000 + 1), guard<onLookLater>, this));
    return;
  }
  restackedSinceLook_ = false;
  std::vector<LinuxToplevel*> tops = windows_;
  if (inLayerOrder(stackPlaces(tops))) return;
  warnOnce("window.order", "window: restacked against their layers by someone else, put back");
  restack(true);
}

void WindowStack::setFullscreenMonitor(GdkMonitor* monitor) {
  if (monitor == fullscreenMonitor_) return;
  fullscreenMonitor_ = monitor;
  for (LinuxToplevel* top : std::vector(windows_)) top->updateSuppression();
}

}  // namespace brindlow::lnx
