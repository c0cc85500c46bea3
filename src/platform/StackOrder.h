#pragma once
#include <cstddef>
#include <vector>

namespace brindlow {

// One of our windows as the X stack has it: its layer (higher is meant to be above) and its place
// among the root's children (0 at the bottom).
struct StackedWindow {
  int layer = 0;
  int place = 0;
};

// Whether every window is above every window of a lower layer; windows of one layer may be in any
// order among themselves.
bool inLayerOrder(std::vector<StackedWindow> windows);

// For a compositor that draws unmanaged windows in the order they were mapped, whatever the X stack
// says (`place` is then that order): the windows to map again, in the order to map them, so that each
// is drawn above every window of a lower layer. Nothing when they are drawn in order already.
std::vector<std::size_t> toMapAgain(const std::vector<StackedWindow>& windows);

}  // namespace brindlow
