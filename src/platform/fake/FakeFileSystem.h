#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

namespace brindlow::fake {

// An in-memory tree of absolute paths ("/a/b"). Writes are whole or nothing, moveItem refuses an existing
// target, writing needs the parent folder. The data folder starts as "/home/user/.local/share" and the
// home folder as "/home/user"; "/" always exists. Besides files and folders it holds the other things a
// user can leave at a path: FIFOs, devices, files that never end and symbolic links (followed at the
// last component of a path only), and files it may not read. Failures are described as PosixFileSystem describes them.
class FakeFileSystem : public platform::FileSystem {
 public:
  enum class Op { readFile, createDirectories, removeItem, moveItem, writeFile, lock };
  enum class Node { none, file, directory, fifo, device, endlessFile, symlink };
  struct Call {
    Op op;
    std::string path;
    std::string to;  // moveItem only
    bool operator==(const Call&) const = default;
  };

  std::optional<std::string> dataFolder() override { return dataFolderPath; }
  std::string homeDirectory() override { return home; }
  bool fileExists(std::string_view path, bool* isDirectory = nullptr) override;
  platform::FileKind kindOf(std::string_view path) override;
  platform::Result<std::vector<uint8_t>> readFile(std::string_view path, std::size_t maxBytes) override;
  platform::Result<void> createDirectories(std::string_view path) override;
  platform::Result<void> removeItem(std::string_view path) override;
  platform::Result<void> moveItem(std::string_view from, std::string_view to) override;
  std::string writtenPath(std::string_view path) override;
  platform::Result<void> writeFileAtomically(std::string_view path, const std::vector<uint8_t>& data) override;
  // Removes the files beside `path` named as PosixFileSystem names its temporary files.
  void removeAtomicWriteLeftovers(std::string_view path) override;
  platform::Result<platform::LockState> lockForProcessLifetime(std::string_view path) override;

  // Drivers.
  std::optional<std::string> dataFolderPath = "/home/user/.local/share";
  std::string home = "/home/user";
  // Lock files that another process holds.
  std::set<std::string, std::less<>> lockedElsewhere;
  // The next call of `op` (on `path`, when given) fails with `description` and changes nothing.
  void failNext(Op op, std::string description, std::optional<std::string> path = std::nullopt);
  void clearFailures() { failures_.clear(); }
  void setFile(std::string_view path, std::string_view contents);  // creates the parent folders
  void setFile(std::string_view path, std::vector<uint8_t> contents);
  // These create the parent folders too and replace what was at `path`.
  void setDirectory(std::string_view path);
  void setFifo(std::string_view path);
  void setDevice(std::string_view path);       // like /dev/zero: reads never end
  void setEndlessFile(std::string_view path);  // a regular file that grows as fast as it is read
  void setSymlink(std::string_view path, std::string_view target);
  // A regular file this user may not read (mode 000, another owner): reads fail, moves keep it so.
  void setUnreadable(std::string_view path, std::string_view contents);

  // Inspection.
  std::optional<std::string> contents(std::string_view path) const;  // of a file, through a link
  Node nodeAt(std::string_view path) const;                          // not following a link
  std::optional<std::string> linkTarget(std::string_view path) const;
  // The names of the files, links and other non-folders directly inside the folder `dir`, in order.
  std::vector<std::string> filesIn(std::string_view dir) const;
  bool isDirectory(std::string_view path) const { return dirs_.count(std::string(path)) != 0; }
  const std::vector<Call>& calls() const { return calls_; }
  size_t count(Op op) const;

 private:
  struct Item {
    Node node = Node::file;
    std::vector<uint8_t> data;  // a file's
    std::string target;         // a link's
    bool unreadable = false;    // a file's
  };
  struct Failure {
    Op op;
    std::optional<std::string> path;
    std::string description;
  };
  std::optional<std::string> injected(Op op, std::string_view path);
  bool parentExists(std::string_view path) const;
  void addDirectories(std::string_view path);
  void setItem(std::string_view path, Item item);
  // The path a link at `path` leads to (one level of links after another), else `path`.
  std::string followed(std::string_view path) const;

  std::map<std::string, Item, std::less<>> items_;
  std::set<std::string, std::less<>> dirs_{"/"};
  std::set<std::string, std::less<>> locks_;
  std::vector<Failure> failures_;
  std::vector<Call> calls_;
};

}  // namespace brindlow::fake
