/*
 * Turns logind's sleep and shutdown signals, its session's Active and LockedHint properties, the
 * screen savers' ActiveChanged and the power-saver setting into platform::SystemEvent emissions to
 * observers_. The constructor subscribes on the system and session buses, reads the session's
 * starting values synchronously, and starts asynchronous calls for the delay inhibitors and the
 * screen savers' current state. Each GLib callback gets a heap Ref as its user data. Every
 * asynchronous call shares cancellable_, which the destructor cancels. The lock state merges
 * several sources in lockedBy_, and only changes of the merged value are emitted.
 */
#include "platform/linux/LinuxSystemEvents.h"

#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <cstring>

namespace brindlow::lnx {

namespace {

constexpr const char* kLogin = "org.freedesktop.login1";
constexpr const char* kLoginPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr const char* kSession = "org.freedesktop.login1.Session";
constexpr const char* kLockedHint = "LockedHint";

// The screen savers heard, by name, interface and object.
struct ScreenSaver {
  const char* name;
  const char* path;
};
// Each name serves both as the bus name asked and as the interface its signals arrive under, so
// both paths key lockedBy_ by the same string.
constexpr ScreenSaver kScreenSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
};

}  // namespace

// What a GLib callback holds. The object is there whenever one runs: its end drops the subscriptions,
// after which they call nothing, and cancels the calls, which then answer G_IO_ERROR_CANCELLED.
struct LinuxSystemEvents::Ref {
  LinuxSystemEvents* self;
  // Set only for signal subscriptions; the asynchronous calls leave it null and use inhibitor or
  // source instead.
  void (LinuxSystemEvents::*signal)(const gchar*, const gchar*, GVariant*) = nullptr;
  Inhibitor inhibitor = Inhibitor::sleep;
  std::string source;  // the screen saver asked
};

LinuxSystemEvents::LinuxSystemEvents(platform::MainLoop& loop, LinuxLocale& locale)
    : loop_(loop),
      locale_(locale),
      system_(busOrNull(G_BUS_TYPE_SYSTEM)),
      session_(busOrNull(G_BUS_TYPE_SESSION)),
      power_(adopt(g_power_profile_monitor_dup_default())),
      cancellable_(adopt(g_cancellable_new())) {
  if (system_) {
    // No member filter: every Manager signal at the login path arrives, and onManagerSignal picks
    // by member name.
    subscribe(system_.get(), kLogin, kManager, nullptr, kLoginPath, nullptr, &LinuxSystemEvents::onManagerSignal);
    findSession();
    takeInhibitor(Inhibitor::sleep);
    takeInhibitor(Inhibitor::shutdown);
  }
  if (session_) {
    // Any sender and any object path: the interface name alone selects the signal and becomes the
    // lock source in onScreenSaver.
    for (const ScreenSaver& saver : kScreenSavers) {
      subscribe(session_.get(), nullptr, saver.name, "ActiveChanged", nullptr, nullptr,
                &LinuxSystemEvents::onScreenSaver);
    }
    askScreenSavers();
  }
  // The lambda captures this, so the destructor clears it first.
  locale_.setOnChange([this] { observers_.emit(platform::SystemEvent::localeChanged); });
  if (power_) {
    // Emits on every notification without reading the value; observers read the state themselves.
    powerHandler_ = SignalHandler({power_.get(), connectSignal<[](GObject*, GParamSpec*, gpointer data) {
                                     static_cast<LinuxSystemEvents*>(data)->observers_.emit(
                                         platform::SystemEvent::powerStateChanged);
                                   }>(power_.get(), "notify::power-saver-enabled", this)});
  }
}

LinuxSystemEvents::~LinuxSystemEvents() {
  locale_.setOnChange(nullptr);
  // Pending calls then finish with G_IO_ERROR_CANCELLED, and their callbacks return without
  // touching this object.
  g_cancellable_cancel(cancellable_.get());
  // Closing a logind inhibitor's fd gives the lock back.
  if (sleepFd_ >= 0) ::close(sleepFd_);
  if (shutdownFd_ >= 0) ::close(shutdownFd_);
}

platform::Subscription LinuxSystemEvents::observe(platform::SystemEvent event, std::function<void()> handler) {
  return observers_.add(event, std::move(handler));
}

void LinuxSystemEvents::subscribe(GDBusConnection* bus, const char* sender, const char* interface,
                                  const char* member, const char* path, const char* arg0,
                                  void (LinuxSystemEvents::*handler)(const gchar*, const gchar*, GVariant*)) {
  auto ref = std::make_unique<Ref>(Ref{this, handler, Inhibitor::sleep, {}});
  const guint id = g_dbus_connection_signal_subscribe(
      bus, sender, interface, member, path, arg0, G_DBUS_SIGNAL_FLAGS_NONE,
      guard<[](GDBusConnection*, const gchar*, const gchar*, const gchar* iface, const gchar* name,
               GVariant* parameters, gpointer data) {
        auto* r = static_cast<Ref*>(data);
        (r->self->*(r->signal))(iface, name, parameters);
      }>,
      handOver(std::move(ref)), guard<dropHandedOver<Ref>>);
  subscriptions_.emplace_back(BusKey{retain(bus), id});
}

void LinuxSystemEvents::onManagerSignal(const gchar*, const gchar* member, GVariant* parameters) {
  // Both prepare signals carry one boolean. Other signatures return here, and a one-boolean signal
  // with another name matches neither test below.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
  gboolean starting = FALSE;
  g_variant_get(parameters, "(b)", &starting);
  if (std::strcmp(member, "PrepareForSleep") == 0) onPrepare(Inhibitor::sleep, starting);
  if (std::strcmp(member, "PrepareForShutdown") == 0) onPrepare(Inhibitor::shutdown, starting);
}

// Example: sleep starts, aboutToSleep runs, and the fd closes 1.0 s later so logind can go on. At
// wake, false arrives: the release task has already run, so cancel does nothing, and a new
// inhibitor is requested.
void LinuxSystemEvents::onPrepare(Inhibitor which, bool starting) {
  const bool sleep = which == Inhibitor::sleep;
  platform::TaskHandle& release = sleep ? sleepRelease_ : shutdownRelease_;
  if (starting) {
    observers_.emit(sleep ? platform::SystemEvent::aboutToSleep : platform::SystemEvent::aboutToPowerOff);
    // The handlers only start the page's save: the inhibitor holds the system back a moment longer.
    // The handle is ours: dropped with us, the task never runs.
    release = loop_.scheduleAfter(sleep ? kSleepGrace : kShutdownGrace, [this, which] { releaseInhibitor(which); });
    return;
  }
  // Awake again, or a shutdown called off: hold an inhibitor again for the next time.
  release.cancel();
  // Needed before takeInhibitor, which does nothing while an fd is still held, for example for a
  // shutdown called off within its 2.0 s.
  releaseInhibitor(which);
  takeInhibitor(which);
  // A shutdown called off emits nothing.
  if (sleep) observers_.emit(platform::SystemEvent::wokeUp);
}

void LinuxSystemEvents::findSession() {
  auto reply = callSync(system_.get(), kLogin, kLoginPath, kManager, "GetSessionByPID",
                        g_variant_new("(u)", static_cast<guint32>(::getpid())), "(o)");
  if (!reply) {
    // Not started inside a session (a user service): the user's display session.
    reply = callSync(system_.get(), kLogin, kLoginPath, kManager, "GetSession", g_variant_new("(s)", "auto"), "(o)");
  }
  if (!reply) return;
  const gchar* path = nullptr;
  g_variant_get(reply.get(), "(&o)", &path);
  sessionPath_ = path;
  // arg0 limits the signal to changes of the Session interface. It is subscribed before GetAll so
  // that a change made between the two is not lost.
  subscribe(system_.get(), kLogin, kDBusProperties, "PropertiesChanged", sessionPath_.c_str(), kSession,
            &LinuxSystemEvents::onSessionProperties);
  // The starting values, so that only changes are reported.
  auto all = callSync(system_.get(), kLogin, sessionPath_.c_str(), kDBusProperties, "GetAll", g_variant_new("(s)", kSession),
                      "(a{sv})");
  if (!all) return;
  GVariantPtr dict(g_variant_get_child_value(all.get(), 0));
  // Without Active, active_ stays empty and sessionState reports active.
  if (GVariantPtr value{g_variant_lookup_value(dict.get(), "Active", G_VARIANT_TYPE_BOOLEAN)}) {
    active_ = g_variant_get_boolean(value.get());
  }
  if (GVariantPtr value{g_variant_lookup_value(dict.get(), kLockedHint, G_VARIANT_TYPE_BOOLEAN)}) {
    // The starting value goes straight into the set without an emit, since only changes are
    // reported.
    if (g_variant_get_boolean(value.get())) lockedBy_.insert(kLockedHint);
    locked_ = !lockedBy_.empty();
  }
}

void LinuxSystemEvents::askScreenSavers() {
  for (const ScreenSaver& saver : kScreenSavers) {
    // No auto start: asking must not launch a screen saver that is not running.
    auto ref = std::make_unique<Ref>(Ref{this, nullptr, Inhibitor::sleep, saver.name});
    g_dbus_connection_call(
        session_.get(), saver.name, saver.path, saver.name, "GetActive", nullptr, G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, cancellable_.get(),
        guard<[](GObject* source, GAsyncResult* result, gpointer data) {
          auto r = takeBack<Ref>(data);
          GErrorOut err;
          GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, err.out()));
          // A cancelled call also ends here, before r->self is read.
          if (!reply) return;  // no such saver, or we are gone
          LinuxSystemEvents* self = r->self;
          gboolean active = FALSE;
          g_variant_get(reply.get(), "(b)", &active);
          // Only a saver already active: an inactive one says nothing a change has not said since.
          if (active) self->setLockSource(r->source, true);
        }>,
        handOver(std::move(ref)));
  }
}

void LinuxSystemEvents::onSessionProperties(const gchar*, const gchar*, GVariant* parameters) {
  // Reads only the changed dictionary; invalidated property names are ignored.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
  GVariantPtr changed(g_variant_get_child_value(parameters, 1));
  for (const char* name : {"Active", kLockedHint}) {
    GVariantPtr value(g_variant_lookup_value(changed.get(), name, G_VARIANT_TYPE_BOOLEAN));
    if (value) applySessionProperty(name, value.get());
  }
}

void LinuxSystemEvents::applySessionProperty(const char* name, GVariant* value) {
  // Both callers look the value up as G_VARIANT_TYPE_BOOLEAN, so it is a boolean here.
  const bool b = g_variant_get_boolean(value);
  if (std::strcmp(name, kLockedHint) == 0) {
    setLockSource(kLockedHint, b);
    return;
  }
  // An empty active_ never equals b, so the first report always emits.
  if (active_ == b) return;
  active_ = b;
  observers_.emit(b ? platform::SystemEvent::sessionActive : platform::SystemEvent::sessionInactive);
}

void LinuxSystemEvents::onScreenSaver(const gchar* interface, const gchar*, GVariant* parameters) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
  gboolean active = FALSE;
  g_variant_get(parameters, "(b)", &active);
  setLockSource(interface, active);
}

// Example: LockedHint true gives {LockedHint}, and screenLocked is emitted. A saver going active
// makes two sources and no emit. LockedHint false leaves one source and no emit. The saver going
// inactive empties the set, and screenUnlocked is emitted. A repeated word from a source leaves
// the set unchanged.
void LinuxSystemEvents::setLockSource(const std::string& source, bool locked) {
  if (locked) {
    lockedBy_.insert(source);
  } else {
    lockedBy_.erase(source);
  }
  // One lock is often told by several sources: only the session's change is reported.
  if (locked_ == !lockedBy_.empty()) return;
  locked_ = !lockedBy_.empty();
  observers_.emit(locked_ ? platform::SystemEvent::screenLocked : platform::SystemEvent::screenUnlocked);
}

void LinuxSystemEvents::takeInhibitor(Inhibitor which) {
  const bool sleep = which == Inhibitor::sleep;
  bool& requested = sleep ? sleepRequested_ : shutdownRequested_;
  // At most one request of each kind is in flight, and none is made while its fd is held.
  if (!system_ || requested || (sleep ? sleepFd_ : shutdownFd_) >= 0) return;
  requested = true;
  auto ref = std::make_unique<Ref>(Ref{this, nullptr, which, {}});
  g_dbus_connection_call_with_unix_fd_list(
      system_.get(), kLogin, kLoginPath, kManager, "Inhibit",
      g_variant_new("(ssss)", sleep ? "sleep" : "shutdown", "Brindlow", "save pet state", "delay"),
      G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, cancellable_.get(),
      guard<[](GObject* source, GAsyncResult* result, gpointer data) {
        auto r = takeBack<Ref>(data);
        GUnixFDList* fds = nullptr;
        GErrorOut err;
        GVariantPtr reply(g_dbus_connection_call_with_unix_fd_list_finish(G_DBUS_CONNECTION(source), &fds, result,
                                                                          err.out()));
        auto list = adopt(fds);
        int fd = -1;
        if (reply && list) {
          gint32 index = -1;
          g_variant_get(reply.get(), "(h)", &index);
          // The reply names an index into the fd list; g_unix_fd_list_get returns a duplicate that
          // this code then owns.
          fd = g_unix_fd_list_get(list.get(), index, nullptr);
        }
        // The object may be gone, so the fresh fd is closed here without touching self.
        if (err.matches(G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
          if (fd >= 0) ::close(fd);
          return;  // we are gone
        }
        LinuxSystemEvents* self = r->self;
        const bool isSleep = r->inhibitor == Inhibitor::sleep;
        (isSleep ? self->sleepRequested_ : self->shutdownRequested_) = false;
        int& slot = isSleep ? self->sleepFd_ : self->shutdownFd_;
        // A new fd replaces a held one. If the call failed, the slot keeps what it had.
        if (slot >= 0 && fd >= 0) ::close(slot);
        if (fd >= 0) slot = fd;
      }>,
      handOver(std::move(ref)));
}

void LinuxSystemEvents::releaseInhibitor(Inhibitor which) {
  int& fd = which == Inhibitor::sleep ? sleepFd_ : shutdownFd_;
  if (fd >= 0) ::close(fd);
  // Reset so that takeInhibitor can proceed and the fd is never closed twice.
  fd = -1;
}

}  // namespace brindlow::lnx
