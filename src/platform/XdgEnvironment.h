#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brindlow::platform {

// One change to this process's environment: `value` set, or the variable removed when nullopt, and
// the line that says why.
struct EnvironmentFix {
  std::string name;
  std::optional<std::string> value;
  std::string line;
  bool operator==(const EnvironmentFix&) const = default;
};

// The base folders (config, data, cache, state, runtime) and the home, as the XDG Base Directory rules
// read them: a relative path in an XDG_*_HOME or XDG_RUNTIME_DIR is invalid and ignored, and a HOME that
// is unset, empty or relative gives way to the home in the password database. Left as they are, the
// toolkit would take such paths relative to the working folder. Fixing the environment once, before any
// library reads it, makes this program, its libraries and the helpers it starts agree on every folder.
class XdgEnvironment {
 public:
  using Lookup = std::function<std::optional<std::string>(const std::string& name)>;
  using HomeLookup = std::function<std::optional<std::string>()>;

  // The changes for an environment read through `lookup`; `passwordHome` gives the user's home in the
  // password database (nullopt when it has none), asked only when HOME will not do.
  static std::vector<EnvironmentFix> fixes(const Lookup& lookup, const HomeLookup& passwordHome);

  // Applies fixes() to this process; gives their lines, to be logged once the log is open. Call it
  // first thing, while this is the only thread.
  static std::vector<std::string> apply();

  // This user's home in the password database.
  static std::optional<std::string> passwordDatabaseHome();
};

}  // namespace brindlow::platform
