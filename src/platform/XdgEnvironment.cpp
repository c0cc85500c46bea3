/*
 * Checks the XDG base-folder variables and HOME, builds a list of environment changes with their
 * log lines, and applies them with setenv and unsetenv. fixes() only reads through the lookups it
 * is given, so it can run on any environment. apply() feeds it getenv and the password-database
 * home, then performs the changes in list order.
 */
#include "platform/XdgEnvironment.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace brindlow::platform {

namespace {

constexpr std::array<const char*, 5> kFolderVariables{
    "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR",
};

// A path counts as absolute only when it starts with '/', so an empty string is not absolute.
bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

}  // namespace

std::optional<std::string> XdgEnvironment::passwordDatabaseHome() {
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::array<char, 4096> buffer{};
  // Reentrant lookup into a fixed 4096-byte buffer; a nonzero return, such as for a buffer that is
  // too small, or no entry for this uid gives nullopt.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  if (found->pw_dir == nullptr) return std::nullopt;
  return std::string(found->pw_dir);
}

std::vector<EnvironmentFix> XdgEnvironment::fixes(const Lookup& lookup, const HomeLookup& passwordHome) {
  std::vector<EnvironmentFix> out;
  for (const char* name : kFolderVariables) {
    const std::optional<std::string> value = lookup(name);
    // Empty counts as unset already.
    if (!value || value->empty() || isAbsolute(*value)) continue;
    // A nullopt value makes apply() unset the variable rather than set it.
    out.push_back({name, std::nullopt, std::string("folders: ") + name + " is not an absolute path, ignored: " + *value});
  }
  const std::optional<std::string> home = lookup("HOME");
  if (!home || !isAbsolute(*home)) {
    // Example: HOME="docs" gives was = "not an absolute path (docs)".
    const std::string was = !home ? "unset" : home->empty() ? "empty" : "not an absolute path (" + *home + ")";
    // passwordHome is called only here, so a valid HOME never touches the password database.
    if (const std::optional<std::string> known = passwordHome(); known && isAbsolute(*known)) {
      out.push_back({"HOME", known, "folders: HOME is " + was + ", using the home in the password database: " + *known});
    } else {
      out.push_back({"HOME", "/", "folders: HOME is " + was + " and the password database names no home, using /"});
    }
  }
  return out;
}

std::vector<std::string> XdgEnvironment::apply() {
  const Lookup lookup = [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  std::vector<std::string> lines;
  for (const EnvironmentFix& fix : fixes(lookup, &passwordDatabaseHome)) {
    if (fix.value) {
      ::setenv(fix.name.c_str(), fix.value->c_str(), 1);
    } else {
      ::unsetenv(fix.name.c_str());
    }
    lines.push_back(fix.line);
  }
  return lines;
}

}  // namespace brindlow::platform
