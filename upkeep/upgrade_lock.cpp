#include "upkeep/upgrade_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>

#include "upkeep/upgrade_marker.h"

namespace upkeep {
namespace {

constexpr off_t kLockBytes = off_t{1} << 31;
constexpr auto kRetry = std::chrono::milliseconds(10);

// The locks this process holds, by folder and byte, or by folder and "*" for the whole folder
// (always under ds_FileOpen's lock). Never destroyed: an end in the middle of an open leaves its
// entry.
std::set<std::string>& heldHere() {
  static auto* held = new std::set<std::string>;
  return *held;
}

// The byte of `leaf` (a file name without its folder): the same in every process and build.
off_t byteOf(std::string_view leaf) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : leaf) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return static_cast<off_t>(hash % static_cast<std::uint64_t>(kLockBytes));
}

bool lockByte(int fd, off_t byte, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// True for the errno of a lock that another holder keeps.
bool busy(int osError) {
  return osError == EAGAIN || osError == EWOULDBLOCK || osError == EACCES || osError == EINTR;
}

// Opens the lock file at `path` for its byte locks, made when missing: a plain file, reached
// without a symbolic link, open for writing. -1 with errno set when it cannot be used.
int openLockFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

void closeFd(int& fd) {
  if (fd >= 0) close(fd);  // closing the only descriptor gives its locks up
  fd = -1;
}

}  // namespace

std::string& upgradeLockFileName() {
  static std::string name(kUpgradeLockFile);
  return name;
}

std::chrono::milliseconds& upgradeLockWait() {
  static std::chrono::milliseconds wait = kUpgradeLockWait;
  return wait;
}

UpgradeLock::Outcome UpgradeLock::acquire(std::string_view fileName) {
  release();
  refusal_.clear();
  // The marker's path names a data file and a SQL table's conversion alike.
  const std::string marker = upgradeMarkerPath(fileName);
  const std::size_t slash = marker.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : marker.substr(0, slash);
  const off_t byte = byteOf(slash == std::string::npos ? marker : marker.substr(slash + 1));
  const std::string byteKey = folder + "\n" + std::to_string(byte);
  const std::string folderKey = folder + "\n*";
  if (heldHere().count(byteKey) != 0 || heldHere().count(folderKey) != 0) return Outcome::Held;
  const std::string path = folder + "/" + upgradeLockFileName();
  fd_ = openLockFile(path);
  const int lockFileError = errno;
  folderFd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0 && folderFd_ < 0) return withoutLock(folder, path, lockFileError);
  byte_ = byte;
  key_ = fd_ >= 0 ? byteKey : folderKey;
  const auto until = std::chrono::steady_clock::now() + upgradeLockWait();
  for (int error = tryLocks(); error != 0; error = tryLocks()) {
    if (!busy(error)) return withoutLock(folder, path, fd_ >= 0 ? error : lockFileError);
    if (std::chrono::steady_clock::now() >= until) {
      release();
      return Outcome::Busy;
    }
    std::this_thread::sleep_for(kRetry);
  }
  held_ = true;
  heldHere().insert(key_);
  return Outcome::Held;
}

int UpgradeLock::tryLocks() {
  if (fd_ < 0) return flock(folderFd_, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
  if (folderFd_ >= 0 && !shared_) {
    if (flock(folderFd_, LOCK_SH | LOCK_NB) == 0) {
      shared_ = true;
    } else if (busy(errno)) {
      return errno;
    } else {
      // A folder that takes no lock gives none to a process without the lock file either.
      closeFd(folderFd_);
    }
  }
  return lockByte(fd_, byte_, F_WRLCK) ? 0 : errno;
}

UpgradeLock::Outcome UpgradeLock::withoutLock(const std::string& folder,
                                              const std::string& lockPath, int osError) {
  release();
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0) return Outcome::Held;
  refusal_ = "The upgrade lock " + lockPath + " cannot be used (" + std::strerror(osError) + ")";
  return Outcome::Unusable;
}

void UpgradeLock::release() {
  closeFd(fd_);
  closeFd(folderFd_);
  shared_ = false;
  if (held_) heldHere().erase(key_);
  held_ = false;
  key_.clear();
}

}  // namespace upkeep
