#include "platform/linux/LinuxRawInput.h"

#include <gdk/gdk.h>
#include <glib-unix.h>

#include <optional>

#include "platform/linux/GlibUtil.h"

namespace brindlow::lnx {

namespace {

// The XInput opcode when the server speaks XInput 2.
std::optional<int> xi2Opcode(Display* dpy) {
  int opcode = 0, event = 0, error = 0;
  if (!XQueryExtension(dpy, "XInputExtension", &opcode, &event, &error)) return std::nullopt;
  int major = 2, minor = 2;
  if (XIQueryVersion(dpy, &major, &minor) != Success || major < 2) return std::nullopt;
  return opcode;
}

}  // namespace

bool LinuxRawInput::available() {
  const XDisplayPtr dpy = openOwnDisplay();
  return dpy && xi2Opcode(dpy.get()).has_value();
}

std::unique_ptr<LinuxRawInput> LinuxRawInput::open() {
  XDisplayPtr dpy = openOwnDisplay();
  if (!dpy) return nullptr;
  const auto opcode = xi2Opcode(dpy.get());
  if (!opcode) return nullptr;
  return std::unique_ptr<LinuxRawInput>(new LinuxRawInput(std::move(dpy), *opcode));
}

LinuxRawInput::LinuxRawInput(XDisplayPtr dpy, int opcode) : dpy_(std::move(dpy)), opcode_(opcode) {
  source_ = SourceId(
      g_unix_fd_add(ConnectionNumber(dpy_.get()), G_IO_IN, guard<onReadable, G_SOURCE_CONTINUE>, this));
}

LinuxRawInput::~LinuxRawInput() {
  if (destroyed_ != nullptr) *destroyed_ = true;
}

bool LinuxRawInput::select(const std::vector<int>& types) {
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  for (int t : types) XISetMask(bits, t);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  XErrorTrap trap(dpy_.get());
  XISelectEvents(dpy_.get(), DefaultRootWindow(dpy_.get()), &mask, 1);
  const bool failed = trap.failed();
  // The trap's XSync may have queued events the fd will not announce again; they are read on a later
  // turn, never inside this call.
  if (!idle_) idle_ = SourceId(g_idle_add(guard<onIdle>, this));
  return !failed;
}

void LinuxRawInput::drain() {
  // A handler may drop the listener that owns this connection: the destructor then says so here.
  bool destroyed = false;
  destroyed_ = &destroyed;
  Display* dpy = dpy_.get();
  while (XPending(dpy) > 0) {
    XEvent ev;
    XNextEvent(dpy, &ev);
    XGenericEventCookie* cookie = &ev.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != opcode_ || !XGetEventData(dpy, cookie)) continue;
    const int type = cookie->evtype;
    const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
    const int detail = raw->detail, flags = raw->flags;
    const unsigned long timeMs = raw->time;
    XFreeEventData(dpy, cookie);
    if (onEvent) {
      guarded("a raw input event", [this, type, detail, flags, timeMs] { onEvent(type, detail, flags, timeMs); });
      if (destroyed) return;
    }
  }
  destroyed_ = nullptr;
  if (onDrained) guarded("a raw input event", [this] { onDrained(); });
}

gboolean LinuxRawInput::onIdle(gpointer self) {
  auto* input = static_cast<LinuxRawInput*>(self);
  input->idle_.forget();  // ends with this call
  input->drain();
  return G_SOURCE_REMOVE;
}

gboolean LinuxRawInput::onReadable(gint, GIOCondition, gpointer self) {
  static_cast<LinuxRawInput*>(self)->drain();
  return G_SOURCE_CONTINUE;
}

}  // namespace brindlow::lnx
