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

// One of our windows that is to be shown: its layer, whether the window manager takes it in
// (managed), and whether it is still waiting to be mapped (its map is on its way, or a reparenting
// manager has not yet handed it back to the root after it left the manager's frame).
struct WindowToMap {
  int layer = 0;
  bool managed = false;
  bool waiting = false;
};

// Whether `window` may be mapped now, beside `others`. A manager stacks each window it takes in at the
// top of its layer, and our managed windows share the manager's below layer: a managed window mapped
// while a managed one of a lower layer still waits would be covered by that one as it maps, until it
// is raised again. It waits for them; unmanaged windows we stack ourselves.
bool mayMapNow(const WindowToMap& window, const std::vector<WindowToMap>& others);

}  // namespace brindlow
