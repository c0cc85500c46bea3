#pragma once
#include <optional>

#include "model/Geometry.h"

namespace brindlow::platform {

// Where a window stacks, bottom to top. A new window is `normal`.
enum class Layer {
  desktop,       // on the desktop, under every ordinary window
  desktopFront,  // on the desktop as well, in front of `desktop`
  normal,        // among ordinary windows
  raised,        // above ordinary windows
  floating,      // above `raised`
};

// How a window behaves across workspaces and in the window switcher. A new window has none of these.
struct WorkspaceBehavior {
  bool onEveryWorkspace = false;  // shown on every workspace, not only the one it was made on
  bool stationary = false;        // stays put during the desktop's overview (Capabilities::stationaryWindows)
  bool outOfSwitcher = false;     // left out of the window switcher, the taskbar and the pager
  bool besideFullscreen = false;  // stays shown on a screen that a full-screen window covers
  bool operator==(const WorkspaceBehavior&) const = default;
};

// A top-level window. Frames are page coordinates and read back exactly as last set.
class Window {
 public:
  virtual ~Window() = default;
  virtual GRect frame() const = 0;
  virtual void setFrame(GRect frame, bool display) = 0;
  virtual void setFrameOrigin(GPoint topLeft) = 0;  // keeps the size
  virtual void setLayer(Layer layer) = 0;
  virtual Layer layer() const = 0;
  virtual void setWorkspaceBehavior(WorkspaceBehavior behavior) = 0;
  virtual WorkspaceBehavior workspaceBehavior() const = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual bool isVisible() const = 0;
  virtual std::optional<double> backingScale() const = 0;
  virtual void close() = 0;
};

}  // namespace brindlow::platform
