#include "platform/StackOrder.h"

#include <algorithm>
#include <optional>

namespace brindlow {

bool inLayerOrder(std::vector<StackedWindow> windows) {
  std::sort(windows.begin(), windows.end(), [](const auto& a, const auto& b) { return a.place < b.place; });
  // Bottom to top, the layers never go down.
  return std::is_sorted(windows.begin(), windows.end(), [](const auto& a, const auto& b) { return a.layer < b.layer; });
}

std::vector<std::size_t> toMapAgain(const std::vector<StackedWindow>& windows) {
  // A window is out of order when a window of a lower layer lies above it.
  const auto outOfOrder = [&windows](const StackedWindow& w) {
    return std::any_of(windows.begin(), windows.end(),
                       [&w](const StackedWindow& v) { return v.layer < w.layer && v.place > w.place; });
  };
  std::optional<int> lowest;  // the lowest layer with a window out of order
  for (const auto& w : windows) {
    if (outOfOrder(w) && (!lowest || w.layer < *lowest)) lowest = w.layer;
  }
  std::vector<std::size_t> out;
  if (!lowest) return out;
  // Those go to the top, and every window of a higher layer after them, bottom layer first; windows
  // of one layer keep their order among themselves.
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (windows[i].layer > *lowest || (windows[i].layer == *lowest && outOfOrder(windows[i]))) out.push_back(i);
  }
  std::stable_sort(out.begin(), out.end(), [&windows](std::size_t a, std::size_t b) {
    const auto& x = windows[a];
    const auto& y = windows[b];
    return x.layer != y.layer ? x.layer < y.layer : x.place < y.place;
  });
  return out;
}

bool mayMapNow(const WindowToMap& window, const std::vector<WindowToMap>& others) {
  return !window.managed || std::none_of(others.begin(), others.end(), [&window](const WindowToMap& o) {
    return o.managed && o.waiting && o.layer < window.layer;
  });
}

}  // namespace brindlow
