/*
 * Keeps settings in a JSON file on disk, with every read and write handed straight to the
 * JsonDefaults store.
 */
#pragma once
#include <optional>
#include <string>

#include "platform/JsonDefaults.h"
#include "platform/PosixFileSystem.h"

namespace brindlow::lnx {

// Settings in $XDG_CONFIG_HOME/brindlow/defaults.json (~/.config when unset), kept as JsonDefaults keeps
// them.
class LinuxDefaults : public platform::Defaults {
 public:
  // `path` replaces the default file (for tests).
  explicit LinuxDefaults(std::optional<std::string> path = std::nullopt);

  // The store answers with these registered values for keys the file does not hold.
  void registerDefaults(std::map<std::string, platform::DefaultsValue> defaults) override {
    store_.registerDefaults(std::move(defaults));
  }
  bool boolValue(std::string_view key) const override { return store_.boolValue(key); }
  std::optional<std::string> stringValue(std::string_view key) const override { return store_.stringValue(key); }
  void setBool(std::string_view key, bool value) override { store_.setBool(key, value); }
  void setString(std::string_view key, std::string_view value) override { store_.setString(key, value); }

 private:
  static std::string defaultPath();

  // The constructor builds store_ from files_, and members initialise in declaration order, so
  // files_ must stay declared before store_.
  platform::PosixFileSystem files_;
  platform::JsonDefaults store_;
};

}  // namespace brindlow::lnx
