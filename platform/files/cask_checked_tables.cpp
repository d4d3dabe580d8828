#include "platform/files/cask_checked_tables.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace files {
namespace {

// The most checks remembered; the oldest are forgotten first.
constexpr std::size_t kRememberedChecks = 32;

struct Check {
  std::string path;
  FileState state;
  std::string table;
  std::string declared;
  CheckedTable found;
};

struct Checks {
  std::mutex mutex;
  std::deque<Check> checks;  // the oldest first
};

// Never destroyed: opens while the process ends may still look here.
Checks& checks() {
  static Checks* const all = new Checks;
  return *all;
}

bool sameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

bool FileState::operator==(const FileState& other) const {
  return identity == other.identity && size == other.size && sameTime(modified, other.modified) &&
         sameTime(changed, other.changed) && firstPage == other.firstPage;
}

std::optional<FileState> fileStateOf(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return std::nullopt;
  FileState state;
  state.identity = {info.st_dev, info.st_ino};
  state.size = info.st_size;
  state.modified = info.st_mtim;
  state.changed = info.st_ctim;
  state.firstPage = firstPageOf(fd);
  return state;
}

void rememberCheckedTable(const std::string& path, const FileState& state, const std::string& table,
                          const std::string& declared, const CheckedTable& found) {
  Checks& all = checks();
  const std::lock_guard guard(all.mutex);
  std::erase_if(all.checks, [&](const Check& check) {
    return check.path == path && check.table == table && check.declared == declared;
  });
  all.checks.push_back({path, state, table, declared, found});
  if (all.checks.size() > kRememberedChecks) all.checks.pop_front();
}

std::optional<CheckedTable> checkedTable(const std::string& path, const FileState& state,
                                         const std::string& table, const std::string& declared) {
  Checks& all = checks();
  const std::lock_guard guard(all.mutex);
  const auto found = std::find_if(all.checks.begin(), all.checks.end(), [&](const Check& check) {
    return check.path == path && check.table == table && check.declared == declared &&
           check.state == state;
  });
  if (found == all.checks.end()) return std::nullopt;
  return found->found;
}

}  // namespace files
