#pragma once
#include "platform/Capabilities.h"

namespace brindlow::fake {

// The fake does everything a desktop may offer; a test takes a part away to see the core do without.
inline constexpr platform::Capabilities kEveryCapability{.idleExit = true,
                                                         .thermalState = true,
                                                         .hiddenApplications = true,
                                                         .stationaryWindows = true,
                                                         .statusItemLength = true};

}  // namespace brindlow::fake
