/*
 * Tests the app scheme handler against a real temporary folder tree under res/web: what it serves,
 * what it refuses, and how it resolves paths and MIME types. SetUp builds a fresh tree and
 * TearDown removes it. fetch makes a new handler over res for every request, so no handler state
 * carries between cases. A served file must come back as a 200 with exactly Content-Type,
 * Content-Length and Cache-Control. Every refusal must be a 404 with only a text/plain type and an
 * empty body. Symbolic links are judged by where they lead.
 */
#include "web/AppSchemeHandler.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/PosixFileSystem.h"
#include "platform/fake/FakeMainLoop.h"
#include "platform/fake/FakeSchemeTask.h"

namespace brindlow {
namespace {

namespace fs = std::filesystem;
using fake::FakeSchemeTask;

// A real folder tree: <tmp>/res/web/... beside a sibling "webx" and a file outside the web folder.
class AppSchemeHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in the buffer it is given, so the string's own storage
    // is passed and then read back as the folder's path.
    std::string pattern = (fs::temp_directory_path() / "brindlow-scheme-XXXXXX").string();
    // An ASSERT in SetUp stops the test before any file is written when no folder could be made.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    tmp_ = pattern;
    res_ = tmp_ / "res";
    write("web/index.html", "<h1>pet</h1>");
    write("web/main.JS", "go()");
    write("web/empty.css", "");
    write("web/blob.xyz", "b");
    write("web/noext", "n");
    write("web/sub/index.html", "sub");
    // A folder with no index.html, so resolving it names a file that is not there.
    fs::create_directories(res_ / "web/bare");
    // webx begins with the same letters as web, so a containment check by plain string prefix
    // would accept it; several refusal cases reach for it.
    write("webx/secret.txt", "sibling");
    write("secret.txt", "outside");
  }
  void TearDown() override { fs::remove_all(tmp_); }

  void write(const std::string& rel, const std::string& text) {
    fs::create_directories((res_ / rel).parent_path());
    // Binary mode writes the text byte for byte, and Content-Length is compared with that byte
    // count.
    std::ofstream(res_ / rel, std::ios::binary) << text;
  }

  fake::SchemeResponse fetch(std::optional<std::string> url) {
    AppSchemeHandler handler(loop_, files_, res_.string());
    int responds = 0;
    auto response = FakeSchemeTask::fetch(handler, std::move(url), &responds);
    // Every request, refusals included, must be answered exactly once. EXPECT rather than ASSERT
    // lets the response still be returned and checked.
    EXPECT_EQ(responds, 1);
    return response;
  }

  fake::FakeMainLoop loop_;
  platform::PosixFileSystem files_;
  fs::path tmp_;
  fs::path res_;
};

TEST_F(AppSchemeHandlerTest, ServesFilesWithTheirTypes) {
  struct Case {
    const char* url;
    const char* type;
    const char* body;
  };
  // Cases: the root, with or without a slash, maps to index.html. Query and fragment are ignored.
  // A folder maps to its index.html. A ".." that stays inside web is normalised. %6D decodes to
  // "m". An upper-case extension still finds its type. An unknown or missing extension gets
  // octet-stream.
  const Case cases[] = {
      {"brindlow://app", "text/html; charset=utf-8", "<h1>pet</h1>"},
      {"brindlow://app/", "text/html; charset=utf-8", "<h1>pet</h1>"},
      {"brindlow://app/index.html?v=3#x", "text/html; charset=utf-8", "<h1>pet</h1>"},
      {"brindlow://app/sub", "text/html; charset=utf-8", "sub"},
      {"brindlow://app/sub/", "text/html; charset=utf-8", "sub"},
      {"brindlow://app/main.JS", "text/javascript; charset=utf-8", "go()"},
      {"brindlow://app/sub/../main.JS", "text/javascript; charset=utf-8", "go()"},
      {"brindlow://app/%6Dain.JS", "text/javascript; charset=utf-8", "go()"},
      {"brindlow://app/blob.xyz", "application/octet-stream", "b"},
      {"brindlow://app/noext", "application/octet-stream", "n"},
  };
  for (const auto& c : cases) {
    const auto r = fetch(c.url);
    EXPECT_EQ(r.status, 200) << c.url;
    // The header container is compared whole, so any extra header fails. Content-Length is the
    // body's size, for example "<h1>pet</h1>" gives "12".
    EXPECT_EQ(r.headers, (platform::HttpHeaders{{"Content-Type", c.type},
                                               {"Content-Length", std::to_string(std::string(c.body).size())},
                                               {"Cache-Control", "no-cache"}}))
        << c.url;
    EXPECT_EQ(r.bodyText(), c.body) << c.url;
  }
}

TEST_F(AppSchemeHandlerTest, EmptyFileIsServedWithLengthZero) {
  const auto r = fetch("brindlow://app/empty.css");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.header("Content-Length"), "0");
  EXPECT_TRUE(r.body.empty());
}

TEST_F(AppSchemeHandlerTest, RefusalsAreCompleteNotFoundExchanges) {
  // The pipe is made only here, so no other test finds a FIFO in the web folder.
  ASSERT_EQ(::mkfifo((res_ / "web/pipe").c_str(), 0600), 0);
  // Cases: no URL at all; a host that is not exactly lower-case "app"; no authority; a missing
  // file; a folder without index; a FIFO; plain and percent-encoded escapes to the parent or to
  // webx; an embedded NUL; and an invalid escape.
  const std::optional<std::string> urls[] = {
      std::nullopt,
      "brindlow://APP/index.html",
      "brindlow://App/index.html",
      "brindlow://other/index.html",
      "brindlow:/index.html",
      "brindlow://app/missing.js",
      "brindlow://app/bare",  // a folder without index.html
      "brindlow://app/pipe",  // a FIFO no one writes: answered at once
      "brindlow://app/../secret.txt",
      "brindlow://app/%2e%2e/secret.txt",
      "brindlow://app/..%2fsecret.txt",
      "brindlow://app/sub/../../secret.txt",
      "brindlow://app/../webx/secret.txt",
      "brindlow://app/..%2Fwebx%2Fsecret.txt",
      "brindlow://app/index.html%00.png",
      "brindlow://app/%zz",
  };
  for (const auto& url : urls) {
    const auto r = fetch(url);
    const char* shown = url ? url->c_str() : "(none)";
    EXPECT_EQ(r.status, 404) << shown;
    // Refusals carry no Content-Length, only the plain-text type.
    EXPECT_EQ(r.headers, (platform::HttpHeaders{{"Content-Type", "text/plain"}})) << shown;
    EXPECT_TRUE(r.body.empty()) << shown;
  }
}

// Links are judged by where they lead: out of the web folder is a 404, within it serves.
TEST_F(AppSchemeHandlerTest, LinksServeOnlyWhenTheyLeadInsideTheWebFolder) {
  const fs::path web = res_ / "web";
  fs::create_symlink("../secret.txt", web / "link-out");
  fs::create_symlink(tmp_ / "res" / "secret.txt", web / "link-absolute");
  fs::create_symlink("../webx", web / "link-folder-out");
  // An absolute target outside the tree, placed in a subfolder.
  fs::create_symlink("/etc/passwd", web / "sub" / "passwd");
  // A dangling link whose target would lie outside web.
  fs::create_symlink("../missing-outside", web / "link-dangling");
  fs::create_symlink("main.JS", web / "link-in");
  fs::create_symlink("../main.JS", web / "sub" / "link-up-in");
  // A folder link that stays inside, so a folder request through it still falls back to
  // index.html.
  fs::create_symlink("sub", web / "link-folder-in");
  const std::pair<const char*, int> cases[] = {
      {"brindlow://app/link-out", 404},          {"brindlow://app/link-absolute", 404},
      {"brindlow://app/link-folder-out/secret.txt", 404},
      {"brindlow://app/sub/passwd", 404},        {"brindlow://app/link-dangling", 404},
      {"brindlow://app/link-in", 200},           {"brindlow://app/sub/link-up-in", 200},
      {"brindlow://app/link-folder-in/", 200},   {"brindlow://app/link-folder-in/index.html", 200},
  };
  for (const auto& [url, status] : cases) EXPECT_EQ(fetch(url).status, status) << url;

  // A web folder that is itself a link (an installed or built tree) serves as before.
  fs::create_directories(tmp_ / "linked");
  // The resource folder's web entry is itself a link to the real web folder. Links are then judged
  // against the real folder: link-out still reaches res/secret.txt and stays refused.
  fs::create_symlink(web, tmp_ / "linked" / "web");
  AppSchemeHandler linked(loop_, files_, (tmp_ / "linked").string());
  EXPECT_EQ(FakeSchemeTask::fetch(linked, "brindlow://app/link-in").status, 200);
  EXPECT_EQ(FakeSchemeTask::fetch(linked, "brindlow://app/link-out").status, 404);
}

TEST_F(AppSchemeHandlerTest, WithoutResourceFolderEverythingIsNotFound) {
  // With no resource folder, resolve has no root and answers nothing for any path.
  AppSchemeHandler handler(loop_, files_, std::nullopt);
  EXPECT_EQ(handler.resolve("/index.html"), std::nullopt);
  EXPECT_EQ(FakeSchemeTask::fetch(handler, "brindlow://app/index.html").status, 404);
}

TEST_F(AppSchemeHandlerTest, ResolveStaysUnderTheWebFolder) {
  // The trailing slash on the resource path must not change the root, which the next assertion
  // checks.
  AppSchemeHandler handler(loop_, files_, res_.string() + "/");
  const fs::path web = res_ / "web";
  ASSERT_EQ(handler.root(), web);
  // resolve normalises without requiring the file to exist. /bare gains index.html because it is a
  // folder. Leading slashes collapse into web. /../web climbs out and back in to the root itself,
  // so it is allowed. /.. and /../web2 end outside and give nullopt.
  EXPECT_EQ(handler.resolve("/"), web / "index.html");
  EXPECT_EQ(handler.resolve("/bare"), web / "bare" / "index.html");
  EXPECT_EQ(handler.resolve("/a/./b/../c.png"), web / "a" / "c.png");  // need not exist
  EXPECT_EQ(handler.resolve("//etc/passwd"), web / "etc" / "passwd");
  EXPECT_EQ(handler.resolve("/.."), std::nullopt);
  EXPECT_EQ(handler.resolve("/../web"), web / "index.html");
  EXPECT_EQ(handler.resolve("/../web2/x"), std::nullopt);
}

// mimeType takes the extension without its dot and compares it in lower case. txt is absent from
// the table and, like an empty extension, falls back to octet-stream.
TEST(AppSchemeHandlerMime, TableByLowerCasedExtension) {
  const std::pair<const char*, const char*> table[] = {
      {"html", "text/html; charset=utf-8"},        {"HTM", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},    {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},          {"json", "application/json; charset=utf-8"},
      {"map", "application/json; charset=utf-8"},  {"png", "image/png"},
      {"jpg", "image/jpeg"},                       {"JPEG", "image/jpeg"},
      {"webp", "image/webp"},                      {"svg", "image/svg+xml"},
      {"woff2", "font/woff2"},                     {"woff", "font/woff"},
      {"mp3", "audio/mpeg"},                       {"ogg", "audio/ogg"},
      {"wav", "audio/wav"},                        {"wasm", "application/wasm"},
      {"txt", "application/octet-stream"},         {"", "application/octet-stream"},
  };
  for (const auto& [ext, type] : table) EXPECT_EQ(AppSchemeHandler::mimeType(ext), type) << ext;
}

}  // namespace
}  // namespace brindlow
