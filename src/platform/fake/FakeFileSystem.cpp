/*
 * Simulates a file system in memory: folders live in a set of paths, every other node is an Item
 * keyed by path, and links are resolved lexically. Each operation logs a Call first, then consumes
 * a matching injected failure before it touches any state, so a failed call changes nothing but
 * still counts.
 */
#include "platform/fake/FakeFileSystem.h"

#include <algorithm>
#include <filesystem>

#include "platform/PosixFileSystem.h"

namespace brindlow::fake {

namespace {

using Done = platform::Result<void>;

// Purely textual: "/a/b" gives "/a", while "/a" and a path with no slash give "/"; a trailing
// slash is not stripped.
std::string parentOf(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string describe(std::string_view error, std::string_view path) { return std::string(error) + ": " + std::string(path); }

}  // namespace

void FakeFileSystem::failNext(Op op, std::string description, std::optional<std::string> path) {
  failures_.push_back({op, std::move(path), std::move(description)});
}

std::optional<std::string> FakeFileSystem::injected(Op op, std::string_view path) {
  // Consumes the first queued failure for this op whose path matches or is absent, so each
  // failNext spends exactly one call.
  auto it = std::find_if(failures_.begin(), failures_.end(),
                         [&](const Failure& f) { return f.op == op && (!f.path || *f.path == path); });
  if (it == failures_.end()) return std::nullopt;
  std::string description = it->description;
  failures_.erase(it);
  return description;
}

bool FakeFileSystem::parentExists(std::string_view path) const { return dirs_.count(parentOf(path)) != 0; }

void FakeFileSystem::addDirectories(std::string_view path) {
  // Walks up until it meets a known folder; "/" is always known, so the loop ends. With only "/",
  // "/a/b" adds "/a/b" and "/a".
  for (std::string p(path); dirs_.count(p) == 0; p = parentOf(p)) dirs_.insert(p);
}

void FakeFileSystem::setItem(std::string_view path, Item item) {
  addDirectories(parentOf(path));
  // One path is never both a folder and an item; subfolders under the old folder stay.
  dirs_.erase(std::string(path));
  items_.insert_or_assign(std::string(path), std::move(item));
}

std::string FakeFileSystem::followed(std::string_view path) const {
  std::string at(path);
  // Stops after 40 hops at whatever path it has reached, so a link loop ends.
  for (int hops = 0; hops < 40; ++hops) {
    auto it = items_.find(at);
    if (it == items_.end() || it->second.node != Node::symlink) return at;
    // A relative target resolves from the link's folder: a link /a/l pointing to ../b gives /b.
    const std::string& target = it->second.target;
    // Lexical: the fake has no links among the folders above.
    at = std::filesystem::path(target.starts_with('/') ? target : parentOf(at) + "/" + target).lexically_normal().string();
  }
  return at;
}

bool FakeFileSystem::fileExists(std::string_view path, bool* isDirectory) {
  const platform::FileKind kind = kindOf(path);
  if (isDirectory) *isDirectory = kind == platform::FileKind::directory;
  return kind != platform::FileKind::missing;
}

platform::FileKind FakeFileSystem::kindOf(std::string_view path) {
  const std::string at = followed(path);
  if (dirs_.count(at) != 0) return platform::FileKind::directory;
  auto it = items_.find(at);
  // A link still left after 40 hops, or one whose target is absent, counts as missing.
  if (it == items_.end() || it->second.node == Node::symlink) return platform::FileKind::missing;
  const Node node = it->second.node;
  return node == Node::file || node == Node::endlessFile ? platform::FileKind::regular : platform::FileKind::other;
}

platform::Result<std::vector<uint8_t>> FakeFileSystem::readFile(std::string_view path, std::size_t maxBytes) {
  using R = platform::Result<std::vector<uint8_t>>;
  calls_.push_back({Op::readFile, std::string(path), {}});
  if (auto e = injected(Op::readFile, path)) return R::failure(*e);
  const std::string at = followed(path);
  // Error texts name the path as given, not the followed one.
  if (dirs_.count(at) != 0) return R::failure(describe("Is a directory", path));
  auto it = items_.find(at);
  if (it == items_.end() || it->second.node == Node::symlink) return R::failure(describe("No such file or directory", path));
  switch (it->second.node) {
    case Node::file:
      if (it->second.unreadable) return R::failure(describe("Permission denied", path));
      // The limit is inclusive: exactly maxBytes of data reads successfully.
      if (it->second.data.size() > maxBytes) return R::failure(describe("File too large", path));
      return R::success(it->second.data);
    case Node::endlessFile:
      return R::failure(describe("File too large", path));
    // Reached by FIFOs and devices; links were turned away above.
    default:
      return R::failure(describe("Not a regular file", path));
  }
}

platform::Result<void> FakeFileSystem::createDirectories(std::string_view path) {
  calls_.push_back({Op::createDirectories, std::string(path), {}});
  if (auto e = injected(Op::createDirectories, path)) return Done::failure(*e);
  for (std::string p(path); p != "/"; p = parentOf(p)) {
    // Any ancestor below "/" that is an item, a link included, blocks creation with a bare "File
    // exists"; a file at /a makes createDirectories("/a/b") fail.
    if (items_.count(p) != 0) return Done::failure("File exists");
  }
  // Existing folders are no error; only the missing ones are added.
  addDirectories(path);
  return Done::success();
}

platform::Result<void> FakeFileSystem::removeItem(std::string_view path) {
  calls_.push_back({Op::removeItem, std::string(path), {}});
  if (auto e = injected(Op::removeItem, path)) return Done::failure(*e);
  // Folders are refused; a link itself is removed, not its target.
  if (dirs_.count(path) != 0) return Done::failure(describe("Is a directory", path));
  auto it = items_.find(path);
  if (it == items_.end()) return Done::failure(describe("No such file or directory", path));
  items_.erase(it);
  return Done::success();
}

void FakeFileSystem::removeAtomicWriteLeftovers(std::string_view path) {
  // Searches beside the file a write would reach, so it follows a link to that folder.
  const std::string target = writtenPath(path);
  const std::string dir = parentOf(target);
  const std::string name = target.substr(target.rfind('/') + 1);
  for (const std::string& file : filesIn(dir)) {
    // The lookup cannot miss, since filesIn listed this name from items_; only Node::file items
    // are removed, never links or FIFOs.
    const auto it = items_.find(dir + "/" + file);
    if (it->second.node == Node::file && platform::PosixFileSystem::isAtomicWriteTemp(file, name)) items_.erase(it);
  }
}

std::vector<std::string> FakeFileSystem::filesIn(std::string_view dir) const {
  std::vector<std::string> names;
  for (const auto& [path, item] : items_) {
    if (parentOf(path) == dir) names.push_back(path.substr(path.rfind('/') + 1));
  }
  return names;
}

platform::Result<void> FakeFileSystem::moveItem(std::string_view from, std::string_view to) {
  calls_.push_back({Op::moveItem, std::string(from), std::string(to)});
  if (auto e = injected(Op::moveItem, from)) return Done::failure(*e);
  auto it = items_.find(from);
  if (it == items_.end()) return Done::failure(describe("No such file or directory", from));
  // An existing target of any kind is refused, and the error names the source.
  if (dirs_.count(to) != 0 || items_.count(to) != 0) return Done::failure(describe("File exists", from));
  if (!parentExists(to)) return Done::failure(describe("No such file or directory", from));
  // The whole Item moves, so an unreadable file stays unreadable and a link keeps its target text.
  Item item = std::move(it->second);
  items_.erase(it);
  items_.emplace(std::string(to), std::move(item));
  return Done::success();
}

std::string FakeFileSystem::writtenPath(std::string_view path) {
  const std::string at = followed(path);
  const platform::FileKind kind = kindOf(at);
  // Regular or missing targets are written through the link; otherwise the given path is returned,
  // so writing at a link to a FIFO replaces the link with a file.
  return kind == platform::FileKind::regular || kind == platform::FileKind::missing ? at : std::string(path);
}

platform::Result<void> FakeFileSystem::writeFileAtomically(std::string_view path, const std::vector<uint8_t>& data) {
  calls_.push_back({Op::writeFile, std::string(path), {}});
  if (auto e = injected(Op::writeFile, path)) return Done::failure(*e);
  const std::string target = writtenPath(path);
  if (!parentExists(target)) return Done::failure(describe("No such file or directory", target));
  if (dirs_.count(target) != 0) return Done::failure(describe("Is a directory", target));
  // The fresh Item clears unreadable, so writing makes such a file readable.
  items_.insert_or_assign(target, Item{Node::file, data, {}});
  return Done::success();
}

platform::Result<platform::LockState> FakeFileSystem::lockForProcessLifetime(std::string_view path) {
  using R = platform::Result<platform::LockState>;
  calls_.push_back({Op::lock, std::string(path), {}});
  if (auto e = injected(Op::lock, path)) return R::failure(*e);
  if (!parentExists(path)) return R::failure(describe("No such file or directory", path));
  // The lock file is created empty when it is absent, even when another process holds the lock.
  if (items_.count(path) == 0) items_.emplace(std::string(path), Item{});
  // A path held elsewhere is not added to locks_.
  if (lockedElsewhere.count(path) != 0) return R::success(platform::LockState::heldElsewhere);
  locks_.insert(std::string(path));
  return R::success(platform::LockState::held);
}

void FakeFileSystem::setFile(std::string_view path, std::string_view contents) {
  setFile(path, std::vector<uint8_t>(contents.begin(), contents.end()));
}

void FakeFileSystem::setFile(std::string_view path, std::vector<uint8_t> contents) {
  setItem(path, Item{Node::file, std::move(contents), {}});
}

void FakeFileSystem::setDirectory(std::string_view path) {
  items_.erase(std::string(path));
  addDirectories(path);
}

void FakeFileSystem::setFifo(std::string_view path) { setItem(path, Item{Node::fifo, {}, {}}); }
void FakeFileSystem::setDevice(std::string_view path) { setItem(path, Item{Node::device, {}, {}}); }
void FakeFileSystem::setEndlessFile(std::string_view path) { setItem(path, Item{Node::endlessFile, {}, {}}); }
void FakeFileSystem::setUnreadable(std::string_view path, std::string_view contents) {
  setItem(path, Item{Node::file, std::vector<uint8_t>(contents.begin(), contents.end()), {}, true});
}

void FakeFileSystem::setSymlink(std::string_view path, std::string_view target) {
  setItem(path, Item{Node::symlink, {}, std::string(target)});
}

std::optional<std::string> FakeFileSystem::contents(std::string_view path) const {
  // Follows links, but gives nothing for FIFOs, devices and endless files; unreadable is ignored.
  auto it = items_.find(followed(path));
  if (it == items_.end() || it->second.node != Node::file) return std::nullopt;
  return std::string(it->second.data.begin(), it->second.data.end());
}

FakeFileSystem::Node FakeFileSystem::nodeAt(std::string_view path) const {
  // Links are not followed here.
  if (dirs_.count(path) != 0) return Node::directory;
  auto it = items_.find(path);
  return it == items_.end() ? Node::none : it->second.node;
}

std::optional<std::string> FakeFileSystem::linkTarget(std::string_view path) const {
  auto it = items_.find(path);
  if (it == items_.end() || it->second.node != Node::symlink) return std::nullopt;
  return it->second.target;
}

size_t FakeFileSystem::count(Op op) const {
  return static_cast<size_t>(std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.op == op; }));
}

}  // namespace brindlow::fake
