#pragma once
#include <functional>
#include <optional>

#include "platform/MainLoop.h"
#include "platform/Subscription.h"
#include "util/EnumSet.h"

namespace brindlow::platform {

enum class MouseEventType { leftMouseUp, mouseMoved, leftMouseDragged };
// The kinds of event a monitor hears.
using MouseEventTypes = EnumSet<MouseEventType>;

struct MouseEvent {
  MouseEventType type;
  Seconds timestamp;  // uptime
};

// Global monitors see events bound for other applications; local ones see our own windows' events.
class MouseMonitor {
 public:
  virtual ~MouseMonitor() = default;
  // nullopt: the desktop refused the monitor.
  virtual std::optional<Subscription> addGlobalMonitor(MouseEventTypes types, std::function<void(const MouseEvent&)> handler) = 0;
  virtual std::optional<Subscription> addLocalMonitor(MouseEventTypes types, std::function<void(const MouseEvent&)> handler) = 0;
};

}  // namespace brindlow::platform
