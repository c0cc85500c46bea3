#include "platform/StackOrder.h"

#include <algorithm>

namespace brindlow {

bool inLayerOrder(std::vector<StackedWindow> windows) {
  std::sort(windows.begin(), windows.end(), [](const auto& a, const auto& b) { return a.place < b.place; });
  // Bottom to top, the layers never go down.
  return std::is_sorted(windows.begin(), windows.end(), [](const auto& a, const auto& b) { return a.layer < b.layer; });
}

}  // namespace brindlow
