// The main window run headless over small data folders: its opening, the lists and their
// icons, choosing a project (its file's dates, "Visit"), the "&Browse" dialog, starting the
// IDEs, the category lookup, the quick filter, the menu, the paths and what is kept between
// runs.
#include "app/windows/main_window.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/dictionary/declarations.h"
#include "app/dictionary/dictionary.h"
#include "app/dictionary/globals.h"
#include "app/dictionary/services.h"
#include "app/windows/main_lists.h"
#include "app/windows/paths_file.h"
#include "app/windows/quick_find.h"
#include "app/windows/setup_paths.h"
#include "app/windows/window_procedures.h"
#include "app/windows/window_requests.h"
#include "classlib/error_level.h"
#include "classlib/file_manager.h"
#include "classlib/request.h"
#include "platform/files/file_driver.h"
#include "platform/os/file_dates.h"
#include "platform/runtime/ini_file.h"
#include "platform/runtime/message.h"
#include "platform/runtime/standard_date.h"
#include "platform/runtime/text.h"
#include "platform/window/engine.h"
#include "platform/window/headless_backend.h"
#include "platform/window/key_codes.h"
#include "tests/app/app_fixture.h"
#include "tests/app_windows/main_fixture.h"
#include "tests/classlib/headless_fixture.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing::MainSurroundings;
using window::HeadlessBackend;
using window::Window;

// Each test gets its own `folder`, where it writes files such as gamedock.ini, and its own `main`,
// which collects the links Main opens and the command lines it starts; records are added through
// MainSurroundings' static helpers.
class MainWindowTest : public ::testing::Test {
 protected:
  // Window procedures are registrations shared by every test, and several tests install lambdas
  // that capture their own locals. The destructor sets all six procedures a test here may replace
  // back to none, so a later test never calls a lambda whose captures are gone.
  ~MainWindowTest() override {
    for (WindowProcedure p : {WindowProcedure::update_projects, WindowProcedure::browse_Templates,
                              WindowProcedure::browse_Categories, WindowProcedure::browse_codeby,
                              WindowProcedure::browse_functions, WindowProcedure::New_Project})
      setWindowProcedure(p, {});
  }

  // Runs Main through the script, which must close it; the script must be used up.
  void run(HeadlessBackend& b) {
    {
      // Main runs against `b` only while `scope` lives. The block closes the scope before the
      // script is checked.
      classlib::testing::HeadlessScope scope(b);
      // Main gets `main.links`, so a link opened by "Visit" lands in `main.links.opened` instead
      // of going anywhere outside the test.
      Main(main.links);
    }
    // A script that closed the window before its last step fails here, and the message says how
    // many steps went unplayed.
    EXPECT_TRUE(b.finished()) << b.remaining() << " steps left";
  }

  // The texts of column `column` of list `list`, top to bottom.
  static std::vector<std::string> column(const Window& w, int list, int column) {
    // Rows are numbered from 1, so the loop runs from 1 up to and including rowCount. For a list
    // of three rows it reads cellText(1, column) through cellText(3, column).
    std::vector<std::string> out;
    const window::ListView& l = w.control(list)->list;
    for (std::size_t r = 1; r <= l.rowCount(); ++r) out.push_back(l.cellText(r, column));
    return out;
  }
  static std::string shown(const Window& w, int control) {
    // Only the clipped screen text is compared, so the tests can name a value without the padding
    // of its entry.
    return runtime::CLIP(w.control(control)->screenText);
  }

  // The temporary folder holds gamedock.ini and the data files the tests damage on purpose.
  testing::TempFolder folder;
  // These are the surroundings Main is run with: its link recorder and the list of started
  // argument vectors that the IDE tests compare.
  MainSurroundings main;
};

// Choosing a project is a double click, which also opens its change form: the scripts close
// the form again at once.

// The day number of yyyymmdd.
int day(int yyyymmdd) {
  // dateFromYmd takes year, month and day. For 20200102 these are 20200102 / 10000 = 2020, then
  // 202001 % 100 = 1, then 20200102 % 100 = 2.
  return runtime::dateFromYmd(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
}

// The first checkpoint runs as soon as Main's window first waits for input, before any click, so
// it sees the state just after opening.
TEST_F(MainWindowTest, OpeningShowsTheProjectsWithTheirIconsAndTheWindowsParts) {
  Projects classic = MainSurroundings::project("Alpha", "Games", "Classic");
  classic.WINDOWSEXE = 1;
  classic.HTML5 = 1;
  Projects studio = MainSurroundings::project("Beta", "Tools", "Studio");
  studio.ANDROID = 1;
  // Gamma's IDE is neither Classic nor Studio, and the third row of `icons` expects kIconQuestion
  // for it.
  studio.IOS = 2;  // only 1 counts as built
  MainSurroundings::addProject(classic);
  MainSurroundings::addProject(studio);
  MainSurroundings::addProject(MainSurroundings::project("Gamma", "Games", "Other"));
  // The [path] section is what Main reads into CLASSICEXE, STUDIOEXE and GLO.BASEPATH; the
  // checkpoint compares all three.
  folder.write("gamedock.ini", "[path]\nclassic=/ide/classic\nstudio=/ide/studio\nbasepath=/b\n");
  HeadlessBackend b;
  b.checkpoint("open", [](Window& w) {
     EXPECT_EQ(w.title(), "AGK - Game Dock and Projects Database");
     EXPECT_EQ(w.statusText(2), kMainStatusText);
     EXPECT_EQ(w.timer(), 8);
     // While Main's window is open, its name is the procedure recorded for error reports. After
     // the run, the check further down finds it empty again.
     EXPECT_EQ(globalErrors().procedureName(), "Main");
     // Request 0 means Main was started with no request of its own.
     EXPECT_EQ(windowRequests().request, 0);
     EXPECT_EQ(w.control(kMainCategoryLookup)->tip, "Select Category");
     EXPECT_EQ(CLASSICEXE.view(), "/ide/classic");
     EXPECT_EQ(STUDIOEXE.view(), "/ide/studio");
     EXPECT_EQ(GLO.BASEPATH.view(), "/b");
     // Column 6 of the projects list holds the description, which the test uses as the project's
     // name.
     EXPECT_EQ(column(w, kMainProjectsList, 6),
               (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
     const window::ListView& l = w.control(kMainProjectsList)->list;
     // The IDE column, then Windows, Android, Mac OS and HTML 5.
     const std::vector<std::vector<int>> icons = {
         {kIconClassic, kIconCheck, kIconNone, kIconNone, kIconCheck},
         {kIconStudio, kIconNone, kIconCheck, kIconNone, kIconNone},
         {kIconQuestion, kIconNone, kIconNone, kIconNone, kIconNone},
     };
     // `r` indexes `icons` from 0, while the list's rows and columns count from 1, hence r + 1 and
     // c - 1. Alpha, for example, has WINDOWSEXE = 1 and HTML5 = 1, so its row expects a check in
     // the Windows and HTML 5 columns.
     for (std::size_t r = 0; r < icons.size(); ++r) {
       for (int c = 1; c <= 5; ++c) EXPECT_EQ(l.iconNumber(r + 1, c), icons[r][c - 1]) << r << c;
     }
     // The icon number shown in a cell is looked up in the list's icon table; kIconQuestion must
     // map to the question icon file.
     EXPECT_EQ(l.icons.at(kIconQuestion), "~question.ico");
     EXPECT_EQ(column(w, kMainSearchList, 1), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
   }).click(kMainCloseButton);
  run(b);
  EXPECT_EQ(globalErrors().procedureName(), "");
  // Closing the window with its close button leaves the response at Completed.
  EXPECT_EQ(windowRequests().response, classlib::ResponseCompleted);
}

// Sets the last-access and last-write times of `path` to noon of the two dates.
void setTimes(const std::string& path, int accessed, int written) {
  // mktime wants the year counted from 1900 and a 0-based month: 20200102 gives tm_year 120,
  // tm_mon 0 and tm_mday 2. tm_isdst = -1 lets mktime settle daylight saving itself, and noon
  // keeps the date the same if that moves the time by an hour.
  const auto noon = [](int yyyymmdd) {
    tm t{};
    t.tm_year = yyyymmdd / 10000 - 1900;
    t.tm_mon = yyyymmdd / 100 % 100 - 1;
    t.tm_mday = yyyymmdd % 100;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return timespec{mktime(&t), 0};
  };
  // utimensat takes the access time first and the modification time second.
  const timespec times[2] = {noon(accessed), noon(written)};
  // AT_FDCWD makes the path relative to the current folder, and flags 0 follow links. A failing
  // ASSERT here returns only from setTimes.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(MainWindowTest, ChoosingAProjectOpensItAndWritesItsFilesDatesToItsRecord) {
  folder.write("alpha.agk", "x");
  // Access time 2020-01-02 and write time 2021-03-04. The test expects both dates back in the
  // record, and the access date on screen.
  setTimes(folder.path("alpha.agk"), 20200102, 20210304);
  Projects onDisk = MainSurroundings::project("Alpha");
  onDisk.PROJECTPATH = folder.path("alpha.agk");
  Projects missing = MainSurroundings::project("Beta");
  missing.PROJECTPATH = folder.path("gone.agk");
  missing.LASTDATE = runtime::Date(2019, 5, 6);  // replaced by what VUFILEDATE answers
  const int alpha = MainSurroundings::addProject(onDisk);
  const int beta = MainSurroundings::addProject(missing);
  HeadlessBackend b;
  // A double click on row 1 chooses Alpha and opens its form. The script closes the form at once,
  // so the checkpoint runs back in the main window.
  b.doubleClick(kMainProjectsList, 1)
      .in("Form projects")
      .closeBox()
      .checkpoint("alpha chosen",
                  [&](Window& w) {
                    EXPECT_EQ(shown(w, kMainProjectEntry), folder.path("alpha.agk"));
                    // The last access date shows as day/month/year: 20200102 is shown as
                    // "02/01/2020".
                    EXPECT_EQ(shown(w, kMainLastAccess), "02/01/2020");
                  })
      .doubleClick(kMainProjectsList, 2)
      .in("Form projects")
      .closeBox()
      .click(kMainCloseButton);
  run(b);
  // GLO.PROJECT holds the path of the project chosen last, which is Beta's, even though that file
  // does not exist.
  EXPECT_EQ(GLO.PROJECT.view(), folder.path("gone.agk"));
  const Projects a = MainSurroundings::storedProject(alpha);
  EXPECT_EQ(a.LASTACCESS.value(), day(20200102));
  EXPECT_EQ(a.LASTDATE.value(), day(20210304));
  // The test sets only the access and write times, so the expected creation date is whatever
  // VUFILEDATE reports with 1 for the same file, turned into a day number.
  EXPECT_EQ(a.CREATETIONDATE.value(), day(os::VUFILEDATE(folder.path("alpha.agk"), 1)));
  EXPECT_EQ(a.DESCRIPTION.view(), "Alpha");  // the rest of the record as it was
  // Beta's record had a LASTDATE before the run; the checks below show that all three dates are
  // set to 0.
  const Projects m = MainSurroundings::storedProject(beta);
  EXPECT_EQ(m.LASTDATE.value(), 0);  // a missing file has no dates
  EXPECT_EQ(m.LASTACCESS.value(), 0);
  EXPECT_EQ(m.CREATETIONDATE.value(), 0);
  EXPECT_EQ(m.DESCRIPTION.view(), "Beta");
}

// The list keeps showing a row for Beta after its record is deleted. Choosing that row must not
// write Beta's data into whatever record the buffer holds.
TEST_F(MainWindowTest, AProjectGoneFromTheFileIsNotWrittenOverAnother) {
  const int alpha = MainSurroundings::addProject(MainSurroundings::project("Alpha"));
  const int beta = MainSurroundings::addProject(MainSurroundings::project("Beta"));
  HeadlessBackend b;
  b.checkpoint(
       "beta is deleted behind the list's back",
       [&](Window&) {
         // The record is deleted through the same FileManager that Main uses, looked up by the
         // PRO:P_ID key with PRO->ID set to Beta's id.
         PRO->ID = beta;
         classlib::FileManager& manager = *fileManager(projects);
         ASSERT_EQ(manager.fetch(projects.get().keyNumber("PRO:P_ID")), classlib::LevelBenign);
         ASSERT_EQ(manager.deleteRecord(), classlib::LevelBenign);
         PRO->ID = alpha;  // the browse has read alpha last
         // Fetching Alpha afterwards leaves Alpha's record in the PRO buffer. A write aimed at the
         // missing Beta would then land on Alpha.
         ASSERT_EQ(manager.fetch(projects.get().keyNumber("PRO:P_ID")), classlib::LevelBenign);
       })
      .doubleClick(kMainProjectsList, 2)
      .in("Form projects")
      .closeBox()
      .click(kMainCloseButton);
  run(b);
  // Alpha keeps its description, and Beta's stored description reads empty, so nothing was written
  // back under either id.
  EXPECT_EQ(MainSurroundings::storedProject(alpha).DESCRIPTION.view(), "Alpha");
  EXPECT_EQ(MainSurroundings::storedProject(beta).DESCRIPTION.view(), "");
}

TEST_F(MainWindowTest, VisitWorksOnlyForAProjectWithAThreadLinkAndOpensIt) {
  Projects linked = MainSurroundings::project("Alpha");
  linked.THREADLINK = "https://forum.example/thread/1";
  MainSurroundings::addProject(MainSurroundings::project("Beta"));
  MainSurroundings::addProject(linked);
  HeadlessBackend b;
  // The factory builds a checkpoint that checks whether "Visit" is enabled or disabled, so the
  // three checkpoints below share one check.
  const auto visit = [](bool enabled) {
    return [enabled](Window& w) { EXPECT_EQ(w.control(kMainVisitButton)->disabled, !enabled); };
  };
  // The checkpoints expect row 1 to be the project without a link and row 2 to be Alpha, which has
  // one.
  b.doubleClick(kMainProjectsList, 1)
      .in("Form projects")
      .closeBox()
      .checkpoint("no link: disabled", visit(false))
      .doubleClick(kMainProjectsList, 2)
      .in("Form projects")
      .closeBox()
      .checkpoint("a link: enabled",
                  [&](Window& w) {
                    visit(true)(w);
                    EXPECT_EQ(shown(w, kMainThreadLink), "https://forum.example/thread/1");
                  })
      .click(kMainVisitButton)
      .doubleClick(kMainProjectsList, 1)
      .in("Form projects")
      .closeBox()
      .checkpoint("disabled again", visit(false))
      .click(kMainCloseButton);
  run(b);
  // Exactly one link was opened: returning to Beta disabled the button, so no further link could
  // be opened.
  EXPECT_EQ(main.links.opened, (std::vector<std::string>{"https://forum.example/thread/1"}));
}

TEST_F(MainWindowTest, BrowseChoosesTheProjectFileAndACancelledDialogEmptiesIt) {
  // The current folder is captured before the run so the checkpoint can show that the file dialog
  // left it unchanged.
  const std::string here = fs::current_path().string();
  fs::create_directory("projects");
  HeadlessBackend b;
  // answerFile supplies the path the scripted file dialog returns, which Main puts into the
  // project entry.
  b.click(kMainBrowseButton)
      .answerFile(here + "/projects/game.agk", true)
      .checkpoint("chosen",
                  [&](Window& w) {
                    EXPECT_EQ(shown(w, kMainProjectEntry), here + "/projects/game.agk");
                    EXPECT_EQ(fs::current_path().string(), here);
                  })
      .click(kMainBrowseButton)
      .cancelDialog()
      .checkpoint("emptied",
                  [&](Window& w) {
                    EXPECT_EQ(shown(w, kMainProjectEntry), "");
                    EXPECT_EQ(GLO.PROJECT.view(), "");
                  })
      .click(kMainCloseButton);
  run(b);
  // Both dialogs are recorded; the first one's title, its single mask and its file (not folder)
  // mode are checked.
  ASSERT_EQ(b.fileDialogs().size(), 2u);
  const window::FileDialogRequest& dialog = b.fileDialogs()[0];
  EXPECT_EQ(dialog.title, "Select AGK filename");
  ASSERT_EQ(dialog.masks.size(), 1u);
  EXPECT_EQ(dialog.masks[0].description, "AGK Project Files");
  EXPECT_EQ(dialog.masks[0].pattern, "*.agk");
  EXPECT_FALSE(dialog.folder);
}

TEST_F(MainWindowTest, TheIdesStartOnTheOpenProjectWithExactlyTheirArguments) {
  // Each case gives the two IDE paths written to gamedock.ini, the project path typed into the
  // entry, the button pressed, and the exact argument vector expected.
  const struct {
    const char* name;
    const char* classic;
    const char* studio;
    const char* project;
    int button;
    std::vector<std::string> argv;
  } cases[] = {
      {"classic",
       "/opt/agk/classic",
       "/opt/agk/studio",
       "/home/me/game.agk",
       kMainRunClassic,
       {"/opt/agk/classic", "/home/me/game.agk"}},
      {"studio",
       "/opt/agk/classic",
       "/opt/agk/studio",
       "/home/me/game.agk",
       kMainRunStudio,
       {"/opt/agk/studio", "/home/me/game.agk"}},
      {"blanks in both",
       "/opt/AGK IDE/run me",
       "",
       "/home/me/my game/a b.agk",
       kMainRunClassic,
       {"/opt/AGK IDE/run me", "/home/me/my game/a b.agk"}},
      {"no project: an empty argument",
       "/opt/agk/classic",
       "",
       "",
       kMainRunClassic,
       {"/opt/agk/classic", ""}},
      {"a path stored with backslashes names the file with slashes; quotes stay in the argument",
       "/opt/agk/studio",
       "/opt/agk/studio",
       "projects\\Space blaster\\\"x\" \\",
       kMainRunStudio,
       {"/opt/agk/studio", "projects/Space blaster/\"x\" /"}},
      {"no executable: the project is not run as a program",
       "",
       "",
       "/home/me/game.agk",
       kMainRunClassic,
       {"", "/home/me/game.agk"}},
      {"text that a shell would run stays text",
       "/opt/agk/classic",
       "",
       "/x/$(touch pwned); rm -rf ~ `id`.agk",
       kMainRunClassic,
       {"/opt/agk/classic", "/x/$(touch pwned); rm -rf ~ `id`.agk"}},
  };
  // Every case rewrites gamedock.ini and starts Main again, so each run reads only its own paths.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // `main.started` collects across runs, so it is cleared to leave exactly this case's command
    // line.
    main.started.clear();
    folder.write("gamedock.ini", "[path]\nclassic=" + std::string(c.classic) +
                                     "\nstudio=" + std::string(c.studio) + "\n");
    HeadlessBackend b;
    b.type(kMainProjectEntry, c.project).click(c.button).click(kMainCloseButton);
    run(b);
    ASSERT_EQ(main.started.size(), 1u);
    // Argument vectors are compared whole. Blanks, quotes and shell characters must stay inside
    // one argument. An empty executable or project still takes its own position, so the project is
    // never moved into the program's place.
    EXPECT_EQ(main.started[0], c.argv);
  }
}

// browse_Categories as the lookup sees it: records the category buffer and the request it was
// started with, then chooses `choice` (completed) or, when empty, is closed (cancelled).
struct CategoryLookup {
  // The category buffer's text at the moment the lookup starts, which is where Main positioned it.
  std::string startedAt;
  int request = 0;
  std::string choice;

  void install() {
    setWindowProcedure(WindowProcedure::browse_Categories, [this] {
      // Reading the buffer before anything is written to it shows the category Main looked up
      // before opening the lookup.
      startedAt = CAT->CATDESCRIPTION.text();
      request = windowRequests().request;
      // An empty choice leaves CAT untouched and answers Cancelled, as if the lookup window had
      // been closed.
      if (choice.empty()) {
        windowRequests().response = classlib::ResponseCancelled;
        return;
      }
      // A choice is written into the buffer and answered Completed; Main then takes the category
      // from the buffer.
      CAT->CATDESCRIPTION = choice;
      windowRequests().response = classlib::ResponseCompleted;
    });
  }
};

TEST_F(MainWindowTest, TheCategoryLookupStartsAtTheNearestCategoryAndFillsTheCategoryList) {
  for (const char* name : {"Arcade", "Puzzle", "Racing"}) MainSurroundings::addCategory(name);
  MainSurroundings::addProject(MainSurroundings::project("Tetris", "Puzzle"));
  MainSurroundings::addProject(MainSurroundings::project("Rally", "Racing"));
  MainSurroundings::addProject(MainSurroundings::project("Sokoban", "Puzzle"));
  // `startedAt` is the category the lookup is expected to open at, `entry` the text expected in
  // the category entry afterwards, `listed` the projects of that category and `focus` the control
  // that should hold the focus.
  const struct {
    const char* name;
    const char* typed;
    const char* choice;  // empty: the lookup is closed
    const char* startedAt;
    std::string entry;
    std::vector<std::string> listed;
    int focus;
  } cases[] = {
      {"a category in the file",
       "Racing",
       "Puzzle",
       "Racing",
       "Puzzle",
       {"Tetris", "Sokoban"},
       kMainCategoryList},
      {"one that is not: the next",
       "Pa",
       "Racing",
       "Puzzle",
       "Racing",
       {"Rally"},
       kMainCategoryList},
      {"in small letters", "racing", "Arcade", "Racing", "Arcade", {}, kMainCategoryList},
      {"closed: the typed text stays", "Puz", "", "Puzzle", "Puz", {}, kMainCategoryLookup},
  };
  // A new CategoryLookup is installed for every case, replacing the procedure of the previous
  // case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CategoryLookup lookup;
    lookup.choice = c.choice;
    lookup.install();
    HeadlessBackend b;
    b.click(kMainCategoryTab)
        .type(kMainCategoryEntry, c.typed)
        .click(kMainCategoryLookup)
        .checkpoint("after the lookup",
                    [&](Window& w) {
                      EXPECT_EQ(shown(w, kMainCategoryEntry), c.entry);
                      EXPECT_EQ(column(w, kMainCategoryList, 1), c.listed);
                      EXPECT_EQ(w.focus(), c.focus);
                      // By the time the window waits again, the response reads Cancelled in every
                      // case, including the cases where the lookup answered Completed.
                      EXPECT_EQ(windowRequests().response, classlib::ResponseCancelled);
                    })
        .click(kMainCloseButton);
    run(b);
    EXPECT_EQ(lookup.startedAt, c.startedAt);
    // Main always starts the lookup as a selection.
    EXPECT_EQ(lookup.request, classlib::RequestSelect);
    // GLO.CATEGORY holds the same text as the entry after every case, including the typed "Puz" of
    // the closed lookup.
    EXPECT_EQ(GLO.CATEGORY.view(), c.entry);
  }
}

TEST_F(MainWindowTest, TheQuickFilterIgnoresCaseFindsDatesAndSwitchesItselfOffOnNoMatch) {
  Projects dated = MainSurroundings::project("Racer");
  dated.CREATETIONDATE = runtime::Date(2021, 3, 5);  // @d6: 05/03/2021
  MainSurroundings::addProject(MainSurroundings::project("DRAGON Quest"));
  MainSurroundings::addProject(MainSurroundings::project("space blaster"));
  MainSurroundings::addProject(dated);
  // `listed` is the search list after the switch. `noMatches` marks the case that shows a message
  // box and turns the filter off again, which leaves all three projects listed.
  const struct {
    const char* name;
    const char* text;
    std::vector<std::string> listed;
    bool noMatches;
  } cases[] = {
      {"small letters find capitals", "dragon", {"DRAGON Quest"}, false},
      {"capitals find small letters", "BLASTER", {"space blaster"}, false},
      {"a digit finds a formatted date", "03/20", {"Racer"}, false},
      {"nothing matches", "zebra", {"DRAGON Quest", "space blaster", "Racer"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessBackend b;
    // The find entry sits on the search tab, so the tab is clicked first. The switch then turns
    // the filter on with the typed text.
    b.click(kMainSearchTab).type(kMainFindEntry, c.text).click(kMainFindSwitch);
    // When nothing matches, a message box appears, and the script must answer it before the
    // checkpoint can run.
    if (c.noMatches) b.answer(runtime::ButtonOk);
    // "03/20" finds Racer because its creation date is shown as "05/03/2021", which contains
    // "03/20". The other projects have no such text.
    b.checkpoint("filtered", [&](Window& w) {
       EXPECT_EQ(column(w, kMainSearchList, 1), c.listed);
       EXPECT_EQ(w.control(kMainFindSwitch)->text, c.noMatches ? "Find Off" : "Find On");
       // The main window keeps the text, upper-cased, when the filter goes off.
       EXPECT_EQ(shown(w, kMainFindEntry), runtime::UPPER(c.text));
     }).click(kMainCloseButton);
    run(b);
    // Only the case without a match may show a box; the count also proves that no other box
    // appeared.
    ASSERT_EQ(b.boxes().size(), c.noMatches ? 1u : 0u);
    if (c.noMatches) {
      EXPECT_EQ(b.boxes()[0].text, kNoMatchesText);
      EXPECT_EQ(b.boxes()[0].caption, kNoMatchesCaption);
    }
    // The filter text is kept while the window is open but must be empty once Main returns.
    EXPECT_EQ(quickFind.QuickFindText.clipped(), "");  // cleared on closing
  }
}

// A filter that passes over thousands of projects before it finds one lets the windows draw
// every thousand of them meanwhile: a checkpoint right after the click runs while it reads.
TEST_F(MainWindowTest, ALongQuickFilterLetsTheWindowsDrawWhileItReads) {
  MainSurroundings::addProject(MainSurroundings::project("Project 1"));
  // The 2,499 extra records are written straight into the file inside one transaction, opened with
  // LOGOUT and ended with COMMIT, because adding each through MainSurroundings would be slow.
  files::FileDeclaration& file = projects.get();
  files::OPEN(file, 0x42);
  files::LOGOUT(0, file);
  for (int id = 2; id <= 2500; ++id) {
    *PRO = MainSurroundings::project(id == 2400 ? "Quasar" : "Project " + std::to_string(id));
    PRO->ID = id;
    files::ADD(file);
  }
  files::COMMIT();
  // ERRORCODE is 0 only if every ADD and the COMMIT worked. Without this check, a failed write
  // would surface later as a wrong list.
  ASSERT_EQ(runtime::ERRORCODE(), 0);
  // The file is closed again so that Main opens it itself.
  files::CLOSE(file);
  HeadlessBackend b;
  int drawsWhileReading = 0;
  b.click(kMainSearchTab)
      .type(kMainFindEntry, "quasar")
      .click(kMainFindSwitch)
      .checkpoint("while it reads", [&](Window&) { drawsWhileReading = b.pendingCalls(); })
      .mouseAt(1, 1)  // taken once the window waits again
      .checkpoint("filtered",
                  [&](Window& w) {
                    EXPECT_EQ(column(w, kMainSearchList, 1), std::vector<std::string>{"Quasar"});
                  })
      .click(kMainCloseButton);
  run(b);
  EXPECT_GE(drawsWhileReading, 1);
  // After the run, at least the draw taken during the read and one more must have been counted.
  EXPECT_GE(b.pendingCalls(), 2);
}

// With no text typed, the switch must not filter and must not show the no-match box; it only moves
// the focus to the find entry.
TEST_F(MainWindowTest, SwitchingTheFilterOnWithoutTextOnlyMovesTheFocusToFind) {
  MainSurroundings::addProject(MainSurroundings::project("Alpha"));
  HeadlessBackend b;
  b.click(kMainSearchTab)
      .click(kMainFindSwitch)
      .checkpoint("unchanged",
                  [&](Window& w) {
                    EXPECT_EQ(w.focus(), kMainFindEntry);
                    EXPECT_EQ(column(w, kMainSearchList, 1), std::vector<std::string>{"Alpha"});
                  })
      .click(kMainCloseButton);
  run(b);
  EXPECT_TRUE(b.boxes().empty());
}

TEST_F(MainWindowTest, PathsChangedInThePathsWindowHoldForTheRunAndAreKeptOnlyWhenSaved) {
  folder.write("gamedock.ini", "[path]\nclassic=/old/classic\n");
  HeadlessBackend b;
  // The project path is typed first so that both IDE starts have a project. Only the executables
  // differ between the two started command lines.
  b.type(kMainProjectEntry, "/p/game.agk")
      .click(kMainPathsItem)
      .in("Paths")
      .type(kClassicEntry, "/new/classic")
      .closeBox()
      .click(kMainRunClassic)
      .click(kMainPathsItem)
      .in("Paths")
      .type(kStudioEntry, "/new/studio")
      .click(kUpdateSaveButton)
      .click(kMainRunStudio)
      .click(kMainCloseButton);
  run(b);
  ASSERT_EQ(main.started.size(), 2u);
  EXPECT_EQ(main.started[0], (std::vector<std::string>{"/new/classic", "/p/game.agk"}));
  EXPECT_EQ(main.started[1], (std::vector<std::string>{"/new/studio", "/p/game.agk"}));
  // The first change was saved with the second.
  EXPECT_EQ(runtime::GETINI("path", "classic", "", kPathsFile), "/new/classic");
  EXPECT_EQ(runtime::GETINI("path", "studio", "", kPathsFile), "/new/studio");
}

TEST_F(MainWindowTest, ThePathsWindowClosedWithoutSavingLeavesTheFileForTheNextStart) {
  folder.write("gamedock.ini", "[path]\nclassic=/old/classic\n");
  HeadlessBackend b;
  b.click(kMainPathsItem)
      .in("Paths")
      .type(kClassicEntry, "/new/classic")
      .closeBox()
      .click(kMainCloseButton);
  run(b);
  // A second backend runs Main again in the same test, so it starts over from gamedock.ini, which
  // still holds the old classic path.
  HeadlessBackend next;
  next.checkpoint("the next start reads the old path",
                  [](Window&) { EXPECT_EQ(CLASSICEXE.view(), "/old/classic"); })
      .click(kMainCloseButton);
  run(next);
}

TEST_F(MainWindowTest, TheMenuAndNewProjectOpenTheProgramsWindows) {
  // Each case pairs a menu item or button with the title of the window it must open. The close box
  // below is taken only inside that window.
  const struct {
    int control;
    const char* title;
  } cases[] = {
      {kMainPathsItem, "Paths"},
      {kMainTemplatesItem, "Templates"},
      {kMainCategoriesItem, "Categories"},
      {kMainMembersItem, "Browse the codeby file"},
      {kMainFunctionsItem, "AGK Functions Database"},
      {kMainNewProjectButton, "New Project"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    HeadlessBackend b;
    // The close box must be taken by the window of that title.
    b.click(c.control).in(c.title).closeBox().click(kMainCloseButton);
    run(b);
  }
}

TEST_F(MainWindowTest, TheMenuAndNewProjectRunTheirWindowsOnceTheyExist) {
  const struct {
    int control;
    WindowProcedure procedure;
  } cases[] = {
      {kMainTemplatesItem, WindowProcedure::browse_Templates},
      {kMainCategoriesItem, WindowProcedure::browse_Categories},
      {kMainMembersItem, WindowProcedure::browse_codeby},
      {kMainFunctionsItem, WindowProcedure::browse_functions},
      {kMainNewProjectButton, WindowProcedure::New_Project},
  };
  MainSurroundings::addProject(MainSurroundings::project("Alpha"));
  for (const auto& c : cases) {
    // SCOPED_TRACE prints the control number, since this table has no titles.
    SCOPED_TRACE(c.control);
    // Not there (the module of a window that exists registered it at start): nothing happens.
    setWindowProcedure(c.procedure, {});
    HeadlessBackend before;
    // With no procedure registered, the click does nothing, and the script goes straight on to
    // closing. If a window opened instead, the script would not be used up.
    before.type(kMainProjectEntry, "typed").click(c.control).click(kMainCloseButton);
    run(before);
    // There: the window's data is saved first, and the lists show what it added.
    std::string projectSeen;
    // The procedure reads GLO.PROJECT to show that Main saved the typed entry into it before
    // running the window. It also adds a project so the lists must be read again afterwards.
    setWindowProcedure(c.procedure, [&] {
      projectSeen = GLO.PROJECT.text();
      MainSurroundings::addProject(MainSurroundings::project("Added"));
    });
    HeadlessBackend b;
    b.type(kMainProjectEntry, "typed")
        .click(c.control)
        .checkpoint("back",
                    [&](Window& w) {
                      // Every case adds another "Added" project, so back() is used: the last row
                      // is "Added" whichever case added it.
                      if (c.procedure == WindowProcedure::New_Project) {
                        EXPECT_EQ(column(w, kMainProjectsList, 6).back(), "Added");
                      }
                    })
        .click(kMainCloseButton);
    run(b);
    EXPECT_EQ(projectSeen, "typed");
    // The lambda captures `projectSeen`, which ends with this iteration, so the procedure is
    // removed before the loop moves on.
    setWindowProcedure(c.procedure, {});
  }
}

// With the procedures the window modules registered at start, each menu item and the New
// Project button open their own window, which takes the next step, and Main waits again after it.
TEST_F(MainWindowTest, TheMenuItemsAndNewProjectOpenTheProgramsWindows) {
  const struct {
    int control;
    const char* title;
  } cases[] = {
      {kMainTemplatesItem, "Templates"},
      {kMainCategoriesItem, "Categories"},
      {kMainMembersItem, "Browse the codeby file"},
      {kMainFunctionsItem, "AGK Functions Database"},
      {kMainNewProjectButton, "New Project"},
  };
  // A category and a project are added first so each window has data to open with.
  MainSurroundings::addCategory("Games");
  MainSurroundings::addProject(MainSurroundings::project("Alpha", "Games"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::string opened;
    HeadlessBackend b;
    b.click(c.control)
        .in(c.title)
        .checkpoint("opened", [&](Window& w) { opened = w.title(); })
        .closeBox()
        .in("AGK - Game Dock and Projects Database")
        .click(kMainCloseButton);
    run(b);
    EXPECT_EQ(opened, c.title);
    // No window may stay open after Main returns.
    EXPECT_EQ(window::openWindows(), 0);
  }
}

TEST_F(MainWindowTest, TheProjectButtonsRunTheFormWithTheirRequestUnlessOnlyViewing) {
  MainSurroundings::addProject(MainSurroundings::project("Alpha"));
  std::vector<int> requests;
  std::vector<std::string> records;
  // The form records the request and the project in the buffer, then cancels, so the buttons
  // change no record.
  setWindowProcedure(WindowProcedure::update_projects, [&] {
    requests.push_back(windowRequests().request);
    records.push_back(PRO->DESCRIPTION.text());
    windowRequests().response = classlib::ResponseCancelled;
  });
  // Each pass presets the request Main is started with: first none, then RequestView.
  for (int opened : {0, int{classlib::RequestView}}) {
    SCOPED_TRACE(opened);
    requests.clear();
    // The request field takes one byte, hence the cast from int.
    windowRequests().request = static_cast<std::uint8_t>(opened);
    HeadlessBackend b;
    b.click(kMainInsertButton)
        .click(kMainChangeButton)
        .click(kMainDeleteButton)
        .click(kMainCloseButton);
    run(b);
    if (opened == classlib::RequestView) {
      // When Main only views, Insert, Change and Delete must not run the form at all.
      EXPECT_TRUE(requests.empty());
    } else {
      // Insert, Change and Delete run the form with requests 1, 2 and 3, in that order. The last
      // run sees Alpha in the buffer.
      EXPECT_EQ(requests, (std::vector<int>{1, 2, 3}));
      EXPECT_EQ(records.back(), "Alpha");
    }
  }
}

// The row highlighted in the projects list, the record the window shows under it and the
// "Visit" button always tell of the same project.
void expectRowAndRecordAgree(const Window& w, const std::string& description) {
  const window::ListView& l = w.control(kMainProjectsList)->list;
  // A `selected` of 0 means no row is highlighted; the ASSERT stops the other checks from reading
  // row 0.
  ASSERT_GT(l.selected, 0) << "no row is highlighted";
  EXPECT_EQ(runtime::CLIP(l.cellText(static_cast<std::size_t>(l.selected), 6)), description);
  EXPECT_EQ(PRO->DESCRIPTION.text(), description);
  // The tests give each project the long description "<name> in long", so an empty name means an
  // empty field.
  EXPECT_EQ(runtime::CLIP(w.control(kMainLongDescription)->screenText),
            description.empty() ? "" : description + " in long");
  // "Visit" is enabled exactly when the record's clipped thread link is not empty.
  EXPECT_EQ(!w.control(kMainVisitButton)->disabled, !runtime::CLIP(PRO->THREADLINK.view()).empty())
      << "Visit for " << description;
}

TEST_F(MainWindowTest, TheHighlightedRowIsTheRecordShownAfterASortAnInsertAndADelete) {
  // Alpha alone has no thread link, so the highlight moving between Alpha and Beta also toggles
  // "Visit".
  for (const char* name : {"Beta", "Alpha", "Gamma"}) {
    Projects p = MainSurroundings::project(name);
    p.LONGDESCRIPTION = std::string(name) + " in long";
    if (std::string(name) != "Alpha") p.THREADLINK = "https://forum.example/" + std::string(name);
    MainSurroundings::addProject(p);
  }
  // The form inserts a "Delta" project on Insert and deletes the buffer's record on Delete,
  // answering Completed either way, so Main must refresh the list and the highlight.
  setWindowProcedure(WindowProcedure::update_projects, [] {
    classlib::FileManager& manager = *fileManager(projects);
    if (windowRequests().request == classlib::RequestInsert) {
      PRO->DESCRIPTION = "Delta";
      PRO->LONGDESCRIPTION = "Delta in long";
      ASSERT_EQ(manager.insert(), classlib::LevelBenign);
    } else if (windowRequests().request == classlib::RequestDelete) {
      ASSERT_EQ(manager.deleteRecord(), classlib::LevelBenign);
    }
    windowRequests().response = classlib::ResponseCompleted;
  });
  const int description = 6;
  const auto agree = [](const char* name) {
    return [name](Window& w) { expectRowAndRecordAgree(w, name); };
  };
  HeadlessBackend b;
  // Rows follow the order the projects were added, so row 2 is Alpha and row 1 is Beta.
  b.chooseRow(kMainProjectsList, 2)
      .checkpoint("Alpha, without a link", agree("Alpha"))
      .chooseRow(kMainProjectsList, 1)
      .checkpoint("Beta, with one", agree("Beta"))
      .headerClick(kMainProjectsList, description)
      .checkpoint("sorted: still Beta", agree("Beta"))
      .headerClick(kMainProjectsList, description)
      .checkpoint("sorted the other way: still Beta", agree("Beta"))
      .click(kMainInsertButton)
      .checkpoint("the new project", agree("Delta"))
      .click(kMainDeleteButton)
      .checkpoint("after the delete",
                  [](Window& w) {
                    EXPECT_NE(PRO->DESCRIPTION.text(), "Delta");
                    expectRowAndRecordAgree(w, PRO->DESCRIPTION.text());
                  })
      .click(kMainCloseButton);
  run(b);
}

// The long description and "Visit" tell of the project selected in `list`, the list in view;
// only the projects whose names are in `linked` have a thread link.
void expectRecordOfList(const Window& w, int list, const std::vector<std::string>& linked) {
  const window::ListView& l = w.control(list)->list;
  ASSERT_GT(l.selected, 0) << "no row is highlighted";
  const std::string selected = runtime::CLIP(
      l.cellText(static_cast<std::size_t>(l.selected), list == kMainProjectsList ? 6 : 1));
  EXPECT_EQ(runtime::CLIP(w.control(kMainLongDescription)->screenText), selected + " in long");
  const bool link = std::find(linked.begin(), linked.end(), selected) != linked.end();
  // A project in `linked` must have "Visit" enabled, and any other project must have it disabled.
  EXPECT_EQ(w.control(kMainVisitButton)->disabled, !link) << "Visit for " << selected;
}

TEST_F(MainWindowTest, TheLongDescriptionAndVisitFollowTheListInViewAfterEveryChange) {
  const std::vector<std::string> linked = {"Ninja 13"};
  for (const char* name : {"Zombie 25", "Ninja 13", "Pirate 7"}) {
    // Pirate 7 is the only project in "Sea", so looking up Sea leaves it alone in the category
    // list.
    Projects p = MainSurroundings::project(name, std::string(name) == "Pirate 7" ? "Sea" : "Land");
    p.LONGDESCRIPTION = std::string(name) + " in long";
    if (std::string(name) == "Ninja 13") p.THREADLINK = "https://forum.example/t/13";
    MainSurroundings::addProject(p);
  }
  for (const char* name : {"Land", "Sea"}) MainSurroundings::addCategory(name);
  CategoryLookup lookup;
  lookup.choice = "Sea";
  lookup.install();
  // The New_Project procedure adds Knight 1 behind Main's back, so the search list in view must
  // still show a record that agrees with the fields.
  setWindowProcedure(WindowProcedure::New_Project, [] {
    Projects p = MainSurroundings::project("Knight 1", "Land");
    p.LONGDESCRIPTION = "Knight 1 in long";
    MainSurroundings::addProject(p);
  });
  // The factory builds a checkpoint that checks the fields against the list named, with `linked`
  // taken by reference from the test.
  const auto showing = [&](int list) {
    return [list, &linked](Window& w) { expectRecordOfList(w, list, linked); };
  };
  HeadlessBackend b;
  b.checkpoint("opened", showing(kMainProjectsList))
      .click(kMainSearchTab)
      .checkpoint("the search tab", showing(kMainSearchList))
      .type(kMainFindEntry, "ninja")
      .click(kMainFindSwitch)
      .checkpoint("filtered",
                  [&](Window& w) {
                    // The filter finds "Ninja 13" from the lower-case "ninja"; it is also the only
                    // linked project, so "Visit" must be enabled.
                    EXPECT_EQ(column(w, kMainSearchList, 1), std::vector<std::string>{"Ninja 13"});
                    showing(kMainSearchList)(w);
                  })
      .click(kMainNewProjectButton)
      .checkpoint("a new project", showing(kMainSearchList))
      .click(kMainCategoryTab)
      .click(kMainCategoryLookup)
      .checkpoint("the category looked up",
                  [&](Window& w) {
                    EXPECT_EQ(column(w, kMainCategoryList, 1),
                              std::vector<std::string>{"Pirate 7"});
                    showing(kMainCategoryList)(w);
                  })
      .click(kMainProjectsTab)
      .checkpoint("back on the projects", showing(kMainProjectsList))
      .click(kMainCloseButton);
  run(b);
}

TEST_F(MainWindowTest, WhileTheCategoryLookupIsOpenTheFieldsShowTheRecordOfTheTabInView) {
  for (const char* name : {"Zombie 25", "Ninja 13"}) {
    Projects p = MainSurroundings::project(name, "Land");
    p.LONGDESCRIPTION = std::string(name) + " in long";
    MainSurroundings::addProject(p);
  }
  MainSurroundings::addCategory("Land");
  // The starting text tells a lookup that never ran apart from one that saw an empty field.
  std::string shownWhileOpen = "(the lookup did not open)";
  setWindowProcedure(WindowProcedure::browse_Categories, [&] {
    // While the lookup runs, the current window is Main's. Its long description is read at the
    // moment the lookup is open.
    shownWhileOpen =
        runtime::CLIP(window::currentWindow()->control(kMainLongDescription)->screenText);
    windowRequests().response = classlib::ResponseCancelled;
  });
  HeadlessBackend b;
  b.checkpoint(
       "the projects tab shows its record",
       [](Window& w) { EXPECT_NE(runtime::CLIP(w.control(kMainLongDescription)->screenText), ""); })
      .click(kMainCategoryTab)
      .click(kMainCategoryLookup)
      .click(kMainCloseButton);
  run(b);
  // Nothing was looked up yet, so the category list is empty and the field must be empty. It must
  // not keep the projects tab's record.
  EXPECT_EQ(shownWhileOpen, "") << "the category list in view has no project";
}

TEST_F(MainWindowTest, ADamagedFileIsReportedOnceForItsWindowByItsPathAndLeftAsItIs) {
  const std::string damaged = "this is not a data file of the program\n";
  const struct {
    const char* file;
    int item;
  } cases[] = {{"template.aaa", kMainTemplatesItem},
               {"codeby.aaa", kMainMembersItem},
               {"FUNC.VKF", kMainFunctionsItem}};
  // Each file is damaged in turn, and the window that reads it is opened.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    folder.write(c.file, damaged);
    HeadlessBackend b;
    // The error box is answered, and the window that opened anyway is closed with its close box.
    b.click(c.item).answer(runtime::ButtonOk).closeBox().click(kMainCloseButton);
    run(b);
    ASSERT_EQ(b.boxes().size(), 1u);
    // The box names the file by its full path.
    EXPECT_NE(b.boxes()[0].text.find(folder.path(c.file)), std::string::npos) << b.boxes()[0].text;
    // The file is read back and must hold exactly the bytes written: the program reported it
    // without rewriting it.
    EXPECT_EQ(testing::TempFolder::read(folder.path(c.file)), damaged);
  }
}

TEST_F(MainWindowTest, AltCMovesBetweenChangeAndCloseAndEscapeClosesTheWindow) {
  MainSurroundings::addProject(MainSurroundings::project("Alpha"));
  bool formRun = false;
  setWindowProcedure(WindowProcedure::update_projects, [&] { formRun = true; });
  HeadlessBackend b;
  // Alt+C belongs to both Change and Close, so each press moves the focus between the two and
  // presses neither.
  b.key(window::AltKey + 'C')
      .checkpoint("on Change", [](Window& w) { EXPECT_EQ(w.focus(), kMainChangeButton); })
      .key(window::AltKey + 'C')
      .checkpoint("on Close, still open", [](Window& w) { EXPECT_EQ(w.focus(), kMainCloseButton); })
      .key(window::AltKey + 'C')
      .checkpoint("round to Change", [](Window& w) { EXPECT_EQ(w.focus(), kMainChangeButton); })
      .key(window::EscKey);
  run(b);
  EXPECT_FALSE(formRun) << "a shared letter presses nothing";
}

TEST_F(MainWindowTest, TheSortByAColumnAndTheWindowsPlaceAreKeptForTheNextRun) {
  for (const char* name : {"Beta", "alpha", "Gamma"})  // the sort ignores letter case
    MainSurroundings::addProject(MainSurroundings::project(name));
  const int description = 6;  // the column of PRO:DESCRIPTION
  HeadlessBackend b;
  // The first click sorts ascending without regard to case, so "alpha" comes before "Beta". The
  // second click sorts descending.
  b.headerClick(kMainProjectsList, description)
      .checkpoint("ascending",
                  [&](Window& w) {
                    EXPECT_EQ(column(w, kMainProjectsList, description),
                              (std::vector<std::string>{"alpha", "Beta", "Gamma"}));
                  })
      .headerClick(kMainProjectsList, description)
      .checkpoint("descending",
                  [&](Window& w) {
                    EXPECT_EQ(column(w, kMainProjectsList, description),
                              (std::vector<std::string>{"Gamma", "Beta", "alpha"}));
                    // The window is moved to 40, 30 before closing, so the next run can show that
                    // its place was kept.
                    window::setProperty(0, window::PropXpos, 40);
                    window::setProperty(0, window::PropYpos, 30);
                  })
      .click(kMainCloseButton);
  run(b);
  // A second run of Main must come up with the same descending sort and the same place.
  HeadlessBackend next;
  next.checkpoint("as left",
                  [&](Window& w) {
                    EXPECT_EQ(column(w, kMainProjectsList, description),
                              (std::vector<std::string>{"Gamma", "Beta", "alpha"}));
                    EXPECT_EQ(w.at().x, 40);
                    EXPECT_EQ(w.at().y, 30);
                  })
      .click(kMainCloseButton);
  run(next);
}

TEST_F(MainWindowTest, EnterMovesOnAndReachingTheLookupShowsTheTypedCategorysProjects) {
  MainSurroundings::addProject(MainSurroundings::project("Tetris", "Puzzle"));
  MainSurroundings::addProject(MainSurroundings::project("Rally", "Racing"));
  HeadlessBackend b;
  // Enter in the project entry moves the focus on to the Browse button and does nothing else.
  b.type(kMainProjectEntry, "/p/game.agk")
      .key(window::EnterKey)
      .checkpoint("to Browse", [](Window& w) { EXPECT_EQ(w.focus(), kMainBrowseButton); })
      .click(kMainCategoryTab)
      .type(kMainCategoryEntry, "Racing")
      .checkpoint("not yet",
                  [&](Window& w) { EXPECT_TRUE(column(w, kMainCategoryList, 1).empty()); })
      .key(window::EnterKey)
      .checkpoint("on the lookup button, the list shows the category",
                  [&](Window& w) {
                    EXPECT_EQ(w.focus(), kMainCategoryLookup);
                    EXPECT_EQ(column(w, kMainCategoryList, 1), std::vector<std::string>{"Rally"});
                  })
      .click(kMainCloseButton);
  run(b);
}

TEST_F(MainWindowTest, CtrlEnterChoosesTheSelectedProjectInEachListAsADoubleClickDoes) {
  MainSurroundings::addCategory("Racing");
  Projects tetris = MainSurroundings::project("Tetris", "Puzzle");
  tetris.PROJECTPATH = "/p/tetris.agk";
  Projects rally = MainSurroundings::project("Rally", "Racing");
  rally.PROJECTPATH = "/p/rally.agk";
  MainSurroundings::addProject(tetris);
  MainSurroundings::addProject(rally);
  // The factory builds a checkpoint that compares GLO.PROJECT, the chosen project's path, with the
  // given path.
  const auto open = [](const char* path) {
    return [path](Window&) { EXPECT_EQ(GLO.PROJECT.text(), path); };
  };
  HeadlessBackend b;
  b.chooseRow(kMainProjectsList, 2)
      .key(window::EnterKey)  // moves the focus on
      .checkpoint("not chosen", open(""))
      .chooseRow(kMainProjectsList, 2)
      .key(window::CtrlKey + window::EnterKey)
      .in("Form projects")  // choosing in the projects list opens its form, as a double click
      .closeBox()
      .checkpoint("chosen in the projects list", open("/p/rally.agk"))
      .click(kMainSearchTab)
      .chooseRow(kMainSearchList, 1)
      .key(window::CtrlKey + window::EnterKey)
      .checkpoint("chosen in the search list", open("/p/tetris.agk"))
      .click(kMainCategoryTab)
      .type(kMainCategoryEntry, "Racing")
      .key(window::EnterKey)
      .chooseRow(kMainCategoryList, 1)
      .key(window::CtrlKey + window::EnterKey)
      .checkpoint("chosen in the category list", open("/p/rally.agk"))
      .click(kMainCloseButton);
  run(b);
}

TEST_F(MainWindowTest, TheArrowPageHomeAndEndKeysMoveTheSelectionAndLeaveTheFocusOnTheList) {
  for (const char* name : {"A1", "A2", "A3", "A4", "A5"})
    MainSurroundings::addProject(MainSurroundings::project(name));
  const struct {
    int key;
    const char* shown;
  } steps[] = {
      {window::DownKey, "A2"}, {window::DownKey, "A3"}, {window::UpKey, "A2"},
      {window::EndKey, "A5"},  {window::HomeKey, "A1"}, {window::PgDnKey, "A5"},
      {window::PgUpKey, "A1"},
  };
  HeadlessBackend b;
  // The first row is chosen so that the first Down has a highlight to move from.
  b.chooseRow(kMainProjectsList, 1);
  for (const auto& step : steps) {
    // The checkpoint keeps a reference into `steps`, which lives until run(b) below is done.
    b.key(step.key).checkpoint(step.shown, [&step](Window& w) {
      EXPECT_EQ(w.focus(), kMainProjectsList);
      EXPECT_EQ(PRO->DESCRIPTION.text(), step.shown) << "the record follows the highlight";
      const window::ListView& l = w.control(kMainProjectsList)->list;
      // The highlighted row's description must match the record, so the list and the buffer move
      // together.
      EXPECT_EQ(runtime::CLIP(l.cellText(static_cast<std::size_t>(l.selected), 6)), step.shown);
    });
  }
  b.click(kMainCloseButton);
  run(b);
}

TEST_F(MainWindowTest, EachListsPopupOffersItsFormatEntriesAfterALine) {
  MainSurroundings::addProject(MainSurroundings::project("Alpha", "Games"));
  // GLO.CATEGORY is set before Main starts, so the category list has Alpha in a row to
  // right-click.
  GLO.CATEGORY = "Games";
  HeadlessBackend b;
  b.rightClick(kMainProjectsList, 1)
      .answerPopup(0)
      .click(kMainCategoryTab)
      .rightClick(kMainCategoryList, 1)
      .answerPopup(0)
      .click(kMainCloseButton);
  run(b);
  // One popup is recorded for each list.
  ASSERT_EQ(b.popups().size(), 2u);
  const auto texts = [](const window::PopupRequest& popup) {
    std::vector<std::string> out;
    // Separator items are shown as "-", so each popup can be compared as one list of texts.
    for (const window::PopupItem& item : popup.items) out.push_back(item.line ? "-" : item.text);
    return out;
  };
  // The projects list offers Insert, Change and Delete, then a line, then the two format entries.
  EXPECT_EQ(texts(b.popups()[0]),
            (std::vector<std::string>{"&Insert", "&Change", "&Delete", "-", "Save List Format",
                                      "Restore Default Format"}));
  // The category list offers only the two format entries, with no line before them.
  EXPECT_EQ(texts(b.popups()[1]),
            (std::vector<std::string>{"Save List Format", "Restore Default Format"}));
}

}  // namespace
}  // namespace app
