#pragma once
// Small shared helpers for the GLib side of the desktop backend: the one family of owners for GObjects,
// GLib values and what is given back by id (sources, bus subscriptions and objects, filters, signal
// handlers; XUtil.h and GtkUtil.h hold the X and GTK members), the guard that keeps exceptions out of C callbacks and the one way to
// connect a signal through it, and a synchronous D-Bus call.
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "util/Log.h"

namespace brindlow::lnx {

// The fixed application id: D-Bus name, syslog identifier, indicator id and autostart file name.
inline constexpr const char* kApplicationId = "io.github.brindlow.Brindlow";

// ---- Owning pointers: every reference the backend holds to a GObject or a GLib value is one of these.

// Frees with `Free` (g_object_unref, g_variant_unref, g_free, …); null holds nothing.
template <auto Free>
struct FreeWith {
  template <class T>
  void operator()(T* p) const {
    if (p != nullptr) Free(p);
  }
};
template <class T, auto Free>
using GlibPtr = std::unique_ptr<T, FreeWith<Free>>;

// Owns one reference to a GObject (GDBusConnection, a WebKit view, a GTK widget that was sunk, …).
template <class T>
using GObjectPtr = GlibPtr<T, g_object_unref>;
using GErrorPtr = GlibPtr<GError, g_error_free>;
using GVariantPtr = GlibPtr<GVariant, g_variant_unref>;
using GCharPtr = GlibPtr<gchar, g_free>;

// A list GLib or GTK handed over whose items someone else owns: only the list is freed.
using GListPtr = GlibPtr<GList, g_list_free>;

// ---- Held resources: what is given back by a call on a key (a source id, a subscription, a filter)
// rather than through a pointer. `Release(key)` runs once, when the holder is dropped or reset.
template <class Key, auto Release>
class Held {
 public:
  Held() = default;
  explicit Held(Key key) : key_(std::move(key)) {}
  Held(Held&& other) noexcept : key_(std::exchange(other.key_, std::nullopt)) {}
  Held& operator=(Held&& other) noexcept {
    if (this != &other) {
      reset();
      key_ = std::exchange(other.key_, std::nullopt);
    }
    return *this;
  }
  ~Held() { reset(); }
  void reset() {
    if (auto key = std::exchange(key_, std::nullopt)) Release(*key);
  }
  // The resource ended by itself (a source whose callback returned G_SOURCE_REMOVE): nothing to give back.
  void forget() { key_.reset(); }
  explicit operator bool() const { return key_.has_value(); }

 private:
  std::optional<Key> key_;
};

// A GLib source (a timeout, an idle, an fd or a Unix signal watch) by its id on the default context.
inline void removeSource(const guint& id) { g_source_remove(id); }
using SourceId = Held<guint, removeSource>;

// What a D-Bus connection hands out by id; the connection stays referenced until it is given back.
struct BusKey {
  GObjectPtr<GDBusConnection> bus;
  guint id;
};
// A signal subscription.
inline void unsubscribe(const BusKey& key) { g_dbus_connection_signal_unsubscribe(key.bus.get(), key.id); }
using BusSubscription = Held<BusKey, unsubscribe>;
// An object exported on the connection.
inline void unregisterObject(const BusKey& key) { g_dbus_connection_unregister_object(key.bus.get(), key.id); }
using BusObject = Held<BusKey, unregisterObject>;
// A message filter; GDBus frees its user data once no call of it runs any more.
inline void removeFilter(const BusKey& key) { g_dbus_connection_remove_filter(key.bus.get(), key.id); }
using BusMessageFilter = Held<BusKey, removeFilter>;

// A signal handler on an object that outlives the holder, disconnected when it is dropped.
struct SignalHandlerKey {
  gpointer instance;
  gulong id;
};
inline void disconnectHandler(const SignalHandlerKey& key) { g_signal_handler_disconnect(key.instance, key.id); }
using SignalHandler = Held<SignalHandlerKey, disconnectHandler>;

// Takes ownership of a freshly returned (full) reference.
template <class T>
GObjectPtr<T> adopt(T* object) {
  return GObjectPtr<T>(object);
}

// Takes a reference of its own to an object someone else owns.
template <class T>
GObjectPtr<T> retain(T* object) {
  return GObjectPtr<T>(object != nullptr ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

// Takes ownership of a new object that may be floating (a GTK widget): sinks the floating reference.
template <class T>
GObjectPtr<T> adoptFloating(T* object) {
  return GObjectPtr<T>(object != nullptr ? static_cast<T*>(g_object_ref_sink(object)) : nullptr);
}

// C++ data handed to a C call as its user data, and taken back by the callback or destroy notify that
// ends the call: the one place ownership crosses into C and back.
template <class T>
gpointer handOver(std::unique_ptr<T> owned) {
  return owned.release();
}
template <class T>
std::unique_ptr<T> takeBack(gpointer data) {
  return std::unique_ptr<T>(static_cast<T*>(data));
}
// A destroy notify for what handOver gave.
template <class T>
void dropHandedOver(gpointer data) {
  takeBack<T>(data);
}

// An out-parameter for GLib calls that fill a GError**: `GErrorOut err; f(..., err.out()); if (err) ...`.
class GErrorOut {
 public:
  GError** out() { return &error_; }
  explicit operator bool() const { return error_ != nullptr; }
  std::string message() const { return error_ != nullptr && error_->message != nullptr ? error_->message : ""; }
  bool matches(GQuark domain, int code) const { return g_error_matches(error_, domain, code); }
  GErrorOut() = default;
  GErrorOut(const GErrorOut&) = delete;
  GErrorOut& operator=(const GErrorOut&) = delete;
  ~GErrorOut() {
    if (error_ != nullptr) g_error_free(error_);
  }

 private:
  GError* error_ = nullptr;
};

// ---- The border to C: nothing thrown in our code unwinds through GTK's, GLib's, WebKit's or Xlib's frames.

namespace detail {

// Logs the exception being handled, once per place and message, through the program's log (a
// callback that fails on every event must not flood it). Call only inside a catch block.
inline void logCallbackFailure(std::string_view where) noexcept {
  try {
    std::string what = "an exception that is no std::exception";
    try {
      throw;
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    const std::string line = "exception in " + std::string(where) + ": " + what;
    warnOnce(line, line);
  } catch (...) {
    // Not even the line could be made: the failure goes unlogged.
  }
}

// The callback's own name out of the guard's function name ("... [with auto F = ns::Class::onEvent; ...]").
inline std::string_view callbackName(std::string_view function) {
  const auto start = function.find("F = ");
  if (start == std::string_view::npos) return function;
  const auto name = function.substr(start + 4);
  return name.substr(0, name.find_first_of(";]"));
}

template <class Callable>
struct Signature : Signature<decltype(&Callable::operator())> {};  // a captureless lambda
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Result = R;
  using Args = std::tuple<A...>;
  template <auto F, auto... Failure>
  static R call(A... args) noexcept {
    try {
      return F(args...);
    } catch (...) {
      logCallbackFailure(callbackName(std::source_location::current().function_name()));
      if constexpr (sizeof...(Failure) > 0) {
        return (Failure, ...);
      } else {
        return R();
      }
    }
  }
};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (*)(A...)> {};

}  // namespace detail

// Runs `f`, catching whatever it throws, so that nothing unwinds through the C frames that called us;
// a failure is logged through the program's log under `where`.
template <class F>
void guarded(std::string_view where, F&& f) noexcept {
  try {
    std::forward<F>(f)();
  } catch (...) {
    detail::logCallbackFailure(where);
  }
}

// `F` (a function, or a lambda without captures) behind the guard: a function of F's own C signature
// to hand to GLib, GTK, WebKit, GDBus or Xlib. What F throws is logged under F's name, and the callback
// returns `Failure` when one is given, else a zero value (FALSE, G_SOURCE_REMOVE, GDK_FILTER_CONTINUE).
template <auto F, auto... Failure>
inline constexpr auto guard = &detail::Signature<decltype(F)>::template call<F, Failure...>;

namespace detail {
template <auto F, class Instance>
constexpr void checkHandler() {
  using Args = typename Signature<decltype(F)>::Args;
  static_assert(std::tuple_size_v<Args> >= 2, "a handler takes the emitting object and the user data");
  using Emitter = std::tuple_element_t<0, Args>;
  static_assert(std::is_same_v<Emitter, Instance*> || std::is_same_v<Emitter, gpointer> ||
                    std::is_same_v<Emitter, GObject*>,
                "the handler's first parameter is the emitting object's type");
  static_assert(std::is_same_v<std::tuple_element_t<std::tuple_size_v<Args> - 1, Args>, gpointer>,
                "the handler's last parameter is the user data");
}
}  // namespace detail

// The one way to connect a signal: `F` has the signal's C signature (the emitting object first, the
// user data last) and runs behind the guard. Returns the handler id.
template <auto F, class Instance>
gulong connectSignal(Instance* instance, const char* signal, gpointer data) {
  detail::checkHandler<F, Instance>();
  return g_signal_connect_data(instance, signal, G_CALLBACK(guard<F>), data, nullptr, GConnectFlags(0));
}

// Connects `F` with user data that the connection owns: `data` is released when the handler is
// disconnected or the object goes.
template <auto F, class Instance, class T>
gulong connectSignal(Instance* instance, const char* signal, std::unique_ptr<T> data) {
  detail::checkHandler<F, Instance>();
  return g_signal_connect_data(instance, signal, G_CALLBACK(guard<F>), handOver(std::move(data)),
                               guard<[](gpointer owned, GClosure*) { dropHandedOver<T>(owned); }>,
                               GConnectFlags(0));
}

// Connects `F`, which takes the user data alone, whatever the signal's own arguments.
template <auto F>
gulong connectSignalSwapped(gpointer instance, const char* signal, gpointer data) {
  static_assert(std::is_same_v<typename detail::Signature<decltype(F)>::Args, std::tuple<gpointer>>,
                "a swapped handler takes the user data alone");
  return g_signal_connect_data(instance, signal, G_CALLBACK(guard<F>), data, nullptr, G_CONNECT_SWAPPED);
}

// A blocking method call on the main context, for the few answers needed before anything else can go on
// (name ownership at start). Returns nullopt and fills `error` on failure.
inline GVariantPtr callSync(GDBusConnection* bus, const char* name, const char* path, const char* interface,
                            const char* method, GVariant* parameters, const char* replyType,
                            std::string* error = nullptr, int timeoutMs = 2000) {
  GErrorOut err;
  GVariant* reply = g_dbus_connection_call_sync(bus, name, path, interface, method, parameters,
                                                replyType != nullptr ? G_VARIANT_TYPE(replyType) : nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, err.out());
  if (err && error != nullptr) *error = err.message();
  return GVariantPtr(reply);
}

// The object path of an application id on the bus ("org.example.App" → "/org/example/App"), where the
// running instance answers org.freedesktop.Application.
inline std::string applicationObjectPath(std::string_view applicationId) {
  std::string path = "/";
  for (char c : applicationId) path += c == '.' ? '/' : c == '-' ? '_' : c;
  return path;
}

// The interface every D-Bus object answers property reads and change signals on.
inline constexpr const char* kDBusProperties = "org.freedesktop.DBus.Properties";

// The session or system bus, or null (with nothing printed) when there is none.
inline GObjectPtr<GDBusConnection> busOrNull(GBusType type) {
  GErrorOut err;
  return adopt(g_bus_get_sync(type, nullptr, err.out()));
}

// The program a /proc/<pid>/exe link names, without the " (deleted)" an upgrade adds while it runs;
// "" when it cannot be read.
inline std::string executableAt(const std::string& link = "/proc/self/exe") {
  char buffer[4096];
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, static_cast<size_t>(n));
  constexpr std::string_view deleted = " (deleted)";
  if (path.size() > deleted.size() && path.ends_with(deleted)) path.resize(path.size() - deleted.size());
  return path;
}

// The folder `relative` beside the program (the build tree) or under its prefix (installed: the
// program in <prefix>/bin); empty when neither exists.
inline std::string folderBesideProgram(const std::string& relative) {
  const std::string exe = executableAt();
  const auto slash = exe.rfind('/');
  if (slash == std::string::npos) return {};
  const std::string exeDir = exe.substr(0, slash);
  for (const std::string& candidate : {exeDir + "/" + relative, exeDir + "/../" + relative}) {
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return candidate;
  }
  return {};
}

}  // namespace brindlow::lnx
