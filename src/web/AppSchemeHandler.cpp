/*
 * Answers requests on the app origin by mapping the URL path to a file under `root_` (the resource
 * directory plus "/web"). The file is read through FileSystem and sent with a 200 status, with the
 * Content-Type taken from its extension; any failure is answered with a 404. `resolve` checks
 * containment twice: lexically on the normalised path, then on canonical paths with links
 * resolved. A request for a directory serves the "index.html" inside it.
 */
#include "web/AppSchemeHandler.h"

#include <array>
#include <cstdlib>
#include <system_error>

#include "model/AppOrigin.h"
#include "platform/FileSystem.h"
#include "platform/MainLoop.h"
#include "platform/MainThread.h"
#include "util/Url.h"

namespace brindlow {
namespace fs = std::filesystem;
namespace {

// Served when the request path names a directory: for example, "/" becomes root/index.html.
constexpr std::string_view kIndex = "index.html";

struct MimeEntry {
  std::string_view extension;
  std::string_view type;
};

// Searched in order, with the first match ignoring ASCII case winning; an extension not listed
// falls back to application/octet-stream.
constexpr std::array<MimeEntry, 18> kMimeTable{{
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json; charset=utf-8"},
    {"map", "application/json; charset=utf-8"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"webp", "image/webp"},
    {"svg", "image/svg+xml"},
    {"woff2", "font/woff2"},
    {"woff", "font/woff"},
    {"mp3", "audio/mpeg"},
    {"ogg", "audio/ogg"},
    {"wav", "audio/wav"},
    {"wasm", "application/wasm"},
}};

// Lexical "." and ".." removal, with no trailing separator, like a standardised file URL.
std::string standardise(const std::string& path) {
  // For example, "/r/web/a/../../x/" becomes "/r/x". The loop's `size > 1` test keeps a lone "/"
  // intact.
  std::string s = fs::path(path).lexically_normal().generic_string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

bool isWithin(const std::string& path, const std::string& folder) {
  // The appended "/" stops a sibling such as "/r/webx" from counting as inside "/r/web".
  return path == folder || path.starts_with(folder + "/");
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

void answerNotFound(platform::SchemeTask& task) { task.respond(404, {{"Content-Type", "text/plain"}}, {}); }

}  // namespace

AppSchemeHandler::AppSchemeHandler(const platform::MainLoop& loop, platform::FileSystem& files,
                                   const std::optional<std::string>& resourceDirectory)
    : loop_(loop), files_(files) {
  // The root is standardised once, so its string form matches the standardised request paths it is
  // compared with in `resolve`.
  if (resourceDirectory && !resourceDirectory->empty()) root_ = fs::path(standardise(*resourceDirectory + "/web"));
}

std::string_view AppSchemeHandler::mimeType(std::string_view extension) {
  if (!extension.empty()) {
    for (const auto& entry : kMimeTable) {
      if (equalsIgnoringAsciiCase(entry.extension, extension)) return entry.type;
    }
  }
  return "application/octet-stream";
}

std::optional<fs::path> AppSchemeHandler::resolve(std::string_view requestPath) const {
  if (!root_) return std::nullopt;
  // A NUL would cut the name short at the system call, so a different file than the checked one opens.
  if (requestPath.find('\0') != std::string_view::npos) return std::nullopt;
  // The request path is taken relative to the root: "/img/a.png" becomes root + "/img/a.png".
  if (requestPath.starts_with('/')) requestPath.remove_prefix(1);
  const std::string rootPath = root_->generic_string();
  const std::string path = standardise(rootPath + "/" + std::string(requestPath));
  // A path such as "../../etc/x" normalises to a place outside the root and is refused here,
  // before the disk is consulted.
  if (!isWithin(path, rootPath)) return std::nullopt;
  std::error_code ec;
  // An error from `is_directory`, such as a missing path, counts as not a directory; the path then
  // goes on as a file, and the read later fails with a 404.
  const fs::path file = fs::is_directory(path, ec) ? fs::path(path) / kIndex : fs::path(path);
  // The same rule for where the path really leads: a link in the folder to a file outside it is not
  // served, one to a file inside it is.
  const fs::path realRoot = fs::canonical(*root_, ec);
  // A root that is missing or cannot be resolved refuses every request.
  if (ec) return std::nullopt;
  // `weakly_canonical` resolves links along the existing part of the path and keeps a missing tail
  // lexically, so a missing file passes here and fails at `readFile`.
  const fs::path real = fs::weakly_canonical(file, ec);
  if (ec || !isWithin(real.generic_string(), realRoot.generic_string())) return std::nullopt;
  // The path is returned as written, not its canonical form.
  return file;
}

void AppSchemeHandler::start(platform::SchemeTask& task) {
  platform::assertMainThread(loop_);
  const auto text = task.requestUrl();
  const auto url = text ? parseUrl(*text) : std::nullopt;
  // An unparseable URL or a host other than `AppOrigin::host` gets the same 404 as a missing file.
  if (!url || url->host != AppOrigin::host) return answerNotFound(task);
  const auto file = resolve(url->path);
  if (!file) return answerNotFound(task);
  // Directories, FIFOs, sockets and devices too.
  auto data = files_.readFile(file->string(), kMaxFileBytes);
  if (!data) return answerNotFound(task);

  // `extension()` includes the dot, so ".png" becomes "png"; a name without a dot gives an empty
  // string, which maps to octet-stream.
  std::string extension = file->extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  platform::HttpHeaders headers{
      {"Content-Type", std::string(mimeType(extension))},
      {"Content-Length", std::to_string(data.value().size())},
      {"Cache-Control", "no-cache"},
  };
  task.respond(200, std::move(headers), std::move(data.value()));
}

void AppSchemeHandler::stop(platform::SchemeTask&) {
  // Every task was answered inside start(), so none is still running.
  platform::assertMainThread(loop_);
}

}  // namespace brindlow
