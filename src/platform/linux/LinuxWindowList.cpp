/*
 * Lists the other programs' on-screen X11 windows from the top of the stack down, for matching
 * against the pet's world. The constructor binds the default GDK display and interns the EWMH
 * atoms once; with no X11 display it leaves the display null, and every listing then returns no
 * value. copyOnScreenWindows reads the manager's stacking list from the root and turns each client
 * into an entry. entry filters by map state, layer and desktop, then fills in the owner, opacity
 * and frame-inclusive bounds, and names caches the atom names that the layer test reads.
 */
#include "platform/linux/LinuxWindowList.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>

#include "platform/EwmhWindow.h"
#include "platform/linux/LinuxCoordinates.h"
#include "platform/linux/LinuxXProperty.h"
#include "platform/linux/XUtil.h"

namespace brindlow::lnx {

namespace {

// The EWMH desktop value that marks a window shown on every desktop.
constexpr unsigned long kAllDesktops = 0xFFFFFFFFUL;
// Upper bound, in 32-bit items, on the stacking list that is read.
constexpr long kMaxItems = 4096;

// The first value of a 32-bit CARDINAL property; none when the property is absent, of another type
// or empty.
std::optional<unsigned long> cardinal(Display* dpy, ::Window w, Atom name) {
  auto values = readProperty32(dpy, w, name, XA_CARDINAL);
  if (values.empty()) return std::nullopt;
  return values.front();
}

// The X ids of this process's top-level windows.
std::set<::Window> ownWindows() {
  std::set<::Window> own;
  const GListPtr toplevels(gtk_window_list_toplevels());
  for (GList* l = toplevels.get(); l != nullptr; l = l->next) {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(l->data));
    // Toplevels that are not yet realized, or not on X11, have no X id and are left out.
    if (window != nullptr && GDK_IS_X11_WINDOW(window)) own.insert(GDK_WINDOW_XID(window));
  }
  return own;
}

}  // namespace

LinuxWindowList::LinuxWindowList() {
  GdkDisplay* display = gdk_display_get_default();
  // Under Wayland or without a display, dpy_ stays null and copyOnScreenWindows returns no value.
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
  dpy_ = GDK_DISPLAY_XDISPLAY(display);
  root_ = DefaultRootWindow(dpy_);
  auto intern = [this](const char* name) { return XInternAtom(dpy_, name, False); };
  atoms_ = {intern("_NET_CLIENT_LIST_STACKING"),
            intern("_NET_WM_PID"),
            intern("_NET_WM_WINDOW_TYPE"),
            intern("_NET_WM_STATE"),
            intern("_NET_WM_DESKTOP"),
            intern("_NET_CURRENT_DESKTOP"),
            intern("_NET_WM_WINDOW_OPACITY"),
            intern("_NET_FRAME_EXTENTS"),
            intern("_GTK_FRAME_EXTENTS")};
}

std::optional<std::vector<platform::RawWindowEntry>> LinuxWindowList::copyOnScreenWindows() {
  if (dpy_ == nullptr) return std::nullopt;
  const XErrorTrap trap(dpy_);  // clients may vanish while we read them
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* raw = nullptr;
  // A missing property or one of the wrong type counts as unlisted and gives no value, as opposed
  // to an empty list.
  const bool listed = XGetWindowProperty(dpy_, root_, atoms_.stacking, 0, kMaxItems, False, XA_WINDOW, &actual, &format,
                                         &count, &after, &raw) == Success &&
                      actual == XA_WINDOW && format == 32;
  const XDataPtr<unsigned char> data(raw);
  std::optional<std::vector<platform::RawWindowEntry>> out;
  if (listed) {
    std::vector<::Window> clients(count);
    // Xlib hands format-32 data back as an array of longs, so each item is read at that width.
    const auto* items = reinterpret_cast<const unsigned long*>(data.get());
    for (unsigned long i = 0; i < count; ++i) clients[i] = items[i];
    const auto current = cardinal(dpy_, root_, atoms_.currentDesktop);
    const std::set<::Window> own = ownWindows();
    out.emplace();
    // The stacking list runs bottom to top.
    for (auto it = clients.rbegin(); it != clients.rend(); ++it) {
      // A client that is unmapped, has no layer or sits on another desktop yields nothing and is
      // skipped.
      if (auto e = entry(*it, current, own)) out->push_back(*e);
    }
  }
  return out;
}

std::vector<std::string> LinuxWindowList::names(const std::vector<unsigned long>& atoms) {
  std::vector<std::string> out;
  for (unsigned long a : atoms) {
    auto it = atomNames_.find(a);
    if (it == atomNames_.end()) {
      const XDataPtr<char> name(XGetAtomName(dpy_, a));  // null for a bad atom (the error is trapped)
      // A bad atom is cached as an empty name, so it is not asked for again.
      it = atomNames_.emplace(a, name ? name.get() : "").first;
    }
    out.push_back(it->second);
  }
  return out;
}

std::optional<platform::RawWindowEntry> LinuxWindowList::entry(::Window client,
                                                               std::optional<unsigned long> currentDesktop,
                                                               const std::set<::Window>& own) {
  XWindowAttributes attributes;
  // A client that is gone, withdrawn, or whose parent is unmapped is left out.
  if (XGetWindowAttributes(dpy_, client, &attributes) == 0 || attributes.map_state != IsViewable) return std::nullopt;
  const auto layer = EwmhWindow::layer(names(readProperty32(dpy_, client, atoms_.type, XA_ATOM)),
                                       names(readProperty32(dpy_, client, atoms_.state, XA_ATOM)));
  if (!layer) return std::nullopt;
  if (auto desktop = cardinal(dpy_, client, atoms_.desktop);
      desktop && currentDesktop && *desktop != kAllDesktops && *desktop != *currentDesktop) {
    return std::nullopt;
  }

  platform::RawWindowEntry e;
  e.number = static_cast<int64_t>(client);
  const auto self = static_cast<int32_t>(getpid());
  // The pid property is not needed for this process's own windows, which are known from GTK.
  if (own.contains(client)) {
    e.ownerPid = self;
  } else if (auto pid = cardinal(dpy_, client, atoms_.pid); pid && static_cast<int32_t>(*pid) != self) {
    e.ownerPid = static_cast<int32_t>(*pid);  // a window not ours that claims our id is from another host
  }
  e.layer = *layer;
  // The opacity property spans the full 32 bits, with 0xFFFFFFFF as opaque, so 0x7FFFFFFF gives an
  // alpha of about 0.5.
  if (auto opacity = cardinal(dpy_, client, atoms_.opacity)) e.alpha = static_cast<double>(*opacity) / 4294967295.0;

  int x = 0, y = 0;
  ::Window child = 0;
  if (XTranslateCoordinates(dpy_, client, root_, 0, 0, &x, &y, &child) != 0) {
    // The title bar counts as part of the window; a client-side shadow does not.
    double left = x, top = y, width = attributes.width, height = attributes.height;
    // Both extents properties run left, right, top, bottom. For example, a client at (100, 50)
    // sized 400 by 400 with extents 2, 2, 30, 2 becomes 98, 20, 404 by 432.
    if (auto f = readProperty32(dpy_, client, atoms_.frameExtents, XA_CARDINAL); f.size() == 4) {
      left -= double(f[0]);
      top -= double(f[2]);
      width += double(f[0] + f[1]);
      height += double(f[2] + f[3]);
    }
    // GTK's extents cover the client-side shadow inside the window, so they are taken back off.
    if (auto g = readProperty32(dpy_, client, atoms_.gtkFrameExtents, XA_CARDINAL); g.size() == 4) {
      left += double(g[0]);
      top += double(g[2]);
      width -= double(g[0] + g[1]);
      height -= double(g[2] + g[3]);
    }
    // When the translation fails, the bounds stay at their default.
    e.bounds = deviceToPage({left, top, width, height});
  }
  return e;
}

}  // namespace brindlow::lnx
