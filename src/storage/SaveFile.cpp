#include "storage/SaveFile.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/Constants.h"
#include "platform/FileSystem.h"
#include "util/Json.h"
#include "util/Log.h"

namespace brindlow {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string joinPath(std::string base, std::string_view name) {
  if (base.empty() || base.back() != '/') base.push_back('/');
  base.append(name);
  return base;
}

bool isUtf8(const std::vector<uint8_t>& bytes) {
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    const uint8_t c = bytes[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    uint32_t cp = 0;
    uint32_t min = 0;
    if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07, min = 0x10000;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (bytes[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

// One JSON value that is an object, read as the page reads it (nothing after the value, not even NUL
// bytes; a lone surrogate escape stands for U+FFFD). Checked without building it: the parser accepts
// the whole text and its first significant character opens an object.
bool isJsonObject(const std::vector<uint8_t>& bytes) {
  std::string repaired;
  const std::optional<std::string_view> text =
      browserJsonText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), repaired);
  if (!text) return false;
  std::size_t i = 0;
  if (text->starts_with("\xEF\xBB\xBF")) i = 3;
  while (i < text->size() && ((*text)[i] == ' ' || (*text)[i] == '\t' || (*text)[i] == '\n' || (*text)[i] == '\r')) ++i;
  if (i == text->size() || (*text)[i] != '{') return false;
  return nlohmann::json::accept(*text);
}

}  // namespace

SaveFile::SaveFile(platform::FileSystem& fs) : fm_(fs) {
  std::string base;
  if (auto support = fm_.dataFolder(); support && !support->empty()) {
    base = *support;
  } else {
    base = joinPath(fm_.homeDirectory(), ".local/share");
  }
  dir_ = joinPath(base, "Brindlow");
  main_ = joinPath(dir_, "save.json");
  backup_ = joinPath(dir_, "save.json.bak");
}

SaveFile::Reading SaveFile::readValid(const std::string& path) {
  // The bound leaves room for a byte-order mark in front of a text at the limit.
  auto data = fm_.readFile(path, Limits::saveBytes + kByteOrderMark.size());
  if (!data) {
    // A missing file is the normal fresh start.
    if (fm_.kindOf(path) == platform::FileKind::missing) return {};
    return {std::nullopt, data.error()};
  }
  const auto& bytes = data.value();
  if (!isJsonObject(bytes)) return {std::nullopt, "not a JSON object: " + path};
  if (!isUtf8(bytes)) return {std::nullopt, "not UTF-8: " + path};
  std::string text(bytes.begin(), bytes.end());
  // JSON lets a reader skip the mark, and the page's JSON.parse does not.
  if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
  if (text.size() > Limits::saveBytes) return {std::nullopt, "over the size limit: " + path};
  return {std::move(text), {}};
}

std::string SaveFile::fateOf(const std::string& path, std::optional<std::string>& aside) {
  switch (fm_.kindOf(path)) {
    case platform::FileKind::regular:
      aside = fm_.asideName(path);
      if (!aside) return "; no free name to set it aside, so it stays and saves fail";
      return "; it is set aside as " + *aside + " before a save takes its place";
    case platform::FileKind::other:
      // A FIFO or a device holds nothing to keep.
      return path == main_ ? "; a save replaces it" : "; it is left as it is";
    default:
      return "; it is left as it is";
  }
}

std::optional<std::string> SaveFile::setAside(const std::string& path, const std::string& what,
                                              std::optional<std::string>& announced) {
  std::optional<std::string> name = announced;
  if (!name || fm_.kindOf(*name) != platform::FileKind::missing) name = fm_.asideName(path);
  if (!name) return "no free name to set aside " + path;
  if (auto r = fm_.moveItem(path, *name); !r) return r.error();
  if (name != announced) logError("save: " + what + ", set aside as " + *name);
  announced.reset();
  return std::nullopt;
}

std::optional<std::string> SaveFile::keepUnusableBackup() {
  if (backupChecked_) return std::nullopt;
  if (backupProblem_.empty()) {
    // Not read in this run: the main file was good. One look before the rotation removes it.
    Reading current = readValid(backup_);
    backupProblem_ = current.problem;
  }
  if (!backupProblem_.empty() && fm_.kindOf(backup_) == platform::FileKind::regular) {
    if (auto e = setAside(backup_, "backup unusable (" + backupProblem_ + ")", backupAside_)) return e;
  }
  backupProblem_.clear();
  backupChecked_ = true;
  return std::nullopt;
}

bool SaveFile::claimFolder() {
  if (auto r = fm_.createDirectories(dir_); !r) {
    logError("save: folder not locked, " + r.error());
    return true;
  }
  const auto lock = fm_.lockForProcessLifetime(joinPath(dir_, "instance.lock"));
  if (!lock) {
    logError("save: folder not locked, " + lock.error());
    return true;
  }
  return lock.value() == platform::LockState::held;
}

std::optional<SaveFile::ReadResult> SaveFile::read() {
  // A kill during a write leaves its temporary file; nothing else ever removes it.
  fm_.removeAtomicWriteLeftovers(main_);
  Reading mainRead = readValid(main_);
  mainBroken_ = !mainRead.text && mainRead.present();
  mainProblem_ = mainRead.problem;
  if (mainRead.text) return ReadResult{std::move(*mainRead.text), false};

  Reading backupRead = readValid(backup_);
  backupChecked_ = backupRead.text.has_value();
  backupProblem_ = backupRead.problem;
  // One line for each file, once per run: the page may say hello again.
  if (mainBroken_) {
    const std::string line = "save: main file unusable (" + mainProblem_ + ")" +
                             (backupRead.text ? ", using the backup" : "");
    warnOnce("save.main", line + fateOf(fm_.writtenPath(main_), mainAside_));
  } else if (backupRead.text) {
    warnOnce("save.main", "save: main file missing, using the backup");
  }
  if (!backupProblem_.empty()) {
    warnOnce("save.backup", "save: backup unusable (" + backupProblem_ + ")" + fateOf(backup_, backupAside_));
  }
  if (backupRead.text) return ReadResult{std::move(*backupRead.text), true};
  return std::nullopt;
}

SaveFile::WriteResult SaveFile::refuseOversized(std::size_t bytes) {
  // Named after the page's request: every save arrives through it.
  warnOnce("save.size", "save.write: over limit");
  return {false, bytes};
}

SaveFile::WriteResult SaveFile::write(std::string_view text) {
  const std::size_t bytes = text.size();
  if (bytes > Limits::saveBytes) return refuseOversized(bytes);
  auto failed = [bytes](const std::string& description) {
    logError("save: write failed " + description);
    return WriteResult{false, bytes};
  };
  if (auto r = fm_.createDirectories(dir_); !r) return failed(r.error());
  fm_.removeAtomicWriteLeftovers(main_);

  // Rotate only a main file that is valid right now. A main file never read in this run, or one holding
  // a text that was not an object, would otherwise replace the good backup, and a failed write after
  // that would leave nothing to recover.
  if (!mainBroken_ && fm_.fileExists(main_)) {
    Reading current = readValid(main_);
    if (current.text) {
      const platform::FileKind backupKind = fm_.kindOf(backup_);
      const bool backupIsFile = backupKind == platform::FileKind::regular || backupKind == platform::FileKind::missing;
      if (backupKind == platform::FileKind::regular) {
        if (auto e = keepUnusableBackup()) return failed(*e);
      }
      if (backupIsFile && fm_.writtenPath(main_) != main_) {
        // A save file the user linked elsewhere stays a link: the backup gets a copy of what it
        // leads to, and the new text goes through the link.
        const std::vector<uint8_t> copy(current.text->begin(), current.text->end());
        if (auto r = fm_.writeFileAtomically(backup_, copy); !r) {
          return failed(r.error());
        }
        backupChecked_ = true;
      } else if (backupIsFile) {
        if (fm_.kindOf(backup_) == platform::FileKind::regular) {
          if (auto r = fm_.removeItem(backup_); !r) return failed(r.error());
        }
        if (auto r = fm_.moveItem(main_, backup_); !r) return failed(r.error());
        backupChecked_ = true;
      } else {
        // A folder or a device there is the user's: it stays, and this write keeps no backup.
        warnOnce("save.backup", "save: backup is not a regular file, left as it is: " + backup_);
      }
    } else {
      mainBroken_ = true;
      mainProblem_ = current.problem;
    }
  }
  // What could not be read is kept, under a name of its own, before the new text takes its place.
  if (mainBroken_ && fm_.kindOf(main_) == platform::FileKind::regular) {
    if (auto e = setAside(fm_.writtenPath(main_), "main file unusable (" + mainProblem_ + ")", mainAside_)) {
      return failed(*e);
    }
  }

  if (auto r = fm_.writeFileAtomically(main_, std::vector<uint8_t>(text.begin(), text.end())); !r)
    return failed(r.error());
  mainBroken_ = false;
  return {true, bytes};
}

}  // namespace brindlow
