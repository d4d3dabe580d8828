/*
 * Keeps a small process-wide list of table checks in arrival order, guarded by one mutex.
 * rememberCheckedTable replaces any entry for the same path, table and structure and appends the
 * new one. checkedTable answers only when the file state matches as well.
 */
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

}  // namespace

void rememberCheckedTable(const std::string& path, const FileState& state, const std::string& table,
                          const std::string& declared, const CheckedTable& found) {
  Checks& all = checks();
  const std::lock_guard guard(all.mutex);
  // Removing the earlier entry first leaves at most one per path, table and structure, so a newer
  // state replaces an older one instead of crowding others out.
  std::erase_if(all.checks, [&](const Check& check) {
    return check.path == path && check.table == table && check.declared == declared;
  });
  all.checks.push_back({path, state, table, declared, found});
  // The 33rd entry pushes out the oldest, so the list never exceeds 32.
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
