/*
 * Carries out the workspace services on Linux. URLs open through GIO's default handler, and a new
 * instance is spawned from this program's own path. Other instances are found by trying to own the
 * application id on the session bus, or by scanning /proc for processes of the same user that run
 * the same executable. The root-window watch starts on the first observe(), and PropertyNotify
 * events become workspace events. `executable_` is read once at construction and shared by the
 * instance checks and the spawner; `ownedNames_` lets later calls skip the bus; `clients_` keeps
 * the last client list so that only departures are reported.
 */
#include "platform/linux/LinuxWorkspace.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

// X11 last: its macros (None, Status, Bool) must not reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace brindlow::lnx {

namespace {

// The D-Bus RequestName do-not-queue flag and its primary-owner and already-owner replies; any
// other reply means another connection holds the name.
constexpr guint32 kRequestNameDoNotQueue = 4;
constexpr guint32 kPrimaryOwner = 1;
constexpr guint32 kAlreadyOwner = 4;

// The one-letter state in /proc/<pid>/stat, read after the command name (which may hold spaces and
// parentheses).
char processState(int32_t pid) {
  // A pid that has gone yields an empty read, so rfind fails and '?' is returned. For "1234 (a
  // (b)) S 1" the last ')' is followed by a space, then 'S'.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  const auto close = s.rfind(')');
  // close + 2 must still lie inside the text.
  if (close == std::string::npos || close + 2 >= s.size()) return '?';
  return s[close + 2];
}

}  // namespace

// An empty executable path makes isApplicationRunning false and openNewInstance fail.
LinuxWorkspace::LinuxWorkspace(platform::MainLoop& loop)
    : loop_(loop), executable_(executableAt("/proc/self/exe")) {}

LinuxWorkspace::~LinuxWorkspace() = default;

bool LinuxWorkspace::openUrl(std::string_view url) {
  const std::string text(url);
  return g_app_info_launch_default_for_uri(text.c_str(), nullptr, nullptr);
}

std::vector<int32_t> LinuxWorkspace::runningInstancePids(std::string_view applicationId) {
  const std::string id(applicationId);
  // Our own pid always comes first, so the result is never empty.
  std::vector<int32_t> pids{static_cast<int32_t>(::getpid())};
  // An id that is not a well-known bus name gives just our pid, with no bus query and no /proc
  // scan.
  if (!g_dbus_is_name(id.c_str()) || g_dbus_is_unique_name(id.c_str())) return pids;
  // A name this process already won needs no new round trip.
  if (ownedNames_.contains(id)) return pids;
  auto bus = busOrNull(G_BUS_TYPE_SESSION);
  // Without a session bus, the /proc scan stands in for the bus.
  if (!bus) {
    for (int32_t pid : sameExecutablePids()) pids.push_back(pid);
    return pids;
  }
  auto requested = callSync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "RequestName", g_variant_new("(su)", id.c_str(), kRequestNameDoNotQueue), "(u)");
  if (!requested) {
    for (int32_t pid : sameExecutablePids()) pids.push_back(pid);
    return pids;
  }
  guint32 answer = 0;
  g_variant_get(requested.get(), "(u)", &answer);
  // This process holds the name, so it counts as the only instance.
  if (answer == kPrimaryOwner || answer == kAlreadyOwner) {
    ownedNames_.insert(id);  // held until this process's bus connection closes
    return pids;
  }
  // Another connection owns the name, so its unique name is looked up and then that connection's
  // pid.
  auto owner = callSync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "GetNameOwner", g_variant_new("(s)", id.c_str()), "(s)");
  if (!owner) return pids;  // the owner left in between
  const gchar* unique = nullptr;
  g_variant_get(owner.get(), "(&s)", &unique);
  auto pid = callSync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "GetConnectionUnixProcessID", g_variant_new("(s)", unique), "(u)");
  if (pid) {
    guint32 other = 0;
    g_variant_get(pid.get(), "(u)", &other);
    // A zero pid or our own pid is left out, so this path gives at most two pids.
    if (other != 0 && static_cast<int32_t>(other) != pids.front()) pids.push_back(static_cast<int32_t>(other));
  }
  return pids;
}

bool LinuxWorkspace::reopenRunningInstance(std::string_view applicationId) {
  const std::string id(applicationId);
  if (!g_dbus_is_name(id.c_str()) || g_dbus_is_unique_name(id.c_str())) return false;
  auto bus = busOrNull(G_BUS_TYPE_SESSION);
  if (!bus) return false;
  GVariantBuilder platformData;
  g_variant_builder_init(&platformData, G_VARIANT_TYPE_VARDICT);
  // GDK took the launcher's startup id out of the environment when it opened the display.
  GdkDisplay* display = gdk_display_get_default();
  const gchar* startupId =
      display != nullptr && GDK_IS_X11_DISPLAY(display) ? gdk_x11_display_get_startup_notification_id(display) : nullptr;
  // The platform data stays an empty dictionary unless a non-empty startup id exists.
  if (startupId != nullptr && *startupId != '\0') {
    g_variant_builder_add(&platformData, "{sv}", "desktop-startup-id", g_variant_new_string(startupId));
  }
  // The answer comes after the running instance has handled it, so a busy one gets a few seconds.
  return callSync(bus.get(), id.c_str(), applicationObjectPath(id).c_str(), "org.freedesktop.Application", "Activate",
                  g_variant_new("(a{sv})", &platformData), nullptr, nullptr, 5000) != nullptr;
}

std::vector<int32_t> LinuxWorkspace::sameExecutablePids() {
  std::vector<int32_t> found;
  // Each numeric entry of /proc is a process.
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return found;
  const int32_t self = static_cast<int32_t>(::getpid());
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Skips names such as "self" or "12a", our own pid and values that do not fit in int32_t.
    if (end == entry->d_name || *end != '\0' || pid <= 0 || pid == self || pid > INT32_MAX) continue;
    struct stat st {};
    // The owner of /proc/<pid> is the process's owner, so only processes of our own uid are kept.
    if (::stat(("/proc/" + std::string(entry->d_name)).c_str(), &st) != 0 || st.st_uid != ::getuid()) continue;
    if (isApplicationRunning(static_cast<int32_t>(pid))) found.push_back(static_cast<int32_t>(pid));
  }
  ::closedir(proc);
  return found;
}

bool LinuxWorkspace::isApplicationRunning(int32_t pid) {
  if (pid <= 0) return false;
  // Signal 0 only tests whether the process exists; EPERM means it exists under another user, so
  // the check goes on. Any other failure, such as ESRCH, means there is no such process.
  if (::kill(pid, 0) != 0 && errno != EPERM) return false;
  // A quit instance stays a zombie until its parent reaps it.
  const char state = processState(pid);
  // 'X' is a dead process; '?' means the stat file could not be parsed.
  if (state == 'Z' || state == 'X' || state == '?') return false;
  // Guards against the pid having been reused by another program.
  return !executable_.empty() && executableAt("/proc/" + std::to_string(pid) + "/exe") == executable_;
}

void LinuxWorkspace::openNewInstance(std::vector<std::string> arguments, bool,
                                     std::function<void(platform::Result<void> started)> done) {
  // `activates` is unused. The result is built synchronously but is always delivered later.
  platform::Result<void> started = platform::Result<void>::success();
  if (executable_.empty()) {
    started = platform::Result<void>::failure("cannot find the program's own path");
  } else {
    // argv is the executable, then the arguments, then a null terminator. Its pointers borrow from
    // `arguments`, which outlives the spawn call.
    std::vector<const gchar*> argv{executable_.c_str()};
    for (const auto& a : arguments) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    auto launcher = adopt(g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE));
    // Our own startup notification is not the new instance's.
    g_subprocess_launcher_unsetenv(launcher.get(), "DESKTOP_STARTUP_ID");
    GErrorOut err;
    // The subprocess reaps the child itself if we outlive it.
    auto child = adopt(g_subprocess_launcher_spawnv(launcher.get(), argv.data(), err.out()));
    // Uses the GError's text when there is one.
    if (!child) started = platform::Result<void>::failure(err ? err.message() : "the new instance did not start");
  }
  // `done` runs on a later turn of the loop, even on failure; a null `done` is skipped.
  loop_.post([done = std::move(done), started] {
    if (done) done(started);
  });
}

platform::Subscription LinuxWorkspace::observe(platform::WorkspaceEvent event, std::function<void()> handler) {
  // Without an X11 display, the returned subscription never fires.
  watchRootWindow();
  return observers_.add(event, std::move(handler));
}

void LinuxWorkspace::watchRootWindow() {
  // Runs once; root_ stays null when no X11 display is found, so a later observe tries again.
  if (root_ != nullptr) return;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
  root_ = gdk_get_default_root_window();
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  activeWindowAtom_ = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
  currentDesktopAtom_ = XInternAtom(x, "_NET_CURRENT_DESKTOP", False);
  clientListAtom_ = XInternAtom(x, "_NET_CLIENT_LIST", False);
  // Adds property-change events to the root's existing mask; without them no PropertyNotify
  // arrives.
  gdk_window_set_events(root_, static_cast<GdkEventMask>(gdk_window_get_events(root_) | GDK_PROPERTY_CHANGE_MASK));
  rootFilter_ = addGdkFilter(root_, guard<onRootEvent>, this);
  // The first read seeds clients_ without reporting, so windows that existed before are not taken
  // as departures.
  readClientList(false);
}

void LinuxWorkspace::readClientList(bool report) {
  Display* x = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(root_));
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* raw = nullptr;
  std::set<unsigned long> now;
  // Reads up to 65536 32-bit items. On failure or a wrong type, `now` stays empty and every known
  // client counts as gone.
  const int status = XGetWindowProperty(x, GDK_WINDOW_XID(root_), clientListAtom_, 0, 65536, False, XA_WINDOW, &type,
                                        &format, &count, &after, &raw);
  const XDataPtr<unsigned char> data(raw);
  if (status == Success && data && type == XA_WINDOW && format == 32) {
    const auto* windows = reinterpret_cast<const unsigned long*>(data.get());
    now.insert(windows, windows + count);
  }
  bool gone = false;
  // Only departures count. {a,b} → {b,c} reports one applicationEnded; {a} → {a,b} reports
  // nothing.
  for (unsigned long w : clients_) gone = gone || !now.contains(w);
  clients_ = std::move(now);
  // One event per change, however many windows left.
  if (report && gone) observers_.emit(platform::WorkspaceEvent::applicationEnded);
}

GdkFilterReturn LinuxWorkspace::onRootEvent(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* self = static_cast<LinuxWorkspace*>(data);
  const auto* event = static_cast<const XEvent*>(xevent);
  // Every path returns CONTINUE, so GDK still handles the event.
  if (event->type != PropertyNotify) return GDK_FILTER_CONTINUE;
  const Atom atom = event->xproperty.atom;
  if (atom == self->activeWindowAtom_) {
    self->observers_.emit(platform::WorkspaceEvent::applicationActivated);
  } else if (atom == self->currentDesktopAtom_) {
    self->observers_.emit(platform::WorkspaceEvent::workspaceChanged);
  } else if (atom == self->clientListAtom_) {
    // Only the client-list change reads from the server; the other two atoms are reported
    // directly.
    guarded("the client list", [&] { self->readClientList(true); });
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace brindlow::lnx
