/*
 * Hands out monitors through a HandlerList tagged with a Record of kind and event types. emit
 * picks listeners by that tag, and live() and liveCount() read the tags still held. add copies a
 * record into added_ only when the add is accepted, and the remove hook set in the constructor
 * copies each record into removed_.
 */
#include "platform/fake/FakeMouseMonitor.h"

#include <utility>

namespace brindlow::fake {

FakeMouseMonitor::FakeMouseMonitor() {
  monitors_.setOnRemove([this](const Record& record) { removed_.push_back(record); });
}

FakeMouseMonitor::~FakeMouseMonitor() = default;

std::optional<platform::Subscription> FakeMouseMonitor::addGlobalMonitor(
    platform::MouseEventTypes types, std::function<void(const platform::MouseEvent&)> handler) {
  return add(Kind::global, types, std::move(handler));
}

std::optional<platform::Subscription> FakeMouseMonitor::addLocalMonitor(
    platform::MouseEventTypes types, std::function<void(const platform::MouseEvent&)> handler) {
  return add(Kind::local, types, std::move(handler));
}

std::optional<platform::Subscription> FakeMouseMonitor::add(Kind kind, platform::MouseEventTypes types,
                                                            std::function<void(const platform::MouseEvent&)> handler) {
  // refuse_ is checked first, so when both flags are set failNext_ stays armed for a later add;
  // std::exchange clears it on the add it refuses.
  if (refuse_ || std::exchange(failNext_, false)) return std::nullopt;
  const Record record{kind, types};
  added_.push_back(record);
  return monitors_.add(record, std::move(handler));
}

void FakeMouseMonitor::emit(Kind kind, platform::MouseEventType type, platform::Seconds timestamp) {
  const platform::MouseEvent event{type, timestamp};
  // A monitor hears the event only when both its kind matches and its types contain the type; e.g.
  // a local mouse-up reaches no global monitor, even one listening for mouse-ups.
  monitors_.emitWhere(
      [&](const Record& r) { return r.kind == kind && r.types.contains(type); }, event);
}

void FakeMouseMonitor::emitGlobal(platform::MouseEventType type, platform::Seconds timestamp) {
  emit(Kind::global, type, timestamp);
}

void FakeMouseMonitor::emitLocal(platform::MouseEventType type, platform::Seconds timestamp) {
  emit(Kind::local, type, timestamp);
}

std::vector<FakeMouseMonitor::Record> FakeMouseMonitor::live() const {
  std::vector<Record> out;
  monitors_.forEachTag([&](const Record& r) { out.push_back(r); });
  return out;
}

size_t FakeMouseMonitor::liveCount(Kind kind) const {
  return monitors_.countWhere([kind](const Record& r) { return r.kind == kind; });
}

}  // namespace brindlow::fake
