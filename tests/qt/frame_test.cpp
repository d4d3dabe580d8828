// The window frame as the desktop sees it: the buttons and size grip of a window that cannot be
// resized, and a window larger than the screen, limited to it with every control in reach.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QSizeGrip>
#include <QStatusBar>
#include <mutex>

#include "platform/window/key_codes.h"
#include "platform/window/properties.h"
#include "platform/window/window_definition.h"
#include "qt_test_support.h"

namespace qtui::testing {
namespace {

using namespace window::testing;
using window::ControlType;

// Key and label under which registerHugeWindow stores the window and runWindowInQt opens it.
constexpr const char* kHugeKey = "qt$qt002";
constexpr const char* kHugeLabel = "P1$HUGE";
// Control numbers; Close comes before Top in the list.
enum : int { kHugePrompt = 1, kHugeClose = 2, kHugeTop = 3, kHugeNotes = 4 };
// Backs the Notes text control with its full size, so the control can write into it.
char hugeNotes[200];

// Twice as wide and high as any screen the tests draw on, with Close at the far corner.
void registerHugeWindow() {
  // Several tests register the window, and resources() must receive it only once per program.
  static std::once_flag once;
  std::call_once(once, [] {
    window::WindowDefinition d;
    d.key = kHugeKey;
    d.label = kHugeLabel;
    d.title = "Huge";
    d.at = window::Rect{0, 0, 2400, 1600};
    d.statusZones = {100};
    d.add(kHugePrompt, ControlType::Prompt).text("Top left").at(4, 4, 60, 10);
    // Close sits at the far bottom-right, out of view until something scrolls to it.
    d.add(kHugeClose, ControlType::Button).text("Close").at(2330, 1580, 60, 14);
    d.add(kHugeTop, ControlType::Button).text("Top").at(4, 20, 60, 14);
    // A multi-line box near the bottom, far below Top, so that Tab from Top has to scroll to reach
    // it.
    d.add(kHugeNotes, ControlType::Text)
        .use(window::UseVariable::cstring(hugeNotes, sizeof hugeNotes))
        .at(4, 1400, 200, 80);
    window::resources().add(std::move(d));
  });
}

// The standard test window of runInQt cannot be resized. Its fixed size shows as an equal minimum
// and maximum, and it offers Close but not Maximize.
TEST(QtFrame, AWindowThatCannotBeResizedHasNoMaximizeButtonOrSizeGrip) {
  bool looked = false;
  runInQt({[&](Window& w) {
    auto* top = static_cast<QMainWindow*>(backend().windowWidget(w));
    EXPECT_FALSE(top->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(top->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(top->statusBar()->isSizeGripEnabled());
    EXPECT_EQ(top->minimumSize(), top->maximumSize());
    looked = true;
    // runInQt's handler posts the close once OK is accepted, which ends the run.
    click(kOkButton)(w);
  }});
  // Fails if the action never ran because the window never waited.
  EXPECT_TRUE(looked);
}

TEST(QtFrame, AWindowLargerThanTheScreenIsLimitedToItAndItsFarControlsCanBeReached) {
  registerHugeWindow();
  backend();  // the application, and with it the screen
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  // Without this, clicking Close would produce no close event, and the next wait would throw
  // because the actions have run out.
  const auto closeOnClose = [](Window&) {
    if (window::ACCEPTED() == kHugeClose) window::POST(window::EventCloseWindow);
  };
  const auto events = runWindowInQt(
      kHugeKey, kHugeLabel, {[&](Window& w) {
        auto* top = static_cast<QMainWindow*>(backend().windowWidget(w));
        // Without a frame, the check that the frame geometry fits would say nothing more than one
        // on the client area.
        ASSERT_NE(top->frameGeometry(), top->geometry()) << "the platform draws no frame";
        // The whole window, its frame and its status bar included, is on the screen.
        EXPECT_TRUE(room.contains(top->frameGeometry()))
            << top->frameGeometry().y() << " + " << top->frameGeometry().height() << " in "
            << room.height() << " at " << top->geometry().y() << " + " << top->height();
        const QStatusBar* bar = top->statusBar();
        // The status bar in screen coordinates: the limited window must not push it off the
        // screen.
        EXPECT_TRUE(room.contains(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())));
        auto* scroller = top->findChild<QScrollArea*>();
        ASSERT_NE(scroller, nullptr);
        QWidget* close = widgetOf(w, kHugeClose);
        // Close is far out of view in the oversized client area; scrolling must bring it on
        // screen.
        scroller->ensureWidgetVisible(close);
        EXPECT_FALSE(close->visibleRegion().isEmpty());
        // GD_SCREENSHOT_DIR is created if needed, and a picture of the limited window is saved
        // there.
        QDir folder(QStringLiteral(GD_SCREENSHOT_DIR));
        ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
        EXPECT_TRUE(top->grab().save(folder.filePath(QStringLiteral("huge_window_limited.png"))));
        click(kHugeClose)(w);
      }},
      closeOnClose);
  ASSERT_FALSE(events.empty());
  // The close event posted for Close is the last one ACCEPT returned.
  EXPECT_EQ(events.back().event, window::EventCloseWindow);
}

// The part of `w` the screen shows of the client area's scroller.
bool inView(QWidget* w) { return !w->visibleRegion().isEmpty(); }

TEST(QtFrame, TheFocusIsScrolledIntoViewWhereverItGoes) {
  registerHugeWindow();
  const auto closeOnClose = [](Window&) {
    if (window::ACCEPTED() == kHugeClose) window::POST(window::EventCloseWindow);
  };
  runWindowInQt(kHugeKey, kHugeLabel,
                {[&](Window& w) {
                   // The first control that takes the focus is Close, at the far corner.
                   EXPECT_EQ(w.focus(), kHugeClose);
                   EXPECT_TRUE(inView(widgetOf(w, kHugeClose))) << "the focus opened out of view";
                   // From Close, Tab goes to Top at the top left, so the view must scroll back up,
                   // leaving Close out of view.
                   key(window::TabKey)(w);
                 },
                 [&](Window& w) {
                   EXPECT_EQ(w.focus(), kHugeTop);
                   EXPECT_TRUE(inView(widgetOf(w, kHugeTop))) << "Tab went out of view";
                   EXPECT_FALSE(inView(widgetOf(w, kHugeClose)));
                   // ShiftKey plus TabKey is the code of Shift+Tab, which goes back to Close.
                   key(window::ShiftKey + window::TabKey)(w);
                 },
                 [&](Window& w) {
                   EXPECT_EQ(w.focus(), kHugeClose);
                   EXPECT_TRUE(inView(widgetOf(w, kHugeClose))) << "Shift+Tab went out of view";
                   click(kHugeClose)(w);
                 }},
                closeOnClose);
}

TEST(QtFrame, TabIntoAMultiLineTextShowsTheWholeBox) {
  registerHugeWindow();
  const auto closeOnClose = [](Window&) {
    if (window::ACCEPTED() == kHugeClose) window::POST(window::EventCloseWindow);
  };
  runWindowInQt(kHugeKey, kHugeLabel,
                {[&](Window& w) {
                   // Starting at Top makes Notes the next control for Tab.
                   w.focusTo(kHugeTop);
                   key(window::TabKey)(w);
                 },
                 [&](Window& w) {
                   ASSERT_EQ(w.focus(), kHugeNotes);
                   QWidget* notes = widgetOf(w, kHugeNotes);
                   // The visible part must be the whole box and not only the strip that first
                   // scrolls into view.
                   EXPECT_EQ(notes->visibleRegion().boundingRect(), notes->rect())
                       << "only part of the box is in view";
                   click(kHugeClose)(w);
                 }},
                closeOnClose);
}

// Each case keeps a window position off the screen, from slightly past an edge to far away.
// Opening must move the window so its whole frame fits in the screen's available area.
TEST(QtFrame, AKeptPlaceOffTheScreenIsMovedSoThatTheWholeWindowIsOnIt) {
  const struct {
    const char* name;
    int x;
    int y;
  } cases[] = {
      {"past the bottom right", 600, 500},
      {"past the top left", -300, -200},
      {"far away", 20000, 20000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    registerTestWindow();
    backend();  // the application, and with it the screen
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const auto keptPlace = [&](Window& w) {
      // Set before the first wait, as a place kept from an earlier run would be.
      w.setProperty(0, window::PropXpos, c.x);
      w.setProperty(0, window::PropYpos, c.y);
    };
    bool looked = false;
    runWindowInQt(kTestKey, kTestLabel, {[&](Window& w) {
                    const QWidget* top = backend().windowWidget(w);
                    EXPECT_TRUE(room.contains(top->frameGeometry()))
                        << top->frameGeometry().x() << "," << top->frameGeometry().y() << " "
                        << top->frameGeometry().width() << "x" << top->frameGeometry().height();
                    looked = true;
                    // The frame's close box ends the run without a handler.
                    closeBox()(w);
                  }},
                  {}, keptPlace);
    EXPECT_TRUE(looked);
  }
}

}  // namespace
}  // namespace qtui::testing
