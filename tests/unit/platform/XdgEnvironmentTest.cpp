/*
 * Checks XdgEnvironment::fixes, which reads variables through a lookup callback and returns the
 * changes to make, each a name, a new value or nullopt to drop it, and a log message. fixesFor
 * turns a map into that lookup and counts calls to the password-database callback, so a test can
 * tell whether it was consulted.
 */
#include "platform/XdgEnvironment.h"

#include <gtest/gtest.h>

#include <map>

namespace brindlow::platform {
namespace {

using Env = std::map<std::string, std::string>;

std::vector<EnvironmentFix> fixesFor(const Env& env, std::optional<std::string> passwordHome, int* homeAsked = nullptr) {
  return XdgEnvironment::fixes(
      [&](const std::string& name) -> std::optional<std::string> {
        // An absent key reads as nullopt; an empty value is passed through, and the rows show
        // fixes treating it like unset.
        auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
      },
      [&] {
        if (homeAsked) ++*homeAsked;
        return passwordHome;
      });
}

TEST(XdgEnvironment, RelativeFoldersAreDroppedAndAMissingHomeComesFromThePasswordDatabase) {
  const std::string fromDb = "folders: HOME is ";
  struct Case {
    const char* name;
    Env env;
    std::optional<std::string> passwordHome;
    std::vector<EnvironmentFix> fixes;
  };
  const Env home = {{"HOME", "/home/u"}};
  // Adds a valid HOME so those rows test only the folders; map insert keeps a HOME the row already
  // has.
  auto with = [&](Env more) {
    more.insert(home.begin(), home.end());
    return more;
  };
  // An unset, empty or relative HOME is replaced by the database home when that is absolute,
  // otherwise by /, and the message names which of the three it was. A relative database home
  // counts as none. Relative folders are only dropped, never replaced.
  const std::vector<Case> cases = {
      {"absolute folders stay", with({{"XDG_CONFIG_HOME", "/c"}, {"XDG_DATA_HOME", "/d"}, {"XDG_RUNTIME_DIR", "/r"}}),
       "/home/db", {}},
      {"empty counts as unset", with({{"XDG_CONFIG_HOME", ""}}), "/home/db", {}},
      {"each relative folder is ignored",
       with({{"XDG_CONFIG_HOME", "rel/config"},
             {"XDG_DATA_HOME", "./data"},
             {"XDG_CACHE_HOME", "~/cache"},
             {"XDG_STATE_HOME", "state"},
             {"XDG_RUNTIME_DIR", "run"}}),
       "/home/db",
       {{"XDG_CONFIG_HOME", std::nullopt, "folders: XDG_CONFIG_HOME is not an absolute path, ignored: rel/config"},
        {"XDG_DATA_HOME", std::nullopt, "folders: XDG_DATA_HOME is not an absolute path, ignored: ./data"},
        {"XDG_CACHE_HOME", std::nullopt, "folders: XDG_CACHE_HOME is not an absolute path, ignored: ~/cache"},
        {"XDG_STATE_HOME", std::nullopt, "folders: XDG_STATE_HOME is not an absolute path, ignored: state"},
        {"XDG_RUNTIME_DIR", std::nullopt, "folders: XDG_RUNTIME_DIR is not an absolute path, ignored: run"}}},
      {"home unset", {}, "/home/db",
       {{"HOME", "/home/db", fromDb + "unset, using the home in the password database: /home/db"}}},
      {"home empty", {{"HOME", ""}}, "/home/db",
       {{"HOME", "/home/db", fromDb + "empty, using the home in the password database: /home/db"}}},
      {"home relative", {{"HOME", "."}}, "/home/db",
       {{"HOME", "/home/db", fromDb + "not an absolute path (.), using the home in the password database: /home/db"}}},
      {"no home anywhere", {{"HOME", ""}}, std::nullopt,
       {{"HOME", "/", fromDb + "empty and the password database names no home, using /"}}},
      {"a relative home in the database is no home", {}, "rel",
       {{"HOME", "/", fromDb + "unset and the password database names no home, using /"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fixesFor(c.env, c.passwordHome), c.fixes);
  }
}

// A usable HOME means no database call; a missing one means exactly one.
TEST(XdgEnvironment, ThePasswordDatabaseIsAskedOnlyWhenHomeWillNotDo) {
  int asked = 0;
  EXPECT_TRUE(fixesFor({{"HOME", "/home/u"}}, "/home/db", &asked).empty());
  EXPECT_EQ(asked, 0);
  fixesFor({}, "/home/db", &asked);
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace brindlow::platform
