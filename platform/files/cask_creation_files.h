// The temporary files in which a data file is made before it takes its name, and the removal of
// those that a creation killed half-way left behind.
//
// A temporary file is named "<file>.<8 hex digits>.cask-new", the digits a random stamp. A
// creation holds an exclusive lock (flock) on it for as long as it works, and the first thing it
// writes into it is a mark no data file carries: an application id of its own and the stamp of
// the name as SQLite's user version. Only a file that shows all of this, holds no record and
// that nobody holds, is taken for a leftover; anything else (files of older versions named
// "<file>.new" and a number included) is left alone, since it cannot be told from a user's file.
#pragma once

#include <string>

namespace files {

// Makes a new temporary file beside `osPath` for its creation or copy and locks it. Answers its
// descriptor, to be closed once the work is over (which gives the lock up), and sets
// `temporary` to its path; -1 with the error set (3 when the folder is missing, 5 when it may
// not be written).
int makeCreationFile(const std::string& osPath, std::string& temporary);

// The statements that mark the empty temporary file `temporary` (made by makeCreationFile) as a
// creation's: to be run as the first write into it. The data file made there must overwrite
// both values (application id and user version) before it takes its name.
std::string creationMarkSql(const std::string& temporary);

// Removes what killed creations of `osPath` left beside it: temporary files named as above that
// carry the creation's mark of their own name, hold no record of a table and that no process
// holds by any lock (flock, POSIX or open-file-description record locks). Never removes anything
// else; a file that cannot be examined or removed is left, and nothing is said.
void removeCreationLeftovers(const std::string& osPath);

}  // namespace files
