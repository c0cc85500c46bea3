#include "platform/linux/LinuxResources.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/PosixFileSystem.h"
#include "platform/linux/GlibUtil.h"

namespace brindlow::lnx {

namespace {

// Far more than the few names and numbers it holds.
constexpr std::size_t kMaxInfoBytes = 1 << 20;
constexpr int kMaxInfoDepth = 64;

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> findDirectory() {
  if (const char* env = std::getenv("BRINDLOW_RESOURCES"); env != nullptr && env[0] != '\0') {
    if (isDirectory(env)) return std::string(env);
  }
  std::string folder = folderBesideProgram("share/brindlow");
  if (folder.empty()) return std::nullopt;
  return folder;
}

}  // namespace

LinuxResources::LinuxResources() : directory_(findDirectory()) {
  if (!directory_) return;
  // Read as every file of the program is: a regular file only, without waiting, within a bound.
  const auto bytes = platform::PosixFileSystem().readFile(*directory_ + "/info.json", kMaxInfoBytes);
  if (!bytes) return;
  // Values are copied out by code that recurses: one nested deeper than any the bundle holds is dropped.
  const nlohmann::json::parser_callback_t shallow = [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    return depth <= kMaxInfoDepth;
  };
  nlohmann::json parsed = nlohmann::json::parse(bytes.value(), shallow, /*allow_exceptions=*/false);
  if (parsed.is_object()) info_ = std::move(parsed);
}

std::optional<std::string> LinuxResources::resourcePath(std::string_view relativePath) const {
  if (!directory_) return std::nullopt;
  const std::string path = *directory_ + "/" + std::string(relativePath);
  if (!isFile(path) && !isDirectory(path)) return std::nullopt;
  return path;
}

std::optional<nlohmann::json> LinuxResources::infoValue(std::string_view key) const {
  if (!info_.is_object()) return std::nullopt;
  auto it = info_.find(key);
  if (it == info_.end()) return std::nullopt;
  return *it;
}

}  // namespace brindlow::lnx
