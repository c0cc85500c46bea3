/*
 * Checks JsonDefaults, which reads settings from a JSON file through the file system it is given,
 * falls back to registered defaults, and writes the merged values back when they change. A damaged
 * file yields the values that parsed before the damage plus one log line; at the first change such
 * a file is moved to a free .unreadable name before new text is written, while fifos, devices and
 * directories are left alone. Written text stays within kMaxBytes and kMaxDepth so the next start
 * reads it whole, and leftovers of interrupted writes are removed on first use.
 */
#include "platform/JsonDefaults.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/fake/FakeFileSystem.h"
#include "support/LogCapture.h"

namespace brindlow::platform {
namespace {

using fake::FakeFileSystem;
using Json = nlohmann::json;
using Node = FakeFileSystem::Node;

// The settings path under test; in the link cases below it is a link leading to kTarget.
const std::string kPath = "/home/user/.config/brindlow/defaults.json";
// The relative target ../../dotfiles/defaults.json, taken from the link's folder
// /home/user/.config/brindlow, resolves to this path.
const std::string kTarget = "/home/user/dotfiles/defaults.json";
const std::string kKept = R"({"prefs.sound": false, "prefs.lang": "ja", "prefs.ground": "windows"})";
// kKept's first 68 bytes plus the added comma make 69, so the parser stops at byte 70, the closing
// brace, after all three values were read.
const std::string kTrailingComma = R"({"prefs.sound": false, "prefs.lang": "ja", "prefs.ground": "windows",})";

// `depth` arrays, one inside the other.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// What a change leaves in the file: the values read, and the one changed.
Json withChange(Json kept) {
  kept["prefs.menuPaws"] = true;
  return kept;
}

// Each kind of file the user may have in the settings' place: what is read from it, the one line
// logged, and what is on disk after a change.
TEST(JsonDefaults, EveryKindOfFileKeepsWhatReadsAndNeverLosesTheFile) {
  const std::string setAside = "values kept, the file is set aside as ";
  const std::string leftAlone = "; it is left as it is and changes last until quit";
  struct Case {
    const char* name;
    std::function<void(FakeFileSystem&)> make;
    Json read;            // the stored values read from the file
    std::string logged;   // the one line, or nothing
    bool written;         // whether the change reached a file
    std::string aside;    // where the unreadable file is kept, when it is moved
  };
  // What kKept parses to, expected when the whole file, or everything before a trailing error, is
  // read.
  const Json three = Json::parse(kKept);
  // Worked offsets: the cut-short text is 53 bytes, so its error is at byte 54, just past the end;
  // the nested cut ends at byte 39 inside [1, 2, giving 40, and the unfinished "x" is dropped
  // while prefs.sound stays.
  const Case cases[] = {
      {"missing", [](FakeFileSystem&) {}, Json::object(), "", true, ""},
      {"valid", [](FakeFileSystem& f) { f.setFile(kPath, kKept); }, three, "", true, ""},
      {"byte-order mark", [](FakeFileSystem& f) { f.setFile(kPath, "\xEF\xBB\xBF" + kKept); }, three, "", true, ""},
      {"trailing comma", [](FakeFileSystem& f) { f.setFile(kPath, kTrailingComma); }, three,
       "prefs: unreadable, syntax error at byte 70: " + kPath + "; 3 " + setAside + kPath + ".unreadable at the first change",
       true, kPath + ".unreadable"},
      {"cut short", [](FakeFileSystem& f) { f.setFile(kPath, R"({"prefs.sound": false, "prefs.lang": "ja", "prefs.gro)"); },
       Json{{"prefs.sound", false}, {"prefs.lang", "ja"}},
       "prefs: unreadable, syntax error at byte 54: " + kPath + "; 2 " + setAside + kPath + ".unreadable at the first change",
       true, kPath + ".unreadable"},
      {"cut inside a nested value", [](FakeFileSystem& f) { f.setFile(kPath, R"({"prefs.sound": false, "x": {"y": [1, 2)"); },
       Json{{"prefs.sound", false}},
       "prefs: unreadable, syntax error at byte 40: " + kPath + "; 1 " + setAside + kPath + ".unreadable at the first change",
       true, kPath + ".unreadable"},
      {"wrong top-level type", [](FakeFileSystem& f) { f.setFile(kPath, R"(["prefs.sound", false])"); }, Json::object(),
       "prefs: unreadable, not a JSON object: " + kPath + "; 0 " + setAside + kPath + ".unreadable at the first change",
       true, kPath + ".unreadable"},
      {"an earlier unreadable copy is kept too",
       [](FakeFileSystem& f) {
         f.setFile(kPath, "garbage");
         f.setFile(kPath + ".unreadable", "older");
       },
       Json::object(),
       "prefs: unreadable, syntax error at byte 1: " + kPath + "; 0 " + setAside + kPath + ".unreadable-2 at the first change",
       true, kPath + ".unreadable-2"},
      {"endless file", [](FakeFileSystem& f) { f.setEndlessFile(kPath); }, Json::object(),
       "prefs: unreadable, File too large: " + kPath + "; 0 " + setAside + kPath + ".unreadable at the first change",
       true, kPath + ".unreadable"},
      {"fifo", [](FakeFileSystem& f) { f.setFifo(kPath); }, Json::object(),
       "prefs: unreadable, Not a regular file: " + kPath + leftAlone, false, ""},
      {"device", [](FakeFileSystem& f) { f.setDevice(kPath); }, Json::object(),
       "prefs: unreadable, Not a regular file: " + kPath + leftAlone, false, ""},
      {"directory", [](FakeFileSystem& f) { f.setDirectory(kPath); }, Json::object(),
       "prefs: unreadable, Is a directory: " + kPath + leftAlone, false, ""},
      {"link to a file",
       [](FakeFileSystem& f) {
         f.setFile(kTarget, kKept);
         f.setSymlink(kPath, "../../dotfiles/defaults.json");
       },
       three, "", true, ""},
      {"link to a file with a trailing comma",
       [](FakeFileSystem& f) {
         f.setFile(kTarget, kTrailingComma);
         f.setSymlink(kPath, kTarget);
       },
       three,
       "prefs: unreadable, syntax error at byte 70: " + kPath + "; 3 " + setAside + kTarget + ".unreadable at the first change",
       true, kTarget + ".unreadable"},
      {"link to a device", [](FakeFileSystem& f) { f.setSymlink(kPath, "/dev/zero"), f.setDevice("/dev/zero"); },
       Json::object(), "prefs: unreadable, Not a regular file: " + kPath + leftAlone, false, ""},
      {"link to nothing", [](FakeFileSystem& f) { f.setSymlink(kPath, kTarget), f.setDirectory("/home/user/dotfiles"); },
       Json::object(), "", true, ""},
      {"nested deeper than the bound", [](FakeFileSystem& f) { f.setFile(kPath, R"({"prefs.sound": false, "x": )" + nested(64) + "}"); },
       Json{{"prefs.sound", false}},
       "prefs: unreadable, nested deeper than 64 levels: " + kPath + "; 1 " + setAside + kPath + ".unreadable at the first change",
       true, kPath + ".unreadable"},
  };
  // Each case gets a fresh file system, and before is a copy made prior to construction, so later
  // checks compare against the untouched layout.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem files;
    c.make(files);
    FakeFileSystem before = files;
    test::LogCapture log;
    JsonDefaults defaults(files, kPath);
    // These are the fallbacks: sound true, lang auto, menuPaws false; prefs.ground has none, so it
    // reads as nullopt when the file lacks it.
    defaults.registerDefaults({{"prefs.sound", true}, {"prefs.lang", std::string("auto")}, {"prefs.menuPaws", false}});

    // c.read.value(key, fallback) yields the stored value or the registered default, the choice
    // JsonDefaults is expected to make.
    EXPECT_EQ(defaults.boolValue("prefs.sound"), c.read.value("prefs.sound", true));
    EXPECT_EQ(defaults.stringValue("prefs.lang"), c.read.value("prefs.lang", "auto"));
    EXPECT_EQ(defaults.stringValue("prefs.ground"), c.read.contains("prefs.ground") ? std::optional<std::string>("windows") : std::nullopt);
    EXPECT_EQ(log.lines(), c.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.logged});

    defaults.setBool("prefs.menuPaws", true);
    defaults.setBool("prefs.menuPaws", true);  // a second change sets nothing more aside
    EXPECT_TRUE(defaults.boolValue("prefs.menuPaws"));
    EXPECT_EQ(defaults.stringValue("prefs.lang"), c.read.value("prefs.lang", "auto"));
    // The one line comes from the read; neither change adds another, not even the one that moves
    // the file aside.
    EXPECT_EQ(log.lines().size(), c.logged.empty() ? 0u : 1u) << "nothing more is logged";

    const Node was = before.nodeAt(kPath);
    // A written file holds exactly the values read plus the change, so parts that did not parse,
    // such as "x" in the cut cases, are gone.
    if (c.written) {
      const auto text = files.contents(kPath);
      ASSERT_TRUE(text);
      EXPECT_EQ(Json::parse(*text), withChange(c.read));
    } else {
      // For fifos, devices and directories no write is attempted and the node at the path is
      // unchanged.
      EXPECT_EQ(files.count(FakeFileSystem::Op::writeFile), 0u);
      EXPECT_EQ(files.nodeAt(kPath), was) << "left as it is";
    }
    // A link stays the same link, and its file gets the text.
    EXPECT_EQ(files.linkTarget(kPath), before.linkTarget(kPath));
    if (!c.aside.empty()) {
      // When the path was a link, the damaged file that moved is the link's target, so that is the
      // node the aside copy must match.
      const std::string unreadable = before.linkTarget(kPath) ? kTarget : kPath;
      EXPECT_EQ(files.nodeAt(c.aside), before.nodeAt(unreadable));
      EXPECT_EQ(files.contents(c.aside), before.contents(unreadable));
    }
    // The older copy stays put; the new one took the next free name, .unreadable-2.
    if (c.name == std::string("an earlier unreadable copy is kept too")) {
      EXPECT_EQ(files.contents(kPath + ".unreadable"), "older");
    }
  }
}

// Whatever was read, a change writes a file the next start reads whole: within the size bound (keys
// the settings do not use are left out when they no longer fit) and no deeper than the read allowed.
TEST(JsonDefaults, TheWriterNeverWritesWhatItsReaderRefuses) {
  // Builds an object with prefs.sound false and an "other" array holding count copies of each,
  // joined by commas.
  auto numbers = [](const char* each, std::size_t count) {
    std::string text = R"({"prefs.sound": false, "other": [)";
    for (std::size_t i = 0; i < count; ++i) text += std::string(i ? "," : "") + each;
    return text + "]}";
  };
  struct Case {
    const char* name;
    std::string file;
    bool otherKept;
    std::string logged;  // at the change
  };
  const Case cases[] = {
      // Indented, each level of this would have added its depth in blanks.
      {"nested to the bound", R"({"prefs.sound": false, "other": )" + nested(JsonDefaults::kMaxDepth - 1) + "}", true, ""},
      // Indented, these would have written one number a line: 1.9 MB.
      {"many numbers", numbers("7", 300000), true, ""},
      // Written again, "1e5" is "100000.0": 0.8 MB read, 1.8 MB written.
      {"numbers that grow when written", numbers("1e5", 200000), false,
       "prefs: 1 keys the settings do not use are left out of " + kPath + " to keep it within 1048576 bytes, the first \"other\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every input fits the read bound, so any loss can only come from writing.
    ASSERT_LE(c.file.size(), JsonDefaults::kMaxBytes);
    FakeFileSystem files;
    files.setFile(kPath, c.file);
    test::LogCapture log;
    JsonDefaults defaults(files, kPath);
    defaults.registerDefaults({{"prefs.sound", true}, {"prefs.menuPaws", false}});
    EXPECT_FALSE(defaults.boolValue("prefs.sound"));
    EXPECT_TRUE(log.lines().empty());
    defaults.setBool("prefs.menuPaws", true);
    defaults.setBool("prefs.menuPaws", true);
    // Only the growing case logs, at the change, naming how many unused keys were dropped and the
    // first of them.
    EXPECT_EQ(log.lines(), c.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.logged});

    const std::string written = files.contents(kPath).value();
    // The written text fits the bound and, as the second instance shows, reads back with no log
    // line and both settings intact.
    EXPECT_LE(written.size(), JsonDefaults::kMaxBytes);
    EXPECT_EQ(Json::parse(written).contains("other"), c.otherKept);
    test::LogCapture again;
    JsonDefaults next(files, kPath);
    EXPECT_FALSE(next.boolValue("prefs.sound"));
    EXPECT_TRUE(next.boolValue("prefs.menuPaws"));
    EXPECT_TRUE(again.lines().empty()) << "the next start reads it whole";
  }
}

// After the first read only .defaults.json.Ab12Cd is gone; the copy with a one-character suffix
// and the file with another base name stay.
TEST(JsonDefaults, TheFirstUseRemovesLeftoversOfKilledWrites) {
  FakeFileSystem files;
  const std::string dir = "/home/user/.config/brindlow/";
  files.setFile(kPath, kKept);
  files.setFile(dir + ".defaults.json.Ab12Cd", "{\"half");
  files.setFile(dir + ".defaults.json.x", "kept");
  files.setFile(dir + ".save.json.Ab12Cd", "kept");
  JsonDefaults defaults(files, kPath);
  EXPECT_FALSE(defaults.boolValue("prefs.sound"));
  EXPECT_EQ(files.filesIn("/home/user/.config/brindlow"),
            (std::vector<std::string>{".defaults.json.x", ".save.json.Ab12Cd", "defaults.json"}));
}

TEST(JsonDefaults, AFileThatCannotBeSetAsideIsNotOverwritten) {
  FakeFileSystem files;
  files.setFile(kPath, kTrailingComma);
  test::LogCapture log;
  JsonDefaults defaults(files, kPath);
  EXPECT_FALSE(defaults.boolValue("prefs.sound"));
  // The next move fails, so the damaged file cannot be set aside at the first change.
  files.failNext(FakeFileSystem::Op::moveItem, "Permission denied");

  defaults.setBool("prefs.menuPaws", true);
  EXPECT_TRUE(defaults.boolValue("prefs.menuPaws"));
  EXPECT_EQ(files.contents(kPath), kTrailingComma);
  // Without the move no write happens, the value lives only in memory, and a second line after the
  // read's line tells why.
  EXPECT_EQ(files.count(FakeFileSystem::Op::writeFile), 0u);
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[1], "prefs: not saved, cannot set aside Permission denied");

  // The next change tries again, and writes only once the file is kept.
  defaults.setBool("prefs.resting", true);
  EXPECT_EQ(files.contents(kPath + ".unreadable"), kTrailingComma);
  // The written file carries the values read plus both changes, including the one made while
  // saving failed.
  EXPECT_EQ(Json::parse(files.contents(kPath).value()),
            (Json{{"prefs.sound", false}, {"prefs.lang", "ja"}, {"prefs.ground", "windows"}, {"prefs.menuPaws", true},
                  {"prefs.resting", true}}));
  // The retry succeeds without logging anything.
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST(JsonDefaults, AFailedWriteIsLoggedOnceAndTheValuesStay) {
  FakeFileSystem files;
  test::LogCapture log;
  // No file exists yet, so the values here come only from the setters.
  JsonDefaults defaults(files, kPath);
  files.failNext(FakeFileSystem::Op::writeFile, "No space left on device");
  defaults.setString("prefs.lang", "ko");
  files.failNext(FakeFileSystem::Op::writeFile, "No space left on device");
  defaults.setString("prefs.lang", "es");
  EXPECT_EQ(defaults.stringValue("prefs.lang"), "es");
  // Two failures in a row produce a single log line, and the value in memory follows the last
  // setter.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"prefs: not saved, No space left on device"});
  defaults.setBool("prefs.sound", false);
  // The first successful write carries both values set so far: lang es from the failed rounds and
  // sound false.
  EXPECT_EQ(Json::parse(files.contents(kPath).value()), (Json{{"prefs.lang", "es"}, {"prefs.sound", false}}));
}

}  // namespace
}  // namespace brindlow::platform
