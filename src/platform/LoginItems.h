#pragma once
#include "platform/Result.h"

namespace brindlow::platform {

// needsUserConsent: registered, but it starts at login only once the user allows it in the desktop's
// settings.
enum class LoginItemStatus { notRegistered, enabled, needsUserConsent, notFound };

// Starting the application at login.
class LoginItems {
 public:
  virtual ~LoginItems() = default;
  virtual LoginItemStatus status() = 0;
  virtual Result<void> enable() = 0;
  virtual Result<void> disable() = 0;
  // Shows the user where programs started at login are allowed.
  virtual void openStartupSettings() = 0;
};

}  // namespace brindlow::platform
