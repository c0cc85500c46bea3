/*
 * Lists the monitors GDK reports, primary first, with each one's geometry and work area passed
 * through rootToPage, its scale, its RandR output number and a UUID made from its EDID identity.
 * It also notifies subscribers when any of these change. readDisplays builds the list, and
 * displays() keeps it in cache_ until onChanged clears it. The screen, display and per-monitor
 * scale signals and work-area property changes on the root window all lead to onChanged.
 */
#include "platform/linux/LinuxScreens.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>
#include <gdk/gdkx.h>

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/EdidIdentity.h"
#include "platform/linux/GlibUtil.h"
#include "platform/linux/LinuxCoordinates.h"
#include "platform/linux/XUtil.h"

namespace brindlow::lnx {

namespace {

// The name space of display UUIDs derived from EDID identity (a fixed random UUID).
constexpr std::array<uint8_t, 16> kDisplayNamespace{0x6b, 0x3e, 0x91, 0x2c, 0x4f, 0xd7, 0x4a, 0x85,
                                                   0x9e, 0x10, 0x57, 0xc2, 0x8a, 0x3b, 0x61, 0xf4};

// A name-based (version 5, SHA-1) UUID in upper-case 8-4-4-4-12 text.
std::string nameUuid(std::string_view name) {
  // The namespace bytes are hashed before the name, as a version 5 UUID requires; only the first
  // 16 of the 20 SHA-1 bytes are used below.
  GChecksum* sha = g_checksum_new(G_CHECKSUM_SHA1);
  g_checksum_update(sha, kDisplayNamespace.data(), kDisplayNamespace.size());
  g_checksum_update(sha, reinterpret_cast<const guchar*>(name.data()), static_cast<gssize>(name.size()));
  std::array<uint8_t, 20> digest{};
  gsize length = digest.size();
  g_checksum_get_digest(sha, digest.data(), &length);
  g_checksum_free(sha);
  // Keeps the low nibble and sets the version to 5, so 0xAB becomes 0x5B. The next line keeps six
  // bits and sets the top two to binary 10, so 0xFF becomes 0xBF.
  digest[6] = static_cast<uint8_t>((digest[6] & 0x0F) | 0x50);
  digest[8] = static_cast<uint8_t>((digest[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    // Dashes go before bytes 4, 6, 8 and 10, which gives groups of 8, 4, 4, 4 and 12 hex digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0x0F];
  }
  return out;
}

// The monitor's identity from its EDID (platform/EdidIdentity.h).
std::optional<std::string> readEdidIdentity(Display* dpy, RROutput output, const char* connector) {
  // With only_if_exists set to True, the atom is not created; None means it does not exist on the
  // server, so no output can carry the property.
  const Atom edid = XInternAtom(dpy, "EDID", True);
  if (edid == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* raw = nullptr;
  // Offset 0 and length 32, counted in 32-bit units, ask for the first 128 bytes, without deleting
  // the property.
  const int status = XRRGetOutputProperty(dpy, output, edid, 0, 32, False, False, AnyPropertyType, &type, &format,
                                          &count, &after, &raw);
  // The buffer is taken into ownership before the status check, so every return path releases it.
  const XDataPtr<unsigned char> owned(raw);
  if (status != Success || !owned) return std::nullopt;
  const unsigned char* data = owned.get();
  std::optional<std::string> id;
  // Only 8-bit data is parsed, and a missing connector name is passed as the empty string.
  if (format == 8) id = edidIdentity({data, count}, connector != nullptr ? connector : "");
  return id;
}

struct OutputIdentity {
  std::optional<uint32_t> number;
  std::optional<std::string> edid;  // the EDID identity, before it becomes a UUID
  std::string connector;
};

// The RandR output GDK built the monitor from. GDK's stand-in monitor for a screen without RandR
// monitors (every output off, as after a framebuffer-only change) has none: it is the primary
// output's, else the first connected one's, so the key stays the one that screen had.
RROutput outputOf(Display* dpy, XRRScreenResources* res, GdkMonitor* monitor) {
  if (const RROutput own = gdk_x11_monitor_get_output(monitor); own != None) return own;
  if (const RROutput primary = XRRGetOutputPrimary(dpy, DefaultRootWindow(dpy)); primary != None) return primary;
  for (int i = 0; i < res->noutput; ++i) {
    XRROutputInfo* info = XRRGetOutputInfo(dpy, res, res->outputs[i]);
    const bool connected = info != nullptr && info->connection == RR_Connected;
    if (info != nullptr) XRRFreeOutputInfo(info);
    if (connected) return res->outputs[i];
  }
  return None;
}

OutputIdentity identify(Display* dpy, XRRScreenResources* res, GdkMonitor* monitor) {
  const RROutput output = outputOf(dpy, res, monitor);
  // With no output at all, the identity stays empty, so the display gets neither a number nor a
  // UUID.
  if (output == None) return {};
  // The RROutput id itself becomes the display number. If the output info can't be fetched, the
  // connector stays empty, and the EDID is still tried.
  OutputIdentity found{static_cast<uint32_t>(output), std::nullopt, {}};
  if (XRROutputInfo* info = XRRGetOutputInfo(dpy, res, output)) {
    if (info->name != nullptr) found.connector = info->name;
    XRRFreeOutputInfo(info);
  }
  found.edid = readEdidIdentity(dpy, output, found.connector.c_str());
  return found;
}

// The screen key the core makes of a display: its UUID, else its number.
std::string keyOf(const platform::DisplayInfo& d) {
  if (d.uuid) return *d.uuid;
  return d.number ? std::to_string(*d.number) : std::string();
}

GRect toRect(const GdkRectangle& r) {
  return {static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(r.width),
          static_cast<double>(r.height)};
}

GdkDevice* pointerDevice(GdkDisplay* display) {
  GdkSeat* seat = display != nullptr ? gdk_display_get_default_seat(display) : nullptr;
  return seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
}

}  // namespace

// Without a default GDK display, nothing is connected, and every query returns its empty value.
LinuxScreens::LinuxScreens(platform::MainLoop& loop) : display_(gdk_display_get_default()), handlers_(loop) {
  if (display_ == nullptr) return;
  GdkScreen* screen = gdk_display_get_default_screen(display_);
  connectSignalSwapped<onChanged>(screen, "monitors-changed", this);
  connectSignalSwapped<onChanged>(screen, "size-changed", this);
  connectSignal<onMonitorAdded>(display_, "monitor-added", this);
  connectSignalSwapped<onChanged>(display_, "monitor-removed", this);
  // Monitors present now are watched here; monitors added later are watched by onMonitorAdded.
  for (int i = 0, n = gdk_display_get_n_monitors(display_); i < n; ++i) watchMonitor(gdk_display_get_monitor(display_, i));
  // Work-area changes raise no GDK signal; they show as root property changes.
  root_ = gdk_screen_get_root_window(screen);
  // Adds property-change events to the root window's existing mask so that PropertyNotify reaches
  // onRootEvent.
  gdk_window_set_events(root_, static_cast<GdkEventMask>(gdk_window_get_events(root_) | GDK_PROPERTY_CHANGE_MASK));
  rootFilter_ = addGdkFilter(root_, guard<onRootEvent>, this);
}

LinuxScreens::~LinuxScreens() {
  if (display_ == nullptr) return;
  // Removes every handler that has this object as data, on the screen, the display and each
  // monitor present now.
  g_signal_handlers_disconnect_by_data(gdk_display_get_default_screen(display_), this);
  g_signal_handlers_disconnect_by_data(display_, this);
  for (int i = 0, n = gdk_display_get_n_monitors(display_); i < n; ++i) {
    g_signal_handlers_disconnect_by_data(gdk_display_get_monitor(display_, i), this);
  }
}

void LinuxScreens::watchMonitor(GdkMonitor* monitor) {
  connectSignalSwapped<onChanged>(monitor, "notify::scale-factor", this);
}

std::vector<platform::DisplayInfo> LinuxScreens::displays() const {
  // The first call after construction or after a change reads the list; later calls copy the
  // cached one.
  if (!cache_) cache_ = readDisplays();
  return *cache_;
}

std::vector<platform::DisplayInfo> LinuxScreens::readDisplays() const {
  std::vector<platform::DisplayInfo> out;
  if (display_ == nullptr) return out;
  const int n = gdk_display_get_n_monitors(display_);
  GdkMonitor* primary = gdk_display_get_primary_monitor(display_);
  // When there is no primary, monitor 0 takes its place, so the order below stays GDK's.
  if (primary == nullptr && n > 0) primary = gdk_display_get_monitor(display_, 0);
  std::vector<GdkMonitor*> order;
  if (primary != nullptr) order.push_back(primary);
  for (int i = 0; i < n; ++i) {
    if (GdkMonitor* m = gdk_display_get_monitor(display_, i); m != primary) order.push_back(m);
  }
  // RandR is asked only on an X11 display; elsewhere res stays null, and no display gets a number
  // or UUID.
  Display* dpy = GDK_IS_X11_DISPLAY(display_) ? GDK_DISPLAY_XDISPLAY(display_) : nullptr;
  std::optional<XErrorTrap> trap;
  GlibPtr<XRRScreenResources, XRRFreeScreenResources> resources;
  if (dpy != nullptr) {
    // The trap is held until return, so it spans every RandR and EDID request below.
    trap.emplace(dpy);
    resources.reset(XRRGetScreenResourcesCurrent(dpy, DefaultRootWindow(dpy)));
  }
  XRRScreenResources* res = resources.get();
  std::set<std::string> keys;  // two monitors never share a key
  for (GdkMonitor* m : order) {
    GdkRectangle geometry, workarea;
    gdk_monitor_get_geometry(m, &geometry);
    gdk_monitor_get_workarea(m, &workarea);
    const int scale = std::max(1, gdk_monitor_get_scale_factor(m));
    OutputIdentity id = res != nullptr ? identify(dpy, res, m) : OutputIdentity{};
    platform::DisplayInfo info{id.number, std::nullopt, rootToPage(toRect(geometry)), rootToPage(toRect(workarea)),
                               static_cast<double>(scale)};
    if (id.edid) {
      // Two panels with one EDID, serial number included (a splitter copies it), differ by connector.
      std::string identity = *id.edid;
      // keys holds UUIDs, or numbers, so the check uses the UUID. For example, a second panel
      // whose EDID identity is X gets nameUuid("X:" + its connector).
      if (keys.contains(nameUuid(identity))) identity += ":" + id.connector;
      info.uuid = nameUuid(identity);
    }
    // A monitor that borrowed another's output (one that xrandr --setmonitor made without one).
    for (int repeat = 1; keys.contains(keyOf(info)); ++repeat) {
      info.uuid = nameUuid("output-" + std::to_string(id.number.value_or(0)) + "#" + std::to_string(repeat));
    }
    keys.insert(keyOf(info));
    out.push_back(std::move(info));
  }
  return out;
}

GPoint LinuxScreens::pointerLocation() const {
  GdkDevice* pointer = pointerDevice(display_);
  if (pointer == nullptr) return {};
  double x = 0, y = 0;
  // The position is in root-window coordinates and is converted like the monitor geometry.
  gdk_device_get_position_double(pointer, nullptr, &x, &y);
  return rootToPage(GPoint{x, y});
}

platform::MouseButtons LinuxScreens::pressedMouseButtons() const {
  GdkDevice* pointer = pointerDevice(display_);
  // root_ is null when there was no display at construction.
  if (pointer == nullptr || root_ == nullptr) return {};
  GdkModifierType mask{};
  gdk_window_get_device_position(root_, pointer, nullptr, nullptr, &mask);
  // GDK's masks are of logical buttons, so a left-handed mapping still reports its primary as left.
  platform::MouseButtons pressed;
  if ((mask & GDK_BUTTON1_MASK) != 0) pressed.insert(platform::MouseButton::left);
  if ((mask & GDK_BUTTON2_MASK) != 0) pressed.insert(platform::MouseButton::middle);
  if ((mask & GDK_BUTTON3_MASK) != 0) pressed.insert(platform::MouseButton::right);
  return pressed;
}

platform::Subscription LinuxScreens::onParametersChanged(std::function<void()> handler) {
  return handlers_.add(std::move(handler));
}

// The cache is cleared before the notification is posted, so handlers that read displays() get the
// new list.
void LinuxScreens::onChanged(gpointer self) {
  auto* screens = static_cast<LinuxScreens*>(self);
  screens->cache_.reset();
  guarded("a screen change", [screens] { screens->handlers_.postNotify(); });
}

void LinuxScreens::onMonitorAdded(GdkDisplay*, GdkMonitor* monitor, gpointer self) {
  auto* screens = static_cast<LinuxScreens*>(self);
  screens->watchMonitor(monitor);
  // The new monitor's scale-factor signal is connected before the change is announced.
  onChanged(self);
}

GdkFilterReturn LinuxScreens::onRootEvent(GdkXEvent* xevent, GdkEvent*, gpointer self) {
  const auto* ev = static_cast<const XEvent*>(xevent);
  // Every event goes on to GDK unchanged; this filter only watches for work-area properties.
  if (ev->type != PropertyNotify) return GDK_FILTER_CONTINUE;
  auto* screens = static_cast<LinuxScreens*>(self);
  const char* name = gdk_x11_get_xatom_name_for_display(screens->display_, ev->xproperty.atom);
  const std::string_view atom = name != nullptr ? name : "";
  if (atom == "_NET_WORKAREA" || atom.starts_with("_GTK_WORKAREAS_D")) onChanged(self);
  return GDK_FILTER_CONTINUE;
}

}  // namespace brindlow::lnx
