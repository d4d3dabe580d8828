// The real main window on the Qt backend (offscreen) over a seeded data folder: a user
// chooses a project, goes through the three tabs and filters the search list; a screenshot
// of each tab is saved in the build's screenshots folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPixmap>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "app/dictionary/declarations.h"
#include "app/dictionary/dictionary.h"
#include "app/dictionary/globals.h"
#include "app/dictionary/services.h"
#include "app/windows/main_window.h"
#include "app/windows/window_procedures.h"
#include "app/windows/window_requests.h"
#include "classlib/request.h"
#include "platform/runtime/text.h"
#include "platform/window/key_codes.h"
#include "tests/app/app_fixture.h"
#include "tests/app_qt/scripted_run.h"
#include "tests/app_windows/main_fixture.h"
#include "tests/qt/frame_lines.h"
#include "tests/qt/qt_test_support.h"

namespace app {
namespace {

using qtui::testing::Action;
using testing::MainSurroundings;
using window::Window;

// Twelve projects of both IDEs and others, on several platforms, in three categories.
void seed() {
  // Each entry is one project to seed. The platforms field packs four flags, read from the top bit
  // down: bit 3 goes to WINDOWSEXE, bit 2 to ANDROID, bit 1 to IOS and bit 0 to HTML5.
  const struct {
    const char* description;
    const char* category;
    const char* kind;
    int platforms;  // bits: Windows, Android, Mac OS, HTML 5
    const char* link;
  } projects[] = {
      {"Dragon Quest", "RPG", "Studio", 0b1111, "https://forum.example/t/101"},
      {"Space Blaster", "Shooter", "Classic", 0b0011, ""},
      {"Tetris Clone", "Puzzle", "Classic", 0b1001, "https://forum.example/t/7"},
      {"Sokoban Deluxe", "Puzzle", "Studio", 0b0110, ""},
      {"Asteroids 3D", "Shooter", "Studio", 0b1000, "https://forum.example/t/55"},
      {"Knight's Tour", "Puzzle", "Other", 0b0001, ""},
      {"Pixel Farm", "RPG", "Classic", 0b0111, ""},
      {"Neon Racer", "Racing", "Studio", 0b1101, "https://forum.example/t/3"},
      {"Dungeon Crawl", "RPG", "Studio", 0b0100, ""},
      {"Match Three", "Puzzle", "Classic", 0b1111, ""},
      {"Bullet Storm", "Shooter", "Classic", 0b0001, ""},
      {"Rally Kart", "Racing", "Studio", 0b1010, ""},
  };
  // The counter gives every record its own dates: month 1 + day % 12 and day 1 + day. Twelve
  // records run day from 0 to 11, so the last is month 12, day 12 and each date stays valid.
  int day = 0;
  for (const auto& p : projects) {
    Projects record = MainSurroundings::project(p.description, p.category, p.kind);
    // Shift and mask split the packed flags. For Sokoban Deluxe, 0b0110 gives WINDOWSEXE 0,
    // ANDROID 1, IOS 1 and HTML5 0.
    record.WINDOWSEXE = (p.platforms >> 3) & 1;
    record.ANDROID = (p.platforms >> 2) & 1;
    record.IOS = (p.platforms >> 1) & 1;
    record.HTML5 = p.platforms & 1;
    record.THREADLINK = p.link;
    record.CODEBY = "agk_fan";
    // The last date falls in 2024 and the creation date a year earlier on the same month and day,
    // so creation always comes before the last date.
    record.LASTDATE = runtime::Date(2024, 1 + day % 12, 1 + day);
    record.CREATETIONDATE = runtime::Date(2023, 1 + day % 12, 1 + day);
    // The long description repeats the kind and category. This gives the search tab text beyond
    // the description to match on.
    record.LONGDESCRIPTION = std::string(p.description) + ": a game made with AGK " + p.kind +
                             ", in the category " + p.category + ".";
    ++day;
    MainSurroundings::addProject(record);
  }
  // Only four categories are added, with Puzzle among them. It is the category the first test
  // picks for its by-category tab.
  for (const char* category : {"Puzzle", "Racing", "RPG", "Shooter"})
    MainSurroundings::addCategory(category);
}

// Saves the window as `name`.png in the screenshots folder and answers the file's path.
std::string screenshot(const Window& w, const char* name) {
  // mkpath creates the folder, with its parents, when it is missing. GD_SCREENSHOT_DIR is a string
  // macro joined to the literal at compile time.
  QDir().mkpath(QStringLiteral(GD_SCREENSHOT_DIR));
  const QString path = QStringLiteral(GD_SCREENSHOT_DIR "/%1.png").arg(QLatin1String(name));
  // If no top-level widget is found, the && stops before grab(). The expectation then fails and
  // the test goes on without a null dereference.
  QWidget* top = qtui::testing::backend().windowWidget(w);
  EXPECT_TRUE(top && top->grab().save(path)) << path.toStdString();
  return path.toStdString();
}

// Runs Main on the Qt backend, one action each time it waits; every action must be used.
void runMain(MainSurroundings& main, const std::vector<Action>& actions) {
  // Main runs with the surroundings' links. runScripted hands it the actions one at a time, at
  // each point where the window waits.
  testing::runScripted([&main] { Main(main.links); }, actions);
}

// Seeds twelve projects, picks the Puzzle category and writes an INI with the two tool paths. It
// then walks the projects, category and search tabs.
TEST(MainWindowQt, EachTabOfTheSeededWindowIsShownAndSaved) {
  testing::TempFolder folder;
  MainSurroundings main;
  seed();
  GLO.CATEGORY = "Puzzle";
  folder.write("gamedock.ini", "[path]\nclassic=/opt/agk/classic\nstudio=/opt/agk/studio\n");

  std::vector<std::string> saved;
  std::vector<std::vector<std::string>> shown;  // the first column of each tab's list
  // The returned action outlives this call, so list, column and name are copied in. shown and
  // saved are captured by reference, so the test sees what it adds. Rows are read 1-based, from 1
  // through rowCount().
  const auto look = [&](int list, int column, const char* name) -> Action {
    return [&, list, column, name](Window& w) {
      std::vector<std::string> texts;
      const window::ListView& l = w.control(list)->list;
      for (std::size_t r = 1; r <= l.rowCount(); ++r) texts.push_back(l.cellText(r, column));
      shown.push_back(texts);
      saved.push_back(screenshot(w, name));
    };
  };
  // Joins two actions into a single waiting step. A list is read and saved before the same step
  // clicks to the next tab.
  const auto then = [](Action first, Action second) -> Action {
    return [first, second](Window& w) {
      first(w);
      second(w);
    };
  };
  using namespace qtui::testing;
  // Six waiting steps. First, choose row 3. Then read column 6 of the projects list and open tab
  // 2. Read the category list and open tab 3. Type "ra", switch the search on, and finally read
  // the search list and close.
  const std::vector<Action> actions = {
      chooseRow(kMainProjectsList, 3),
      then(look(kMainProjectsList, 6, "main_projects"), clickTab(kMainSheet, 1)),
      then(look(kMainCategoryList, 1, "main_by_category"), clickTab(kMainSheet, 2)),
      typeInto(kMainFindEntry, "ra"),
      click(kMainFindSwitch),
      then(look(kMainSearchList, 1, "main_search"), click(kMainCloseButton)),
  };
  runMain(main, actions);

  // Each of the three look steps adds one list. Projects shows all twelve; the category tab shows
  // the four Puzzle projects in seed order.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].size(), 12u);
  EXPECT_EQ(shown[1], (std::vector<std::string>{"Tetris Clone", "Sokoban Deluxe", "Knight's Tour",
                                                "Match Three"}));
  // "ra" in any letter case, in the description or elsewhere in the record (its category,
  // its long description).
  EXPECT_FALSE(shown[2].empty());
  // Upper-casing both sides makes the check case-free. Every row shown must hold "RA" somewhere in
  // its first-column text.
  for (const std::string& name : shown[2]) {
    EXPECT_NE(runtime::UPPER(name).find("RA"), std::string::npos) << name;
  }
  EXPECT_EQ(saved.size(), 3u);
}

// Each step records the selection left by the key before it, then presses its own key. The
// recorded rows are therefore one key behind the presses.
TEST(MainWindowQt, TheArrowPageHomeAndEndKeysMoveTheProjectsListsSelection) {
  testing::TempFolder folder;
  MainSurroundings main;
  seed();
  std::vector<std::size_t> rows;
  // Checks that focus stays on the projects list after every key, along with recording the
  // selected row.
  const auto row = [&](Window& w) {
    EXPECT_EQ(w.focus(), kMainProjectsList);
    rows.push_back(w.control(kMainProjectsList)->list.selected);
  };
  // Each step looks at what the step before did once the window has taken it.
  const auto lookAndPress = [&](int code) -> Action {
    return [&, code](Window& w) {
      row(w);
      qtui::testing::key(code)(w);
    };
  };
  using namespace qtui::testing;
  runMain(main,
          {chooseRow(kMainProjectsList, 1), lookAndPress(window::DownKey),
           lookAndPress(window::DownKey), lookAndPress(window::UpKey), lookAndPress(window::EndKey),
           lookAndPress(window::HomeKey), lookAndPress(window::PgDnKey), [&](Window& w) {
             // The last step only records the row left by Page Down, then closes the window.
             row(w);
             click(kMainCloseButton)(w);
           }});
  // The twelve projects fit one page: Page Down goes to the last.
  EXPECT_EQ(rows, (std::vector<std::size_t>{1, 2, 3, 2, 12, 1, 12}));
}

// After each key, records the engine's 1-based tab and the one Qt shows. Expected trace: 1, then
// Ctrl+Tab gives 2, Ctrl+PgDn 3, Ctrl+Shift+Tab 2 and Ctrl+PgUp 1.
TEST(MainWindowQt, CtrlTabAndCtrlPageKeysChangeTheTabFromAnyControl) {
  testing::TempFolder folder;
  MainSurroundings main;
  seed();
  std::vector<int> choices;  // the engine's tab, then the one Qt shows, after each key
  std::vector<int> focus;
  const auto lookAndPress = [&](int code) -> Action {
    return [&, code](Window& w) {
      choices.push_back(w.choice(kMainSheet));
      auto* tabs = qobject_cast<QTabWidget*>(qtui::testing::widgetOf(w, kMainSheet));
      // currentIndex() is 0-based, so 1 is added to match the engine's choice. A missing tab
      // widget records 0, which fails the comparison.
      choices.push_back(tabs ? tabs->currentIndex() + 1 : 0);
      focus.push_back(w.focus());
      // A code of 0 only records the state. It lets the result of the last key be seen without
      // pressing another.
      if (code != 0) qtui::testing::key(code)(w);
    };
  };
  using namespace window;
  // Focus goes to the close button first, so every tab change is made from a control other than
  // the tab sheet. The focus list then expects that button all five times.
  runMain(main, {[](Window& w) { w.focusTo(kMainCloseButton); }, lookAndPress(CtrlKey + TabKey),
                 lookAndPress(CtrlKey + PgDnKey), lookAndPress(CtrlKey + ShiftKey + TabKey),
                 lookAndPress(CtrlKey + PgUpKey), lookAndPress(0),
                 qtui::testing::click(kMainCloseButton)});
  EXPECT_EQ(choices, (std::vector<int>{1, 1, 2, 2, 3, 3, 2, 2, 1, 1}));
  EXPECT_EQ(focus, std::vector<int>(5, kMainCloseButton));
}

// The open popup menu, nullptr when none is open.
QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// Where the keys of `w` go: its focused widget, else the window.
QWidget* keyTarget(Window& w) {
  // focusWidget() is null when no widget of the application has focus. The window's own widget
  // then takes the keys.
  QWidget* focus = QApplication::focusWidget();
  return focus ? focus : qtui::testing::backend().windowWidget(w);
}

TEST(MainWindowQt, AltAloneOrF10OpensTheSetupMenuAndTheArrowsAndEnterChooseAnItem) {
  testing::TempFolder folder;
  MainSurroundings main;
  std::vector<std::string> menus;
  std::vector<std::string> titles;
  const auto lookAtMenu = [&] {
    QMenu* menu = openMenu();
    menus.push_back(menu ? menu->title().toStdString() : "none");
    return menu;
  };
  const std::vector<Action> actions = {
      [](Window& w) {
        // Alt is pressed and released with no other key between. That alone must open the Setup
        // menu.
        QTest::keyPress(keyTarget(w), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(keyTarget(w), Qt::Key_Alt, Qt::NoModifier);
      },
      [&](Window&) {
        // With no menu open, lookAtMenu records "none" and nothing is pressed, so the menus
        // comparison fails.
        if (QMenu* menu = lookAtMenu()) QTest::keyClick(menu, Qt::Key_Escape);
      },
      [&](Window& w) {
        menus.push_back(openMenu() ? "still open" : "closed");
        // Escape must have closed the menu before F10 opens it again. The "still open" or "closed"
        // entry records which happened.
        QTest::keyClick(keyTarget(w), Qt::Key_F10);
      },
      [&](Window&) {
        if (QMenu* menu = lookAtMenu()) {
          QTest::keyClick(menu, Qt::Key_Down);
          QTest::keyClick(menu, Qt::Key_Return);
        }
      },
      [&](Window& w) {
        // Down and Return on the menu open a window. Its title is recorded and the window is
        // closed, so Main is waiting again for the final click.
        titles.push_back(w.title());
        qtui::testing::closeBox()(w);
      },
      qtui::testing::click(kMainCloseButton),
  };
  runMain(main, actions);
  EXPECT_EQ(menus, (std::vector<std::string>{"Setup", "closed", "Setup"}));
  EXPECT_EQ(titles, std::vector<std::string>{"Paths"});
}

TEST(MainWindowQt, ANewProjectIsTheHighlightedRowAndTheRecordShown) {
  testing::TempFolder folder;
  MainSurroundings main;
  seed();
  // Replaces the update procedure with one that inserts the record directly and reports
  // ResponseCompleted. Main then sees a finished insert without any form opening. It is cleared
  // after the run so later tests get the usual procedure.
  setWindowProcedure(WindowProcedure::update_projects, [] {
    PRO->DESCRIPTION = "Zebra Run";
    PRO->LONGDESCRIPTION = "Zebra Run, the new one.";
    fileManager(projects)->insert();
    windowRequests().response = classlib::ResponseCompleted;
  });
  std::string highlighted;
  std::string shownLong;
  const auto table = [](Window& w) {
    return qobject_cast<QTableView*>(qtui::testing::backend().controlWidget(w, kMainProjectsList));
  };
  using namespace qtui::testing;
  runMain(main, {chooseRow(kMainProjectsList, 2), click(kMainInsertButton), [&](Window& w) {
                   // Takes column 5 of the selected rows. It is checked, once clipped, for the new
                   // description, so the inserted row must be the one highlighted.
                   const QModelIndexList rows = table(w)->selectionModel()->selectedRows(5);
                   if (!rows.isEmpty()) highlighted = rows.front().data().toString().toStdString();
                   shownLong = runtime::CLIP(w.control(kMainLongDescription)->screenText);
                   screenshot(w, "main_after_insert");
                   click(kMainCloseButton)(w);
                 }});
  setWindowProcedure(WindowProcedure::update_projects, {});
  EXPECT_EQ(runtime::CLIP(highlighted), "Zebra Run");
  EXPECT_EQ(shownLong, "Zebra Run, the new one.");
}

TEST(MainWindowQt, TheLongDescriptionBoxKeepsAllFourFrameLinesAtFractionalScales) {
  testing::TempFolder folder;
  MainSurroundings main;
  seed();
  using namespace qtui::testing;
  runMain(main, {chooseRow(kMainProjectsList, 1), [](Window& w) {
                   QWidget* box = backend().controlWidget(w, kMainLongDescription);
                   ASSERT_NE(box, nullptr);
                   // Each scale is checked separately. The streamed scale shows which one dropped
                   // a line of the box's frame.
                   for (const qreal scale : {1.25, 1.5}) {
                     EXPECT_THAT(missingFrameLines(*box, scale), ::testing::IsEmpty())
                         << "at scale " << scale;
                   }
                   click(kMainCloseButton)(w);
                 }});
}

TEST(MainWindowQt, WhereTheUserMovesTheWindowItOpensAtItsNextStart) {
  testing::TempFolder folder;
  MainSurroundings main;
  const QPoint by(120, 64);
  QPoint first;
  QPoint moved;
  QPoint reopened;
  const auto top = [](Window& w) { return qtui::testing::backend().windowWidget(w); };
  runMain(main, {[&](Window& w) {
                   first = top(w)->pos();
                   // Moves the window by 120 and 64 pixels from where it opened. Closing then
                   // stores the new place.
                   top(w)->move(first + by);
                   moved = top(w)->pos();
                 },
                 qtui::testing::click(kMainCloseButton)});
  const std::optional<classlib::WindowPosition> stored = iniManager().fetchPosition("Main");
  ASSERT_TRUE(stored.has_value());
  // A stored 0,0 would mean the window is placed centred, so it must not be what is kept.
  EXPECT_TRUE(stored->x != 0 || stored->y != 0) << "stored as centred";
  runMain(main,
          {[&](Window& w) { reopened = top(w)->pos(); }, qtui::testing::click(kMainCloseButton)});
  EXPECT_EQ(moved, first + by);
  // Dialog units are coarser than pixels: the place comes back within one unit.
  EXPECT_LE((reopened - moved).manhattanLength(), 4)
      << reopened.x() << "," << reopened.y() << " for " << moved.x() << "," << moved.y();
}

}  // namespace
}  // namespace app
