#include "foundation/sandbox.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "foundation/lifetime.h"
#include "foundation/notification_center.h"
#include "foundation/run_loop.h"

namespace fnd {

namespace fs = std::filesystem;

namespace {
fs::path& homePath() {
  static fs::path p;
  return p;
}

// The folders of the home's layout.
constexpr const char* kLayout[] = {"Documents", "Library/Caches", "Library/Preferences", "tmp"};

constexpr const char* kBackupAttribute = "user.excluded_from_backup";

// Items marked where the file system refuses extended attributes.
std::mutex& markMutex() {
  static std::mutex m;
  return m;
}
std::set<std::string>& recordedMarks() {
  static std::set<std::string> s;
  return s;
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool copyFile(const fs::path& from, const fs::path& to) {
  auto content = Sandbox::readFile(from);
  if (!content) return false;
  int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = writeAll(fd, *content);
  ok = (::close(fd) == 0) && ok;
  if (!ok) ::unlink(to.c_str());
  return ok;
}

// Makes the folder `dir` (with its parents); nothing when it is there, else why not: the first part
// of the path that is something other than a folder, or the system's reason.
std::optional<std::string> makeFolder(const fs::path& dir) {
  if (Sandbox::createFolder(dir)) return std::nullopt;
  const int error = errno;
  fs::path part;
  for (const fs::path& name : dir) {
    part /= name;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(part, ec))) break;
    if (!fs::is_directory(fs::status(part, ec))) return part.string() + " is not a folder";
  }
  return std::strerror(error);
}

// The id of the process named in the lock file open at `fd`; empty when it names none.
std::string lockHolder(int fd) {
  char text[16] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  std::string pid(text, n > 0 ? static_cast<std::size_t>(n) : 0);
  pid.erase(std::find_if(pid.begin(), pid.end(), [](char c) { return c < '0' || c > '9'; }), pid.end());
  return pid;
}

bool copyItem(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  auto st = fs::symlink_status(from, ec);
  if (ec) return false;
  if (fs::is_directory(st)) {
    if (::mkdir(to.c_str(), 0700) != 0) return false;
    for (const auto& entry : fs::directory_iterator(from, ec))
      if (!copyItem(entry.path(), to / entry.path().filename())) return false;
    return !ec;
  }
  if (fs::is_regular_file(st)) return copyFile(from, to);
  return false;
}
}  // namespace

fs::path Sandbox::defaultHome(int argc, const char* const* argv) {
  for (int i = 1; argv && i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--home") == 0) return argv[i + 1];
  if (const char* h = std::getenv("TARVOMALL_HOME"); h && *h) return h;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "tarvomall";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : ".") / ".local/share/tarvomall";
}

namespace {
// Whether `dir` lies in the home (the home itself included), read from the path's names.
bool insideHome(const fs::path& dir) {
  const fs::path& home = homePath();
  if (home.empty()) return false;
  const fs::path normal = dir.lexically_normal();
  return std::mismatch(home.begin(), home.end(), normal.begin(), normal.end()).first == home.end();
}

// A folder of the home found with a looser mode than new ones (made by an older version, or by
// hand) becomes the owner's alone. A link is left as it is: what it leads to may be outside.
void keepFoundFolderPrivate(const fs::path& dir, mode_t mode) {
  if ((mode & 077) == 0 || !insideHome(dir)) return;
  struct stat own {};
  if (::lstat(dir.c_str(), &own) == 0 && S_ISDIR(own.st_mode)) ::chmod(dir.c_str(), 0700);
}
}  // namespace

bool Sandbox::createFolder(const fs::path& dir) {
  // One look at a folder that is there: this runs before every file write.
  struct stat found {};
  if (::stat(dir.c_str(), &found) == 0 && S_ISDIR(found.st_mode)) {
    keepFoundFolderPrivate(dir, found.st_mode);
    return true;
  }
  if (dir.has_parent_path() && dir.parent_path() != dir && !createFolder(dir.parent_path())) return false;
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  std::error_code ec;
  return fs::is_directory(dir, ec);
}

namespace {
// Folders made before (by an older version, or by hand) keep no looser mode than new ones: the
// layout, its parents and the folders the caller names.
void keepLayoutPrivate(const fs::path& home, const std::vector<fs::path>& ownFolders = {}) {
  for (auto sub : {"", "Documents", "Library", "Library/Caches", "Library/Preferences", "tmp"})
    ::chmod((home / sub).c_str(), 0700);
  for (const fs::path& sub : ownFolders) {
    fs::path folder = home;
    for (const fs::path& name : sub) ::chmod((folder /= name).c_str(), 0700);
  }
}
}  // namespace

void Sandbox::setHome(const fs::path& home) {
  homePath() = fs::absolute(home);
  for (auto sub : kLayout) createFolder(homePath() / sub);
  keepLayoutPrivate(homePath());
}

std::optional<std::string> Sandbox::claimHome(const fs::path& home, std::string_view program,
                                              const std::vector<fs::path>& ownFolders) {
  const fs::path dir = fs::absolute(home);
  const std::string folder = "the data folder " + dir.string();
  if (auto why = makeFolder(dir)) return "cannot create " + folder + ": " + *why;
  const fs::path lockPath = dir / kLockFile;
  // Never closed: the lock lasts as long as the process (no child inherits it at an exec).
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
    return folder + " is not writable: " + std::strerror(errno);
  if (fd < 0) return "cannot lock " + folder + ": " + lockPath.string() + ": " + std::strerror(errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    const std::string holder = lockHolder(fd);
    ::close(fd);
    if (error != EWOULDBLOCK) return "cannot lock " + folder + ": " + std::strerror(error);
    return folder + " is in use by another " + std::string(program) + (holder.empty() ? "" : " (pid " + holder + ")");
  }
  // The holder's id, for the message of a process that finds the folder taken (on a full device
  // it may stay unwritten: the folder is this process's all the same). Written over the previous
  // holder's, the file cut only when that was longer: emptying the file first frees its block and
  // costs the start about a millisecond.
  const std::string pid = std::to_string(::getpid()) + "\n";
  struct stat lockStat {};
  if (::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size()) && ::fstat(fd, &lockStat) == 0 &&
      lockStat.st_size > static_cast<off_t>(pid.size())) {
    [[maybe_unused]] const int cut = ::ftruncate(fd, static_cast<off_t>(pid.size()));
  }
  std::vector<fs::path> folders(std::begin(kLayout), std::end(kLayout));
  folders.insert(folders.end(), ownFolders.begin(), ownFolders.end());
  for (const fs::path& sub : folders)
    if (auto why = makeFolder(dir / sub)) return "cannot create " + folder + ": " + *why;
  homePath() = dir;
  keepLayoutPrivate(dir, ownFolders);
  // Files are made in each folder (the lock file already tells for a read-only file system).
  auto unwritable = [](const fs::path& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) != 0;
  };
  if (unwritable(dir)) return folder + " is not writable: " + std::strerror(errno);
  for (const fs::path& sub : folders)
    if (unwritable(dir / sub))
      return folder + " is not writable: " + (dir / sub).string() + ": " + std::strerror(errno);
  return std::nullopt;
}

const fs::path& Sandbox::home() { return homePath(); }
fs::path Sandbox::documents() { return homePath() / "Documents"; }
fs::path Sandbox::library() { return homePath() / "Library"; }
fs::path Sandbox::caches() { return homePath() / "Library" / "Caches"; }
fs::path Sandbox::preferences() { return homePath() / "Library" / "Preferences"; }
fs::path Sandbox::tmp() { return homePath() / "tmp"; }

bool Sandbox::exists(const fs::path& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(fs::symlink_status(path, ec));
}

bool Sandbox::isFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(path, ec));
}

bool Sandbox::isFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(path, ec));
}

bool Sandbox::remove(const fs::path& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::remove_all(path, ec);
  {
    std::lock_guard lock(markMutex());
    recordedMarks().erase(path.lexically_normal().string());
  }
  return !exists(path);
}

bool Sandbox::move(const fs::path& from, const fs::path& to) {
  if (!exists(from) || exists(to)) return false;
  if (to.has_parent_path() && !createFolder(to.parent_path())) return false;
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return true;
  // Across file systems: copy, then remove the source.
  if (!copyItem(from, to)) {
    remove(to);
    return false;
  }
  return remove(from);
}

bool Sandbox::copy(const fs::path& from, const fs::path& to) {
  if (!exists(from) || exists(to)) return false;
  if (to.has_parent_path() && !createFolder(to.parent_path())) return false;
  if (copyItem(from, to)) return true;
  remove(to);
  return false;
}

std::optional<Sandbox::FileStamp> Sandbox::fileStamp(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                   static_cast<std::uint64_t>(st.st_size),
                   static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::uint64_t Sandbox::size(const fs::path& path) {
  std::error_code ec;
  auto st = fs::symlink_status(path, ec);
  if (fs::is_regular_file(st)) {
    auto n = fs::file_size(path, ec);
    return ec ? 0 : n;
  }
  if (!fs::is_directory(st)) return 0;
  std::uint64_t total = 0;
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec)) {
      auto n = it->file_size(ec);
      if (!ec) total += n;
      ec.clear();
    }
  }
  return total;
}

std::vector<std::string> Sandbox::list(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Sandbox::subpaths(const fs::path& dir) {
  std::vector<std::string> paths;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    paths.push_back(it->path().lexically_relative(dir).string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::optional<std::string> Sandbox::readFile(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string data;
  data.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

bool Sandbox::staysInside(const fs::path& relative) {
  if (relative.is_absolute() || relative.has_root_path()) return false;
  for (const auto& part : relative)
    if (part == "..") return false;
  return true;
}

bool Sandbox::writeFileAtomically(const fs::path& path, std::string_view data, bool durable) {
  if (path.empty() || !path.has_filename()) return false;
  fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (!createFolder(dir)) return false;
  std::string tmpl = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);  // created 0600
  if (fd < 0) return false;
  bool ok = writeAll(fd, data) && (!durable || ::fsync(fd) == 0);
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmpl.c_str(), path.c_str()) == 0;
  if (!ok) {
    const int failure = errno;  // the write's, for the caller (isDeviceRefusal)
    ::unlink(tmpl.c_str());
    errno = failure;
    return false;
  }
  if (!durable) return true;
  if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// EFBIG: the process's file size limit, which refuses the write as a full device would.
bool Sandbox::isDeviceRefusal(int error) {
  return error == ENOSPC || error == EDQUOT || error == EROFS || error == EFBIG;
}

namespace {
// The run's notice of a refused write: none yet, waiting on the main loop, or posted.
enum class RefusalNotice { None, Pending, Posted };
std::atomic<RefusalNotice>& refusalNotice() {
  static std::atomic<RefusalNotice>* notice = [] {
    auto* created = new std::atomic<RefusalNotice>(RefusalNotice::None);
    registerTestReset([created] { created->store(RefusalNotice::None); });
    return created;
  }();
  return *notice;
}
}  // namespace

void Sandbox::noteDeviceRefusal() {
  auto expected = RefusalNotice::None;
  if (!refusalNotice().compare_exchange_strong(expected, RefusalNotice::Pending)) return;
  dispatch::main([] {
    // Nothing when withdrawn meanwhile, or when an earlier queued post of a refusal noted again
    // after a withdrawal has posted already.
    auto pending = RefusalNotice::Pending;
    if (refusalNotice().compare_exchange_strong(pending, RefusalNotice::Posted))
      NotificationCenter::defaultCenter().post(kDeviceRefusedWrites);
  });
}

void Sandbox::deviceRefusalToldElsewhere() {
  auto pending = RefusalNotice::Pending;
  refusalNotice().compare_exchange_strong(pending, RefusalNotice::None);
}

bool Sandbox::setExcludedFromBackup(const fs::path& path, bool excluded) {
  if (!exists(path)) return false;
  int rc = excluded ? ::lsetxattr(path.c_str(), kBackupAttribute, "1", 1, 0)
                    : ::lremovexattr(path.c_str(), kBackupAttribute);
  if (rc != 0 && !excluded && errno == ENODATA) rc = 0;
  std::lock_guard lock(markMutex());
  auto key = path.lexically_normal().string();
  if (rc != 0 && (errno == ENOTSUP || errno == EPERM)) {
    // No extended attributes here: keep the mark for this process.
    if (excluded) recordedMarks().insert(key);
    else recordedMarks().erase(key);
    return true;
  }
  if (!excluded) recordedMarks().erase(key);
  return rc == 0;
}

bool Sandbox::isExcludedFromBackup(const fs::path& path) {
  char value[4];
  if (::lgetxattr(path.c_str(), kBackupAttribute, value, sizeof value) > 0) return true;
  std::lock_guard lock(markMutex());
  return recordedMarks().count(path.lexically_normal().string()) != 0;
}

}  // namespace fnd
