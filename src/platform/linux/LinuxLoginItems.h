#pragma once
#include <optional>
#include <string>

#include "platform/LoginItems.h"
#include "platform/PosixFileSystem.h"

namespace brindlow::lnx {

// Start at login through an XDG autostart entry, $XDG_CONFIG_HOME/autostart/<app id>.desktop. The user
// need not consent to it on Linux: the status is enabled or notRegistered, never needsUserConsent or notFound.
// The entry is read as the settings are (a regular file only, without waiting, within a bound); anything
// else in its place is logged once, reads as notRegistered and is never replaced.
class LinuxLoginItems : public platform::LoginItems {
 public:
  // `autostartDirectory` replaces the default folder (for tests).
  explicit LinuxLoginItems(std::optional<std::string> autostartDirectory = std::nullopt);

  platform::LoginItemStatus status() override;
  platform::Result<void> enable() override;
  platform::Result<void> disable() override;
  // Opens the autostart folder in the file manager (there is no common settings page for it).
  void openStartupSettings() override;

 private:
  platform::PosixFileSystem files_;
  std::string directory_;
  std::string file_;
};

}  // namespace brindlow::lnx
