/*
 * Scripted login-item registration. Each call is counted first, then either fails with the set
 * error and leaves the status unchanged, or succeeds and moves currentStatus.
 */
#include "platform/fake/FakeLoginItems.h"

namespace brindlow::fake {

platform::Result<void> FakeLoginItems::enable() {
  ++registerCalls;
  if (registerError) return platform::Result<void>::failure(*registerError);
  currentStatus = statusAfterRegister;
  return platform::Result<void>::success();
}

platform::Result<void> FakeLoginItems::disable() {
  ++unregisterCalls;
  if (unregisterError) return platform::Result<void>::failure(*unregisterError);
  currentStatus = platform::LoginItemStatus::notRegistered;
  return platform::Result<void>::success();
}

}  // namespace brindlow::fake
