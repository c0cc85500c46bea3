#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace brindlow::platform {

// The application's installed resources.
class Resources {
 public:
  virtual ~Resources() = default;
  virtual std::optional<std::string> resourceDirectory() const = 0;  // holds "web"
  // The installed file or folder at this path inside the resource directory; nullopt when there is none.
  virtual std::optional<std::string> resourcePath(std::string_view relativePath) const = 0;
  // A typed information value ("CFBundleShortVersionString", "CFBundleVersion"), as stored.
  virtual std::optional<nlohmann::json> infoValue(std::string_view key) const = 0;
};

}  // namespace brindlow::platform
