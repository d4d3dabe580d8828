#include "platform/files/cask_change_counter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <string>

#include "tests/support/scratch_folder.h"

namespace files {
namespace {

void run(sqlite3* db, const char* sql) {
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
}

// The counter follows every commit of another connection at once, tells a file whose commits
// leave it alone by answering none, and answers none for a file cut short under the descriptor.
TEST(CaskChangeCounter, FollowsCommitsInRollbackJournalModeOnlyAndNoneForACutFile) {
  support::ScratchFolder folder;
  const std::string path = folder.file("data.db");
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
  run(writer, "PRAGMA journal_mode=DELETE; CREATE TABLE t(x)");

  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::optional<std::uint32_t> before = readChangeCounter(fd);
  ASSERT_TRUE(before.has_value());
  for (int commit = 1; commit <= 3; ++commit) {
    run(writer, "INSERT INTO t VALUES(1)");
    EXPECT_EQ(readChangeCounter(fd), *before + static_cast<std::uint32_t>(commit));
  }

  run(writer, "PRAGMA journal_mode=WAL");
  run(writer, "INSERT INTO t VALUES(2)");
  EXPECT_EQ(readChangeCounter(fd), std::nullopt) << "a file in write-ahead-log mode";
  sqlite3_close(writer);

  for (const off_t size : {off_t{20}, off_t{0}}) {
    ASSERT_EQ(truncate(path.c_str(), size), 0);
    EXPECT_EQ(readChangeCounter(fd), std::nullopt) << "a file cut to " << size << " bytes";
  }
  EXPECT_EQ(readChangeCounter(-1), std::nullopt);
  close(fd);
}

}  // namespace
}  // namespace files
