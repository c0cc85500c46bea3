/*
 * Tests SaveFile, which keeps one JSON object text in save.json with one backup, save.json.bak, in
 * a Brindlow data folder. Most tests use FakeFileSystem, which records each operation and can fail
 * the next one. It can also stand up fifos, devices, folders, symlinks, unreadable and endless
 * files. The last tests repeat key cases with PosixFileSystem in a temporary folder. read()
 * returns the text and whether it came from the backup; write() rotates the main into the backup,
 * writes, and returns success with the byte count. Unusable files are logged once and kept: set
 * aside under an .unreadable name, or left in place.
 */
#include "storage/SaveFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/PosixFileSystem.h"
#include "platform/fake/FakeFileSystem.h"
#include "support/LogCapture.h"

namespace brindlow {
namespace {

using fake::FakeFileSystem;
using Op = FakeFileSystem::Op;
using Read = SaveFile::ReadResult;
using Write = SaveFile::WriteResult;

// Logged when only the backup exists.
constexpr const char* kMissing = "save: main file missing, using the backup";

// Paths under the fake's default data folder.
const std::string kMain = "/home/user/.local/share/Brindlow/save.json";
const std::string kBackup = "/home/user/.local/share/Brindlow/save.json.bak";

// What the log says of a file that will be set aside.
std::string asideAtFirstSave(const std::string& path) {
  // Tail of the unusable-file message, e.g. "; it is set aside as …/save.json.unreadable before a
  // save takes its place".
  return "; it is set aside as " + path + ".unreadable before a save takes its place";
}

// An object of exactly `bytes` UTF-8 bytes.
std::string objectOfSize(size_t bytes) {
  // Pads the empty string value with x: for 10 bytes, the 8-byte {"a":""} gets two x inserted at
  // offset 6, giving {"a":"xx"}. bytes must be at least 8.
  std::string text = "{\"a\":\"\"}";
  text.insert(6, bytes - text.size(), 'x');
  return text;
}

struct SaveFileFake : ::testing::Test {
  test::LogCapture log;
  FakeFileSystem fs;
  // Built on fs; building it touches no file, as the first test checks.
  SaveFile save{fs};
};

TEST_F(SaveFileFake, PathsFollowTheDataFolderOrTheHomeFallback) {
  // The fake's data folder puts everything under /home/user/.local/share/Brindlow.
  EXPECT_EQ(save.dir(), "/home/user/.local/share/Brindlow");
  EXPECT_EQ(save.main(), kMain);
  EXPECT_EQ(save.backup(), kBackup);
  EXPECT_TRUE(fs.calls().empty());

  FakeFileSystem bare;
  // Without a data folder path, the home path plus .local/share is used.
  bare.dataFolderPath.reset();
  bare.home = "/u";
  EXPECT_EQ(SaveFile(bare).main(), "/u/.local/share/Brindlow/save.json");
}

TEST_F(SaveFileFake, FreshStartThenWritesRotateOneGeneration) {
  // No files at all: nothing to read, nothing broken, nothing logged.
  EXPECT_EQ(save.read(), std::nullopt);
  EXPECT_FALSE(save.mainBroken());
  EXPECT_TRUE(log.lines().empty());

  // The first write creates the folder and has no main to rotate, so no backup appears; 7 is the
  // byte count of {"n":1}.
  EXPECT_EQ(save.write("{\"n\":1}"), (Write{true, 7}));
  EXPECT_TRUE(fs.isDirectory(save.dir()));
  EXPECT_EQ(fs.contents(kMain), "{\"n\":1}");
  EXPECT_EQ(fs.contents(kBackup), std::nullopt);

  // Each later write moves the previous main into the backup, keeping one generation.
  EXPECT_EQ(save.write("{\"n\":2}"), (Write{true, 7}));
  EXPECT_EQ(fs.contents(kMain), "{\"n\":2}");
  EXPECT_EQ(fs.contents(kBackup), "{\"n\":1}");

  EXPECT_EQ(save.write("{\"n\":3}"), (Write{true, 7}));
  EXPECT_EQ(fs.contents(kBackup), "{\"n\":2}");
  EXPECT_EQ(save.read(), (Read{"{\"n\":3}", false}));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SaveFileFake, InvalidMainFallsBackAndIsSetAsideWithoutTouchingTheBackup) {
  std::string utf16;
  // Puts a zero byte after each ASCII character, giving the object in UTF-16LE form.
  for (char c : std::string("{\"a\":1}")) utf16 += std::string{c, '\0'};
  const std::string notObject = "not a JSON object: ";
  struct Case {
    const char* name;
    std::string contents;
    std::string problem;
  };
  // Each case breaks the main file in its own way. All but the last two log "not a JSON object".
  // 262145 bytes is one over the 262144 limit and logs "over the size limit"; 262148 logs "File
  // too large".
  const std::vector<Case> cases = {
      {"array", "[1,2]", notObject},
      {"string", "\"text\"", notObject},
      {"null", "null", notObject},
      {"utf-16 object", utf16, notObject},
      {"utf-16 object with mark", std::string("\xFF\xFE", 2) + utf16, notObject},
      {"truncated", "{\"a\":[1,2", notObject},
      {"trailing garbage", "{\"a\":1} x", notObject},
      {"tail of zeros", std::string("{\"a\":1}\0\0\0\0", 11), notObject},
      {"zeros, then more", std::string("{\"a\":1}\0{\"b\":2}", 15), notObject},
      {"only zeros", std::string(64, '\0'), notObject},
      {"latin-1 text", "{\"a\":\"caf\xE9\"}", notObject},
      {"empty", "", notObject},
      {"oversized", objectOfSize(262145), "over the size limit: "},
      {"far oversized", objectOfSize(262148), "File too large: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem files;
    files.setFile(kMain, c.contents);
    files.setFile(kBackup, "{\"good\":true}");
    SaveFile file(files);
    test::LogCapture lines;

    // The backup is returned with fromBackup true and mainBroken set. One log line names the
    // problem and where the main will go.
    EXPECT_EQ(file.read(), (Read{"{\"good\":true}", true}));
    EXPECT_TRUE(file.mainBroken());
    EXPECT_EQ(lines.lines(), std::vector<std::string>{"save: main file unusable (" + c.problem + kMain +
                                                      "), using the backup" + asideAtFirstSave(kMain)});

    // The first write moves the broken main to .unreadable instead of rotating it, so the good
    // backup survives.
    EXPECT_EQ(file.write("{\"new\":1}").ok, true);
    EXPECT_EQ(files.contents(kMain), "{\"new\":1}");
    EXPECT_EQ(files.contents(kMain + ".unreadable"), c.contents);
    EXPECT_EQ(files.contents(kBackup), "{\"good\":true}");
    EXPECT_FALSE(file.mainBroken());
    EXPECT_EQ(lines.lines().size(), 1u) << "the move was announced";
  }
}

TEST_F(SaveFileFake, ValidTextsAreHandedBackUnchanged) {
  // Valid texts: empty object, surrounding whitespace, multibyte UTF-8, exactly the 262144-byte
  // limit, and an escaped lone surrogate.
  for (const std::string& text : {std::string("{}"), std::string(" \n{\"k\": \"caf\xC3\xA9 \xF0\x9F\x90\xBE\"}\n"),
                                 objectOfSize(262144),
                                 // what the page writes for a name cut inside an emoji
                                 std::string(R"({"name": "Mo\ud83d"})")}) {
    FakeFileSystem files;
    files.setFile(kMain, text);
    EXPECT_EQ(SaveFile(files).read(), (Read{text, false}));
    // An editor's byte-order mark in front is read away: the page's JSON.parse refuses it.
    files.setFile(kMain, "\xEF\xBB\xBF" + text);
    // The returned text comes back without the three mark bytes.
    EXPECT_EQ(SaveFile(files).read(), (Read{text, false}));
  }
}

// Whatever the user left in place of the two files: what is read, what is logged, and what writes leave
// on disk. Nothing there is waited on, read without bound, or removed.
TEST_F(SaveFileFake, ThingsThatAreNotRegularFilesAreUnreadableAndKept) {
  using Node = FakeFileSystem::Node;
  struct Case {
    const char* name;
    bool inMain;  // else in the backup's place
    void (FakeFileSystem::*make)(std::string_view);
    Node node;
    // Start of the logged cause for the failed read.
    const char* readFailure;
    std::string fate;  // of the main file, at the first save
  };
  const std::string leftAlone = "; it is left as it is";
  // Fifos and devices in the main's place are replaced by a save; an endless file is set aside; a
  // folder is left as it is and makes the write fail.
  const Case cases[] = {
      {"fifo as main", true, &FakeFileSystem::setFifo, Node::fifo, "Not a regular file: ", "; a save replaces it"},
      {"device as main", true, &FakeFileSystem::setDevice, Node::device, "Not a regular file: ", "; a save replaces it"},
      {"endless main", true, &FakeFileSystem::setEndlessFile, Node::endlessFile, "File too large: ",
       asideAtFirstSave(kMain)},
      {"folder as main", true, &FakeFileSystem::setDirectory, Node::directory, "Is a directory: ", leftAlone},
      {"folder as backup", false, &FakeFileSystem::setDirectory, Node::directory, "Is a directory: ", ""},
      {"fifo as backup", false, &FakeFileSystem::setFifo, Node::fifo, "Not a regular file: ", ""},
      {"device as backup", false, &FakeFileSystem::setDevice, Node::device, "Not a regular file: ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem files;
    const std::string& odd = c.inMain ? kMain : kBackup;
    files.setFile(c.inMain ? kBackup : kMain, "{\"good\":1}");
    (files.*c.make)(odd);
    // The other path holds a good object to fall back to. Putting a file inside a folder lets the
    // test check the folder is never emptied.
    if (c.node == Node::directory) files.setFile(odd + "/inside", "kept");
    SaveFile file(files);
    test::LogCapture lines;

    // The good file is returned; fromBackup is true only when the odd node sat in the main's
    // place.
    EXPECT_EQ(file.read(), (Read{"{\"good\":1}", c.inMain}));
    if (c.inMain) {
      EXPECT_EQ(lines.lines(), std::vector<std::string>{"save: main file unusable (" + std::string(c.readFailure) +
                                                        kMain + "), using the backup" + c.fate});
      // The text takes the place of anything but a folder; the good backup stays.
      EXPECT_EQ(file.write("{\"n\":1}").ok, c.node != Node::directory);
      EXPECT_EQ(files.contents(kBackup), "{\"good\":1}");
      if (c.node != Node::directory) {
        EXPECT_EQ(files.contents(kMain), "{\"n\":1}");
      }
    } else {
      EXPECT_TRUE(lines.lines().empty());
      // Writes find no backup to rotate into; they keep none and say so once.
      EXPECT_TRUE(file.write("{\"n\":1}").ok);
      EXPECT_TRUE(file.write("{\"n\":2}").ok);
      EXPECT_EQ(files.contents(kMain), "{\"n\":2}");
      // Two writes, yet only one log line.
      EXPECT_EQ(lines.lines(), std::vector<std::string>{"save: backup is not a regular file, left as it is: " + kBackup});
      // Read with the main file gone, the backup's place is reported once as well.
      FakeFileSystem lost;
      (lost.*c.make)(kBackup);
      test::LogCapture again;
      // With only the odd backup present, read returns nothing.
      EXPECT_EQ(SaveFile(lost).read(), std::nullopt);
      EXPECT_EQ(again.lines(), std::vector<std::string>{"save: backup unusable (" + std::string(c.readFailure) +
                                                        kBackup + ")" + leftAlone});
    }
    // The main's place holds a regular file afterwards unless it was a folder; an odd backup stays
    // what it was.
    EXPECT_EQ(files.nodeAt(odd), c.inMain && c.node != Node::directory ? Node::file : c.node);
    // An endless file is a regular file: kept, under its new name.
    if (c.node == Node::endlessFile) {
      EXPECT_EQ(files.nodeAt(odd + ".unreadable"), Node::endlessFile);
    }
    if (c.node == Node::directory) {
      EXPECT_EQ(files.contents(odd + "/inside"), "kept");
    }
    // No case removes any item.
    EXPECT_EQ(files.count(Op::removeItem), 0u);
  }
}

TEST_F(SaveFileFake, TheDataFolderIsClaimedByOneProcess) {
  // The lock file sits inside the data folder.
  const std::string lock = "/home/user/.local/share/Brindlow/instance.lock";
  EXPECT_TRUE(save.claimFolder());
  EXPECT_EQ(fs.nodeAt(lock), FakeFileSystem::Node::file);

  FakeFileSystem other;
  // Held by another process: the claim fails.
  other.lockedElsewhere.insert(lock);
  EXPECT_FALSE(SaveFile(other).claimFolder());

  // A folder that cannot be locked keeps no one out, and says so.
  FakeFileSystem blocked;
  blocked.failNext(Op::lock, "Read-only file system");
  EXPECT_TRUE(SaveFile(blocked).claimFolder());
  EXPECT_EQ(log.lines(), std::vector<std::string>{"save: folder not locked, Read-only file system"});
}

TEST_F(SaveFileFake, ReadAndWriteRemoveOnlyLeftoverTemporaryFiles) {
  const std::string dir = "/home/user/.local/share/Brindlow/";
  // In name order, as filesIn lists them.
  const std::vector<std::string> kept = {".other.json.Ab12Cd", ".save.json.Ab-2Cd", ".save.json.Ab12C",
                                         ".save.json.Ab12Cd7", ".save.json.bak", "save.json",
                                         "save.json.Ab12Cd", "save.json.bak"};
  fs.setFile(dir + "save.json", "{\"n\":1}");
  fs.setFile(dir + "save.json.bak", "{\"n\":0}");
  for (const std::string& name : kept) {
    if (!name.starts_with("save.json")) fs.setFile(dir + name, "x");
  }
  fs.setFile(dir + "save.json.Ab12Cd", "x");
  // These two match the leftover pattern: one holds half a JSON text and one is empty, and both go
  // at the read.
  fs.setFile(dir + ".save.json.Ab12Cd", "{\"half");
  fs.setFile(dir + ".save.json.zZ9yY8", "");

  // The read removes leftovers and still returns the main.
  EXPECT_EQ(save.read(), (Read{"{\"n\":1}", false}));
  EXPECT_EQ(fs.filesIn(save.dir()), kept);

  // A kill during a later save leaves another; the next write takes it away.
  fs.setFile(dir + ".save.json.Qw3Er4", "{\"n\":");
  // The write removes the new leftover, and the rotated backup holds the old main.
  EXPECT_TRUE(save.write("{\"n\":2}").ok);
  EXPECT_EQ(fs.filesIn(save.dir()), kept);
  EXPECT_EQ(fs.contents(save.backup()), "{\"n\":1}");
}

TEST_F(SaveFileFake, MissingMainRecoversFromBackupAndLeavesItInPlace) {
  fs.setFile(kBackup, "{\"b\":1}");
  // The backup is returned with fromBackup true; a missing main does not count as broken.
  EXPECT_EQ(save.read(), (Read{"{\"b\":1}", true}));
  EXPECT_EQ(log.lines(), std::vector<std::string>{kMissing});
  EXPECT_FALSE(save.mainBroken());

  // With no main to rotate, the write leaves the backup in place and moves nothing.
  EXPECT_TRUE(save.write("{\"c\":1}").ok);
  EXPECT_EQ(fs.contents(kBackup), "{\"b\":1}");
  EXPECT_EQ(fs.contents(kMain), "{\"c\":1}");
  EXPECT_EQ(fs.count(Op::moveItem), 0u);
}

// What could not be used is never removed nor written over: each file is set aside once, before a
// write would take its place, and said once in the log with where it goes.
TEST_F(SaveFileFake, FilesThatCannotBeUsedAreSetAsideOnceAndKept) {
  const std::string mainAside = kMain + ".unreadable", backupAside = kBackup + ".unreadable";
  const std::string denied = "Permission denied: ";
  {
    SCOPED_TRACE("both unreadable: a first start that keeps both");
    FakeFileSystem files;
    // Both files exist but cannot be read.
    files.setUnreadable(kMain, "{\"n\":5}");
    files.setUnreadable(kBackup, "{\"n\":4}");
    SaveFile file(files);
    test::LogCapture lines;
    // Nothing usable: read returns nothing and logs each file with its aside name.
    EXPECT_EQ(file.read(), std::nullopt);
    const std::vector<std::string> said = {"save: main file unusable (" + denied + kMain + ")" + asideAtFirstSave(kMain),
                                           "save: backup unusable (" + denied + kBackup + ")" + asideAtFirstSave(kBackup)};
    EXPECT_EQ(lines.lines(), said);
    // First write: the main goes aside, and with no main left to rotate, the backup stays.
    ASSERT_TRUE(file.write("{\"n\":1}").ok);
    EXPECT_EQ(files.contents(mainAside), "{\"n\":5}");
    EXPECT_EQ(files.contents(kBackup), "{\"n\":4}") << "not replaced by a write that rotates nothing";
    // The second write sets the unreadable backup aside and rotates n:1 in. The third removes that
    // backup, which this run wrote, and rotates n:2 in, leaving four files.
    ASSERT_TRUE(file.write("{\"n\":2}").ok);
    ASSERT_TRUE(file.write("{\"n\":3}").ok);
    EXPECT_EQ(files.contents(backupAside), "{\"n\":4}");
    EXPECT_EQ(files.contents(kBackup), "{\"n\":2}");
    EXPECT_EQ(files.contents(kMain), "{\"n\":3}");
    EXPECT_EQ(files.filesIn(file.dir()).size(), 4u);
    EXPECT_EQ(files.count(Op::removeItem), 1u) << "only a backup this run wrote";
    EXPECT_EQ(lines.lines(), said) << "each move was announced";
  }
  {
    SCOPED_TRACE("a backup never read in this run is looked at before the rotation removes it");
    FakeFileSystem files;
    files.setFile(kMain, "{\"n\":1}");
    files.setUnreadable(kBackup, "{\"n\":0}");
    SaveFile file(files);
    test::LogCapture lines;
    EXPECT_EQ(file.read(), (Read{"{\"n\":1}", false}));
    EXPECT_TRUE(lines.lines().empty());
    // The first write finds the unreadable backup, sets it aside and logs its new name before
    // rotating; the second rotates normally.
    ASSERT_TRUE(file.write("{\"n\":2}").ok);
    ASSERT_TRUE(file.write("{\"n\":3}").ok);
    EXPECT_EQ(files.contents(backupAside), "{\"n\":0}");
    EXPECT_EQ(files.contents(kBackup), "{\"n\":2}");
    EXPECT_EQ(lines.lines(), std::vector<std::string>{"save: backup unusable (" + denied + kBackup + "), set aside as " +
                                                      backupAside});
  }
  {
    SCOPED_TRACE("taken names are skipped; a linked file is set aside beside its target");
    const std::string target = "/home/user/sync/save.json";
    FakeFileSystem files;
    // The main links to a file in another folder. The target is unreadable and target.unreadable
    // is taken, so the aside name becomes .unreadable-2.
    files.setSymlink(kMain, target);
    files.setUnreadable(target, "{\"mine\":1}");
    files.setFile(target + ".unreadable", "older");
    SaveFile file(files);
    test::LogCapture lines;
    EXPECT_EQ(file.read(), std::nullopt);
    EXPECT_EQ(lines.lines(), std::vector<std::string>{"save: main file unusable (" + denied + kMain +
                                                      "); it is set aside as " + target +
                                                      ".unreadable-2 before a save takes its place"});
    ASSERT_TRUE(file.write("{\"n\":1}").ok);
    EXPECT_EQ(files.contents(target + ".unreadable"), "older");
    EXPECT_EQ(files.contents(target + ".unreadable-2"), "{\"mine\":1}");
    // The link stays a link; its target now holds the new text.
    EXPECT_EQ(files.nodeAt(kMain), FakeFileSystem::Node::symlink);
    EXPECT_EQ(files.contents(target), "{\"n\":1}");
  }
  {
    SCOPED_TRACE("a set-aside that fails stops the write");
    FakeFileSystem files;
    files.setUnreadable(kMain, "{\"n\":5}");
    SaveFile file(files);
    test::LogCapture lines;
    EXPECT_EQ(file.read(), std::nullopt);
    // The set-aside move fails, so the write stops before writing any file; the retry succeeds and
    // sets the main aside.
    files.failNext(Op::moveItem, "Read-only file system");
    EXPECT_FALSE(file.write("{\"n\":1}").ok);
    EXPECT_EQ(lines.lines().back(), "save: write failed Read-only file system");
    EXPECT_EQ(files.count(Op::writeFile), 0u);
    ASSERT_TRUE(file.write("{\"n\":1}").ok);
    EXPECT_EQ(files.contents(mainAside), "{\"n\":5}");
  }
}

TEST_F(SaveFileFake, SizeLimitCountsUtf8BytesAndWarnsOncePerRun) {
  // Exactly 262144 bytes is accepted, and the result carries the byte count.
  const std::string limit = objectOfSize(262144);
  EXPECT_EQ(save.write(limit), (Write{true, 262144}));
  EXPECT_EQ(fs.contents(kMain), limit);

  const size_t calls = fs.calls().size();
  // One byte over is refused before any file call, and it is logged once across both tries.
  const std::string over = objectOfSize(262145);
  EXPECT_EQ(save.write(over), (Write{false, 262145}));
  EXPECT_EQ(save.write(over), (Write{false, 262145}));
  EXPECT_EQ(fs.calls().size(), calls) << "no file is touched";
  EXPECT_EQ(fs.contents(kMain), limit);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"save.write: over limit"});

  // 87382 three-byte characters: far below the limit in characters, above it in bytes.
  std::string wide = "{\"a\":\"";
  // Each character is three bytes: 87382 × 3 + 8 = 262154 bytes, over the limit, though only 87390
  // characters.
  for (int i = 0; i < 87382; ++i) wide += "\xE2\x82\xAC";
  wide += "\"}";
  EXPECT_EQ(save.write(wide), (Write{false, 87382 * 3 + 8}));
}

TEST_F(SaveFileFake, TextIsStoredUncheckedAndRefusedOnlyByTheNextRead) {
  // write stores any text within the limit. read refuses it and, with no backup, returns nothing.
  EXPECT_EQ(save.write("not json"), (Write{true, 8}));
  EXPECT_EQ(fs.contents(kMain), "not json");
  EXPECT_EQ(save.read(), std::nullopt);
}

TEST_F(SaveFileFake, FailedBackupRemovalStopsTheWrite) {
  fs.setFile(kMain, "{\"n\":1}");
  fs.setFile(kBackup, "{\"n\":0}");
  ASSERT_TRUE(save.read());
  // The old backup's removal fails: the write stops before moving or writing, and both files keep
  // their texts.
  fs.failNext(Op::removeItem, "Permission denied");

  EXPECT_EQ(save.write("{\"n\":2}"), (Write{false, 7}));
  EXPECT_EQ(log.lines(), std::vector<std::string>{"save: write failed Permission denied"});
  EXPECT_EQ(fs.contents(kMain), "{\"n\":1}");
  EXPECT_EQ(fs.contents(kBackup), "{\"n\":0}");
  EXPECT_EQ(fs.count(Op::moveItem), 0u);
  EXPECT_EQ(fs.count(Op::writeFile), 0u);
}

// A save file linked into another folder (a synced one, dotfiles) keeps its link through rotations.
TEST_F(SaveFileFake, ALinkedSaveFileStaysALink) {
  const std::string target = "/home/user/sync/save.json";
  fs.setFile(target, "{\"n\":1}");
  // The main is a symlink to a file in another folder.
  fs.setSymlink(kMain, target);
  ASSERT_EQ(save.read(), (Read{"{\"n\":1}", false}));

  // Writes go through the link to its target; the previous text is copied into a real backup file,
  // so no move is counted.
  for (const char* text : {"{\"n\":2}", "{\"n\":3}"}) ASSERT_TRUE(save.write(text).ok);
  EXPECT_EQ(fs.nodeAt(kMain), FakeFileSystem::Node::symlink);
  EXPECT_EQ(fs.contents(target), "{\"n\":3}");
  EXPECT_EQ(fs.contents(kBackup), "{\"n\":2}");
  EXPECT_EQ(fs.count(Op::moveItem), 0u);

  // A copy that fails stops the write: the link's file keeps the last good text.
  fs.failNext(Op::writeFile, "No space left on device", kBackup);
  // Only the backup write fails, and the target still holds n:3.
  EXPECT_FALSE(save.write("{\"n\":4}").ok);
  EXPECT_EQ(fs.contents(target), "{\"n\":3}");
  EXPECT_EQ(fs.contents(kBackup), "{\"n\":2}");
}

// Whatever step of a write fails, the next read gives the new text or the last good one.
TEST_F(SaveFileFake, NothingIsLostWhenAnyStepFails) {
  struct Start {
    const char* name;
    std::optional<std::string> main, backup;
    bool readFirst;
  };
  // Start states: both files, main only, backup only, a broken main read or never read, and no
  // files.
  const std::vector<Start> starts = {
      {"main and backup", "{\"n\":1}", "{\"n\":0}", true},
      {"main only", "{\"n\":1}", std::nullopt, true},
      {"backup only", std::nullopt, "{\"n\":0}", true},
      {"broken main, read first", "[broken", "{\"n\":0}", true},
      {"broken main, never read", "[broken", "{\"n\":0}", false},
      {"main not an object, never read", "plain text", "{\"n\":0}", false},
      {"nothing", std::nullopt, std::nullopt, true},
  };
  // Each file-system step is made to fail in turn, once, during the write.
  const std::vector<Op> steps = {Op::createDirectories, Op::readFile, Op::removeItem, Op::moveItem, Op::writeFile};
  for (const auto& start : starts) {
    for (Op step : steps) {
      SCOPED_TRACE(std::string(start.name) + ", failing op " + std::to_string(static_cast<int>(step)));
      FakeFileSystem files;
      if (start.main) files.setFile(kMain, *start.main);
      if (start.backup) files.setFile(kBackup, *start.backup);
      SaveFile file(files);
      test::LogCapture lines;
      std::optional<std::string> lastGood;
      if (start.readFirst) {
        if (auto r = file.read()) lastGood = r->text;
      } else {
        // For a never-read start, a separate SaveFile learns the fallback text, and file itself
        // keeps no read state.
        lastGood = SaveFile(files).read().value().text;  // what a read would have given
      }
      // Only the next matching operation fails; later ones succeed.
      files.failNext(step, "injected");
      const bool ok = file.write("{\"n\":2}").ok;
      files.clearFailures();

      // A fresh SaveFile sees only the disk: the new text if the write succeeded, or else the last
      // good text.
      const auto after = SaveFile(files).read();
      if (ok) {
        ASSERT_TRUE(after);
        EXPECT_EQ(after->text, "{\"n\":2}");
      } else if (lastGood) {
        ASSERT_TRUE(after) << "a good copy existed";
        EXPECT_EQ(after->text, *lastGood);
      }
      // A retry that succeeds stores the new text and keeps the last good one as backup when it rotated.
      ASSERT_TRUE(file.write("{\"n\":3}").ok);
      EXPECT_EQ(SaveFile(files).read(), (Read{"{\"n\":3}", false}));
    }
  }
}

// The same store on a real folder.
class SaveFilePosix : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces XXXXXX in place, so the buffer becomes the new folder's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "brindlow-save-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
  }
  // Removes the whole temporary tree after each test.
  void TearDown() override { std::filesystem::remove_all(root); }

  static std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void put(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }

  test::LogCapture log;
  std::filesystem::path root;
};

TEST_F(SaveFilePosix, WritesRotateAndReadBack) {
  platform::PosixFileSystem fs(root.string());
  SaveFile save(fs);
  // PosixFileSystem uses the given path as the data folder, so the store lives in root/Brindlow.
  EXPECT_EQ(save.dir(), (root / "Brindlow").string());
  EXPECT_EQ(save.read(), std::nullopt);

  EXPECT_TRUE(save.write("{\"n\":1}").ok);
  EXPECT_TRUE(save.write("{\"n\":2}").ok);
  EXPECT_EQ(slurp(save.main()), "{\"n\":2}");
  EXPECT_EQ(slurp(save.backup()), "{\"n\":1}");
  EXPECT_EQ(save.read(), (Read{"{\"n\":2}", false}));
  // The folder is created with owner-only permissions, 0700.
  EXPECT_EQ(std::filesystem::status(save.dir()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);

  // Only the two files are left behind: no temporary files.
  size_t entries = 0;
  // Counts entries: only main and backup remain.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(save.dir())) ++entries;
  EXPECT_EQ(entries, 2u);
}

TEST_F(SaveFilePosix, BrokenMainRecoversAndIsSetAsideWithoutTouchingTheBackup) {
  platform::PosixFileSystem fs(root.string());
  SaveFile save(fs);
  std::filesystem::create_directories(save.dir());
  put(save.main(), "[1]");
  put(save.backup(), "{\"good\":1}");

  EXPECT_EQ(save.read(), (Read{"{\"good\":1}", true}));
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(save.write("{\"new\":1}").ok);
  EXPECT_EQ(slurp(save.main()), "{\"new\":1}");
  EXPECT_EQ(slurp(save.main() + ".unreadable"), "[1]");
  EXPECT_EQ(slurp(save.backup()), "{\"good\":1}");
}

TEST_F(SaveFilePosix, FailuresAreReportedAndKeepTheLastGoodText) {
  platform::PosixFileSystem fs(root.string());
  SaveFile save(fs);
  ASSERT_TRUE(save.write("{\"n\":1}").ok);

  // A folder in the backup's place cannot be moved onto: the move refuses an existing target.
  ASSERT_TRUE(save.write("{\"n\":2}").ok);
  std::filesystem::remove(save.backup());
  // Replaces the backup with a non-empty folder.
  std::filesystem::create_directories(std::filesystem::path(save.backup()) / "inside");
  ASSERT_TRUE(fs.fileExists(save.backup()));
  // Calls moveItem directly: with the folder in place the move fails, and the main keeps its text.
  EXPECT_FALSE(fs.moveItem(save.main(), save.backup()).ok());
  EXPECT_EQ(slurp(save.main()), "{\"n\":2}");

  // A file where the folder should be stops the write at its first step.
  platform::PosixFileSystem blocked((root / "blocked").string());
  // A regular file sits at the data folder's root, so creating the folder fails and one "write
  // failed" line is logged.
  put(root / "blocked", "x");
  SaveFile other(blocked);
  EXPECT_FALSE(other.write("{}").ok);
  ASSERT_EQ(log.lines().size(), 1u);
  // rfind at 0 checks that the line starts with the prefix.
  EXPECT_EQ(log.lines()[0].rfind("save: write failed ", 0), 0u);
}

TEST_F(SaveFilePosix, ALinkedSaveFileStaysALink) {
  platform::PosixFileSystem fs(root.string());
  SaveFile save(fs);
  std::filesystem::create_directories(save.dir());
  put(root / "synced.json", "{\"n\":1}");
  std::filesystem::create_symlink(root / "synced.json", save.main());

  ASSERT_TRUE(save.write("{\"n\":2}").ok);
  ASSERT_TRUE(save.write("{\"n\":3}").ok);
  EXPECT_TRUE(std::filesystem::is_symlink(save.main()));
  EXPECT_EQ(slurp(root / "synced.json"), "{\"n\":3}");
  EXPECT_EQ(slurp(save.backup()), "{\"n\":2}");
  EXPECT_FALSE(std::filesystem::is_symlink(save.backup()));
}

TEST_F(SaveFilePosix, LeftoversOfAKilledWriteGoAtTheNextRead) {
  platform::PosixFileSystem fs(root.string());
  SaveFile save(fs);
  ASSERT_TRUE(save.write("{\"n\":1}").ok);
  const std::filesystem::path dir = save.dir();
  // Only this regular file matches the leftover pattern. ".tmp" is too short to match, the folder
  // and the link are kept, and the link's target outside stays.
  put(dir / ".save.json.a1B2c3", "{\"n\":");
  put(dir / ".save.json.tmp", "kept");
  put(root / "outside", "kept");
  std::filesystem::create_directory(dir / ".save.json.D1r3ct");
  std::filesystem::create_symlink(root / "outside", dir / ".save.json.L1nk00");

  EXPECT_EQ(save.read(), (Read{"{\"n\":1}", false}));
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".save.json.D1r3ct", ".save.json.L1nk00", ".save.json.tmp", "save.json"}));
  EXPECT_EQ(slurp(root / "outside"), "kept");
}

TEST(PosixFileSystem, MoveNeverReplacesAndReadReportsMissingFiles) {
  std::string pattern = (std::filesystem::temp_directory_path() / "brindlow-fs-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path root = pattern;
  platform::PosixFileSystem fs;
  const std::string a = (root / "a").string(), b = (root / "b").string();
  // Creates a and b. moveItem refuses an existing target, so b keeps '2'.
  EXPECT_TRUE(fs.writeFileAtomically(a, {'1'}).ok());
  EXPECT_TRUE(fs.writeFileAtomically(b, {'2'}).ok());
  EXPECT_FALSE(fs.moveItem(a, b).ok());
  EXPECT_EQ(fs.readFile(b, 1).value(), std::vector<uint8_t>{'2'});
  EXPECT_TRUE(fs.removeItem(b).ok());
  // Once b is gone, the move works and a disappears.
  EXPECT_TRUE(fs.moveItem(a, b).ok());
  EXPECT_FALSE(fs.fileExists(a));
  EXPECT_EQ(fs.readFile(b, 1).value(), std::vector<uint8_t>{'1'});
  // Reading, removing and writing at missing paths fail; the last fails because its parent folder
  // "no" does not exist.
  EXPECT_FALSE(fs.readFile(a, 1).ok());
  EXPECT_FALSE(fs.removeItem(a).ok());
  EXPECT_FALSE(fs.writeFileAtomically((root / "no" / "c").string(), {'3'}).ok());
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace brindlow
