#include "platform/linux/LinuxApplication.h"

#include <glib-unix.h>

#include <csignal>
#include <utility>

// X11 last: its macros must not reach the headers above.
#include <X11/Xatom.h>
#include <gdk/gdkx.h>

#include "platform/TaskbarEntry.h"
#include "platform/linux/LinuxXProperty.h"
#include "platform/linux/XUtil.h"
#include "util/Log.h"

namespace brindlow::lnx {

namespace {

constexpr const char* kApplicationInterface = R"(<node>
  <interface name="org.freedesktop.Application">
    <method name="Activate"><arg type="a{sv}" name="platform_data" direction="in"/></method>
  </interface>
</node>)";

// How long a window manager may take to minimise the entry after managing it.
constexpr platform::Seconds kEntrySettle = 1.0;

}  // namespace

LinuxApplication::LinuxApplication(platform::MainLoop& loop)
    : loop_(loop), handshake_(loop), posts_(loop) {}

LinuxApplication::~LinuxApplication() { removeTaskbarEntry(); }

void LinuxApplication::later(void (LinuxApplication::*step)()) {
  posts_.post([this, step] { (this->*step)(); });
}

int LinuxApplication::run(platform::ApplicationDelegate& delegate) {
  if (!gtk_init_check(nullptr, nullptr)) return 1;
  delegate_ = &delegate;
  handshake_.begin({
      .quitRequested =
          [this] {
            platform::TerminateReply answer = platform::TerminateReply::now;
            guarded("quitRequested", [&] { answer = delegate_->quitRequested(); });
            return answer;
          },
      .aboutToQuit = [this] { finish(); },
  });
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    signalSources_.emplace_back(g_unix_signal_add(
        signal,
        guard<[](gpointer self) -> gboolean {
          static_cast<LinuxApplication*>(self)->terminate();
          return G_SOURCE_CONTINUE;
        }, G_SOURCE_CONTINUE>,
        this));
  }
  exportOnSessionBus();
  posts_.post([this] {
    if (!handshake_.terminated()) guarded("started", [&] { delegate_->started(); });
  });
  gtk_main();
  signalSources_.clear();
  return 0;
}

void LinuxApplication::terminate() { handshake_.terminate(); }

void LinuxApplication::answerQuit(bool proceed) { handshake_.answerQuit(proceed); }

void LinuxApplication::finish() {
  guarded("aboutToQuit", [&] { delegate_->aboutToQuit(); });
  removeTaskbarEntry();
  if (gtk_main_level() > 0) gtk_main_quit();
}

void LinuxApplication::setTaskbarPresence(platform::TaskbarPresence presence) {
  presence_ = presence;
  if (presence == platform::TaskbarPresence::listed) {
    showTaskbarEntry();
  } else {
    removeTaskbarEntry();
  }
}

void LinuxApplication::showTaskbarEntry() {
  if (taskbarEntry_ || entryRefused_) return;
  // Without a window manager that can hide windows there is no taskbar, and the entry would be a stray
  // window on the screen.
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return;
  if (GDK_IS_X11_DISPLAY(display) &&
      !gdk_x11_screen_supports_net_wm_hint(gdk_display_get_default_screen(display),
                                           gdk_atom_intern_static_string("_NET_WM_STATE_HIDDEN"))) {
    return;
  }
  taskbarEntry_.reset(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWidget* entry = taskbarEntry_.get();
  GtkWindow* window = GTK_WINDOW(entry);
  gtk_window_set_title(window, "Brindlow");
  findBuildTreeIcons();
  gtk_window_set_icon_name(window, kApplicationId);
  gtk_window_set_default_size(window, 1, 1);
  gtk_window_set_focus_on_map(window, FALSE);
  gtk_widget_add_events(entry, GDK_PROPERTY_CHANGE_MASK);
  connectSignal<onEntryProperty>(entry, "property-notify-event", this);
  connectSignal<onDelete>(entry, "delete-event", this);
  entryLook_ = {};
  entryIconic_ = false;
  gtk_window_iconify(window);  // before mapping: it maps straight into the taskbar
  gtk_widget_show(entry);
}

// The build tree stages the icons that `make install` puts under share/icons, beside the program;
// installed, the folder under the prefix is one of the theme's own already.
void LinuxApplication::findBuildTreeIcons() {
  static bool done = false;
  if (std::exchange(done, true)) return;
  if (const std::string icons = folderBesideProgram("share/icons"); !icons.empty())
    gtk_icon_theme_append_search_path(gtk_icon_theme_get_default(), icons.c_str());
}

void LinuxApplication::removeTaskbarEntry() {
  entryCheck_.cancel();
  if (!taskbarEntry_) return;
  g_signal_handlers_disconnect_by_data(taskbarEntry_.get(), this);
  taskbarEntry_.reset();
}

// A restore is the window manager taking _NET_WM_STATE_HIDDEN away from the settled entry. GDK's own
// iconified state is no guide: it also ends at a MapNotify, and a compositing manager (mutter) maps
// minimized windows.
gboolean LinuxApplication::onEntryProperty(GtkWidget* widget, GdkEventProperty* event, gpointer data) {
  auto* self = static_cast<LinuxApplication*>(data);
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return FALSE;
  const bool wmState = event->atom == gdk_atom_intern_static_string("WM_STATE");
  if (!wmState && event->atom != gdk_atom_intern_static_string("_NET_WM_STATE")) return FALSE;
  const TaskbarEntry::Look look = lookOf(window);
  const bool restored = TaskbarEntry::restored(self->entryLook_, look, self->entryIconic_);
  self->entryLook_ = look;
  self->entryStateChanged(look);
  if (restored) self->later(&LinuxApplication::reopenFromTaskbar);
  return FALSE;
}

TaskbarEntry::Look LinuxApplication::lookOf(GdkWindow* entry) {
  GdkDisplay* display = gdk_window_get_display(entry);
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  const Window xid = GDK_WINDOW_XID(entry);
  TaskbarEntry::Look look;
  const Atom wmState = gdk_x11_get_xatom_by_name_for_display(display, "WM_STATE");
  if (const auto state = readProperty32(xdisplay, xid, wmState, wmState); !state.empty())
    look.wmState = static_cast<TaskbarEntry::WmState>(state.front());
  const Atom hiddenAtom = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE_HIDDEN");
  for (unsigned long atom :
       readProperty32(xdisplay, xid, gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE"), XA_ATOM)) {
    look.hidden = look.hidden || atom == hiddenAtom;
  }
  const XErrorTrap trap(xdisplay);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(xdisplay, xid, &attributes) != 0) {
    look.viewable = attributes.map_state == IsViewable;
    look.width = attributes.width;
    look.height = attributes.height;
  }
  return look;
}

// The entry maps minimised. A window manager that keeps it shown cannot keep it minimised: tiling
// managers (i3) lay it over the screen. There the entry is taken away for this run; the pet's own menu
// stays. mutter and marco write the normal state first and minimise a moment later, so the entry is
// judged once the manager has had a moment (TaskbarEntry::keptMinimised), from what it looks like
// then; an iconic state decides at once.
void LinuxApplication::entryStateChanged(const TaskbarEntry::Look& look) {
  if (!look.wmState || entryIconic_) return;
  if (look.wmState == TaskbarEntry::WmState::iconic) {
    entryKeptMinimised();
  } else if (!entryCheck_.isPending()) {
    entryCheck_ = loop_.scheduleAfter(kEntrySettle, [this] { judgeEntry(); });
  }
}

void LinuxApplication::judgeEntry() {
  if (!taskbarEntry_ || entryIconic_) return;
  GdkWindow* window = gtk_widget_get_window(taskbarEntry_.get());
  if (window != nullptr && GDK_IS_X11_WINDOW(window) && TaskbarEntry::keptMinimised(lookOf(window))) {
    entryKeptMinimised();
  } else {
    refuseEntry();
  }
}

void LinuxApplication::entryKeptMinimised() {
  entryIconic_ = true;
  entryCheck_.cancel();
}

void LinuxApplication::refuseEntry() {
  if (!taskbarEntry_ || entryIconic_) return;
  entryRefused_ = true;
  warnOnce("taskbar.entry", "taskbar: the window manager cannot keep the entry minimised, left out");
  // Withdrawn, not destroyed: the pointer may be over it, and only a window that still exists hears
  // the pointer leave, which the mouse monitors wait for.
  gtk_widget_hide(taskbarEntry_.get());
}

gboolean LinuxApplication::onDelete(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<LinuxApplication*>(data)->terminate();
  return TRUE;  // the entry stays until the application ends
}

void LinuxApplication::reopenFromTaskbar() {
  if (!taskbarEntry_ || entryRefused_ || handshake_.terminated()) return;
  gtk_window_iconify(GTK_WINDOW(taskbarEntry_.get()));
  reopen();
}

void LinuxApplication::reopen() {
  if (handshake_.terminated() || delegate_ == nullptr) return;
  const bool visible = hasVisibleWindows();
  guarded("reopenRequested", [&] { delegate_->reopenRequested(visible); });
}

// Every instance answers on its own connection; only the one that holds the application id as a bus
// name is reached through it.
void LinuxApplication::exportOnSessionBus() {
  if (busObject_) return;
  bus_ = busOrNull(G_BUS_TYPE_SESSION);
  if (!bus_) return;
  GErrorOut err;
  const GlibPtr<GDBusNodeInfo, g_dbus_node_info_unref> node(g_dbus_node_info_new_for_xml(kApplicationInterface,
                                                                                          err.out()));
  if (node == nullptr) return;
  static const GDBusInterfaceVTable vtable{guard<onBusMethod>, nullptr, nullptr, {}};
  const guint id = g_dbus_connection_register_object(bus_.get(), applicationObjectPath(kApplicationId).c_str(),
                                                     node->interfaces[0], &vtable, this, nullptr, err.out());
  if (id == 0) {
    logError("reopen: a second launch cannot reach this one, the session bus refused its object: " + err.message());
    return;
  }
  busObject_ = BusObject({retain(bus_.get()), id});
}

void LinuxApplication::onBusMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  // The bus checks calls against the interface above: this is Activate.
  auto* self = static_cast<LinuxApplication*>(data);
  GVariantPtr platformData(g_variant_get_child_value(parameters, 0));
  const gchar* startupId = nullptr;
  g_variant_lookup(platformData.get(), "desktop-startup-id", "&s", &startupId);
  GdkDisplay* display = gdk_display_get_default();
  const bool x11 = display != nullptr && GDK_IS_X11_DISPLAY(display);
  // The launch's time lets a window presented in answer take the focus.
  if (x11 && startupId != nullptr && *startupId != '\0') gdk_x11_display_set_startup_notification_id(display, startupId);
  self->reopen();
  // Nothing of ours maps in answer to the launch, so its busy cursor ends here.
  if (x11 && startupId != nullptr && *startupId != '\0') gdk_display_notify_startup_complete(display, startupId);
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

bool LinuxApplication::hasVisibleWindows() const {
  bool visible = false;
  const GListPtr windows(gtk_window_list_toplevels());
  for (GList* w = windows.get(); w != nullptr; w = w->next) {
    auto* widget = static_cast<GtkWidget*>(w->data);
    if (widget != taskbarEntry_.get() && gtk_widget_get_visible(widget) &&
        gtk_window_get_window_type(GTK_WINDOW(widget)) == GTK_WINDOW_TOPLEVEL) {
      visible = true;
    }
  }
  return visible;
}

void LinuxApplication::activate() {
  // Brings forward the windows that take focus; the pet and its strips never do, and keep their place.
  const GListPtr windows(gtk_window_list_toplevels());
  for (GList* w = windows.get(); w != nullptr; w = w->next) {
    auto* window = GTK_WINDOW(w->data);
    if (GTK_WIDGET(window) != taskbarEntry_.get() && gtk_widget_get_visible(GTK_WIDGET(window)) &&
        gtk_window_get_accept_focus(window) && gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL) {
      gtk_window_present_with_time(window, GDK_CURRENT_TIME);
    }
  }
}

}  // namespace brindlow::lnx
