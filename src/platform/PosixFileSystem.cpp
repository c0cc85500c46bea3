#include "platform/PosixFileSystem.h"

#include "platform/XdgEnvironment.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace brindlow::platform {

namespace {

using Done = Result<void>;

constexpr const char* kNotRegular = "Not a regular file";

std::string describe(int error, std::string_view path) {
  return std::generic_category().message(error) + ": " + std::string(path);
}

std::string parentOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, so that a failing close is seen.
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

bool writeAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

PosixFileSystem::PosixFileSystem(std::optional<std::string> dataDirectory) : dataDirectory_(std::move(dataDirectory)) {}

std::optional<std::string> PosixFileSystem::dataFolder() {
  if (dataDirectory_) return dataDirectory_;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg);
  return std::nullopt;
}

std::string PosixFileSystem::homeDirectory() {
  // A relative home would put the user's files under whatever folder the program started in.
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  const std::optional<std::string> known = XdgEnvironment::passwordDatabaseHome();
  return known && known->starts_with('/') ? *known : "/";
}

bool PosixFileSystem::fileExists(std::string_view path, bool* isDirectory) {
  struct stat st {};
  const bool exists = ::stat(std::string(path).c_str(), &st) == 0;
  if (isDirectory) *isDirectory = exists && S_ISDIR(st.st_mode);
  return exists;
}

FileKind PosixFileSystem::kindOf(std::string_view path) {
  struct stat st {};
  if (::stat(std::string(path).c_str(), &st) != 0) return FileKind::missing;
  if (S_ISREG(st.st_mode)) return FileKind::regular;
  if (S_ISDIR(st.st_mode)) return FileKind::directory;
  return FileKind::other;
}

Result<std::vector<uint8_t>> PosixFileSystem::readFile(std::string_view path, std::size_t maxBytes) {
  using R = Result<std::vector<uint8_t>>;
  const std::string p(path);
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  Fd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return R::failure(describe(errno, path));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return R::failure(describe(errno, path));
  if (S_ISDIR(st.st_mode)) return R::failure(describe(EISDIR, path));
  if (!S_ISREG(st.st_mode)) return R::failure(std::string(kNotRegular) + ": " + p);
  std::vector<uint8_t> data;
  uint8_t chunk[65536];
  // One byte past the bound tells a longer file, or one that grows while it is read, from one that fits.
  for (;;) {
    const std::size_t left = maxBytes - data.size();
    const ssize_t n = ::read(fd.get(), chunk, left < sizeof chunk ? left + 1 : sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return R::failure(describe(errno, path));
    }
    if (n == 0) break;
    data.insert(data.end(), chunk, chunk + n);
    if (data.size() > maxBytes) return R::failure(describe(EFBIG, path));
  }
  return R::success(std::move(data));
}

Result<void> PosixFileSystem::createDirectories(std::string_view path) {
  const std::string p(path);
  for (size_t pos = 1; pos <= p.size(); ++pos) {
    if (pos != p.size() && p[pos] != '/') continue;
    const std::string part = p.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return Done::failure(describe(errno, part));
  }
  bool dir = false;
  if (!fileExists(p, &dir) || !dir) return Done::failure(describe(ENOTDIR, p));
  return Done::success();
}

Result<void> PosixFileSystem::removeItem(std::string_view path) {
  // unlink refuses a folder (EISDIR): a folder here is the user's, never ours to empty.
  if (::unlink(std::string(path).c_str()) != 0) return Done::failure(describe(errno, path));
  return Done::success();
}

Result<void> PosixFileSystem::moveItem(std::string_view from, std::string_view to) {
  const std::string f(from);
  const std::string t(to);
  if (::renameat2(AT_FDCWD, f.c_str(), AT_FDCWD, t.c_str(), RENAME_NOREPLACE) == 0) return Done::success();
  if (errno != EINVAL && errno != ENOSYS) return Done::failure(describe(errno, from));
  // The file system cannot rename without replacing: a hard link refuses an existing target too.
  if (::link(f.c_str(), t.c_str()) != 0) return Done::failure(describe(errno, from));
  if (::unlink(f.c_str()) != 0) {
    const int error = errno;
    ::unlink(t.c_str());
    return Done::failure(describe(error, from));
  }
  return Done::success();
}

std::string PosixFileSystem::writtenPath(std::string_view path) {
  std::string at(path);
  // As many links as the kernel follows in one lookup.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      const FileKind kind = kindOf(at);
      return kind == FileKind::regular || kind == FileKind::missing ? at : std::string(path);
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(at.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return std::string(path);
    link.resize(static_cast<std::size_t>(n));
    at = link.front() == '/' ? link : parentOf(at) + "/" + link;
  }
  return std::string(path);
}

Result<void> PosixFileSystem::writeFileAtomically(std::string_view path, const std::vector<uint8_t>& data) {
  const std::string target = writtenPath(path);
  const std::string dir = parentOf(target);
  // The name isAtomicWriteTemp knows.
  std::string temp = dir + "/." + target.substr(target.rfind('/') + 1) + ".XXXXXX";
  Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) return Done::failure(describe(errno, target));
  auto fail = [&](int error) {
    ::unlink(temp.c_str());
    return Done::failure(describe(error, target));
  };
  if (!writeAll(fd.get(), data.data(), data.size())) return fail(errno);
  if (::fsync(fd.get()) != 0) return fail(errno);
  if (fd.close() != 0) return fail(errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
  // The new contents are in place once renamed; syncing the folder only makes the rename survive a
  // power cut, so a failure here is not reported as a failed write.
  Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.get() >= 0) ::fsync(dirFd.get());
  return Done::success();
}

void PosixFileSystem::removeAtomicWriteLeftovers(std::string_view path) {
  // Where writeFileAtomically puts them: beside the file a link leads to.
  const std::string target = writtenPath(path);
  const std::string name = target.substr(target.rfind('/') + 1);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(parentOf(target), ec), end; !ec && it != end; it.increment(ec)) {
    // Only plain files: a folder or a link of that name is not one of ours.
    if (isAtomicWriteTemp(it->path().filename().native(), name) && it->is_regular_file(ec) && !it->is_symlink(ec)) {
      ::unlink(it->path().c_str());
    }
  }
}

Result<LockState> PosixFileSystem::lockForProcessLifetime(std::string_view path) {
  using R = Result<LockState>;
  const std::string p(path);
  int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    const int refused = errno;
    // A lock file left by an earlier run in a folder that is read-only now still locks.
    fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // Without one, what is wrong is the folder, not a missing file.
    if (fd < 0 && errno == ENOENT) return R::failure("read-only folder (" + describe(refused, parentOf(p)) + ")");
  }
  if (fd < 0) return R::failure(describe(errno, path));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return R::success(LockState::heldElsewhere);
    return R::failure(describe(error, path));
  }
  // Kept open on purpose: the lock lives as long as the descriptor, and close-on-exec keeps it from
  // the programs this one starts.
  return R::success(LockState::held);
}

bool PosixFileSystem::isAtomicWriteTemp(std::string_view name, std::string_view target) {
  constexpr std::size_t kRandom = 6;  // the X's of mkostemp
  if (target.empty() || name.size() != target.size() + 2 + kRandom || name[0] != '.' ||
      name.substr(1, target.size()) != target || name[target.size() + 1] != '.') {
    return false;
  }
  for (const char c : name.substr(target.size() + 2)) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

}  // namespace brindlow::platform
