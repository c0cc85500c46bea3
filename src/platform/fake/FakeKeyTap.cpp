/*
 * Creates key taps whose Tap state is shared by the fake's list and the returned handle, so a test
 * can still inspect a tap after its handle is gone. Destroying the handle marks the tap released,
 * and invalidating it also disables it. deliver passes each test-emitted key-down only to live,
 * enabled taps that have a handler.
 */
#include "platform/fake/FakeKeyTap.h"

#include <algorithm>

namespace brindlow::fake {

namespace {

class Handle : public platform::KeyTapHandle {
 public:
  explicit Handle(std::shared_ptr<FakeKeyTap::Tap> tap) : tap_(std::move(tap)) {}
  // The tap is marked, not removed, so taps() keeps every tap ever created.
  ~Handle() override { tap_->released = true; }
  void setEnabled(bool enabled) override {
    tap_->setEnabledCalls.push_back(enabled);
    tap_->enabled = enabled;
  }
  void invalidate() override {
    tap_->invalidated = true;
    tap_->enabled = false;
  }

 private:
  std::shared_ptr<FakeKeyTap::Tap> tap_;
};

}  // namespace

std::unique_ptr<platform::KeyTapHandle> FakeKeyTap::createListenTap(
    std::function<void(const platform::KeyTapEvent&)> handler) {
  ++createCalls;
  // A failed create still counts in createCalls but adds no tap.
  if (failCreate) return nullptr;
  auto tap = std::make_shared<Tap>();
  tap->handler = std::move(handler);
  taps_.push_back(tap);
  return std::make_unique<Handle>(tap);
}

void FakeKeyTap::deliver(const platform::KeyTapEvent& event) {
  // A copy: a handler may stop or start taps.
  const auto taps = taps_;
  for (const auto& tap : taps) {
    if (tap->live() && tap->enabled && tap->handler) tap->handler(event);
  }
}

void FakeKeyTap::emitKeyDown(bool autorepeat) { deliver({autorepeat, std::nullopt}); }

void FakeKeyTap::emitKeyDownPressedAt(double uptime) {
  deliver({false, uptime});
}


// Counts taps that are neither invalidated nor released, whether enabled or not.
size_t FakeKeyTap::liveTaps() const {
  return static_cast<size_t>(std::count_if(taps_.begin(), taps_.end(), [](const auto& t) { return t->live(); }));
}

}  // namespace brindlow::fake
