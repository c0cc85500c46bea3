#include "platform/JsonDefaults.h"

#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "util/Log.h"

namespace brindlow::platform {

namespace {

using Json = nlohmann::json;

std::optional<DefaultsValue> fromJson(const Json& j) {
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number_integer()) return j.get<int64_t>();
  if (j.is_number_float()) return j.get<double>();
  if (j.is_string()) return j.get<std::string>();
  return std::nullopt;
}

// Builds a JSON value, adding each value to its parent only once it is complete. When the text breaks
// off, the top-level object holds exactly the members read to their end.
class SalvagingParser : public nlohmann::json_sax<Json> {
 public:
  std::optional<Json> whole;               // the value, when the whole text parsed
  std::optional<std::size_t> errorAt;      // the byte where it stopped parsing
  bool tooDeep = false;                    // it stopped at a value nested deeper than JsonDefaults::kMaxDepth
  // The members complete before the error, when the text opened an object.
  Json salvaged() const { return !open_.empty() && open_.front().value.is_object() ? open_.front().value : Json::object(); }

  bool null() override { return add(nullptr); }
  bool boolean(bool v) override { return add(v); }
  bool number_integer(number_integer_t v) override { return add(v); }
  bool number_unsigned(number_unsigned_t v) override { return add(v); }
  bool number_float(number_float_t v, const string_t&) override { return add(v); }
  bool string(string_t& v) override { return add(std::move(v)); }
  bool binary(binary_t& v) override { return add(Json::binary(std::move(v))); }
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(string_t& k) override {
    open_.back().key = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
    errorAt = position;
    return false;
  }

 private:
  struct Open {
    Json value;
    std::string key;
  };
  bool open(Json container) {
    // The parser keeps its own place without recursing; the values built here are copied and written
    // by code that does recurse, so their depth is bounded here.
    if (open_.size() >= JsonDefaults::kMaxDepth) {
      tooDeep = true;
      return false;
    }
    open_.push_back({std::move(container), {}});
    return true;
  }
  bool close() {
    Json done = std::move(open_.back().value);
    open_.pop_back();
    return add(std::move(done));
  }
  bool add(Json v) {
    if (open_.empty()) {
      whole = std::move(v);
    } else if (Open& parent = open_.back(); parent.value.is_object()) {
      parent.value[parent.key] = std::move(v);
    } else {
      parent.value.push_back(std::move(v));
    }
    return true;
  }
  std::vector<Open> open_;
};

}  // namespace

JsonDefaults::JsonDefaults(FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}

void JsonDefaults::load() const {
  if (std::exchange(loaded_, true)) return;
  // A kill during a write leaves its temporary file; nothing else ever removes it.
  files_.removeAtomicWriteLeftovers(path_);
  const auto bytes = files_.readFile(path_, kMaxBytes);
  std::string problem;
  if (bytes) {
    SalvagingParser parser;
    Json::sax_parse(bytes.value().begin(), bytes.value().end(), &parser);
    if (parser.whole && parser.whole->is_object()) {
      stored_ = std::move(*parser.whole);
      return;
    }
    stored_ = parser.salvaged();
    problem = parser.tooDeep   ? "nested deeper than " + std::to_string(kMaxDepth) + " levels"
              : parser.errorAt ? "syntax error at byte " + std::to_string(*parser.errorAt)
                               : "not a JSON object";
    problem += ": " + path_;
  } else {
    const FileKind kind = files_.kindOf(path_);
    if (kind == FileKind::missing) return;  // a fresh start
    problem = bytes.error();
    if (kind != FileKind::regular) {
      state_ = FileState::leftAlone;
      logError("prefs: unreadable, " + problem + "; it is left as it is and changes last until quit");
      return;
    }
  }
  state_ = FileState::setAsideFirst;
  logError("prefs: unreadable, " + problem + "; " + std::to_string(stored_.size()) +
           " values kept, the file is set aside as " + files_.asideName(files_.writtenPath(path_)).value_or("?") +
           " at the first change");
}

void JsonDefaults::registerDefaults(std::map<std::string, DefaultsValue> defaults) {
  for (auto& [key, value] : defaults) registered_.insert_or_assign(key, std::move(value));
}

std::optional<DefaultsValue> JsonDefaults::lookup(std::string_view key) const {
  load();
  if (auto it = stored_.find(key); it != stored_.end()) return fromJson(*it);
  if (auto it = registered_.find(key); it != registered_.end()) return it->second;
  return std::nullopt;
}

bool JsonDefaults::boolValue(std::string_view key) const {
  const auto value = lookup(key);
  return value && boolReading(*value);
}

std::optional<std::string> JsonDefaults::stringValue(std::string_view key) const {
  const auto value = lookup(key);
  if (!value) return std::nullopt;
  if (auto s = std::get_if<std::string>(&*value)) return *s;
  return std::nullopt;
}

void JsonDefaults::setBool(std::string_view key, bool value) {
  load();
  stored_[std::string(key)] = value;
  save();
}

void JsonDefaults::setString(std::string_view key, std::string_view value) {
  load();
  stored_[std::string(key)] = std::string(value);
  save();
}

void JsonDefaults::save() {
  if (state_ == FileState::leftAlone) return;
  // The settings API has no failure path; the values stay in memory for this run.
  auto notSaved = [this](const std::string& why) {
    if (!std::exchange(warned_, true)) logError("prefs: not saved, " + why);
  };
  if (state_ == FileState::setAsideFirst) {
    const std::string unreadable = files_.writtenPath(path_);
    const auto aside = files_.asideName(unreadable);
    if (!aside) return notSaved("no free name to set aside " + unreadable);
    if (auto r = files_.moveItem(unreadable, *aside); !r) return notSaved("cannot set aside " + r.error());
    state_ = FileState::readable;
  }
  const std::optional<std::string> text = this->text();
  if (!text) return notSaved("the settings would be over " + std::to_string(kMaxBytes) + " bytes");
  const auto slash = path_.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    if (auto r = files_.createDirectories(path_.substr(0, slash)); !r) return notSaved(r.error());
  }
  if (auto r = files_.writeFileAtomically(path_, std::vector<uint8_t>(text->begin(), text->end())); !r)
    notSaved(r.error());
}

std::optional<std::string> JsonDefaults::text() {
  // "{\n", then each member and ",\n" (one too many for the last), then "\n}\n".
  constexpr std::size_t kFrame = 5;
  constexpr std::size_t kSeparator = 2;
  std::vector<std::pair<std::string, bool>> members;  // the line, and whether a default is registered
  std::size_t size = kFrame;
  for (const auto& [key, value] : stored_.items()) {
    // Invalid UTF-8 in a value is written as U+FFFD rather than failing the whole file.
    std::string line = "  " + Json(key).dump(-1, ' ', false, Json::error_handler_t::replace) + ": " +
                       value.dump(-1, ' ', false, Json::error_handler_t::replace);
    const bool registered = registered_.find(key) != registered_.end();
    if (registered) size += line.size() + kSeparator;
    members.emplace_back(std::move(line), registered);
  }
  if (size > kMaxBytes) return std::nullopt;
  std::vector<std::string> leftOut;
  std::string text = "{\n";
  auto it = stored_.begin();
  for (auto& [line, registered] : members) {
    const std::string key = (it++).key();
    if (!registered) {
      if (size + line.size() + kSeparator > kMaxBytes) {
        leftOut.push_back(key);
        continue;
      }
      size += line.size() + kSeparator;
    }
    if (text.size() > 2) text += ",\n";
    text += line;
  }
  text = text.size() == 2 ? "{}\n" : text + "\n}\n";
  if (!leftOut.empty()) {
    for (const std::string& key : leftOut) stored_.erase(key);
    if (!std::exchange(warnedLeftOut_, true)) {
      logError("prefs: " + std::to_string(leftOut.size()) + " keys the settings do not use are left out of " +
               path_ + " to keep it within " + std::to_string(kMaxBytes) + " bytes, the first \"" + leftOut.front() + "\"");
    }
  }
  return text;
}

}  // namespace brindlow::platform
