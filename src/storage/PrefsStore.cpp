/*
 * Keeps the user's preferences in a Defaults store under fixed keys, except launch-at-login, which
 * is read from and written to the login items service. The constructor registers a
 * default-constructed Prefs as fallback values, so `load` yields those defaults for keys never
 * written. `apply` writes only the fields a patch carries, then reloads and calls `onChange` with
 * the new and old Prefs when they differ. Enumerations are stored as their raw string names and
 * parsed back with a fallback.
 */
#include "storage/PrefsStore.h"

#include <string>

#include "platform/Defaults.h"
#include "platform/LoginItems.h"
#include "platform/MainLoop.h"
#include "util/Enum.h"
#include "util/Log.h"

namespace brindlow {

namespace {

constexpr const char* kOnTop = "prefs.onTop";
constexpr const char* kSound = "prefs.sound";
constexpr const char* kResting = "prefs.resting";
constexpr const char* kLandShow = "prefs.landShow";
constexpr const char* kHideOnFullscreen = "prefs.hideOnFullscreen";
constexpr const char* kMenuPaws = "prefs.menuPaws";
constexpr const char* kLang = "prefs.lang";
constexpr const char* kGround = "prefs.ground";
constexpr const char* kDockIcon = "prefs.dockIcon";

// An absent key, or a string `fromRaw` cannot map, gives `fallback`: for example, an unknown name
// under "prefs.lang" loads as `LangPref::automatic`.
template <class E>
E readEnum(const platform::Defaults& defaults, const char* key, E fallback) {
  const auto text = defaults.stringValue(key);
  if (!text) return fallback;
  return fromRaw<E>(*text).value_or(fallback);
}

// An absent patch field leaves its key untouched, so the stored or registered value stays in
// effect.
template <class E>
void writeEnum(platform::Defaults& defaults, const char* key, const std::optional<E>& value) {
  if (value) defaults.setString(key, rawValue(*value));
}

void writeBool(platform::Defaults& defaults, const char* key, const std::optional<bool>& value) {
  if (value) defaults.setBool(key, *value);
}

}  // namespace

PrefsStore::PrefsStore(platform::Defaults& defaults, platform::LoginItems& loginItems, platform::MainLoop& mainLoop)
    : defaults_(defaults), loginItems_(loginItems), loop_(mainLoop) {
  // Enumerations are registered as raw strings, the same form `writeEnum` stores, so `readEnum`
  // parses a registered default and a written value alike.
  const Prefs d;
  defaults_.registerDefaults({
      {kOnTop, d.onTop},
      {kSound, d.sound},
      {kResting, d.resting},
      {kLandShow, std::string(rawValue(d.landShow))},
      {kHideOnFullscreen, d.hideOnFullscreen},
      {kMenuPaws, d.menuPaws},
      {kLang, std::string(rawValue(d.lang))},
      {kGround, std::string(rawValue(d.ground))},
      {kDockIcon, d.dockIcon},
  });
}

Prefs PrefsStore::load() const {
  Prefs p;
  p.onTop = defaults_.boolValue(kOnTop);
  p.sound = defaults_.boolValue(kSound);
  // Launch-at-login is read live from the login items service rather than from defaults; any
  // status other than enabled, including needsUserConsent, reads as false.
  p.launchAtLogin = loginItems_.status() == platform::LoginItemStatus::enabled;
  p.resting = defaults_.boolValue(kResting);
  p.landShow = readEnum(defaults_, kLandShow, LandShow::typing);
  p.hideOnFullscreen = defaults_.boolValue(kHideOnFullscreen);
  p.menuPaws = defaults_.boolValue(kMenuPaws);
  p.lang = readEnum(defaults_, kLang, LangPref::automatic);
  p.ground = readEnum(defaults_, kGround, GroundMode::bottom);
  p.dockIcon = defaults_.boolValue(kDockIcon);
  return p;
}

Prefs PrefsStore::apply(const PrefsPatch& patch) {
  // The snapshot is taken before any write, so the comparison and the second `onChange` argument
  // reflect the state before the patch.
  const Prefs old = load();
  writeBool(defaults_, kOnTop, patch.onTop);
  writeBool(defaults_, kSound, patch.sound);
  writeBool(defaults_, kResting, patch.resting);
  writeEnum(defaults_, kLandShow, patch.landShow);
  writeBool(defaults_, kHideOnFullscreen, patch.hideOnFullscreen);
  writeBool(defaults_, kMenuPaws, patch.menuPaws);
  writeEnum(defaults_, kLang, patch.lang);
  writeEnum(defaults_, kGround, patch.ground);
  writeBool(defaults_, kDockIcon, patch.dockIcon);
  // The login items service is touched only when the patch differs from the observed state;
  // restating the current value issues no enable or disable.
  if (patch.launchAtLogin && *patch.launchAtLogin != old.launchAtLogin) setLaunchAtLogin(*patch.launchAtLogin);
  // The result is reloaded rather than merged from the patch, so it shows what the stores hold,
  // including a login item whose change failed.
  Prefs now = load();
  // A patch that only restates current values triggers no `onChange`.
  if (now != old && onChange) onChange(now, old);
  return now;
}

void PrefsStore::setLaunchAtLogin(bool on) {
  const platform::Result<void> done = on ? loginItems_.enable() : loginItems_.disable();
  if (!done) {
    // The message is built now and logged later on the main loop, after this method has returned.
    loop_.post([line = "login item: " + done.error()] { logError(line); });
    return;
  }
  // Only a successful enable can open the startup settings, and only when the service reports that
  // the user must still approve it.
  if (on && loginItems_.status() == platform::LoginItemStatus::needsUserConsent) loginItems_.openStartupSettings();
}

}  // namespace brindlow
