/*
 * Tests the app-information services: choosing the interface language from the preferred list,
 * reading version texts from bundle info, loading the link table from a bundled JSON resource, and
 * the update check that activates the application and opens a store URL. Each test builds fakes
 * for resources, files, locale and workspace and inspects what they recorded: lookups, reads,
 * opened URLs and log lines.
 */
#include "services/AppInfo.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/fake/FakeApplication.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeLocale.h"
#include "platform/fake/FakeResources.h"
#include "platform/fake/FakeWorkspace.h"
#include "support/LogCapture.h"

namespace brindlow {
namespace {

TEST(AppInfo, DetectLangTakesTheFirstKnownPrimarySubtag) {
  struct Case {
    std::vector<std::string> languages;
    Lang expected;
  };
  // Entries are split on hyphens, empty pieces dropped, and the first piece compared ignoring
  // case; the first entry with a known subtag wins, with en as the fallback. An underscore does
  // not split, so en_US matches nothing and ko wins the pair.
  const std::vector<Case> cases = {
      {{"pt-BR", "en"}, Lang::pt},
      {{"zh-Hans-CN", "ja-JP"}, Lang::ja},
      {{"EN-gb"}, Lang::en},
      {{"en_US", "ko-KR"}, Lang::ko},  // the underscore joins the region to the first piece
      {{"en_US"}, Lang::en},           // no match at all: the fallback
      {{"--es--MX"}, Lang::es},        // empty pieces are dropped
      {{"", "-", "ja"}, Lang::ja},
      {{}, Lang::en},
  };
  for (const Case& c : cases) {
    fake::FakeLocale locale;
    locale.setPreferredLanguages(c.languages);
    EXPECT_EQ(detectLang(locale), c.expected) << testing::PrintToString(c.languages);
  }
}

// A missing key gives "0", and so does a value that is not text: the number 57 reads as "0" until
// stored as the string "57".
TEST(AppInfo, VersionAndBuildAreTextsOrZero) {
  fake::FakeResources resources;
  EXPECT_EQ(appVersion(resources), "0");
  EXPECT_EQ(appBuild(resources), "0");
  resources.setInfoValue("CFBundleShortVersionString", "1.4.2");
  resources.setInfoValue("CFBundleVersion", 57);
  EXPECT_EQ(appVersion(resources), "1.4.2");
  EXPECT_EQ(appBuild(resources), "0");
  resources.setInfoValue("CFBundleVersion", "57");
  EXPECT_EQ(appBuild(resources), "57");
}

class LinkTableTest : public testing::Test {
 protected:
  void setLinks(const std::string& contents) {
    resources.setResource("links.json", "/res/links.json");
    files.setFile("/res/links.json", contents);
  }
  // Every table gets the same fixed input-settings link, served for its id whatever the file
  // holds.
  LinkTable table() { return LinkTable(resources, files, "settings://privacy/input"); }

  fake::FakeResources resources;
  fake::FakeFileSystem files;
};

TEST_F(LinkTableTest, OnlyHttpsTextValuesBecomeLinks) {
  setLinks(R"({"support": "https://example.com/help?topic=pet#top",
               "privacy": "http://example.com/privacy",
               "terms": 42})");
  LinkTable links = table();
  EXPECT_EQ(links.url(LinkId::support), "https://example.com/help?topic=pet#top");
  EXPECT_EQ(links.url(LinkId::privacy), std::nullopt);
  EXPECT_EQ(links.url(LinkId::terms), std::nullopt);
  EXPECT_EQ(links.url(LinkId::inputSettings), "settings://privacy/input");
}

TEST_F(LinkTableTest, SchemeMustBeExactlyHttpsAndTheValueAUrl) {
  // The value must begin with the lower-case https scheme and parse as a URL: spaces, a bad
  // percent escape, scheme-relative or leading-slash values are refused, while a valid escape like
  // %20 is kept as written.
  const std::vector<std::string> rejected = {
      "HTTPS://example.com/privacy", "Https://example.com", "example.com/privacy", "//example.com/x",
      "https://exa mple.com",        "https://example.com/%zz", "",            "ftp://example.com",
      "/https://example.com",
  };
  for (const std::string& value : rejected) {
    setLinks(nlohmann::json{{"privacy", value}}.dump());
    EXPECT_EQ(table().url(LinkId::privacy), std::nullopt) << value;
  }
  setLinks(R"({"privacy": "https://example.com/a%20b"})");
  EXPECT_EQ(table().url(LinkId::privacy), "https://example.com/a%20b");
}

TEST_F(LinkTableTest, UnreadableTablesAreEmpty) {
  // Anything but a complete JSON object in valid UTF-8 gives an empty table, yet the fixed link is
  // still served.
  const std::vector<std::string> bad = {
      R"({"support": "https://example.com/help")",  // cut short
      R"(["https://example.com/help"])",
      R"("https://example.com/help")",  // a fragment, not an object
      "",
      "{\"support\": \"https://example.com/\xff\"}",  // not UTF-8
  };
  for (const std::string& contents : bad) {
    setLinks(contents);
    LinkTable links = table();
    EXPECT_EQ(links.url(LinkId::support), std::nullopt) << contents;
    EXPECT_EQ(links.url(LinkId::inputSettings), "settings://privacy/input");
  }
}

// Each table looks its resource up once: if it is missing then, the table stays empty and the file
// is never read; a table that loaded keeps its contents after the file changes, with one read in
// all.
TEST_F(LinkTableTest, LoadedOnceEvenWhenMissing) {
  LinkTable links = table();
  EXPECT_EQ(links.url(LinkId::support), std::nullopt);
  setLinks(R"({"support": "https://example.com/help"})");  // appears later in the run
  EXPECT_EQ(links.url(LinkId::support), std::nullopt);
  EXPECT_EQ(links.url(LinkId::terms), std::nullopt);
  EXPECT_EQ(resources.lookups().size(), 1u);
  EXPECT_EQ(files.count(fake::FakeFileSystem::Op::readFile), 0u);

  LinkTable loaded = table();
  EXPECT_EQ(loaded.url(LinkId::support), "https://example.com/help");
  files.setFile("/res/links.json", "{}");
  EXPECT_EQ(loaded.url(LinkId::support), "https://example.com/help");
  EXPECT_EQ(files.count(fake::FakeFileSystem::Op::readFile), 1u);
}

TEST(AppInfo, BundledLinksAreHttps) {
  fake::FakeResources resources;
  fake::FakeFileSystem files;
  // Reads the real bundled file from the source tree so the shipped links themselves are checked.
  FILE* f = std::fopen(BRINDLOW_SOURCE_RESOURCES "/links.json", "rb");
  ASSERT_NE(f, nullptr);
  std::string contents;
  char buf[512];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) contents.append(buf, n);
  std::fclose(f);
  files.setFile("/res/links.json", contents);
  resources.setResource("links.json", "/res/links.json");
  // With no fixed link, inputSettings has no URL.
  LinkTable links(resources, files, std::nullopt);
  for (LinkId id : {LinkId::support, LinkId::privacy, LinkId::terms}) {
    EXPECT_TRUE(links.url(id).has_value()) << rawValue(id);
  }
  EXPECT_EQ(links.url(LinkId::inputSettings), std::nullopt);
}

// Each check creates the controller on first use only, activates the application and opens the
// store URL built from the id; without an id it still activates but opens nothing and logs
// nothing.
TEST(AppInfo, UpdateCheckCreatesTheControllerOnceAndHandsOffToTheSoftwareCentre) {
  test::LogCapture log;
  fake::FakeMainLoop loop;
  fake::FakeApplication application(loop);
  fake::FakeWorkspace workspace;
  Updater updater(application, workspace, "org.example.brindlow");
  EXPECT_FALSE(updater.hasController());
  updater.checkForUpdates();
  updater.checkForUpdates();
  EXPECT_TRUE(updater.hasController());
  EXPECT_EQ(application.activations(), 2);
  EXPECT_EQ(workspace.openedUrls(),
            (std::vector<std::string>{"appstream://org.example.brindlow", "appstream://org.example.brindlow"}));

  Updater anonymous(application, workspace, std::nullopt);
  anonymous.checkForUpdates();
  EXPECT_EQ(workspace.openedUrls().size(), 2u);  // no id, nothing to hand off
  EXPECT_EQ(application.activations(), 3);
  EXPECT_TRUE(log.lines().empty());
}

// When the workspace cannot open the URL, a line is logged on every check, not once per run.
TEST(AppInfo, UpdateCheckThatNothingHandlesSaysSoEachTime) {
  test::LogCapture log;
  fake::FakeMainLoop loop;
  fake::FakeApplication application(loop);
  fake::FakeWorkspace workspace;
  workspace.setOpenUrlResult(false);
  Updater updater(application, workspace, "org.example.brindlow");
  updater.checkForUpdates();
  updater.checkForUpdates();
  EXPECT_EQ(log.lines(), (std::vector<std::string>(2, "update: no program opens appstream://org.example.brindlow")));
}

}  // namespace
}  // namespace brindlow
