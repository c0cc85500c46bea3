#pragma once
#include "platform/Window.h"

namespace brindlow {

// The layer each of the pet's windows takes, named once for the places that set it.
namespace levels {

inline constexpr platform::Layer stripBase = platform::Layer::desktop;      // land strips at rest
inline constexpr platform::Layer petBase = platform::Layer::desktopFront;    // the pet, not on top, above the strips
inline constexpr platform::Layer lifted = platform::Layer::raised;          // land strips lifted
inline constexpr platform::Layer floating = platform::Layer::floating;      // the pet on top, and the panel

}  // namespace levels
}  // namespace brindlow
