// The seam's conformance suite on the real desktop backend. Runs on an X display with a window
// manager (the end-to-end run starts one); it reads what the X server shows over its own connection,
// the way another client would see our windows.
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "SeamConformance.h"
#include "platform/linux/GlibUtil.h"
#include "platform/linux/LinuxCoordinates.h"
#include "platform/linux/LinuxMainLoop.h"
#include "platform/linux/LinuxWindowServer.h"
#include "platform/linux/XUtil.h"
#include "util/Log.h"
#include "util/LogSink.h"

// X11 last: its macros must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

namespace brindlow::conformance {
namespace {

// The real window server, with a note of the GTK window behind each window it makes: the one
// top level that was not there before.
class NotingWindowServer : public platform::WindowServer {
 public:
  explicit NotingWindowServer(platform::MainLoop& loop) : real_(loop) {}

  std::unique_ptr<platform::PetPanel> createPetPanel() override {
    return noted(real_.createPetPanel());
  }
  std::unique_ptr<platform::StripWindow> createStripWindow(GRect frame) override {
    return noted(real_.createStripWindow(frame));
  }

  GtkWidget* widgetOf(const platform::Window& window) const {
    auto it = widgets_.find(&window);
    return it == widgets_.end() ? nullptr : it->second;
  }

 private:
  static std::vector<GtkWidget*> toplevels() {
    std::vector<GtkWidget*> out;
    const lnx::GListPtr list(gtk_window_list_toplevels());
    for (GList* w = list.get(); w != nullptr; w = w->next) out.push_back(static_cast<GtkWidget*>(w->data));
    return out;
  }

  template <class W>
  std::unique_ptr<W> noted(std::unique_ptr<W> window) {
    for (GtkWidget* widget : toplevels()) {
      bool known = false;
      for (const auto& [w, noted] : widgets_) known = known || noted == widget;
      if (!known) widgets_[window.get()] = widget;
    }
    return window;
  }

  lnx::LinuxWindowServer real_;
  std::map<const platform::Window*, GtkWidget*> widgets_;
};

class LinuxSeamBackend : public SeamBackend {
 public:
  LinuxSeamBackend() : display_(XOpenDisplay(nullptr)), x_(display_.get()) {}

  platform::MainLoop& loop() override { return loop_; }
  platform::WindowServer& windowServer() override { return server_; }

  bool settle(const std::function<bool()>& done) override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      turn();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  void idle() override {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) {
      turn();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::optional<GRect> shownFrame(const platform::Window& window) override {
    const Window xid = xidOf(window);
    XWindowAttributes attributes;
    if (xid == 0 || XGetWindowAttributes(x_, xid, &attributes) == 0 || attributes.map_state != IsViewable) {
      return std::nullopt;
    }
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(x_, xid, DefaultRootWindow(x_), 0, 0, &rootX, &rootY, &child);
    return lnx::deviceToPage(GRect{static_cast<double>(rootX), static_cast<double>(rootY),
                                   static_cast<double>(attributes.width), static_cast<double>(attributes.height)});
  }

  // The click lands on the window when the point is inside it and inside its input shape.
  bool takesClickAt(const platform::Window& window, GPoint point) override {
    const auto shown = shownFrame(window);
    if (!shown || !shown->contains(point)) return false;
    const int scale = lnx::rootScale();
    const int x = static_cast<int>((point.x - shown->x) * scale);
    const int y = static_cast<int>((point.y - shown->y) * scale);
    int count = 0, ordering = 0;
    const lnx::XDataPtr<XRectangle> rects(XShapeGetRectangles(x_, xidOf(window), ShapeInput, &count, &ordering));
    bool inside = false;
    for (int i = 0; i < count; ++i) {
      const XRectangle& r = rects.get()[i];
      inside = inside || (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height);
    }
    return inside;
  }

  // Bottom first, by the place of each window's frame (or the window itself) among the root's children.
  std::vector<const platform::Window*> stacking(std::vector<const platform::Window*> windows) override {
    const std::vector<Window> order = rootChildren();
    auto place = [&](const platform::Window* w) {
      const Window top = topLevelOf(xidOf(*w));
      return std::find(order.begin(), order.end(), top) - order.begin();
    };
    std::stable_sort(windows.begin(), windows.end(), [&](auto* a, auto* b) { return place(a) < place(b); });
    return windows;
  }

 private:
  void turn() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    gdk_display_flush(gdk_display_get_default());
    XSync(x_, False);
  }

  Window xidOf(const platform::Window& window) const {
    GtkWidget* widget = server_.widgetOf(window);
    GdkWindow* gdk = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    return gdk != nullptr ? gdk_x11_window_get_xid(gdk) : 0;
  }

  std::vector<Window> rootChildren() const {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    std::vector<Window> out;
    const int status = XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &n);
    const lnx::XDataPtr<Window> owned(children);
    if (status != 0 && owned) out.assign(children, children + n);
    return out;
  }

  Window topLevelOf(Window xid) const {
    const Window rootWindow = DefaultRootWindow(x_);
    while (xid != 0) {
      Window root = 0, parent = 0;
      Window* children = nullptr;
      unsigned int n = 0;
      const int status = XQueryTree(x_, xid, &root, &parent, &children, &n);
      const lnx::XDataPtr<Window> owned(children);
      if (status == 0) return 0;
      if (parent == rootWindow) return xid;
      xid = parent;
    }
    return 0;
  }

  lnx::LinuxMainLoop loop_;
  NotingWindowServer server_{loop_};
  lnx::XDisplayPtr display_;  // our own connection, as another client
  Display* x_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Linux, SeamConformance, LinuxSeamBackend);

// ---- The border to C: what a callback throws is caught there and logged once through the program's log.

class KeptLog : public LogSink {
 public:
  KeptLog() {
    resetWarnOnceForTesting();
    setLogSink(this);
  }
  ~KeptLog() override { setLogSink(nullptr); }
  bool isErrorEnabled() const override { return true; }
  void logError(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

struct Thrown {
  int runs = 0;
};

void throwOnNotify(GObject*, GParamSpec*, gpointer data) {
  ++static_cast<Thrown*>(data)->runs;
  throw std::runtime_error("the handler failed");
}

gboolean throwOnEvent(GtkWidget*, GdkEvent*, gpointer data) {
  ++static_cast<Thrown*>(data)->runs;
  throw 42;  // not a std::exception
}

gboolean throwOnIdle(gpointer data) {
  ++static_cast<Thrown*>(data)->runs;
  throw std::runtime_error("the idle callback failed");
}

TEST(LinuxCallbackGuard, AThrowingSignalHandlerIsLoggedOnceAndTheEmitterGoesOn) {
  KeptLog log;
  Thrown thrown;
  const auto label = lnx::adoptFloating(gtk_label_new(""));
  lnx::connectSignal<throwOnNotify>(G_OBJECT(label.get()), "notify::label", &thrown);
  // Each change emits through GObject's C frames; the same failure twice is one line.
  EXPECT_NO_THROW(gtk_label_set_text(GTK_LABEL(label.get()), "one"));
  EXPECT_NO_THROW(gtk_label_set_text(GTK_LABEL(label.get()), "two"));
  EXPECT_EQ(thrown.runs, 2);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label.get())), "two");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("throwOnNotify"), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find("the handler failed"), std::string::npos) << log.lines[0];
}

TEST(LinuxCallbackGuard, AnythingThrownIsCaughtAndAnEventHandlerReportsTheEventUnhandled) {
  KeptLog log;
  Thrown thrown;
  const auto window = lnx::adoptFloating(gtk_window_new(GTK_WINDOW_POPUP));
  lnx::connectSignal<throwOnEvent>(window.get(), "delete-event", &thrown);
  GdkEvent* event = gdk_event_new(GDK_DELETE);
  gboolean handled = TRUE;
  EXPECT_NO_THROW(g_signal_emit_by_name(window.get(), "delete-event", event, &handled));
  gdk_event_free(event);
  EXPECT_EQ(thrown.runs, 1);
  EXPECT_FALSE(handled);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("throwOnEvent"), std::string::npos) << log.lines[0];
  gtk_widget_destroy(window.get());
}

void throwOnBusSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                      gpointer data) {
  ++static_cast<Thrown*>(data)->runs;
  throw std::runtime_error("the bus handler failed");
}

TEST(LinuxCallbackGuard, AThrowingBusSignalHandlerIsLoggedOnce) {
  const auto bus = lnx::busOrNull(G_BUS_TYPE_SESSION);
  if (!bus) GTEST_SKIP() << "no session bus";
  KeptLog log;
  Thrown thrown;
  constexpr const char* kInterface = "io.github.brindlow.GuardTest";
  const guint id = g_dbus_connection_signal_subscribe(bus.get(), nullptr, kInterface, "Ping", nullptr, nullptr,
                                                      G_DBUS_SIGNAL_FLAGS_NONE, lnx::guard<throwOnBusSignal>,
                                                      &thrown, nullptr);
  // A broadcast comes back to its sender too, through the bus.
  for (int i = 0; i < 2; ++i)
    g_dbus_connection_emit_signal(bus.get(), nullptr, "/io/github/brindlow/GuardTest", kInterface, "Ping", nullptr,
                                  nullptr);
  const gint64 deadline = g_get_monotonic_time() + 5 * G_TIME_SPAN_SECOND;
  while (thrown.runs < 2 && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  g_dbus_connection_signal_unsubscribe(bus.get(), id);
  EXPECT_EQ(thrown.runs, 2);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("throwOnBusSignal"), std::string::npos) << log.lines[0];
}

TEST(LinuxCallbackGuard, AThrowingSourceEndsAndTheLoopRunsOn) {
  KeptLog log;
  Thrown thrown;
  g_idle_add(lnx::guard<throwOnIdle>, &thrown);
  bool later = false;
  g_idle_add(lnx::guard<[](gpointer data) -> gboolean {
               *static_cast<bool*>(data) = true;
               return G_SOURCE_REMOVE;
             }>,
             &later);
  while (!later) g_main_context_iteration(nullptr, TRUE);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(thrown.runs, 1);  // the guard's answer on a failure removes the source
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("the idle callback failed"), std::string::npos) << log.lines[0];
}

// ---- The one X error trap, on GDK's connection and on one of our own.

// A window that existed and is gone: any request on it fails with BadWindow.
Window goneWindow(Display* dpy) {
  const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(dpy, w);
  XSync(dpy, False);
  return w;
}

TEST(LinuxXErrorTrap, AFailedRequestIsCaughtOnEitherConnectionAndNothingElseIs) {
  const lnx::XDisplayPtr own = lnx::openOwnDisplay();
  ASSERT_TRUE(own);
  for (Display* dpy : {GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), own.get()}) {
    const Window gone = goneWindow(dpy);
    {
      lnx::XErrorTrap trap(dpy);
      XMapWindow(dpy, gone);
      EXPECT_TRUE(trap.failed());
    }
    {
      lnx::XErrorTrap trap(dpy);
      XWindowAttributes attributes{};
      XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &attributes);
      EXPECT_FALSE(trap.failed());
    }
    {
      lnx::XErrorTrap outer(dpy);
      {
        lnx::XErrorTrap inner(dpy);  // never asked: its error is dropped with it
        XMapWindow(dpy, gone);
      }
      EXPECT_FALSE(outer.failed());
    }
    // An error that got past a trap would end the process here, as Xlib and GDK do with one.
    XSync(dpy, False);
  }
}

}  // namespace
}  // namespace brindlow::conformance

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "seam conformance: cannot open the display (DISPLAY=%s)\n",
                 g_getenv("DISPLAY") != nullptr ? g_getenv("DISPLAY") : "");
    return 1;
  }
  if (!brindlow::lnx::XDisplayPtr(XOpenDisplay(nullptr))) return 1;
  return RUN_ALL_TESTS();
}
