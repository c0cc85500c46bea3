#pragma once
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Locale.h"
#include "platform/LogSink.h"
#include "platform/linux/GlibUtil.h"

namespace brindlow::lnx {

// The user's languages and number format. At start they are the environment's (LANGUAGE, then the
// messages locale), which is what the session was started with. The environment of a running process
// never changes, so what a desktop changes at run time is heard on the system bus, where it runs:
// the system's locale from localed (org.freedesktop.locale1, its Locale) and the user's language from
// AccountsService (the Language of this user). Once either names another language than it did, the
// newest word leads the list, the user's own language before the system's, and onChange runs. A
// service that is missing changes nothing; one that answers something else changes nothing either
// and costs one log line per run.
class LinuxLocale : public platform::Locale {
 public:
  explicit LinuxLocale(platform::LogSink& log);
  ~LinuxLocale() override;
  LinuxLocale(const LinuxLocale&) = delete;
  LinuxLocale& operator=(const LinuxLocale&) = delete;

  std::vector<std::string> preferredLanguages() const override;
  std::string localDayString(platform::EpochSeconds time) const override;
  // Grouped as LC_NUMERIC says, read through a private locale object (the global one is left alone);
  // nullopt when that locale cannot be loaded.
  std::optional<std::string> formatInteger(int64_t value) const override;

  // Runs from the main loop after the language a locale service names changed.
  void setOnChange(std::function<void()> handler) { onChange_ = std::move(handler); }

 private:
  enum class Source { system, user };
  struct Call;

  void subscribe(const char* sender, const char* path, const char* interface, const char* member, const char* arg0);
  void onSignal(const gchar* path, const gchar* interface, GVariant* parameters);
  // Asks for the value now: localed's Locale or the user's Language; a change unless `initial`.
  void ask(Source source, bool initial);
  void findUser();
  // A source's answer (a locale list or a language), or nothing when it answered something else.
  void heard(Source source, GVariant* value, bool initial);
  void garbage(const char* what);

  platform::LogSink& log_;
  GObjectPtr<GDBusConnection> system_;
  GObjectPtr<GCancellable> cancellable_;
  std::vector<BusSubscription> subscriptions_;
  std::string userPath_;
  // What each source names as the messages language ("ko_KR.UTF-8", "ja:en"); nullopt while unknown.
  std::optional<std::string> systemLanguage_;
  std::optional<std::string> userLanguage_;
  bool changed_ = false;  // a source changed since start: its word leads the environment's
  bool warned_ = false;
  std::function<void()> onChange_;
};

}  // namespace brindlow::lnx
