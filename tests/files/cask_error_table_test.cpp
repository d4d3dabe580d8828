// The error table of the Caskfile driver, each condition made for real on disk.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/files/driver_fixture.h"
#include "tests/files/holding_child.h"

namespace files::test {
namespace {

using runtime::ERRORCODE;

// The person fields with only the second field's picture changed. A file made from kPersonSpec and
// opened with these fields differs in record layout alone, which the "a different record layout"
// case expects to be refused with InvalidRecordDeclarationErr.
constexpr runtime::FieldDef kOtherPictureFields[] = {
    kPersonFields[0], kPersonFields[1].withPicture("@s29"),
    kPersonFields[2], kPersonFields[3],
    kPersonFields[4], kPersonFields[5],
};
// The person keys with the second one replaced by a definition on field 2 flagged only KeyDup |
// KeyOpt. Against a file built with kPersonKeys, the "different key definitions" case expects
// InvalidKeyLengthErr.
constexpr KeySpec kCaseSensitiveKeys[] = {
    kPersonKeys[0],
    {"PER:K_NAME", KeyDup | KeyOpt, {2}},
    kPersonKeys[2],
};
// A memo set of one 2000-byte MemoKindBlob memo. Used as a declaration's entire memo set, it
// differs from the file's and yields InvalidRecordDeclarationErr.
constexpr MemoSpec kLongerMemos[] = {{"PER:NOTES", 2000, MemoKindBlob}};

// Copies kPersonSpec and lets the case's function change the copy. A null function, which most
// OpenCase rows have, leaves the plain person spec.
FileSpec specWith(void (*change)(FileSpec&)) {
  FileSpec spec = kPersonSpec;
  if (change != nullptr) change(spec);
  return spec;
}

// The scratch folder, readable by the other user of runInChild, with a people file in it.
class ErrorTable : public ::testing::Test {
 public:
  // Opens the folder to group and others so a child running as another user can reach people.dat.
  // Without the exec bits, that child would fail on the folder before the file's own permissions
  // were ever tested.
  void SetUp() override {
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all |
                                                    std::filesystem::perms::group_read |
                                                    std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_read |
                                                    std::filesystem::perms::others_exec);
  }

  std::string path() const { return folder.file("people.dat"); }

  // Creates the people file with `count` records.
  void makePeople(int count = 40, FileSpec spec = kPersonSpec) {
    auto file = declare(spec, path());
    CREATE(*file);
    // Created and filled under the mode the case table calls deny-all. All the records go into one
    // LOGOUT transaction committed once. The ASSERT returns only from this helper, not from the
    // calling test.
    OPEN(*file, 0x12);
    ASSERT_EQ(ERRORCODE(), 0) << runtime::FILEERROR();
    LOGOUT(1, *file);
    for (int id = 1; id <= count; ++id) {
      // A 300-character note per record spreads the file over many pages, which the truncation
      // case relies on to cut into data.
      setPerson(*file, id, "person " + std::to_string(id), "city", id, std::string(300, 'n'));
      ADD(*file);
    }
    COMMIT();
    CLOSE(*file);
  }

  // Keeps a child process open on the people file with `mode` until the test ends.
  void holdInChild(int mode) {
    // The lambda runs in the child. `held` is static, so the open declaration is not destroyed
    // when the lambda returns its open code and the file stays held.
    children.push_back(std::make_unique<HoldingChild>([this, mode] {
      static std::unique_ptr<FileDeclaration> held;
      held = declare(kPersonSpec, path());
      OPEN(*held, mode);
      return ERRORCODE();
    }));
  }

  // `children` collects the holders started by holdInChild. The open test clears it before each
  // case, so no holder carries over into the next case.
  support::ScratchFolder folder;
  std::vector<std::unique_ptr<HoldingChild>> children;
};

// One row of the open table: `arrange` sets up the condition on disk, then path() plus `suffix` is
// opened with the changed declaration and `mode`, and ERRORCODE must equal `expected`.
struct OpenCase {
  const char* condition;
  std::function<void(ErrorTable&)> arrange;
  int expected;
  // The default mode, 0x42, is the one the table's rows treat as a deny-none writer.
  int mode = 0x42;
  std::string suffix = {};                   // added to the file name ("\!table", a missing folder)
  void (*declaration)(FileSpec&) = nullptr;  // how the declaration differs from the file's
  bool asOtherUser = false;                  // open as a user that is not root
};

TEST_F(ErrorTable, OpenAnswersEachConditionWithItsCode) {
  const auto people = [](ErrorTable& t) { t.makePeople(); };
  // Writes raw content instead of a file made by the driver, for the rows where the file is not a
  // data file at all.
  const auto bytes = [](std::string content) {
    return [content](ErrorTable& t) { support::writeFile(t.path(), content); };
  };
  const OpenCase cases[] = {
      {"a missing file", [](ErrorTable&) {}, runtime::FileNotFoundErr},
      {"a missing table in an existing file", people, runtime::FileNotFoundErr, 0x42, "\\!nosuch"},
      {"a missing folder", [](ErrorTable&) {}, runtime::PathNotFoundErr, 0x42, "/nosuch/x"},
      {"another process holds it deny-all",
       [](ErrorTable& t) {
         // In the sharing rows, the child's open comes first, and its mode against ours decides
         // the outcome. A child at 0x22 refuses us at 0x42 but admits us at 0x40.
         t.makePeople();
         t.holdInChild(0x12);
       },
       runtime::AccessDeniedErr, 0x40},
      {"another process denies writing, we write",
       [](ErrorTable& t) {
         t.makePeople();
         t.holdInChild(0x22);
       },
       runtime::AccessDeniedErr, 0x42},
      {"another process writes, we deny writing",
       [](ErrorTable& t) {
         t.makePeople();
         t.holdInChild(0x42);
       },
       runtime::AccessDeniedErr, 0x22},
      {"we only read beside a deny-write",
       [](ErrorTable& t) {
         t.makePeople();
         t.holdInChild(0x22);
       },
       0, 0x40},
      {"two deny-none writers",
       [](ErrorTable& t) {
         t.makePeople();
         t.holdInChild(0x42);
       },
       0, 0x42},
      {"no permission to write",
       [](ErrorTable& t) {
         t.makePeople();
         // A read-only file opened for writing. This runs asOtherUser, because root is not bound
         // by permission bits.
         chmod(t.path().c_str(), 0444);
       },
       runtime::AccessDeniedErr,
       0x42,
       {},
       nullptr,
       true},
      {"no permission to read",
       [](ErrorTable& t) {
         t.makePeople();
         // Mode 0 takes away read permission too, so even the read-only 0x40 open is refused.
         chmod(t.path().c_str(), 0);
       },
       runtime::AccessDeniedErr,
       0x40,
       {},
       nullptr,
       true},
      {"not an access mode", people, runtime::AccessDeniedErr, 0x55},
      {"a zero-byte file", bytes(""), runtime::InvalidDataFileErr},
      {"a text file", bytes("name,city\nAlice,Paris\n"), runtime::InvalidDataFileErr},
      {"a foreign SQLite database",
       [](ErrorTable& t) {
         // A valid SQLite database with a one-row table named cask_table. The driver did not make
         // this file, so it must report InvalidDataFileErr.
         sqlite3* db = nullptr;
         sqlite3_open(t.path().c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE cask_table(x); INSERT INTO cask_table VALUES(1)", nullptr,
                      nullptr, nullptr);
         sqlite3_close(db);
       },
       runtime::InvalidDataFileErr},
      {"a truncated file",
       [](ErrorTable& t) {
         // With 200 records, halving st_size cuts through the data. A 100000-byte file would keep
         // its first 50000 bytes.
         t.makePeople(200);
         struct stat info {};
         stat(t.path().c_str(), &info);
         truncate(t.path().c_str(), info.st_size / 2);
       },
       runtime::InvalidDataFileErr},
      {"another owner",
       people,
       runtime::InvalidDataFileErr,
       0x42,
       {},
       [](FileSpec& s) { s.owner = "secret"; }},
      {"a different record layout",
       people,
       runtime::InvalidRecordDeclarationErr,
       0x42,
       {},
       [](FileSpec& s) { s.fields = kOtherPictureFields; }},
      {"a different memo set",
       people,
       runtime::InvalidRecordDeclarationErr,
       0x42,
       {},
       [](FileSpec& s) { s.memos = kLongerMemos; }},
      {"different key definitions",
       people,
       runtime::InvalidKeyLengthErr,
       0x42,
       {},
       [](FileSpec& s) { s.keys = kCaseSensitiveKeys; }},
      {"keys stale after APPEND",
       [](ErrorTable& t) {
         t.makePeople();
         // The declaration is destroyed when the lambda returns, without CLOSE. The APPEND leaves
         // the keys stale, and the next OPEN reports KeyFileRebuildErr yet keeps the file open.
         auto file = declare(kPersonSpec, t.path());
         OPEN(*file, 0x12);
         setPerson(*file, 99, "appended", "x", 0);
         APPEND(*file);
       },
       runtime::KeyFileRebuildErr},
      {"keys stale after a failed BUILD",
       [](ErrorTable& t) {
         t.makePeople();
         auto file = declare(kPersonSpec, t.path());
         OPEN(*file, 0x12);
         // Appends a second record with ID 1 beside the existing one. This is the case's way of
         // making BUILD fail, so the keys remain stale.
         setPerson(*file, 1, "a second person 1", "x", 0);
         APPEND(*file);
         BUILD(*file);
       },
       runtime::KeyFileRebuildErr},
      {"a corrupted page",
       [](ErrorTable& t) {
         t.makePeople();
         std::string content = support::readFile(t.path());
         content[100] = '\x55';  // the page type of the table list's page
         support::writeFile(t.path(), content);
       },
       runtime::FileSystemErr},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.condition);
    // Releases any holder from the previous case before its file is removed and remade.
    children.clear();
    // remove_all does not fail when the file is absent, so rows whose arrange creates nothing
    // start from no file at all.
    std::filesystem::remove_all(folder.path() / "people.dat");
    c.arrange(*this);
    const std::string name = path() + c.suffix;
    const FileSpec spec = specWith(c.declaration);
    int code = 0;
    // Other-user rows run in a child through runInChild with true, and only the returned code is
    // checked. STATUS is not looked at there.
    if (c.asOtherUser) {
      code = runInChild(
          [&] {
            auto file = declare(spec, name);
            OPEN(*file, c.mode);
            return ERRORCODE();
          },
          true);
    } else {
      auto file = declare(spec, name);
      OPEN(*file, c.mode);
      code = ERRORCODE();
      // KeyFileRebuildErr counts as opened: the file stays open with the requested mode. Every
      // other error must leave STATUS at 0.
      const bool staysOpen = code == 0 || code == runtime::KeyFileRebuildErr;
      EXPECT_EQ(STATUS(*file), staysOpen ? c.mode : 0);
    }
    EXPECT_EQ(code, c.expected) << runtime::FILEERROR();
    // Restores normal permissions after the chmod rows, so the next case can remove and remake the
    // file. On a missing file the failing chmod is ignored.
    chmod(path().c_str(), 0644);
  }
}

// A second OPEN on an already open declaration is refused, and the first open's mode, 0x22, stays
// in STATUS.
TEST_F(ErrorTable, AFileAlreadyOpenAnswers52AndStaysOpen) {
  makePeople();
  auto file = declare(kPersonSpec, path());
  OPEN(*file, 0x22);
  ASSERT_EQ(ERRORCODE(), 0);
  OPEN(*file, 0x42);
  EXPECT_EQ(ERRORCODE(), runtime::FileAlreadyOpenErr);
  EXPECT_EQ(STATUS(*file), 0x22);
}

TEST_F(ErrorTable, LogoutWaitsForAnotherWritersTransactionAndThenGivesUp) {
  makePeople(3);
  // The child's static declaration keeps its LOGOUT transaction open while this process tries to
  // start its own.
  HoldingChild writer([this] {
    static std::unique_ptr<FileDeclaration> held;
    held = declare(kPersonSpec, path());
    OPEN(*held, 0x42);
    LOGOUT(1, *held);
    return ERRORCODE();
  });
  auto file = declare(kPersonSpec, path());
  OPEN(*file, 0x42);
  ASSERT_EQ(ERRORCODE(), 0);
  // After waiting, our LOGOUT gives up with AccessDeniedErr, but the file itself stays open
  // (handle not null).
  LOGOUT(1, *file);
  EXPECT_EQ(ERRORCODE(), runtime::AccessDeniedErr);
  EXPECT_FALSE(file->openState().handle == nullptr);
  // finish() returns the child's code. Once the child is gone, its transaction no longer blocks
  // ours.
  EXPECT_EQ(writer.finish(), 0) << "the other writer had its transaction";
  LOGOUT(1, *file);
  EXPECT_EQ(ERRORCODE(), 0) << "once it is gone a transaction starts";
  // Ends the empty transaction so the file is not left inside one.
  ROLLBACK();
}

TEST_F(ErrorTable, AKillDuringATransactionLeavesTheFileAsBefore) {
  makePeople(40);
  // The child adds 2000 large records and deletes ID 1 inside one LOGOUT with no COMMIT, then
  // returns while still in the transaction.
  HoldingChild writer([this] {
    auto file = declare(kPersonSpec, path());
    OPEN(*file, 0x42);
    LOGOUT(1, *file);
    for (int id = 1000; id < 3000; ++id) {
      setPerson(*file, id, "uncommitted", "x", 0, std::string(500, 'u'));
      ADD(*file);
    }
    CLEAR(*file);
    person(*file).ID = 1;
    GET(*file, *file->key(PId));
    DELETE(*file);
    return ERRORCODE();  // still inside the transaction when killed
  });
  // The reopened file must show the 40 committed records, ID 1 included.
  writer.kill();
  auto file = declare(kPersonSpec, path());
  OPEN(*file, 0x42);
  ASSERT_EQ(ERRORCODE(), 0) << runtime::FILEERROR();
  EXPECT_EQ(RECORDS(*file), 40);
  CLEAR(*file);
  person(*file).ID = 1;
  GET(*file, *file->key(PId));
  EXPECT_EQ(ERRORCODE(), 0) << "the deleted record is back";
}

TEST_F(ErrorTable, AKillAmongSingleWritesLosesNoWrittenRecord) {
  makePeople(0);
  // No LOGOUT here, so each ADD stands alone. After 20 records the child tells the parent, then
  // keeps writing until it is killed.
  support::ChildProcess writer([&](support::ChildSide& side) {
    auto file = declare(kPersonSpec, path());
    OPEN(*file, 0x42);
    for (int id = 1;; ++id) {
      setPerson(*file, id, "p", "x", 0);
      ADD(*file);
      if (ERRORCODE() != 0) return ERRORCODE();
      if (id == 20) side.tell();  // enough written: kill me any time
    }
  });
  // The child never ends by itself; wait for its word, let it write on, then kill it.
  ASSERT_TRUE(writer.waitForPause()) << writer.wait().text();
  // Gives the child 20 ms more of writing so the kill falls in the middle of the ADD sequence.
  usleep(20000);
  writer.kill();
  auto file = declare(kPersonSpec, path());
  OPEN(*file, 0x42);
  ASSERT_EQ(ERRORCODE(), 0);
  const std::int64_t count = RECORDS(*file);
  EXPECT_GE(count, 20);
  // The records that are there are exactly 1 .. count, in key order and complete.
  SET(*file, *file->key(PId));
  // Walking the ID key must yield 1, 2, …, count with no gap. A lost or half-written record would
  // break the sequence or the count.
  for (int id = 1; id <= count; ++id) {
    NEXT(*file);
    ASSERT_EQ(ERRORCODE(), 0);
    ASSERT_EQ(person(*file).ID.value(), id);
  }
}

TEST_F(ErrorTable, AFullDiskGivesAnErrorAndNoHalfWrittenFile) {
  makePeople(40);
  const std::string before = support::readFile(path());
  // Runs under a limit of the file's size plus 64 KiB, passed as rlim_t. Up to 19000 rows of 1000
  // bytes each far exceed that, and the expected FileSystemErr relies on it.
  const int code = runInChild(
      [this] {
        auto file = declare(kPersonSpec, path());
        OPEN(*file, 0x42);
        LOGOUT(1, *file);
        for (int id = 1000; id < 20000 && ERRORCODE() == 0; ++id) {
          setPerson(*file, id, "too much", "x", 0, std::string(1000, static_cast<char>(id)));
          ADD(*file);
        }
        // An ADD error returns before COMMIT, so the transaction is never committed and the
        // reopened file keeps its 40 records.
        if (ERRORCODE() != 0) return ERRORCODE();
        COMMIT();
        return ERRORCODE();
      },
      false, static_cast<rlim_t>(before.size() + 64 * 1024));
  EXPECT_EQ(code, runtime::FileSystemErr);
  auto file = declare(kPersonSpec, path());
  OPEN(*file, 0x42);
  ASSERT_EQ(ERRORCODE(), 0);
  EXPECT_EQ(RECORDS(*file), 40);
}

TEST_F(ErrorTable, AReadOnlyFolderRefusesCreatesAndWrites) {
  makePeople(5);
  // The file stays writable for the other user, while the 0555 folder forbids new entries, both
  // the new file and a journal beside the existing one.
  chmod(path().c_str(), 0666);
  chmod(folder.path().c_str(), 0555);
  const std::string before = support::readFile(path());
  const int createCode = runInChild(
      [this] {
        auto file = declare(kPersonSpec, folder.file("new.dat"));
        CREATE(*file);
        return ERRORCODE();
      },
      true);
  EXPECT_EQ(createCode, runtime::AccessDeniedErr);
  EXPECT_EQ(EXISTS(folder.file("new.dat")), 0);
  // The file itself may be written, but its journal cannot be made beside it.
  const int addCode = runInChild(
      [this] {
        auto file = declare(kPersonSpec, path());
        OPEN(*file, 0x42);
        // Adding 100 tells a failed open apart from a failed ADD in the returned code.
        if (ERRORCODE() != 0) return 100 + ERRORCODE();
        setPerson(*file, 77, "x", "y", 0);
        ADD(*file);
        return ERRORCODE();
      },
      true);
  EXPECT_EQ(addCode, runtime::AccessDeniedErr);
  // The folder is made writable again before the byte comparison, so the scratch folder can be
  // cleaned up afterwards.
  chmod(folder.path().c_str(), 0755);
  EXPECT_EQ(support::readFile(path()), before);
}

TEST_F(ErrorTable, NoBrokenFileCrashesTheDriver) {
  makePeople(60);
  const std::string good = support::readFile(path());
  // A fixed seed makes every round's damage the same on each run.
  std::mt19937 random(1234);
  for (int round = 0; round < 150; ++round) {
    std::string broken = good;
    // Overwrites 1 to 20 random bytes. Every tenth round also truncates the file to a random
    // length, possibly empty.
    const int damage = 1 + static_cast<int>(random() % 20);
    for (int i = 0; i < damage; ++i) broken[random() % broken.size()] = static_cast<char>(random());
    if (round % 10 == 0) broken.resize(random() % broken.size());
    support::writeFile(path(), broken);
    auto file = declare(kPersonSpec, path());
    OPEN(*file, 0x42);
    const int code = ERRORCODE();
    // Any code outside the driver's file errors fails the round, and a crash would end the test.
    ASSERT_TRUE(code == 0 || code == runtime::InvalidDataFileErr ||
                code == runtime::FileSystemErr || code == runtime::FileNotFoundErr ||
                code == runtime::InvalidRecordDeclarationErr ||
                code == runtime::InvalidKeyLengthErr || code == runtime::KeyFileRebuildErr)
        << "round " << round << ": " << code;
    // STATUS 0 means the open failed, so there is nothing to read or write.
    if (STATUS(*file) == 0) continue;
    RECORDS(*file);
    // k equal to 0 walks in record order through SET(*file). The others walk each key, each walk
    // stopping at kRecordNotAvailableErr or after 100 NEXT calls.
    for (const int k : {0, int{PId}, int{PName}, int{PCity}}) {
      k == 0 ? SET(*file) : SET(*file, *file->key(k));
      for (int n = 0; n < 100; ++n) {
        NEXT(*file);
        if (ERRORCODE() == kRecordNotAvailableErr) break;
      }
    }
    // Writes, deletes and rebuilds on the damaged file. Their codes are not checked; only
    // surviving them matters.
    setPerson(*file, 5000 + round, "new", "x", 1);
    ADD(*file);
    CLEAR(*file);
    person(*file).ID = 7;
    GET(*file, *file->key(PId));
    if (ERRORCODE() == 0) DELETE(*file);
    BUILD(*file);
  }
}

}  // namespace
}  // namespace files::test
