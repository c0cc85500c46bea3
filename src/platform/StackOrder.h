#pragma once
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

}  // namespace brindlow
