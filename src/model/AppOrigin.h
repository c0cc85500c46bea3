#pragma once
#include <string>
#include <string_view>

namespace brindlow {

// The page's own origin, "brindlow://app": the bundle's web folder is served there, navigation may
// stay there, and the bridge hears only that origin's main frame.
namespace AppOrigin {
inline constexpr std::string_view scheme = "brindlow";
inline constexpr std::string_view host = "app";
inline constexpr std::string_view startPath = "/index.html";

// The address of `path` (from its leading "/") on the origin.
inline std::string url(std::string_view path) {
  return std::string(scheme) + "://" + std::string(host) + std::string(path);
}
}  // namespace AppOrigin

}  // namespace brindlow
