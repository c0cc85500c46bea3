/*
 * Checks PosixFileSystem against a fresh temporary folder per test: bounded reads that accept only
 * regular files, how kindOf classifies paths, atomic writes that go through links to files but
 * replace links to anything else, a remove that refuses folders, and a lock held for the process
 * lifetime.
 */
#include "platform/PosixFileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace brindlow::platform {
namespace {

namespace fs = std::filesystem;

class PosixFileSystemTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX in the buffer in place with a unique name; if it fails, the
  // assertion stops the test before root is set.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "brindlow-posix-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
  }
  // The whole temporary tree goes, whatever the test left in it.
  void TearDown() override { fs::remove_all(root); }

  std::string at(const std::string& name) const { return (root / name).string(); }
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

  PosixFileSystem files;
  fs::path root;
};

// Nothing here blocks: a FIFO with no writer would hang a plain open, and /dev/zero never ends.
TEST_F(PosixFileSystemTest, OnlyRegularFilesWithinTheBoundAreRead) {
  put(root / "small", "12345");
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
  fs::create_directory(root / "folder");
  fs::create_symlink("/dev/zero", root / "zero");
  fs::create_symlink("small", root / "link");
  // The comma expression creates an empty file first, then resize_file grows it to 2 << 20 =
  // 2,097,152 bytes, twice the 1 << 20 bound used below.
  fs::resize_file((put(root / "big", ""), root / "big"), 2 << 20);
  struct Case {
    const char* name;
    std::size_t bound;
    std::optional<std::string> read;  // else the failure
    FileKind kind;
  };
  // A file exactly at the bound is read (5 bytes with bound 5) and one byte over is refused; links
  // are followed both for reading and for kindOf.
  const Case cases[] = {
      {"small", 5, "12345", FileKind::regular},
      {"small", 4, "File too large: " + at("small"), FileKind::regular},
      {"link", 5, "12345", FileKind::regular},
      {"fifo", 5, "Not a regular file: " + at("fifo"), FileKind::other},
      {"zero", 1 << 20, "Not a regular file: " + at("zero"), FileKind::other},
      {"folder", 5, "Is a directory: " + at("folder"), FileKind::directory},
      {"big", 1 << 20, "File too large: " + at("big"), FileKind::regular},
      {"missing", 5, "No such file or directory: " + at("missing"), FileKind::missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = files.readFile(at(c.name), c.bound);
    if (r) {
      EXPECT_EQ(std::string(r.value().begin(), r.value().end()), c.read);
    } else {
      EXPECT_EQ(r.error(), c.read);
    }
    EXPECT_EQ(files.kindOf(at(c.name)), c.kind);
  }
}

TEST_F(PosixFileSystemTest, WritesGoThroughLinksToFilesAndReplaceOtherLinks) {
  fs::create_directory(root / "dotfiles");
  put(root / "dotfiles" / "prefs", "old");
  fs::create_symlink("dotfiles/prefs", root / "relative");
  fs::create_symlink(root / "relative", root / "chain");
  fs::create_symlink("dotfiles/new", root / "dangling");
  fs::create_symlink("/dev/null", root / "device");

  // chain leads to relative, which resolves against its own folder to dotfiles/prefs, the file a
  // write lands in.
  EXPECT_EQ(files.writtenPath(at("chain")), at("dotfiles/prefs"));
  EXPECT_TRUE(files.writeFileAtomically(at("chain"), {'1'}).ok());
  EXPECT_TRUE(files.writeFileAtomically(at("relative"), {'2'}).ok());
  EXPECT_TRUE(files.writeFileAtomically(at("dangling"), {'3'}).ok());
  EXPECT_EQ(files.writtenPath(at("device")), at("device"));
  EXPECT_TRUE(files.writeFileAtomically(at("device"), {'4'}).ok());

  // The links survive the writes: 1 and then 2 went to dotfiles/prefs, and the write through the
  // dangling link created dotfiles/new.
  EXPECT_TRUE(fs::is_symlink(root / "chain"));
  EXPECT_TRUE(fs::is_symlink(root / "relative"));
  EXPECT_EQ(slurp(root / "dotfiles" / "prefs"), "2");
  EXPECT_TRUE(fs::is_symlink(root / "dangling"));
  EXPECT_EQ(slurp(root / "dotfiles" / "new"), "3");
  // The link to a device is replaced by a regular file holding 4, while /dev/null itself stays a
  // device.
  EXPECT_FALSE(fs::is_symlink(root / "device"));
  EXPECT_EQ(slurp(root / "device"), "4");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(PosixFileSystemTest, RemoveNeverTakesAFolder) {
  fs::create_directories(root / "folder" / "inside");
  put(root / "folder" / "inside" / "keep", "k");
  // Removing a folder fails and leaves its contents; removing a link to it deletes only the link.
  EXPECT_FALSE(files.removeItem(at("folder")).ok());
  EXPECT_EQ(slurp(root / "folder" / "inside" / "keep"), "k");
  fs::create_symlink("folder", root / "link");
  EXPECT_TRUE(files.removeItem(at("link")).ok());
  EXPECT_TRUE(fs::exists(root / "folder" / "inside" / "keep"));
}

// flock locks belong to the open file: a second open in this process stands for another process.
TEST_F(PosixFileSystemTest, ALockIsHeldOnceAndRefusedToTheNext) {
  // The first call holds the lock; the second opens the file again and finds it taken; a path in a
  // missing folder returns an error.
  EXPECT_EQ(files.lockForProcessLifetime(at("instance.lock")).value(), LockState::held);
  EXPECT_EQ(files.lockForProcessLifetime(at("instance.lock")).value(), LockState::heldElsewhere);
  EXPECT_FALSE(files.lockForProcessLifetime(at("no/such/folder/lock")).ok());
}

}  // namespace
}  // namespace brindlow::platform
