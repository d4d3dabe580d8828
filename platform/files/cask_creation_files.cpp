#include "platform/files/cask_creation_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "platform/files/cask_data_file.h"
#include "platform/files/driver_error.h"
#include "platform/files/sql_quoting.h"

namespace files {
namespace {

constexpr std::string_view kSuffix = ".cask-new";
constexpr std::size_t kStampDigits = 8;
// The application id of a file still being created ("CSKN"); a data file never has it.
constexpr std::uint32_t kCreationApplicationId = 0x43534B4E;
constexpr std::size_t kUserVersionAt = 60;
constexpr std::size_t kApplicationIdAt = 68;
// A new data file holds its meta table and one empty table with its indexes: far less than this.
constexpr off_t kMostLeftoverBytes = 256 * 1024;

std::string folderOf(const std::string& osPath) {
  const std::size_t slash = osPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : osPath.substr(0, slash);
}

std::string_view leafOf(std::string_view osPath) {
  const std::size_t slash = osPath.rfind('/');
  return slash == std::string_view::npos ? osPath : osPath.substr(slash + 1);
}

// The stamp of `entry` when it is the name of a temporary file of `leaf`: `leaf`, a dot, eight
// lower-case hex digits and kSuffix.
std::optional<std::uint32_t> stampOf(std::string_view entry, std::string_view leaf) {
  if (entry.size() != leaf.size() + 1 + kStampDigits + kSuffix.size() || !entry.starts_with(leaf) ||
      entry[leaf.size()] != '.' || !entry.ends_with(kSuffix))
    return std::nullopt;
  std::uint32_t stamp = 0;
  for (const char c : entry.substr(leaf.size() + 1, kStampDigits)) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    stamp = stamp << 4 | static_cast<std::uint32_t>(digit);
  }
  return stamp;
}

std::string temporaryName(const std::string& osPath, std::uint32_t stamp) {
  char digits[kStampDigits + 1];
  std::snprintf(digits, sizeof digits, "%08x", stamp);
  return osPath + "." + digits + std::string(kSuffix);
}

// True when the descriptor `fd` still names the file at `path`.
bool stillNamed(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// True when a record lock on any byte of the file open as `fd` is held through another open of
// it (SQLite's locks of any process among them), or when that cannot be found out.
bool recordLocked(int fd) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0;
  probe.l_len = 0;  // to the end and beyond
  if (fcntl(fd, F_OFD_GETLK, &probe) == 0) return probe.l_type != F_UNLCK;
  probe = {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  if (fcntl(fd, F_GETLK, &probe) == 0) return probe.l_type != F_UNLCK;
  return true;
}

std::uint32_t bigEndianAt(const unsigned char* bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | bytes[at + i];
  return value;
}

// True when the plain file `fd` is as small as a creation's and begins with its mark of `stamp`.
bool carriesMark(int fd, std::uint32_t stamp) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMostLeftoverBytes)
    return false;
  unsigned char start[kApplicationIdAt + 4];
  if (pread(fd, start, sizeof start, 0) != static_cast<ssize_t>(sizeof start)) return false;
  return std::memcmp(start, kSqliteMagic, sizeof kSqliteMagic) == 0 &&
         bigEndianAt(start, kApplicationIdAt) == kCreationApplicationId &&
         bigEndianAt(start, kUserVersionAt) == stamp;
}

// True when the SQLite file at `path`, read without changing it, holds no record: a creation
// writes only its meta table's entries, never a record of a table. False when it cannot be read.
bool holdsNoRecords(const std::string& path) {
  sqlite3* db = nullptr;
  bool empty = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  sqlite3_stmt* tables = nullptr;
  empty = empty && sqlite3_prepare_v2(db,
                                      "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                      "name <> 'cask_table'",
                                      -1, &tables, nullptr) == SQLITE_OK;
  int rc = SQLITE_ROW;
  while (empty && (rc = sqlite3_step(tables)) == SQLITE_ROW) {
    const std::optional<std::string> table = quoteIdentifier(
        SqlBackend::Generic, reinterpret_cast<const char*>(sqlite3_column_text(tables, 0)));
    sqlite3_stmt* rows = nullptr;
    empty = table &&
            sqlite3_prepare_v2(db, ("SELECT 1 FROM " + *table + " LIMIT 1").c_str(), -1, &rows,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(rows) == SQLITE_DONE;
    sqlite3_finalize(rows);
  }
  empty = empty && rc == SQLITE_DONE;
  sqlite3_finalize(tables);
  sqlite3_close_v2(db);
  return empty;
}

// Removes the temporary file at `path`, named with `stamp`, when it is a leftover: nobody holds
// it, it carries the mark a creation wrote into it and it holds no record. The flock taken here
// keeps a creation from starting on it meanwhile.
void removeWhenLeftover(const std::string& path, std::uint32_t stamp) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && !recordLocked(fd) && carriesMark(fd, stamp) &&
      holdsNoRecords(path) && stillNamed(fd, path))
    unlink(path.c_str());
  close(fd);
}

}  // namespace

int makeCreationFile(const std::string& osPath, std::string& temporary) {
  std::random_device seed;
  for (int attempt = 0;; ++attempt) {
    const std::uint32_t stamp = seed();
    if (stamp == 0) continue;  // a name no creation stamps
    temporary = temporaryName(osPath, stamp);
    const int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST && attempt < 20) continue;
      systemError(errno == ENOENT ? ENOTDIR : errno);
      return -1;
    }
    if (flock(fd, LOCK_EX) == 0 && stillNamed(fd, temporary)) return fd;
    close(fd);
  }
}

std::string creationMarkSql(const std::string& temporary) {
  const std::string_view leaf = leafOf(temporary);
  const std::string_view owner =
      leaf.substr(0, leaf.size() - std::min(leaf.size(), kStampDigits + 1 + kSuffix.size()));
  const std::uint32_t stamp = stampOf(leaf, owner).value_or(0);
  // SQLite keeps the user version as a signed number: the stamp's bits are written as one.
  return "PRAGMA application_id=" + std::to_string(kCreationApplicationId) +
         "; PRAGMA user_version=" + std::to_string(static_cast<std::int32_t>(stamp));
}

void removeCreationLeftovers(const std::string& osPath) {
  const std::string folder = folderOf(osPath);
  const std::string_view leaf = leafOf(osPath);
  DIR* entries = opendir(folder.c_str());
  if (entries == nullptr) return;
  std::vector<std::pair<std::string, std::uint32_t>> found;
  while (const dirent* entry = readdir(entries)) {
    const std::optional<std::uint32_t> stamp = stampOf(entry->d_name, leaf);
    if (stamp && *stamp != 0) found.emplace_back(folder + "/" + entry->d_name, *stamp);
  }
  closedir(entries);
  for (const auto& [path, stamp] : found) removeWhenLeftover(path, stamp);
}

}  // namespace files
