#include "platform/linux/LinuxLocale.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <unistd.h>

namespace brindlow::lnx {

namespace {

constexpr const char* kLocaled = "org.freedesktop.locale1";
constexpr const char* kLocaledPath = "/org/freedesktop/locale1";
constexpr const char* kAccounts = "org.freedesktop.Accounts";
constexpr const char* kAccountsPath = "/org/freedesktop/Accounts";
constexpr const char* kAccountsUser = "org.freedesktop.Accounts.User";
constexpr int kCallTimeoutMs = 5000;

// The messages language a locale list ("LANG=ko_KR.UTF-8", "LC_MESSAGES=...") names, as the
// environment would choose it: LANGUAGE, then LC_MESSAGES, then LANG.
std::string messagesLanguage(const std::vector<std::string>& assignments) {
  for (const std::string_view name : {"LANGUAGE=", "LC_MESSAGES=", "LANG="}) {
    for (const std::string& a : assignments) {
      if (a.starts_with(name) && a.size() > name.size()) return a.substr(name.size());
    }
  }
  return {};
}

// "pt_BR.UTF-8@euro" → "pt-BR"; "" for the C and POSIX locales.
std::string tagFromLocaleName(std::string_view name) {
  const auto cut = name.find_first_of(".@");
  if (cut != std::string_view::npos) name = name.substr(0, cut);
  if (name.empty() || name == "C" || name == "POSIX") return {};
  std::string tag(name);
  std::replace(tag.begin(), tag.end(), '_', '-');
  return tag;
}

void addTag(std::vector<std::string>& tags, std::string tag) {
  if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(std::move(tag));
}

std::string envOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Digits of |value| grouped from the right by the C library's grouping string (sizes as bytes, the last
// one repeating, CHAR_MAX ending grouping).
std::string group(std::string_view digits, std::string_view grouping, std::string_view separator) {
  if (separator.empty() || grouping.empty()) return std::string(digits);
  std::vector<size_t> cuts;  // group sizes from the right
  size_t remaining = digits.size();
  size_t i = 0;
  size_t size = 0;
  while (remaining > 0) {
    if (i < grouping.size()) {
      const auto g = static_cast<unsigned char>(grouping[i++]);
      if (g == 0) {
        // 0: repeat the previous size
        i = grouping.size();
      } else if (g >= 127) {
        break;  // no more grouping
      } else {
        size = g;
      }
    }
    if (size == 0) break;
    const size_t take = std::min(size, remaining);
    cuts.push_back(take);
    remaining -= take;
  }
  if (remaining > 0) cuts.push_back(remaining);
  std::string out;
  size_t pos = 0;
  for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
    if (pos > 0) out += separator;
    out += digits.substr(pos, *it);
    pos += *it;
  }
  return out;
}

// Each name of a colon-separated list ("ja_JP.UTF-8:en") as a tag.
void addTags(std::vector<std::string>& tags, std::string_view list) {
  size_t start = 0;
  while (start <= list.size()) {
    const auto colon = list.find(':', start);
    const auto end = colon == std::string::npos ? list.size() : colon;
    addTag(tags, tagFromLocaleName(list.substr(start, end - start)));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
}

}  // namespace

// What a call's answer needs: the locale and what was asked. The locale is there whenever an answer
// arrives: its end cancels the calls, and a cancelled call answers with an error.
struct LinuxLocale::Call {
  LinuxLocale* self;
  Source source = Source::system;
  bool initial = false;
};

LinuxLocale::LinuxLocale(platform::LogSink& log)
    : log_(log),
      system_(busOrNull(G_BUS_TYPE_SYSTEM)),
      cancellable_(adopt(g_cancellable_new())) {
  if (!system_) return;
  subscribe(kLocaled, kLocaledPath, kDBusProperties, "PropertiesChanged", kLocaled);
  ask(Source::system, true);
  findUser();
}

LinuxLocale::~LinuxLocale() { g_cancellable_cancel(cancellable_.get()); }

void LinuxLocale::subscribe(const char* sender, const char* path, const char* interface, const char* member,
                            const char* arg0) {
  // An ended subscription calls nothing more, so the handler never meets a gone locale.
  const guint id = g_dbus_connection_signal_subscribe(
      system_.get(), sender, interface, member, path, arg0, G_DBUS_SIGNAL_FLAGS_NONE,
      guard<[](GDBusConnection*, const gchar*, const gchar* path, const gchar* interface, const gchar*,
               GVariant* parameters, gpointer data) {
        auto* self = static_cast<LinuxLocale*>(data);
        guarded("a locale signal", [&] { self->onSignal(path, interface, parameters); });
      }>,
      this, nullptr);
  subscriptions_.emplace_back(BusKey{retain(system_.get()), id});
}

void LinuxLocale::onSignal(const gchar* path, const gchar* interface, GVariant* parameters) {
  const Source source = g_strcmp0(path, kLocaledPath) == 0 ? Source::system : Source::user;
  if (g_strcmp0(interface, kAccountsUser) == 0) {
    ask(Source::user, false);  // "Changed" says only that something did
    return;
  }
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return garbage("a property change");
  const char* name = source == Source::system ? "Locale" : "Language";
  GVariantPtr changed(g_variant_get_child_value(parameters, 1));
  if (GVariantPtr value{g_variant_lookup_value(changed.get(), name, nullptr)}) return heard(source, value.get(), false);
  GVariantPtr invalidated(g_variant_get_child_value(parameters, 2));
  GVariantIter iter;
  g_variant_iter_init(&iter, invalidated.get());
  const gchar* each = nullptr;
  while (g_variant_iter_next(&iter, "&s", &each)) {
    if (g_strcmp0(each, name) == 0) return ask(source, false);
  }
}

void LinuxLocale::ask(Source source, bool initial) {
  const bool system = source == Source::system;
  if (!system && userPath_.empty()) return;
  g_dbus_connection_call(
      system_.get(), system ? kLocaled : kAccounts, system ? kLocaledPath : userPath_.c_str(), kDBusProperties, "Get",
      g_variant_new("(ss)", system ? kLocaled : kAccountsUser, system ? "Locale" : "Language"), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, cancellable_.get(),
      guard<[](GObject* bus, GAsyncResult* result, gpointer data) {
        const auto call = takeBack<Call>(data);
        GErrorOut err;
        GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, err.out()));
        if (!reply) return;  // not running here, or the locale is gone: nothing to hear
        LinuxLocale* self = call->self;
        guarded("a locale answer", [&] {
          if (!g_variant_is_of_type(reply.get(), G_VARIANT_TYPE("(v)"))) return self->garbage("an answer");
          GVariantPtr boxed(g_variant_get_child_value(reply.get(), 0));
          GVariantPtr value(g_variant_get_variant(boxed.get()));
          self->heard(call->source, value.get(), call->initial);
        });
      }>,
      handOver(std::make_unique<Call>(Call{this, source, initial})));
}

void LinuxLocale::findUser() {
  g_dbus_connection_call(
      system_.get(), kAccounts, kAccountsPath, kAccounts, "FindUserById",
      g_variant_new("(x)", static_cast<gint64>(::getuid())), nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
      cancellable_.get(),
      guard<[](GObject* bus, GAsyncResult* result, gpointer data) {
        const auto call = takeBack<Call>(data);
        GErrorOut err;
        GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, err.out()));
        if (!reply) return;
        LinuxLocale* self = call->self;
        guarded("the user's account", [&] {
          if (!g_variant_is_of_type(reply.get(), G_VARIANT_TYPE("(o)"))) return self->garbage("the user's account");
          const gchar* path = nullptr;
          g_variant_get(reply.get(), "(&o)", &path);
          self->userPath_ = path;
          self->subscribe(kAccounts, path, kDBusProperties, "PropertiesChanged", kAccountsUser);
          self->subscribe(kAccounts, path, kAccountsUser, "Changed", nullptr);
          self->ask(Source::user, true);
        });
      }>,
      handOver(std::make_unique<Call>(Call{this, Source::user, true})));
}

void LinuxLocale::heard(Source source, GVariant* value, bool initial) {
  std::string language;
  if (source == Source::system) {
    if (!g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) return garbage("the system's locale");
    gsize n = 0;
    const gchar** strings = g_variant_get_strv(value, &n);
    std::vector<std::string> assignments(strings, strings + n);
    g_free(strings);
    language = messagesLanguage(assignments);
  } else {
    if (!g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) return garbage("the user's language");
    language = g_variant_get_string(value, nullptr);
  }
  std::optional<std::string>& known = source == Source::system ? systemLanguage_ : userLanguage_;
  if (initial) {
    if (!known) known = language;  // a change heard before the first answer stands
    return;
  }
  // A change of another part of the locale (LC_TIME) names the same language: nothing to tell.
  if (known == language) return;
  known = language;
  changed_ = true;
  if (onChange_) onChange_();
}

void LinuxLocale::garbage(const char* what) {
  if (warned_) return;
  warned_ = true;
  log_.logError(std::string("locale: unreadable answer for ") + what + " on the system bus; the language stays");
}

std::vector<std::string> LinuxLocale::preferredLanguages() const {
  std::vector<std::string> tags;
  if (changed_) {
    if (userLanguage_ && !userLanguage_->empty()) addTags(tags, *userLanguage_);
    if (systemLanguage_) addTags(tags, *systemLanguage_);
  }
  addTags(tags, envOrEmpty("LANGUAGE"));
  // The first of these that is set is the locale messages use.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string value = envOrEmpty(name);
    if (value.empty()) continue;
    addTag(tags, tagFromLocaleName(value));
    break;
  }
  return tags;
}

std::string LinuxLocale::localDayString(platform::EpochSeconds time) const {
  const auto seconds = static_cast<time_t>(std::floor(time));
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) return {};
  char buffer[32];
  const size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
  return std::string(buffer, n);
}

std::optional<std::string> LinuxLocale::formatInteger(int64_t value) const {
  locale_t numeric = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (numeric == static_cast<locale_t>(nullptr)) {
    // The user's locale is not installed: fall back to the plain C rules.
    numeric = ::newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    if (numeric == static_cast<locale_t>(nullptr)) return std::nullopt;
  }
  const std::string separator = ::nl_langinfo_l(THOUSEP, numeric);
  const std::string grouping = ::nl_langinfo_l(GROUPING, numeric);
  ::freelocale(numeric);

  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string_view digits(buffer, static_cast<size_t>(end - buffer));
  std::string sign;
  if (!digits.empty() && digits.front() == '-') {
    sign = "-";
    digits.remove_prefix(1);
  }
  return sign + group(digits, grouping, separator);
}

}  // namespace brindlow::lnx
