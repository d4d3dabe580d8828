// The lock that gives the upgrade of a data file to one process at a time. ds_FileOpen takes
// it before it settles a marker, opens the file or upgrades it, and keeps it to its end, so that
// of two starts that open the same file together one upgrades it and the other waits for the
// result. The lock is a write lock on one byte of "Upkeep.lck" in the file's folder (made when
// missing, never removed), the byte chosen by the file's name: opens of other files go on. It
// vanishes with the process that held it, even when that is killed.
//
// A process that cannot use that file (a folder or a symbolic link in its place, another user's
// file it may not write) locks the whole folder instead: an exclusive lock (flock) on the folder
// itself. So that it keeps out the processes that do use the file, those hold the folder's lock
// shared beside their byte. Where neither lock can be had, an open in a folder that can be
// written is refused; in a folder that cannot be written no upgrade can run, and the open goes
// on without a lock.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

namespace upkeep {

// The lock file's name, in the folder of the files it guards.
inline constexpr std::string_view kUpgradeLockFile = "Upkeep.lck";
// The name in force: kUpgradeLockFile unless a test sets another (a start that shares no lock
// with the others).
std::string& upgradeLockFileName();

// How long an open waits for another process that holds the lock of its file.
inline constexpr std::chrono::milliseconds kUpgradeLockWait{10000};
// The wait in force: kUpgradeLockWait unless a test sets another.
std::chrono::milliseconds& upgradeLockWait();

class UpgradeLock {
 public:
  enum class Outcome {
    Held,      // held, also when this process holds it already (a nested open), and in a folder
               // that cannot be written, where no lock is needed
    Busy,      // another process kept it for the whole wait
    Unusable,  // no lock can be had in a folder that can be written: refusal() says why
  };

  UpgradeLock() = default;
  ~UpgradeLock() { release(); }
  UpgradeLock(const UpgradeLock&) = delete;
  UpgradeLock& operator=(const UpgradeLock&) = delete;

  // Takes the lock of the data file `fileName` (a completed name, upgrade_marker.h), waiting up
  // to upgradeLockWait() while another process holds it.
  Outcome acquire(std::string_view fileName);
  // Gives the lock up; nothing when none is held.
  void release();
  // Why the last acquire() answered Unusable, naming the lock file, for the user.
  const std::string& refusal() const { return refusal_; }

 private:
  // One try at the locks opened: 0 when held, else the errno of the one refused.
  int tryLocks();
  // The outcome where no lock can be had (`osError` the reason): Held in a folder that cannot
  // be written, else Unusable.
  Outcome withoutLock(const std::string& folder, const std::string& lockPath, int osError);

  int fd_ = -1;          // the lock file, when it can be used
  int folderFd_ = -1;    // the folder, for its shared or exclusive lock
  bool shared_ = false;  // the folder's shared lock is held
  off_t byte_ = 0;
  std::string key_;  // what is held, for the nested opens of this process
  bool held_ = false;
  std::string refusal_;
};

}  // namespace upkeep
