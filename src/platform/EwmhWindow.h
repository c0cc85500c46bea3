#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/Window.h"

namespace brindlow::EwmhWindow {

// The layer of a window managed by an EWMH window manager, from the names of its _NET_WM_WINDOW_TYPE
// atoms (in order of preference) and of its _NET_WM_STATE atoms: normal for an ordinary window, raised
// for one kept above or of any other known kind, desktop kept below, floating a dock. The first type
// known here decides, as the list puts extension types before the standard one they fall back to; none
// known reads as normal. Nothing for windows that are never listed: the desktop itself and hidden
// (minimised) windows.
std::optional<platform::Layer> layer(const std::vector<std::string>& types, const std::vector<std::string>& states);

}  // namespace brindlow::EwmhWindow
