#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/SchemeHandler.h"

namespace brindlow {

namespace platform {
class FileSystem;
class MainLoop;
}

// Serves the files of the bundle's "web" folder on the page's own origin (AppOrigin). Every task is answered
// completely inside start(); every failure is a 404 with an empty body, never an error. Files are read as
// every file of the program is (FileSystem::readFile): regular files only, without waiting, at most
// kMaxFileBytes.
class AppSchemeHandler : public platform::SchemeHandler {
 public:
  // `resourceDirectory` is the folder that holds "web"; without one every request is a 404.
  AppSchemeHandler(const platform::MainLoop& loop, platform::FileSystem& files,
                   const std::optional<std::string>& resourceDirectory);

  // Far above any file a page is made of.
  static constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

  void start(platform::SchemeTask& task) override;
  void stop(platform::SchemeTask& task) override;

  // The file under the web folder for a decoded request path, or absent when it would leave the folder.
  std::optional<std::filesystem::path> resolve(std::string_view requestPath) const;
  // The Content-Type for a file extension (without the dot), in any letter case.
  static std::string_view mimeType(std::string_view extension);

  const std::optional<std::filesystem::path>& root() const { return root_; }

 private:
  const platform::MainLoop& loop_;
  platform::FileSystem& files_;
  std::optional<std::filesystem::path> root_;
};

}  // namespace brindlow
