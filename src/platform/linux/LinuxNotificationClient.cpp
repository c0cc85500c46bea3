#include "platform/linux/LinuxNotificationClient.h"

#include <utility>

namespace brindlow::lnx {
namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

void closeNotification(GDBusConnection* bus, guint32 id) {
  g_dbus_connection_call(bus, kName, kPath, kName, "CloseNotification", g_variant_new("(u)", id), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

}  // namespace

// `generation` tells which answer is still wanted. Whether the server reads markup is known from its
// capabilities, asked whenever a process takes the server's name (a daemon started or restarted after
// us) and forgotten when it goes; a notification to show while that is unknown asks (which starts a
// daemon the bus knows how to start) and waits for the answer.
struct LinuxNotificationClient::State {
  GObjectPtr<GDBusConnection> bus;
  std::optional<bool> markup;
  unsigned asked = 0;    // which question about the capabilities is the last one
  bool asking = false;   // and it is on its way
  struct Pending {
    std::string appName, icon, text;
    int milliseconds = 0;
  };
  std::optional<Pending> pending;
  guint32 id = 0;
  unsigned generation = 0;
  bool shown = false;
};

struct LinuxNotificationClient::Call {
  std::weak_ptr<State> state;
  unsigned generation = 0;  // of the notification, or for GetCapabilities which question
  GObjectPtr<GDBusConnection> bus;  // to close a notification that arrives too late
};

LinuxNotificationClient::LinuxNotificationClient() : state_(std::make_shared<State>()) {
  state_->bus = busOrNull(G_BUS_TYPE_SESSION);
  if (!state_->bus) return;
  watch_ = g_bus_watch_name_on_connection(state_->bus.get(), kName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                          guard<onServerAppeared>, guard<onServerVanished>, this, nullptr);
}

LinuxNotificationClient::~LinuxNotificationClient() {
  close();
  if (watch_ != 0) g_bus_unwatch_name(watch_);  // no callback runs after this
}

bool LinuxNotificationClient::available() const { return state_->bus != nullptr; }

void LinuxNotificationClient::askCapabilities(const std::shared_ptr<State>& state) {
  state->markup.reset();
  state->asking = true;
  g_dbus_connection_call(state->bus.get(), kName, kPath, kName, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, guard<onCapabilities>,
                         handOver(std::make_unique<Call>(Call{state, ++state->asked, nullptr})));
}

void LinuxNotificationClient::onServerAppeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer self) {
  auto* client = static_cast<LinuxNotificationClient*>(self);
  if (client->owner_ == owner) return;
  client->owner_ = owner;
  askCapabilities(client->state_);
}

void LinuxNotificationClient::onServerVanished(GDBusConnection*, const gchar*, gpointer self) {
  auto* client = static_cast<LinuxNotificationClient*>(self);
  client->owner_.clear();
  if (!client->state_->asking) client->state_->markup.reset();
}

void LinuxNotificationClient::onCapabilities(GObject* source, GAsyncResult* result, gpointer data) {
  const auto call = takeBack<Call>(data);
  const GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
  const auto state = call->state.lock();
  if (!state || call->generation != state->asked) return;  // a later question stands
  state->asking = false;
  // Without an answer, the text goes escaped: a server that reads markup shows it as it is, and a
  // server without one is rare.
  bool markup = !reply;
  if (reply) {
    GVariantIter* caps = nullptr;
    const char* cap = nullptr;
    g_variant_get(reply.get(), "(as)", &caps);
    const GlibPtr<GVariantIter, g_variant_iter_free> owned(caps);
    while (g_variant_iter_loop(caps, "&s", &cap))
      if (g_strcmp0(cap, "body-markup") == 0) markup = true;
  }
  state->markup = markup;
  if (auto pending = std::exchange(state->pending, std::nullopt))
    notify(state, pending->appName, pending->icon, pending->text, pending->milliseconds);
}

void LinuxNotificationClient::show(const std::string& appName, const std::string& icon, std::string_view text,
                                   int milliseconds) {
  if (!state_->bus) return;
  ++state_->generation;
  state_->shown = true;
  if (!state_->markup) {
    state_->pending = State::Pending{appName, icon, std::string(text), milliseconds};
    if (!state_->asking) askCapabilities(state_);
    return;
  }
  notify(state_, appName, icon, text, milliseconds);
}

void LinuxNotificationClient::notify(const std::shared_ptr<State>& state, const std::string& appName,
                                     const std::string& icon, std::string_view text, int milliseconds) {
  const std::string plain(text);
  const GCharPtr body(state->markup.value_or(true) ? g_markup_escape_text(plain.c_str(), -1)
                                                   : g_strdup(plain.c_str()));
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&hints, "{sv}", "transient", g_variant_new_boolean(TRUE));
  g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(0));
  GVariant* params = g_variant_new("(susss@asa{sv}i)", appName.c_str(), state->id, icon.c_str(), appName.c_str(),
                                   body.get(), g_variant_new_strv(nullptr, 0), &hints, milliseconds);
  g_dbus_connection_call(state->bus.get(), kName, kPath, kName, "Notify", params, G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, guard<onShown>,
                         handOver(std::make_unique<Call>(Call{state, state->generation, retain(state->bus.get())})));
}

void LinuxNotificationClient::onShown(GObject* source, GAsyncResult* result, gpointer data) {
  const auto call = takeBack<Call>(data);
  const GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
  if (!reply) return;
  guint32 id = 0;
  g_variant_get(reply.get(), "(u)", &id);
  const auto state = call->state.lock();
  if (state && state->shown && state->generation == call->generation)
    state->id = id;
  else if (!state || id != state->id)
    closeNotification(call->bus.get(), id);  // closed or replaced while it was on its way
}

void LinuxNotificationClient::close() {
  state_->pending.reset();
  if (!state_->shown) return;
  state_->shown = false;
  ++state_->generation;
  if (state_->bus && state_->id) closeNotification(state_->bus.get(), state_->id);
  state_->id = 0;
}

}  // namespace brindlow::lnx
