#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brindlow {

namespace platform {
class FileSystem;
}

// The page's game state: one JSON object kept as the page's own text in "save.json", with the previous
// generation in "save.json.bak". Only its size is guarded on write; reading refuses anything but an object.
// A regular file in either place that cannot be used (unreadable to this user, not a JSON object, over
// the limit) is never removed nor written over: it is set aside beside itself (FileSystem::asideName)
// before a write takes its place, and the log says where. Something other than a regular file in the
// backup's place is never removed: writes then keep no backup.
class SaveFile {
 public:
  struct ReadResult {
    std::string text;
    bool recovered = false;  // the text came from the backup
    bool operator==(const ReadResult&) const = default;
  };
  struct WriteResult {
    bool ok = false;
    std::size_t bytes = 0;  // UTF-8 bytes of the text, stored or not
    bool operator==(const WriteResult&) const = default;
  };

  // Works out the paths; touches no file.
  explicit SaveFile(platform::FileSystem& fs);

  // Claims the folder for this process, with a lock it holds until it ends: false when another running
  // process holds it. A folder that cannot be created or locked keeps no one out; that is logged.
  bool claimFolder();

  std::optional<ReadResult> read();
  // A text over the save limit is refused (see refuseOversized) and touches no file.
  WriteResult write(std::string_view text);
  // The refusal of a save of `bytes` UTF-8 bytes, logged once per run: the one size check behind every
  // write, also given by the bridge for a request too large to read, whose text never reaches write.
  static WriteResult refuseOversized(std::size_t bytes);
  const std::string& dir() const { return dir_; }
  const std::string& main() const { return main_; }
  const std::string& backup() const { return backup_; }
  bool mainBroken() const { return mainBroken_; }

 private:
  // A file's text, or why there is none: `problem` is empty when nothing is there.
  struct Reading {
    std::optional<std::string> text;
    std::string problem;
    bool present() const { return text || !problem.empty(); }
  };

  // The file's text, without a leading byte-order mark, when it is a regular file, at most the save limit,
  // a JSON object and UTF-8.
  Reading readValid(const std::string& path);
  // What becomes of an unusable file at `path` at the first write that would replace it, for the log.
  // Sets `aside` to the name a regular file there will be set aside as.
  std::string fateOf(const std::string& path, std::optional<std::string>& aside);
  // Moves the unusable file at `path` to its aside name; logs where, unless `announced` named it already.
  std::optional<std::string> setAside(const std::string& path, const std::string& what,
                                      std::optional<std::string>& announced);
  // Before a rotation replaces the backup: sets it aside when it was never read in this run and does not read.
  std::optional<std::string> keepUnusableBackup();

  platform::FileSystem& fm_;
  std::string dir_;
  std::string main_;
  std::string backup_;
  bool mainBroken_ = false;
  std::string mainProblem_;
  // Whether the backup is known good in this run: read, or written by a rotation.
  bool backupChecked_ = false;
  std::string backupProblem_;
  // The aside names the log announced at read, so the move itself adds no second line.
  std::optional<std::string> mainAside_;
  std::optional<std::string> backupAside_;
};

}  // namespace brindlow
