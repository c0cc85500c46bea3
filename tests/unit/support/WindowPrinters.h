/*
 * Gives googletest PrintTo overloads for the window terms, so failing assertions show layer names,
 * the set workspace flags and the status item length instead of raw bytes.
 */
#pragma once
// Readable test failure messages for the seam's window terms.
#include <ostream>

#include "platform/StatusItem.h"
#include "platform/Window.h"

namespace brindlow::platform {

inline void PrintTo(Layer layer, std::ostream* os) {
  // The array is indexed by the enumerator's integer value, so its order must follow Layer's
  // values.
  constexpr const char* names[] = {"desktop", "desktopFront", "normal", "raised", "floating"};
  *os << names[static_cast<int>(layer)];
}
inline void PrintTo(const WorkspaceBehavior& b, std::ostream* os) {
  *os << "{" << (b.onEveryWorkspace ? " onEveryWorkspace" : "") << (b.stationary ? " stationary" : "")
      << (b.outOfSwitcher ? " outOfSwitcher" : "") << (b.besideFullscreen ? " besideFullscreen" : "") << " }";
}
inline void PrintTo(StatusItemLength length, std::ostream* os) {
  *os << (length == StatusItemLength::oneIcon ? "oneIcon" : "fitContent");
}

}  // namespace brindlow::platform
