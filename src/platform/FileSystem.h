#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Result.h"

namespace brindlow::platform {

// What a path names, after following symbolic links.
enum class FileKind { missing, regular, directory, other };

// Whether this process holds a lock: `held`, or `heldElsewhere` when another process holds it.
enum class LockState { held, heldElsewhere };

// Files. Failures come back as a Result with the description of what went wrong.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The per-user data folder under which the application keeps its own folder.
  virtual std::optional<std::string> dataFolder() = 0;
  // The user's home folder, for when there is no data folder.
  virtual std::string homeDirectory() = 0;
  virtual bool fileExists(std::string_view path, bool* isDirectory = nullptr) = 0;
  virtual FileKind kindOf(std::string_view path) = 0;
  // Reads a regular file (through links) of at most `maxBytes` bytes. Anything else fails at once,
  // without waiting on it: a folder, a FIFO, a device, a file that is longer or keeps growing.
  virtual Result<std::vector<uint8_t>> readFile(std::string_view path, std::size_t maxBytes) = 0;
  virtual Result<void> createDirectories(std::string_view path) = 0;
  // Removes a file or a link, never a folder.
  virtual Result<void> removeItem(std::string_view path) = 0;
  // Fails when `to` exists. Moves a link itself, not what it leads to.
  virtual Result<void> moveItem(std::string_view from, std::string_view to) = 0;
  // The path a write of `path` replaces: where its chain of symbolic links ends when that is a regular
  // file or nothing, else `path` itself.
  virtual std::string writtenPath(std::string_view path) = 0;
  // Durable: a reader sees the old contents or the new, never a mix. Replaces writtenPath(path), so a
  // link to a file stays a link and its file gets the contents.
  virtual Result<void> writeFileAtomically(std::string_view path, const std::vector<uint8_t>& data) = 0;
  // Removes the temporary files that atomic writes of `path` left behind (beside writtenPath(path)) when
  // the process was killed midway: only files named the way those writes name them, never the file.
  // Call it only while no atomic write of `path` is under way.
  virtual void removeAtomicWriteLeftovers(std::string_view path) = 0;
  // Locks the file at `path` (created when missing) for the rest of this process's life, without
  // waiting; the lock goes when the process ends, however it ends.
  virtual Result<LockState> lockForProcessLifetime(std::string_view path) = 0;

  // Where a file that could not be used is set aside beside itself, never replacing anything: the first
  // free one of "<path>.unreadable", "<path>.unreadable-2", ... "-99"; nullopt when all are taken.
  std::optional<std::string> asideName(std::string_view path) {
    const std::string base = std::string(path) + ".unreadable";
    for (int n = 1; n <= 99; ++n) {
      std::string name = n == 1 ? base : base + "-" + std::to_string(n);
      if (kindOf(name) == FileKind::missing) return name;
    }
    return std::nullopt;
  }
};

}  // namespace brindlow::platform
