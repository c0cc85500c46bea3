#pragma once
#include "platform/Window.h"

namespace brindlow {

// A window level the pet's windows take, by its number, and the seam layer it stands for. Only the
// order of the numbers counts, and the layers keep it.
struct WindowLevel {
  int number;
  platform::Layer layer;
};

namespace levels {

// The level of the desktop's icons, far below that of ordinary windows (0).
inline constexpr int desktopIcon = -2147483623;

inline constexpr WindowLevel stripBase{desktopIcon + 1, platform::Layer::desktop};    // land strips at rest
inline constexpr WindowLevel petBase{desktopIcon + 2, platform::Layer::desktopFront};  // the pet, not on top
inline constexpr WindowLevel lifted{2, platform::Layer::raised};                        // land strips lifted
inline constexpr WindowLevel floating{3, platform::Layer::floating};  // the pet on top, and the panel

static_assert(stripBase.number < petBase.number && petBase.layer > stripBase.layer);
static_assert(petBase.number < 0 && petBase.layer < platform::Layer::normal);
static_assert(0 < lifted.number && platform::Layer::normal < lifted.layer);
static_assert(lifted.number < floating.number && lifted.layer < floating.layer);

}  // namespace levels
}  // namespace brindlow
