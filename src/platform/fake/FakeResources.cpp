/*
 * Looks entries up in maps with a transparent comparator, so string_view keys need no temporary
 * string.
 */
#include "platform/fake/FakeResources.h"

namespace brindlow::fake {

std::optional<std::string> FakeResources::resourcePath(std::string_view relativePath) const {
  auto it = paths_.find(relativePath);
  // Logged whether or not the path is found, so tests see misses too.
  lookups_.emplace_back(relativePath);
  if (it == paths_.end()) return std::nullopt;
  return it->second;
}

std::optional<nlohmann::json> FakeResources::infoValue(std::string_view key) const {
  auto it = info_.find(key);
  if (it == info_.end()) return std::nullopt;
  return it->second;
}

void FakeResources::removeInfoValue(std::string_view key) {
  // Removing a missing key does nothing.
  if (auto it = info_.find(key); it != info_.end()) info_.erase(it);
}

}  // namespace brindlow::fake
