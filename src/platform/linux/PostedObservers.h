#pragma once
#include <functional>
#include <memory>

#include "platform/MainLoop.h"
#include "platform/PostedBlocks.h"
#include "platform/Subscription.h"
#include "platform/linux/Observers.h"

namespace brindlow::lnx {

// Observers of one desktop notification, told on a later turn of the main loop, never inside the
// GTK call that noticed the change.
class PostedObservers {
 public:
  explicit PostedObservers(platform::MainLoop& loop) : posts_(loop) {}
  PostedObservers(const PostedObservers&) = delete;
  PostedObservers& operator=(const PostedObservers&) = delete;

  platform::Subscription add(std::function<void()> handler) { return observers_.add(0, std::move(handler)); }

  void postNotify() {
    posts_.post([this] { observers_.emit(0); });
  }

 private:
  Observers<int> observers_;
  platform::PostedBlocks posts_;
};

}  // namespace brindlow::lnx
