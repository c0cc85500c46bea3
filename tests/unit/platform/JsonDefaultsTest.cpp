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

const std::string kPath = "/home/user/.config/brindlow/defaults.json";
const std::string kTarget = "/home/user/dotfiles/defaults.json";
const std::string kKept = R"({"prefs.sound": false, "prefs.lang": "ja", "prefs.ground": "windows"})";
const std::string kTrailingComma = R"({"prefs.sound": false, "prefs.lang": "ja", "prefs.ground": "windows",})";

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
  const Json three = Json::parse(kKept);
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem files;
    c.make(files);
    FakeFileSystem before = files;
    test::LogCapture log;
    JsonDefaults defaults(files, kPath);
    defaults.registerDefaults({{"prefs.sound", true}, {"prefs.lang", std::string("auto")}, {"prefs.menuPaws", false}});

    EXPECT_EQ(defaults.boolValue("prefs.sound"), c.read.value("prefs.sound", true));
    EXPECT_EQ(defaults.stringValue("prefs.lang"), c.read.value("prefs.lang", "auto"));
    EXPECT_EQ(defaults.stringValue("prefs.ground"), c.read.contains("prefs.ground") ? std::optional<std::string>("windows") : std::nullopt);
    EXPECT_EQ(log.lines(), c.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.logged});

    defaults.setBool("prefs.menuPaws", true);
    defaults.setBool("prefs.menuPaws", true);  // a second change sets nothing more aside
    EXPECT_TRUE(defaults.boolValue("prefs.menuPaws"));
    EXPECT_EQ(defaults.stringValue("prefs.lang"), c.read.value("prefs.lang", "auto"));
    EXPECT_EQ(log.lines().size(), c.logged.empty() ? 0u : 1u) << "nothing more is logged";

    const Node was = before.nodeAt(kPath);
    if (c.written) {
      const auto text = files.contents(kPath);
      ASSERT_TRUE(text);
      EXPECT_EQ(Json::parse(*text), withChange(c.read));
    } else {
      EXPECT_EQ(files.count(FakeFileSystem::Op::writeFile), 0u);
      EXPECT_EQ(files.nodeAt(kPath), was) << "left as it is";
    }
    // A link stays the same link, and its file gets the text.
    EXPECT_EQ(files.linkTarget(kPath), before.linkTarget(kPath));
    if (!c.aside.empty()) {
      const std::string unreadable = before.linkTarget(kPath) ? kTarget : kPath;
      EXPECT_EQ(files.nodeAt(c.aside), before.nodeAt(unreadable));
      EXPECT_EQ(files.contents(c.aside), before.contents(unreadable));
    }
    if (c.name == std::string("an earlier unreadable copy is kept too")) {
      EXPECT_EQ(files.contents(kPath + ".unreadable"), "older");
    }
  }
}

TEST(JsonDefaults, AFileThatCannotBeSetAsideIsNotOverwritten) {
  FakeFileSystem files;
  files.setFile(kPath, kTrailingComma);
  test::LogCapture log;
  JsonDefaults defaults(files, kPath);
  EXPECT_FALSE(defaults.boolValue("prefs.sound"));
  files.failNext(FakeFileSystem::Op::moveItem, "Permission denied");

  defaults.setBool("prefs.menuPaws", true);
  EXPECT_TRUE(defaults.boolValue("prefs.menuPaws"));
  EXPECT_EQ(files.contents(kPath), kTrailingComma);
  EXPECT_EQ(files.count(FakeFileSystem::Op::writeFile), 0u);
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[1], "prefs: not saved, cannot set aside Permission denied");

  // The next change tries again, and writes only once the file is kept.
  defaults.setBool("prefs.resting", true);
  EXPECT_EQ(files.contents(kPath + ".unreadable"), kTrailingComma);
  EXPECT_EQ(Json::parse(files.contents(kPath).value()),
            (Json{{"prefs.sound", false}, {"prefs.lang", "ja"}, {"prefs.ground", "windows"}, {"prefs.menuPaws", true},
                  {"prefs.resting", true}}));
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST(JsonDefaults, AFailedWriteIsLoggedOnceAndTheValuesStay) {
  FakeFileSystem files;
  test::LogCapture log;
  JsonDefaults defaults(files, kPath);
  files.failNext(FakeFileSystem::Op::writeFile, "No space left on device");
  defaults.setString("prefs.lang", "ko");
  files.failNext(FakeFileSystem::Op::writeFile, "No space left on device");
  defaults.setString("prefs.lang", "es");
  EXPECT_EQ(defaults.stringValue("prefs.lang"), "es");
  EXPECT_EQ(log.lines(), std::vector<std::string>{"prefs: not saved, No space left on device"});
  defaults.setBool("prefs.sound", false);
  EXPECT_EQ(Json::parse(files.contents(kPath).value()), (Json{{"prefs.lang", "es"}, {"prefs.sound", false}}));
}

}  // namespace
}  // namespace brindlow::platform
