// The upgrade lock where "Upkeep.lck" cannot be used: two starts still never upgrade one file
// at once, a folder that gives no lock at all refuses the open and says why, and a folder that
// cannot be written (where no upgrade can run) opens its files as before. The starts run in
// child processes; the runs as another user (root's files are closed to it) drop root there.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <functional>

#include "app/dictionary/declarations.h"
#include "platform/files/file_driver.h"
#include "platform/runtime/error_state.h"
#include "platform/runtime/message.h"
#include "tests/support/child_process.h"
#include "tests/upkeep/upgrade_fixture.h"
#include "upkeep/upgrade_faults.h"
#include "upkeep/upgrade_lock.h"

namespace upkeep::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 200;
constexpr int kStartedAnUpgrade = 7;
constexpr int kShownABox = 8;

// Opens every file of the folder to every user, so that a start without root can upgrade.
void openToAll(const fs::path& folder) {
  fs::permissions(folder, fs::perms::all);
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file() && !entry.is_symlink())
      fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write |
                                        fs::perms::group_read | fs::perms::group_write |
                                        fs::perms::others_read | fs::perms::others_write);
  }
}

// Answers Ignore to every box and counts them.
struct CountBoxes : runtime::MessageAnswerer {
  int answer(const runtime::MessageRequest& box) override {
    ++shown;
    last = box.text;
    return runtime::ButtonIgnore;
  }
  int shown = 0;
  std::string last;
};

struct UnusableLockFile {
  const char* what;
  std::function<void()> plant;  // puts it in place of "Upkeep.lck", in the current folder
  bool firstAsRoot;             // the start that upgrades keeps root (else it drops it)
  bool secondAsRoot;            // the start that comes second keeps root
};

class UpgradeLockTest : public UpgradeTest {
 protected:
  ~UpgradeLockTest() override {
    setUpgradeStepHook({});
    upgradeLockWait() = kUpgradeLockWait;
  }

  // A start in a child process, as root or as another user, that opens the projects file
  // without beginning an upgrade (kStartedAnUpgrade when it does) and ends with the open's error;
  // kShownABox when it shows a box, unless `boxNames` is given and its one box names that.
  support::ChildEnd openInChild(bool asRoot, const std::string& boxNames = {}) {
    support::ChildProcess start([&] {
      if (!asRoot && !support::dropRoot()) return 20;
      CountBoxes boxes;
      runtime::setMessageAnswerer(&boxes);
      startProgram();
      upgradeLockWait() = std::chrono::milliseconds(300);
      setUpgradeStepHook([](UpgradeStep) -> int { _exit(kStartedAnUpgrade); });
      const int error = openProjects();
      const bool told = boxNames.empty()
                            ? boxes.shown == 0
                            : boxes.shown == 1 && boxes.last.find(boxNames) != std::string::npos;
      return told ? error : kShownABox;
    });
    return start.wait();
  }
};

// While one start upgrades the file, a second start's open of it waits and is refused when the
// wait ends, without beginning an upgrade of its own; the first ends with the whole new file.
TEST_F(UpgradeLockTest, TwoStartsNeverUpgradeAtOnceWhateverStandsInPlaceOfTheLockFile) {
  const auto plantFile = [](fs::perms mode) {
    return [mode] {
      support::writeFile("Upkeep.lck", "");
      fs::permissions("Upkeep.lck", mode);
    };
  };
  const UnusableLockFile cases[] = {
      {"a folder", [] { fs::create_directory("Upkeep.lck"); }, true, true},
      {"a dangling symbolic link", [] { fs::create_symlink("gone/Upkeep.lck", "Upkeep.lck"); },
       true, true},
      {"a symbolic link to a file",
       [] {
         support::writeFile("elsewhere.lck", "");
         fs::create_symlink("elsewhere.lck", "Upkeep.lck");
       },
       true, true},
      {"a symbolic link to a folder",
       [] {
         fs::create_directory("elsewhere");
         fs::create_symlink("elsewhere", "Upkeep.lck");
       },
       true, true},
      {"a file neither start may open", plantFile(fs::perms::none), false, false},
      {"root's file at 0644, the second start another user's",
       plantFile(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                 fs::perms::others_read),
       true, false},
      {"root's file at 0600, the first start another user's",
       plantFile(fs::perms::owner_read | fs::perms::owner_write), false, true},
  };
  writeOldProjects(kRecords);
  startProgram();  // the catalogue takes today's structures before the starts
  files::CLOSE(app::projects.get());
  fs::copy_file("projects.aaa", "pristine.aaa");
  for (const UnusableLockFile& c : cases) {
    SCOPED_TRACE(c.what);
    fs::copy_file("pristine.aaa", "projects.aaa", fs::copy_options::overwrite_existing);
    openToAll(folder.path());
    c.plant();
    support::ChildProcess first([&](support::ChildSide& side) {
      if (!c.firstAsRoot && !support::dropRoot()) return 20;
      CountBoxes boxes;
      runtime::setMessageAnswerer(&boxes);
      startProgram();
      // Paused inside its upgrade, before the marker: the second start would find nothing
      // that tells it of this one but the lock.
      setUpgradeStepHook([&](UpgradeStep step) {
        if (step == UpgradeStep::Marker && !side.pause()) _exit(4);
        return 0;
      });
      const int error = openProjects();
      return boxes.shown != 0 ? kShownABox : error;
    });
    ASSERT_TRUE(first.waitForPause()) << first.wait().text();
    const support::ChildEnd second = openInChild(c.secondAsRoot);
    EXPECT_TRUE(second.exitedWith(runtime::AccessDeniedErr)) << second.text();
    first.resume();
    EXPECT_TRUE(first.wait().exitedWith(0)) << first.wait().text();
    expectConvertedAtNextStart(kRecords);
    fs::remove_all("Upkeep.lck");
    fs::remove_all("elsewhere.lck");
    fs::remove_all("elsewhere");
    if (HasFailure()) return;
  }
}

// A folder whose lock file cannot be used and which cannot be read (so its own lock cannot be
// had either) but can be written: the open is refused with access denied and a box that names
// the lock file, and the file is not upgraded.
TEST_F(UpgradeLockTest, AWritableFolderThatGivesNoLockRefusesTheOpenAndSaysWhy) {
  writeOldProjects(kRecords);
  startProgram();
  files::CLOSE(app::projects.get());
  fs::create_directory("Upkeep.lck");
  openToAll(folder.path());
  fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_write |
                                     fs::perms::group_exec | fs::perms::others_write |
                                     fs::perms::others_exec);
  const support::ChildEnd refused = openInChild(false, "Upkeep.lck");
  EXPECT_TRUE(refused.exitedWith(runtime::AccessDeniedErr)) << refused.text();
  fs::permissions(folder.path(), fs::perms::all);
  expectOld(kRecords);
}

// A folder that cannot be written, where no upgrade can run: its converted file opens as before,
// whether the lock file is missing (and cannot be made) or a folder stands in its place.
TEST_F(UpgradeLockTest, AFolderThatCannotBeWrittenOpensItsFiles) {
  writeOldProjects(kRecords);
  startProgram();
  ASSERT_EQ(openProjects(), 0);
  files::CLOSE(app::projects.get());
  for (const bool lockFolder : {false, true}) {
    SCOPED_TRACE(lockFolder ? "a folder as the lock file" : "no lock file");
    fs::remove_all("Upkeep.lck");
    if (lockFolder) fs::create_directory("Upkeep.lck");
    openToAll(folder.path());
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    const support::ChildEnd opened = openInChild(false);
    EXPECT_TRUE(opened.exitedWith(0)) << opened.text();
    fs::permissions(folder.path(), fs::perms::all);
  }
}

}  // namespace
}  // namespace upkeep::testing
