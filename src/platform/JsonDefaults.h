#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Defaults.h"

namespace brindlow::platform {

class FileSystem;

// Settings in one JSON object file, read at the first use and rewritten whole and atomically on every
// set, through a link (the file it leads to gets the text and the link stays). Registered defaults stay
// in memory. Keys of types the settings never use are kept as they are, while the file stays within
// kMaxBytes; the writer never writes what its reader would refuse: one member a line, each value
// compact, so a text grows with what it holds and never with how deep it nests.
//
// A file that does not read (broken, over kMaxBytes, nested deeper than kMaxDepth) gives one log line
// naming it, and every member that still reads is kept (those complete before the fault). Such a file is
// moved aside (FileSystem::asideName) before the first set replaces it. A folder, FIFO or device in its
// place is left as it is: nothing is written and the settings last until the program quits. Temporary
// files of writes killed midway are removed at the first use.
class JsonDefaults : public Defaults {
 public:
  // Far more than the settings ever take; a longer file is not read.
  static constexpr std::size_t kMaxBytes = 1 << 20;
  // Far deeper than settings ever nest; a deeper file is not read.
  static constexpr std::size_t kMaxDepth = 64;

  JsonDefaults(FileSystem& files, std::string path);

  void registerDefaults(std::map<std::string, DefaultsValue> defaults) override;
  bool boolValue(std::string_view key) const override;
  std::optional<std::string> stringValue(std::string_view key) const override;
  void setBool(std::string_view key, bool value) override;
  void setString(std::string_view key, std::string_view value) override;

 private:
  enum class FileState { readable, setAsideFirst, leftAlone };

  // At the first use rather than at creation: the log is not open yet when the platform is built.
  void load() const;
  std::optional<DefaultsValue> lookup(std::string_view key) const;
  void save();
  // The text of the stored values within kMaxBytes, leaving out keys no default is registered for
  // when they do not fit; nullopt when the registered ones alone do not.
  std::optional<std::string> text();

  FileSystem& files_;
  std::string path_;
  mutable bool loaded_ = false;
  mutable FileState state_ = FileState::readable;
  mutable nlohmann::json stored_ = nlohmann::json::object();
  std::map<std::string, DefaultsValue, std::less<>> registered_;
  bool warned_ = false;
  bool warnedLeftOut_ = false;
};

}  // namespace brindlow::platform
