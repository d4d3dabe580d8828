// What opens found of the tables of data files, remembered so that an open of a file nobody has
// changed since need not read and compare its table list again: the table's row of the table
// list matched the declared structure and its record table had the declared columns. A
// remembered check is given back only for the very file it was made on, as it was then: its
// device, inode, size, change and modification times and its whole first page, which holds
// SQLite's change counter (moved on by every commit) and schema cookie. A check made while the
// file changed is remembered with the state read before it, which the file never has again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/files/cask_kept_connections.h"

namespace files {

// What the check of one table found.
struct CheckedTable {
  std::int64_t tableNumber = 0;
  bool stale = false;
};

// Remembers that table `table` of the file at `path`, in state `state`, matched the declared
// structure `declared` (an image of it: any bytes that differ for different structures).
void rememberCheckedTable(const std::string& path, const FileState& state, const std::string& table,
                          const std::string& declared, const CheckedTable& found);

// What the check of `table` found, when one was remembered for the file at `path` in `state`
// and the declared structure `declared`; none otherwise.
std::optional<CheckedTable> checkedTable(const std::string& path, const FileState& state,
                                         const std::string& table, const std::string& declared);

}  // namespace files
