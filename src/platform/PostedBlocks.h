#pragma once
#include <functional>
#include <memory>
#include <utility>

#include "platform/MainLoop.h"

namespace brindlow::platform {

// Blocks an object posts to the main loop for its own later turns; those still waiting when the object
// (which holds this) goes are dropped unrun. For objects no shared_ptr holds, which a WeakCallback
// cannot hold weakly.
class PostedBlocks {
 public:
  explicit PostedBlocks(MainLoop& loop) : loop_(loop) {}
  PostedBlocks(const PostedBlocks&) = delete;
  PostedBlocks& operator=(const PostedBlocks&) = delete;

  void post(std::function<void()> block) {
    loop_.post([owner = std::weak_ptr<const int>(owner_), block = std::move(block)] {
      if (!owner.expired()) block();
    });
  }

 private:
  MainLoop& loop_;
  std::shared_ptr<const int> owner_ = std::make_shared<const int>(0);  // only its lifetime counts
};

}  // namespace brindlow::platform
