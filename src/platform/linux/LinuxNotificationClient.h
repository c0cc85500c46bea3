#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/GlibUtil.h"

namespace brindlow::lnx {

// A client of the desktop's notification server on the session bus, showing one notification at a
// time: a new one replaces the last. Without a session bus it shows nothing.
class LinuxNotificationClient {
 public:
  LinuxNotificationClient();
  ~LinuxNotificationClient();
  LinuxNotificationClient(const LinuxNotificationClient&) = delete;
  LinuxNotificationClient& operator=(const LinuxNotificationClient&) = delete;

  bool available() const;
  // A transient notification with `text` as its body (escaped where the server reads markup), from
  // `appName` with `icon` (a name or a path), that expires after `milliseconds`.
  void show(const std::string& appName, const std::string& icon, std::string_view text, int milliseconds);
  // Closes the notification shown, and one still on its way.
  void close();

 private:
  struct State;
  struct Call;
  static void askCapabilities(const std::shared_ptr<State>& state);
  static void onServerAppeared(GDBusConnection* bus, const gchar* name, const gchar* owner, gpointer self);
  static void onServerVanished(GDBusConnection* bus, const gchar* name, gpointer self);
  static void onCapabilities(GObject* source, GAsyncResult* result, gpointer data);
  static void notify(const std::shared_ptr<State>& state, const std::string& appName, const std::string& icon,
                     std::string_view text, int milliseconds);
  static void onShown(GObject* source, GAsyncResult* result, gpointer data);

  // Shared with the calls on their way: replies arrive later and may find the client gone or the
  // notification replaced.
  std::shared_ptr<State> state_;
  guint watch_ = 0;     // of the server's bus name
  std::string owner_;   // the server's unique name, empty while none owns it
};

}  // namespace brindlow::lnx
