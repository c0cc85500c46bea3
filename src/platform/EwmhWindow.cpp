/*
 * Reduces a window's EWMH type and state atom names to a layer. The first standard type in the
 * list fixes the kind, which is NORMAL when there is none. Desktop, dock and every other kind
 * except normal and dialog decide the layer outright. Only normal and dialog windows go on to the
 * above and below states.
 */
#include "platform/EwmhWindow.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace brindlow::EwmhWindow {

namespace {

constexpr std::string_view kTypePrefix = "_NET_WM_WINDOW_TYPE_";
// Every standard kind beside the ones that get a layer of their own.
constexpr std::array<std::string_view, 10> kOtherKinds{"TOOLBAR",      "MENU",         "UTILITY", "SPLASH",
                                                       "DROPDOWN_MENU", "POPUP_MENU",  "TOOLTIP", "NOTIFICATION",
                                                       "COMBO",         "DND"};

bool has(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The kind without its prefix when it is a standard one, else empty.
std::string_view knownKind(std::string_view type) {
  // A name without the prefix, or outside the known list, gives empty, so the scan in layer moves
  // on to the next name.
  if (!type.starts_with(kTypePrefix)) return {};
  const std::string_view kind = type.substr(kTypePrefix.size());
  if (kind == "NORMAL" || kind == "DIALOG" || kind == "DOCK" || kind == "DESKTOP") return kind;
  return std::find(kOtherKinds.begin(), kOtherKinds.end(), kind) != kOtherKinds.end() ? kind : std::string_view{};
}

}  // namespace

std::optional<platform::Layer> layer(const std::vector<std::string>& types, const std::vector<std::string>& states) {
  // Hidden is checked before any type, so a minimised dock or dialog also gives nothing.
  if (has(states, "_NET_WM_STATE_HIDDEN")) return std::nullopt;
  std::string_view kind = "NORMAL";
  for (const auto& type : types) {
    if (auto k = knownKind(type); !k.empty()) {
      kind = k;
      break;
    }
  }
  if (kind == "DESKTOP") return std::nullopt;
  if (kind == "DOCK") return platform::Layer::floating;
  if (kind != "NORMAL" && kind != "DIALOG") return platform::Layer::raised;
  // Above is tested first, so a window that carries both states is raised.
  if (has(states, "_NET_WM_STATE_ABOVE")) return platform::Layer::raised;
  if (has(states, "_NET_WM_STATE_BELOW")) return platform::Layer::desktop;
  return platform::Layer::normal;
}

}  // namespace brindlow::EwmhWindow
