#include "platform/linux/LinuxScreensAsleep.h"

#include <X11/extensions/dpms.h>
#include <gdk/gdk.h>
#include <glib-unix.h>

#include <algorithm>
#include <cstring>

namespace brindlow::lnx {

namespace {

constexpr const char* kMutter = "org.gnome.Mutter.DisplayConfig";
constexpr const char* kMutterPath = "/org/gnome/Mutter/DisplayConfig";
// The server drops the level on its own timer as idle time reaches the timeout; a moment later it
// has surely done so.
constexpr int64_t kAfterTimeoutMs = 500;

}  // namespace

LinuxScreensAsleep::LinuxScreensAsleep(platform::SystemEvents& others)
    : others_(others), cancellable_(adopt(g_cancellable_new())) {
  g_dbus_proxy_new_for_bus(G_BUS_TYPE_SESSION, G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START, nullptr, kMutter, kMutterPath,
                           kMutter, cancellable_.get(), guard<onProxy>, this);
  openDpms();
}

LinuxScreensAsleep::~LinuxScreensAsleep() {
  g_cancellable_cancel(cancellable_.get());
  if (mutter_) g_signal_handlers_disconnect_by_data(mutter_.get(), this);
}

platform::Subscription LinuxScreensAsleep::observe(platform::SystemEvent event, std::function<void()> handler) {
  if (event == platform::SystemEvent::screensAsleep || event == platform::SystemEvent::screensAwake)
    return observers_.add(event, std::move(handler));
  return others_.observe(event, std::move(handler));
}

void LinuxScreensAsleep::report() {
  const bool asleep = mutterAsleep_ || dpmsAsleep_;
  if (asleep == reported_) return;
  reported_ = asleep;
  observers_.emit(asleep ? platform::SystemEvent::screensAsleep : platform::SystemEvent::screensAwake);
}

// ---- GNOME's display configuration

void LinuxScreensAsleep::onProxy(GObject*, GAsyncResult* result, gpointer data) {
  GErrorOut err;
  GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, err.out());
  if (proxy == nullptr) return;  // cancelled (the object is gone) or no session bus
  auto* self = static_cast<LinuxScreensAsleep*>(data);
  self->mutter_ = adopt(proxy);
  // The proxy follows the service coming and going, and loads its properties when it appears.
  connectSignal<[](GDBusProxy* p, GVariant*, GStrv, gpointer s) { onProxyChanged(p, nullptr, s); }>(
      proxy, "g-properties-changed", self);
  connectSignal<[](GObject* p, GParamSpec*, gpointer s) { onProxyChanged(G_DBUS_PROXY(p), nullptr, s); }>(
      proxy, "notify::g-name-owner", self);
  self->readMutter();
}

void LinuxScreensAsleep::onProxyChanged(GDBusProxy*, gpointer, gpointer self) {
  guarded("the display configuration", [self] { static_cast<LinuxScreensAsleep*>(self)->readMutter(); });
}

void LinuxScreensAsleep::readMutter() {
  GVariantPtr mode(mutter_ ? g_dbus_proxy_get_cached_property(mutter_.get(), "PowerSaveMode") : nullptr);
  // -1 is "unknown"; a service that is gone says nothing.
  mutterAsleep_ = mode && g_variant_is_of_type(mode.get(), G_VARIANT_TYPE_INT32) && g_variant_get_int32(mode.get()) > 0;
  report();
}

// ---- DPMS, woken by the server's idle counter

void LinuxScreensAsleep::openDpms() {
  XDisplayPtr opened = openOwnDisplay();
  if (!opened) return;
  Display* dpy = opened.get();
  int dpmsEvent = 0, dpmsError = 0, syncError = 0, major = 0, minor = 0;
  bool ok = DPMSQueryExtension(dpy, &dpmsEvent, &dpmsError) && DPMSCapable(dpy) &&
            XSyncQueryExtension(dpy, &syncEventBase_, &syncError) && XSyncInitialize(dpy, &major, &minor);
  if (ok) {
    int count = 0;
    const GlibPtr<XSyncSystemCounter, XSyncFreeSystemCounterList> counters(XSyncListSystemCounters(dpy, &count));
    for (int i = 0; i < count; ++i)
      if (std::strcmp(counters.get()[i].name, "IDLETIME") == 0) idleTime_ = counters.get()[i].counter;
    ok = idleTime_ != 0;
  }
  if (!ok) return;
  dpy_ = std::move(opened);
  xSource_ = SourceId(g_unix_fd_add(ConnectionNumber(dpy), G_IO_IN, guard<onXReadable, G_SOURCE_CONTINUE>, this));
  // Read on a later turn, never inside the constructor: a start with the screens asleep is reported.
  xIdle_ = SourceId(g_idle_add(guard<onXIdle>, this));
}

gboolean LinuxScreensAsleep::onXIdle(gpointer data) {
  auto* self = static_cast<LinuxScreensAsleep*>(data);
  self->xIdle_.forget();  // ends with this call
  guarded("the screens' power level", [self] { self->checkDpms(); });
  return G_SOURCE_REMOVE;
}

XSyncAlarm LinuxScreensAsleep::armIdleAlarm(int64_t milliseconds, XSyncTestType test) {
  XSyncAlarmAttributes attributes{};
  attributes.trigger.counter = idleTime_;
  attributes.trigger.value_type = XSyncAbsolute;
  XSyncIntsToValue(&attributes.trigger.wait_value, static_cast<unsigned>(milliseconds & 0xFFFFFFFF),
                   static_cast<int>(milliseconds >> 32));
  attributes.trigger.test_type = test;
  XSyncIntToValue(&attributes.delta, 0);
  attributes.events = True;
  const unsigned long mask = XSyncCACounter | XSyncCAValueType | XSyncCAValue | XSyncCATestType | XSyncCADelta |
                             XSyncCAEvents;
  return XSyncCreateAlarm(dpy_.get(), mask, &attributes);
}

void LinuxScreensAsleep::checkDpms() {
  if (!dpy_) return;
  CARD16 level = DPMSModeOn, standby = 0, suspend = 0, off = 0;
  BOOL enabled = False;
  Display* dpy = dpy_.get();
  XErrorTrap trap(dpy);
  {
    if (alarm_ != 0) XSyncDestroyAlarm(dpy, alarm_);
    alarm_ = 0;
    DPMSInfo(dpy, &level, &enabled);
    DPMSGetTimeouts(dpy, &standby, &suspend, &off);
    dpmsAsleep_ = enabled && level != DPMSModeOn;
    if (dpmsAsleep_) {
      // Any input resets the idle counter, and the server wakes the screens with it.
      alarm_ = armIdleAlarm(1, XSyncNegativeTransition);
    } else {
      int64_t shortest = 0;
      for (CARD16 t : {standby, suspend, off})
        if (t > 0 && (shortest == 0 || t < shortest)) shortest = t;
      // Armed also while DPMS is off: enabling it later is then seen at the next timeout.
      if (shortest > 0) alarm_ = armIdleAlarm(shortest * 1000 + kAfterTimeoutMs, XSyncPositiveTransition);
    }
  }
  if (trap.failed()) dpmsAsleep_ = false;
  report();
  // The trap's XSync may have queued events that the fd will not announce again.
  if (XPending(dpy) > 0 && !xIdle_) xIdle_ = SourceId(g_idle_add(guard<onXReadableLater>, this));
}

gboolean LinuxScreensAsleep::onXReadableLater(gpointer data) {
  static_cast<LinuxScreensAsleep*>(data)->xIdle_.forget();  // ends with this call
  onXReadable(0, G_IO_IN, data);
  return G_SOURCE_REMOVE;
}

gboolean LinuxScreensAsleep::onXReadable(gint, GIOCondition, gpointer data) {
  auto* self = static_cast<LinuxScreensAsleep*>(data);
  bool fired = false;
  while (XPending(self->dpy_.get()) > 0) {
    XEvent ev;
    XNextEvent(self->dpy_.get(), &ev);
    if (ev.type != self->syncEventBase_ + XSyncAlarmNotify) continue;
    // Destroying the old alarm also sends a notification; only the one armed now counts.
    const auto& alarm = reinterpret_cast<const XSyncAlarmNotifyEvent&>(ev);
    if (alarm.alarm == self->alarm_ && alarm.state != XSyncAlarmDestroyed) fired = true;
  }
  if (fired) guarded("the screens' power level", [self] { self->checkDpms(); });
  return G_SOURCE_CONTINUE;
}

}  // namespace brindlow::lnx
