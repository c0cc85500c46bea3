#pragma once
#include "platform/Result.h"

namespace brindlow::platform {

enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

// Starting the application at login.
class LoginItems {
 public:
  virtual ~LoginItems() = default;
  virtual LoginItemStatus status() = 0;
  virtual Result<void> enable() = 0;
  virtual Result<void> disable() = 0;
  virtual void openLoginItemsSettings() = 0;
};

}  // namespace brindlow::platform
