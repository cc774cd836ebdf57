// The files service on POSIX systems: open(2) without waiting, and a replacement under flock(2)
// with an exclusive new file, fsync and renameat.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "services/files.h"
#include "services/system_files.h"

namespace fs = std::filesystem;

OpenedFile::~OpenedFile() {
  if (handle >= 0) ::close(static_cast<int>(handle));
}

bool OpenForReading(const fs::path& path, OpenedFile& opened) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  opened.handle = fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  opened.regular = S_ISREG(st.st_mode);
  opened.size = static_cast<std::uintmax_t>(st.st_size);
  const auto nanoseconds = [](const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
  };
  opened.device = static_cast<std::uint64_t>(st.st_dev);
  opened.inode = static_cast<std::uint64_t>(st.st_ino);
  opened.modified = nanoseconds(st.st_mtim);
  opened.changed = nanoseconds(st.st_ctim);
  return true;
}

fs::path RealPath(const fs::path& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return {};
  fs::path followed = real;
  std::free(real);
  return followed;
}

long long ReadSome(const OpenedFile& opened, void* data, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(opened.handle), data, size);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

ReplaceFileCalls& ReplaceFileSystemCalls() {
  static ReplaceFileCalls calls{::write, ::fsync, ::renameat};
  return calls;
}

namespace {

// The directory open for the replacement: locked against other copies of the game saving in it
// at the same time, until it is closed.
struct LockedDirectory {
  int fd = -1;
  explicit LockedDirectory(const fs::path& dir) {
    fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A file system without locks still gets an exclusive new file and an atomic rename.
    if (fd >= 0) {
      while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~LockedDirectory() {
    if (fd >= 0) ::close(fd);
  }
};

// New files left behind by a save that was killed part-way: under the lock no other save is
// writing one.
void RemoveStaleNewFiles(const LockedDirectory& dir, const std::string& name) {
  const int fd = ::dup(dir.fd);
  if (fd < 0) return;
  DIR* entries = ::fdopendir(fd);
  if (!entries) {
    ::close(fd);
    return;
  }
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(entries)) {
    if (IsNewFileName(entry->d_name, name)) stale.push_back(entry->d_name);
  }
  ::closedir(entries);
  for (const std::string& entryName : stale) ::unlinkat(dir.fd, entryName.c_str(), 0);  // not directories
}

// Creates a new file of a name no file or link had, never following a link.
int CreateNewFile(const LockedDirectory& dir, const std::string& name, std::string& tempName) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName = name + ".NEW-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    const int fd =
        ::openat(dir.fd, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, const std::string& bytes) {
  const ReplaceFileCalls& calls = ReplaceFileSystemCalls();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = calls.write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool ReplaceHostFile(const fs::path& target, const std::string& bytes, bool synced) {
  const ReplaceFileCalls& calls = ReplaceFileSystemCalls();
  const std::string name = target.filename().string();
  LockedDirectory dir(target.parent_path());
  if (dir.fd < 0) return false;
  if (synced) RemoveStaleNewFiles(dir, name);
  struct stat old {};
  const bool hadOld = ::fstatat(dir.fd, name.c_str(), &old, 0) == 0;
  // A read-only saved game is kept: replacing it would defeat its protection.
  if (hadOld && !(old.st_mode & S_IWUSR)) {
    errno = EACCES;
    return false;
  }
  std::string tempName;
  const int fd = CreateNewFile(dir, name, tempName);
  if (fd < 0) return false;
  // The old file's permissions, where the file system keeps any (FAT does not, and that is no
  // reason to lose the save).
  if (hadOld) static_cast<void>(::fchmod(fd, old.st_mode & 07777));
  bool written = WriteAll(fd, bytes) && (!synced || calls.fsync(fd) == 0);
  written = ::close(fd) == 0 && written;
  if (!written || calls.renameat(dir.fd, tempName.c_str(), dir.fd, name.c_str()) != 0) {
    ::unlinkat(dir.fd, tempName.c_str(), 0);
    return false;
  }
  // The rename itself lasts only once the directory is synced.
  return !synced || calls.fsync(dir.fd) == 0;
}
