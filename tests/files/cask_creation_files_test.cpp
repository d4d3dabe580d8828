// What a creation of a data file killed half-way leaves beside it is removed by the next open or
// creation of that file once nobody holds it; every other file of a name like it stays as it is,
// byte for byte, whatever it holds and whoever has it open.
#include "platform/files/cask_creation_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/cask_data_file.h"
#include "tests/files/creation_pauses.h"
#include "tests/files/driver_fixture.h"
#include "tests/files/holding_child.h"
#include "tests/support/child_process.h"

namespace files::test {
namespace {

namespace fs = std::filesystem;
using runtime::ERRORCODE;
using support::readFile;
using support::writeFile;

constexpr char kTemporarySuffix[] = ".cask-new";

// Runs `sql` on the SQLite database at `path` (made when missing) with SQLite's defaults, as
// another program would. True when it ran.
bool runSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  bool ran = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
             sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ran;
}

// A small database of another program (application id 0) at `path`.
void foreignDatabase(const std::string& path) {
  ASSERT_TRUE(runSql(path,
                     "CREATE TABLE notes(x TEXT); INSERT INTO notes VALUES('one'), ('two'), "
                     "('three')"));
}

// A database of another program at `path` with the hot journal that program left beside it
// when it was killed in the middle of a change.
void foreignDatabaseWithHotJournal(const std::string& path) {
  foreignDatabase(path);
  support::ChildProcess writer([&](support::ChildSide& side) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA cache_size=1; BEGIN; UPDATE notes SET x = x || ' changed'",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
      return 1;
    side.pause();  // until killed
    return 0;
  });
  ASSERT_TRUE(writer.waitForPause()) << writer.wait().text();
  ASSERT_TRUE(writer.kill().killedBy(SIGKILL));
  ASSERT_GT(fs::file_size(path + "-journal"), 0u);
}

// A child process that holds the SQLite database at `path` open in a read transaction until it
// is finished: SQLite's POSIX record locks, no flock.
std::unique_ptr<HoldingChild> readTransactionOn(const std::string& path) {
  return std::make_unique<HoldingChild>([path] {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
    // Left open: the process holds its read lock until it ends.
    return sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr,
                        nullptr) == SQLITE_OK
               ? 0
               : 2;
  });
}

// The temporary files of creations of the file `leaf` in `folder`.
std::vector<std::string> temporaries(const support::ScratchFolder& folder,
                                     const std::string& leaf) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(leaf + ".") && name.ends_with(kTemporarySuffix))
      found.push_back(entry.path().string());
  }
  return found;
}

// Kills a creation of `file` in a child process while it waits for the disk, and answers the
// temporary file it leaves (empty when there is not exactly one).
std::string leftoverOfKilledCreation(const support::ScratchFolder& folder, FileDeclaration& file) {
  support::ChildProcess creation([&](support::ChildSide& side) {
    atNextDiskWait([&] { side.pause(); });
    CREATE(file);
    return 0;
  });
  EXPECT_TRUE(creation.waitForPause()) << creation.wait().text();
  EXPECT_TRUE(creation.kill().killedBy(SIGKILL));
  const std::vector<std::string> left =
      temporaries(folder, fs::path(file.currentName()).filename().string());
  return left.size() == 1 ? left.front() : std::string();
}

struct Planted {
  std::string path;
  std::string bytes;
  fs::perms mode;
};

Planted planted(const std::string& path) {
  return {path, readFile(path), fs::status(path).permissions()};
}

TEST(CreationLeftovers, EveryFileNotProvablyALeftoverStaysByteForByte) {
  support::ScratchFolder folder;
  const auto at = [&](const char* name) { return folder.file(name); };
  auto projects = declare(kPersonSpec, at("projects.aaa"));
  CREATE(*projects);
  OPEN(*projects, 0x42);
  LOGOUT(1, *projects);
  for (int id = 1; id <= 150; ++id) {
    setPerson(*projects, id, "name", "city", id);
    ADD(*projects);
  }
  COMMIT();
  ASSERT_EQ(ERRORCODE(), 0) << runtime::FILEERROR();
  CLOSE(*projects);
  const std::string ourFile = readFile(at("projects.aaa"));

  // Names of older versions' temporaries ("<file>.new" and digits), which nothing tells from a
  // user's files.
  writeFile(at("projects.aaa.new1"), ourFile);  // a user's backup with 150 records
  foreignDatabase(at("projects.aaa.new2"));
  foreignDatabase(at("projects.aaa.new3"));
  fs::permissions(at("projects.aaa.new3"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  foreignDatabase(at("projects.aaa.new4"));  // held in a read transaction below
  foreignDatabaseWithHotJournal(at("projects.aaa.new5"));
  writeFile(at("projects.aaa.new6-journal"), readFile(at("projects.aaa.new5-journal")));
  writeFile(at("projects.aaa.new7"), "");
  writeFile(at("projects.aaa.new8"), std::string(4096, '\0'));
  foreignDatabase(at("category.aaa.new9"));
  // Names of this version's temporaries, holding what no creation of ours left.
  writeFile(at("projects.aaa.0000beef.cask-new"), ourFile);
  foreignDatabase(at("projects.aaa.0000f00d.cask-new"));
  writeFile(at("projects.aaa.0000cafe.cask-new"), "");
  writeFile(at("projects.aaa.0000face.cask-new"), std::string(4096, '\0'));
  // The mark of its own name, as a creation writes it, but records in it: no creation's.
  const std::string markedWithRecords = at("projects.aaa.0badf00d.cask-new");
  ASSERT_TRUE(runSql(markedWithRecords, (creationMarkSql(markedWithRecords) +
                                         "; CREATE TABLE notes(x TEXT); INSERT INTO notes "
                                         "VALUES('one'), ('two'), ('three')")
                                            .c_str()));
  // A killed creation's leftover under a name whose digits are not those it was marked with.
  auto other = declare(kPersonSpec, at("other.aaa"));
  const std::string killed = leftoverOfKilledCreation(folder, *other);
  EXPECT_FALSE(killed.empty());
  if (!killed.empty()) fs::rename(killed, at("projects.aaa.12345678.cask-new"));

  std::vector<Planted> before;
  for (const auto& entry : fs::directory_iterator(folder.path()))
    if (entry.path().filename() != "projects.aaa") before.push_back(planted(entry.path().string()));
  EXPECT_EQ(before.size(), 16u);

  {
    const auto reader = readTransactionOn(at("projects.aaa.new4"));
    OPEN(*projects, 0x42);
    EXPECT_EQ(ERRORCODE(), 0) << runtime::FILEERROR();
    CLOSE(*projects);
    auto category = declare(kPersonSpec, at("category.aaa"));
    CREATE(*category);
    EXPECT_EQ(ERRORCODE(), 0) << runtime::FILEERROR();
    OPEN(*category, 0x42);
    EXPECT_EQ(ERRORCODE(), 0) << runtime::FILEERROR();
    CLOSE(*category);
  }
  OPEN(*projects, 0x42);  // nobody holds any of them now
  CLOSE(*projects);
  for (const Planted& file : before) {
    if (!fs::exists(file.path)) {
      ADD_FAILURE() << file.path << " was removed";
      continue;
    }
    EXPECT_EQ(readFile(file.path), file.bytes) << file.path;
    EXPECT_EQ(fs::status(file.path).permissions(), file.mode) << file.path;
  }
}

// A creation killed while it waits for the disk leaves its temporary file; it is left while the
// creation works and while another process has it open, and goes at the next open after that.
TEST(CreationLeftovers, AKilledCreationsFileGoesOnceNobodyHoldsIt) {
  support::ScratchFolder folder;
  auto projects = declare(kPersonSpec, folder.file("projects.aaa"));
  support::ChildProcess creation([&](support::ChildSide& side) {
    atNextDiskWait([&] { side.pause(); });
    CREATE(*projects);
    return 0;
  });
  ASSERT_TRUE(creation.waitForPause()) << creation.wait().text();
  ASSERT_EQ(temporaries(folder, "projects.aaa").size(), 1u);
  const std::string leftover = temporaries(folder, "projects.aaa").front();
  OPEN(*projects, 0x42);
  EXPECT_EQ(ERRORCODE(), runtime::FileNotFoundErr);
  EXPECT_TRUE(fs::exists(leftover)) << "a creation at work is left alone";
  ASSERT_TRUE(creation.kill().killedBy(SIGKILL));
  {
    const auto reader = readTransactionOn(leftover);
    OPEN(*projects, 0x42);
    EXPECT_TRUE(fs::exists(leftover)) << "a file another process has open is left alone";
  }
  CREATE(*projects);
  ASSERT_EQ(ERRORCODE(), 0) << runtime::FILEERROR();
  EXPECT_FALSE(fs::exists(leftover));
  OPEN(*projects, 0x42);
  EXPECT_EQ(ERRORCODE(), 0) << runtime::FILEERROR();
  CLOSE(*projects);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"projects.aaa"});
}

// Two processes that both found a file missing create it together. Whichever comes second
// opens the file the first one made, records and all, with no error, whether it finds the file
// on looking or only when putting its own in place, and whether the first one still has it open.
TEST(CreationRace, TheCreationThatLosesOpensTheFileTheOtherMade) {
  enum class Meets { OnPlacing, OnLooking };
  const struct {
    Meets meets;
    bool keptOpen;  // by the process that made it
    int records;    // that it added
  } cases[] = {
      {Meets::OnPlacing, true, 1},
      {Meets::OnPlacing, false, 1},
      {Meets::OnLooking, true, 0},
      {Meets::OnLooking, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.meets)) + " " + std::to_string(c.keptOpen));
    support::ScratchFolder folder;
    auto mine = declare(kPersonSpec, folder.file("category.aaa"));
    std::unique_ptr<HoldingChild> winner;
    std::unique_ptr<FileDeclaration> theirs;  // the child's, open while it waits
    const auto makeItFirst = [&] {
      winner = std::make_unique<HoldingChild>([&] {
        theirs = declare(kPersonSpec, folder.file("category.aaa"));
        CREATE(*theirs);
        if (ERRORCODE() != 0) return 1;
        OPEN(*theirs, 0x42);
        for (int id = 1; id <= c.records; ++id) {
          setPerson(*theirs, id, "theirs", "city", 1);
          ADD(*theirs);
        }
        if (!c.keptOpen) CLOSE(*theirs);
        return ERRORCODE();
      });
    };
    if (c.meets == Meets::OnPlacing) {
      atNextPlacing(makeItFirst);
    } else {
      makeItFirst();
    }
    CREATE(*mine);
    EXPECT_EQ(ERRORCODE(), 0) << runtime::FILEERROR();
    ASSERT_NE(winner, nullptr);
    OPEN(*mine, 0x42);
    EXPECT_EQ(ERRORCODE(), 0) << runtime::FILEERROR();
    EXPECT_EQ(RECORDS(*mine), c.records);
    CLOSE(*mine);
    EXPECT_EQ(winner->finish(), 0);
    EXPECT_TRUE(temporaries(folder, "category.aaa").empty());
  }
}

// The same left to the processes: two that start together on a folder without the file each
// open it, create it when it is missing and open it again; both end with the file open.
TEST(CreationRace, TwoFirstStartsTogetherBothOpenTheFile) {
  for (int round = 0; round < 50; ++round) {
    support::ScratchFolder folder;
    const auto firstStart = [&](support::ChildSide& side) {
      auto category = declare(kPersonSpec, folder.file("category.aaa"));
      side.pause();  // until both are ready
      OPEN(*category, 0x42);
      if (ERRORCODE() == runtime::FileNotFoundErr) {
        CREATE(*category);
        if (ERRORCODE() != 0) return 100 + ERRORCODE();
        OPEN(*category, 0x42);
      }
      return ERRORCODE();
    };
    support::ChildProcess one(firstStart);
    support::ChildProcess two(firstStart);
    ASSERT_TRUE(one.waitForPause() && two.waitForPause());
    one.resume();
    two.resume();
    const support::ChildEnd ends[] = {one.wait(), two.wait()};
    for (const support::ChildEnd& end : ends)
      EXPECT_TRUE(end.exitedWith(0)) << "round " << round << ": " << end.text();
  }
}

// A creation left to a later sync, for a file written with DISKSYNC=off (the new file of an
// upgrade), waits for no disk and makes the file CREATE makes; DISKSYNC=on then waits for the
// disk, as CREATE itself does.
TEST(CreationSync, ACreationLeftToALaterSyncWaitsOnlyAtDiskSyncOn) {
  support::ScratchFolder folder;
  bool waited = false;
  auto created = declare(kPersonSpec, folder.file("created.dat"));
  atNextDiskWait([&] { waited = true; });
  CREATE(*created);
  ASSERT_EQ(ERRORCODE(), 0) << runtime::FILEERROR();
  EXPECT_TRUE(waited) << "CREATE did not wait for the disk";

  waited = false;
  auto people = declare(kPersonSpec, folder.file("people.dat"));
  atNextDiskWait([&] { waited = true; });
  createUnsynced(*people);
  ASSERT_EQ(ERRORCODE(), 0) << runtime::FILEERROR();
  EXPECT_FALSE(waited) << "the creation waited for the disk";
  OPEN(*people, 0x12);
  ASSERT_EQ(ERRORCODE(), 0) << runtime::FILEERROR();
  SEND(*people, "DISKSYNC=OFF");
  setPerson(*people, 7, "Ann", "Oslo", 1.5);
  ADD(*people);
  ASSERT_EQ(ERRORCODE(), 0) << runtime::FILEERROR();
  EXPECT_FALSE(waited) << "a write with DISKSYNC=off waited for the disk";
  SEND(*people, "DISKSYNC=ON");
  EXPECT_EQ(ERRORCODE(), 0) << runtime::FILEERROR();
  EXPECT_TRUE(waited) << "DISKSYNC=on did not wait for the disk";
  atNextDiskWait({});
  CLOSE(*people);

  // The file is a data file as CREATE makes it, with its record.
  OPEN(*people, 0x42);
  ASSERT_EQ(ERRORCODE(), 0) << runtime::FILEERROR();
  EXPECT_EQ(RECORDS(*people), 1);
  SET(*people);
  NEXT(*people);
  EXPECT_EQ(ERRORCODE(), 0);
  EXPECT_EQ(person(*people).ID.value(), 7);
  CLOSE(*people);
  EXPECT_EQ(readFile(folder.file("people.dat")).substr(0, 16),
            std::string("SQLite format 3\0", 16));
}

}  // namespace
}  // namespace files::test
