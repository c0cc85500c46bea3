/*
 * Keeps registered and stored values in separate maps, reads stored values before registered ones,
 * and logs each setBool and setString for inspection.
 */
#include "platform/fake/FakeDefaults.h"

#include <algorithm>

namespace brindlow::fake {

void FakeDefaults::registerDefaults(std::map<std::string, platform::DefaultsValue> defaults) {
  ++registerCalls_;
  // A later registration overwrites only the keys it names; values are moved out of the by-value
  // map.
  for (auto& [key, value] : defaults) registered_.insert_or_assign(key, std::move(value));
}

const platform::DefaultsValue* FakeDefaults::lookup(std::string_view key) const {
  // Stored wins regardless of type, so a stored number hides a registered text and stringValue
  // then gives nullopt.
  if (auto it = stored_.find(key); it != stored_.end()) return &it->second;
  if (auto it = registered_.find(key); it != registered_.end()) return &it->second;
  return nullptr;
}

bool FakeDefaults::boolValue(std::string_view key) const {
  const platform::DefaultsValue* v = lookup(key);
  // A missing key reads false.
  return v != nullptr && platform::boolReading(*v);
}

std::optional<std::string> FakeDefaults::stringValue(std::string_view key) const {
  const platform::DefaultsValue* v = lookup(key);
  if (v == nullptr) return std::nullopt;
  if (auto s = std::get_if<std::string>(v)) return *s;
  return std::nullopt;
}

void FakeDefaults::setBool(std::string_view key, bool value) {
  stored_.insert_or_assign(std::string(key), value);
  writes_.push_back({std::string(key), value});
}

void FakeDefaults::setString(std::string_view key, std::string_view value) {
  stored_.insert_or_assign(std::string(key), std::string(value));
  writes_.push_back({std::string(key), std::string(value)});
}

void FakeDefaults::remove(std::string_view key) {
  // Drops only the stored value, so a registered default shows again; nothing is logged in writes.
  if (auto it = stored_.find(key); it != stored_.end()) stored_.erase(it);
}

std::optional<platform::DefaultsValue> FakeDefaults::stored(std::string_view key) const {
  if (auto it = stored_.find(key); it != stored_.end()) return it->second;
  return std::nullopt;
}

size_t FakeDefaults::writeCount(std::string_view key) const {
  return static_cast<size_t>(std::count_if(writes_.begin(), writes_.end(), [&](const Write& w) { return w.key == key; }));
}

}  // namespace brindlow::fake
