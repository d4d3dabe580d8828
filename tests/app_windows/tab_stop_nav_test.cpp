// The tab-stop navigation: which keys move the focus from each kind of control, and what it
// leaves alone.
#include "app/windows/tab_stop_nav.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/synthetic_keys.h"
#include "platform/window/dialogs.h"
#include "platform/window/engine.h"
#include "platform/window/headless_backend.h"
#include "platform/window/key_codes.h"
#include "platform/window/list_source.h"
#include "tests/classlib/headless_fixture.h"

namespace app {
namespace {

using namespace window;

// registerWindow defines the window under this key and label, and runWindow opens it by the same
// pair, so the two must stay in step.
constexpr const char* kKey = "tabstop$tabstop001";
constexpr const char* kLabel = "P1$WINDOW";

// One control of each kind, in tab order.
enum : int {
  // Each number is the control's place in the window's order; the cases expect Down from kLast to
  // wrap to kFirst, passing over kPrompt, which comes after it.
  kFirst = 1,  // BUTTON
  kEntry = 2,
  kSingleText = 3,
  kMultiText = 4,
  kSpin = 5,
  kCombo = 6,
  kList = 7,
  kDrop = 8,
  kCheck = 9,
  kOption = 10,
  kRadioA = 11,
  kRadioB = 12,
  kLast = 13,  // BUTTON
  kPrompt = 14,
};

// These are the USE variables of the controls; each cstring is handed its full size with sizeof,
// so the control can write at most that many bytes, terminator included.
struct Vars {
  char entry[21];
  char single[21];
  char multi[80];
  std::int32_t spin;
  char combo[10];
  char drop[10];
  std::uint8_t check;
  char radio[4];
};
// There is one global, because the definition binds the addresses of its members once; runWindow
// clears it by assignment, which keeps those addresses valid from test to test.
Vars vars;

void registerWindow() {
  // call_once adds the definition to resources() only on the first call, however many tests run a
  // window.
  static std::once_flag once;
  std::call_once(once, [] {
    WindowDefinition d;
    d.key = kKey;
    d.label = kLabel;
    d.title = "Tab stops";
    d.at = Rect{0, 0, 200, 200};
    d.add(kFirst, ControlType::Button).text("&First").at(4, 4, 40, 12);
    d.add(kEntry, ControlType::Entry)
        .picture("@s20")
        .use(UseVariable::cstring(vars.entry, sizeof vars.entry))
        .at(4, 20, 80, 10);
    d.add(kSingleText, ControlType::Text)
        .single()
        .use(UseVariable::cstring(vars.single, sizeof vars.single))
        .at(4, 32, 80, 10);
    d.add(kMultiText, ControlType::Text)
        .use(UseVariable::cstring(vars.multi, sizeof vars.multi))
        .at(4, 44, 80, 30);
    d.add(kSpin, ControlType::Spin)
        .picture("@n3")
        .range(0, 99)
        .use(UseVariable::number(vars.spin))
        .at(4, 76, 30, 10);
    d.add(kCombo, ControlType::Combo)
        .from("x|y")
        .use(UseVariable::cstring(vars.combo, sizeof vars.combo))
        .at(4, 88, 30, 10);
    // The list has no USE variable; its rows come from listRows, which runWindow attaches after
    // the window opens.
    d.add(kList, ControlType::List).format("40L(2)|M~Name~@s20@").at(4, 100, 80, 40);
    d.add(kDrop, ControlType::Drop)
        .from("Red|Green")
        .use(UseVariable::cstring(vars.drop, sizeof vars.drop))
        .at(4, 142, 40, 10);
    d.add(kCheck, ControlType::Check)
        .text("&Check")
        .use(UseVariable::number(vars.check))
        .at(4, 154, 40, 10);
    // The two radios below name this option as their parent, so they share its variable,
    // vars.radio.
    d.add(kOption, ControlType::Option)
        .use(UseVariable::cstring(vars.radio, sizeof vars.radio))
        .at(4, 166, 80, 12);
    d.add(kRadioA, ControlType::Radio).text("A").value("A").parent(kOption).at(6, 167, 30, 10);
    d.add(kRadioB, ControlType::Radio).text("B").value("B").parent(kOption).at(40, 167, 30, 10);
    d.add(kLast, ControlType::Button).text("&Last").at(100, 4, 40, 12);
    d.add(kPrompt, ControlType::Prompt).text("Prompt").at(100, 20, 40, 10);
    resources().add(std::move(d));
  });
}

// There are three rows because focusAfter chooses row 1 and WhatTheKeysStillDoWhereTheyStay moves
// the selection down to row 2, so at least two rows are needed.
VectorListSource listRows({{Value::text("one")}, {Value::text("two")}, {Value::text("three")}});

// This keeps every event the ACCEPT loop saw, in order, so tests can look through them for alerts
// and acceptances the navigation did not take.
struct NavRun {
  std::vector<EventRecord> events;
  std::vector<int> handled;  // the events that takeKey answered 1 for, as their key codes
};

// Opens the window, creates and builds the navigation (after `fill` has filled its queues),
// and runs the ACCEPT loop, each event going to takeKey first.
NavRun runWindow(HeadlessBackend& b, std::uint8_t option = 0,
                 const std::function<void(TabStopNav&)>& fill = {}, bool build = true) {
  registerWindow();
  // Clearing the variables stops text typed in one run, such as "typed" in the entry test, from
  // carrying into the next run.
  vars = Vars{};
  classlib::testing::HeadlessScope scope(b);
  Window& w = OPEN(kKey, kLabel);
  // The rows are attached before the loop starts, so a script that chooses a row finds one there.
  w.setListSource(kList, &listRows);
  TabStopNav nav;
  nav.create();
  // fill runs between create and build, so the exclusions and links it queues are in place when
  // build sets up the keys; called before create, it would find no queues.
  if (fill) fill(nav);
  // With build false, the navigation alerts nothing, and the first block of
  // LeavesAloneEventsBeforeTheBuildAndExcludedControls checks that takeKey then never answers 1.
  if (build) nav.build(option);
  NavRun run;
  while (ACCEPT()) {
    // The event is recorded before takeKey sees it, so events the navigation takes still show up
    // in run.events.
    run.events.push_back(w.current());
    // KEYCODE is read straight after takeKey answers 1, which gives the key the navigation took,
    // for example RightKey in the alerted-keys test.
    if (nav.takeKey()) run.handled.push_back(KEYCODE());
  }
  // kill frees the two queues that create made, as KillFreesTheQueues checks.
  nav.kill();
  return run;
}

// Puts the focus on `control` (and chooses row 1 of a list), presses `key` and answers where
// the focus is then.
int focusAfter(int control, int key, std::uint8_t option = 0,
               const std::function<void(TabStopNav&)>& fill = {}) {
  HeadlessBackend b;
  int focus = -1;
  // A list gets the focus by having a row chosen, which also selects row 1; every other control
  // gets it through focusTo in a checkpoint before the key.
  if (control == kList) {
    b.chooseRow(kList, 1);
  } else {
    b.checkpoint("focus", [control](Window& w) { w.focusTo(control); });
  }
  // The checkpoint after the key reads the focus once that key's events are handled; closeBox then
  // ends the ACCEPT loop. If the checkpoint never runs, -1 comes back and fails the comparison.
  b.key(key).checkpoint("after", [&](Window& w) { focus = w.focus(); }).closeBox();
  runWindow(b, option, fill);
  return focus;
}

TEST(TabStopNav, KeysMoveTheFocusByKindOfControl) {
  const int shiftTab = ShiftKey + TabKey;
  const struct {
    const char* name;
    int from;
    int key;
    int to;
    // The option defaults to 0, so only the two "option set" list cases build with 1; with it,
    // Right stays on the list while Enter still moves on.
    std::uint8_t option = 0;
  } cases[] = {
      {"entry: Down", kEntry, DownKey, kSingleText},
      {"entry: Enter", kEntry, EnterKey, kSingleText},
      {"entry: Up", kEntry, UpKey, kFirst},
      {"entry: Left moves the caret", kEntry, LeftKey, kEntry},
      {"entry: Right moves the caret", kEntry, RightKey, kEntry},
      {"single-line text: Enter", kSingleText, EnterKey, kMultiText},
      {"single-line text: Down", kSingleText, DownKey, kMultiText},
      {"single-line text: Up", kSingleText, UpKey, kEntry},
      {"multi-line text: Enter stays", kMultiText, EnterKey, kMultiText},
      {"multi-line text: Up stays", kMultiText, UpKey, kMultiText},
      {"multi-line text: Down stays", kMultiText, DownKey, kMultiText},
      {"spin: Enter", kSpin, EnterKey, kCombo},
      {"spin: Up stays", kSpin, UpKey, kSpin},
      {"combo: Enter", kCombo, EnterKey, kList},
      {"list: Enter", kList, EnterKey, kDrop},
      {"list: Right", kList, RightKey, kDrop},
      {"list: Left", kList, LeftKey, kCombo},
      {"list: Down moves the selection", kList, DownKey, kList},
      {"list, option set: Right stays", kList, RightKey, kList, 1},
      {"list, option set: Enter", kList, EnterKey, kDrop, 1},
      {"drop: Enter", kDrop, EnterKey, kCheck},
      {"drop: Right", kDrop, RightKey, kCheck},
      {"drop: Left", kDrop, LeftKey, kList},
      {"check: Enter", kCheck, EnterKey, kRadioA},
      {"check: Down", kCheck, DownKey, kRadioA},
      {"check: Right", kCheck, RightKey, kRadioA},
      {"check: Up", kCheck, UpKey, kDrop},
      {"check: Left", kCheck, LeftKey, kDrop},
      {"radio: Enter", kRadioA, EnterKey, kLast},
      {"button: Down", kFirst, DownKey, kEntry},
      {"button: Right", kFirst, RightKey, kEntry},
      {"button: Up wraps", kFirst, UpKey, kLast},
      {"button: Left wraps", kFirst, LeftKey, kLast},
      {"last button: Down wraps", kLast, DownKey, kFirst},
      {"Tab itself is the engine's", kEntry, TabKey, kSingleText},
      {"Shift+Tab itself is the engine's", kEntry, shiftTab, kFirst},
  };
  // Each case goes through focusAfter with its own backend and window, so one case's focus never
  // carries into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(focusAfter(c.from, c.key, c.option), c.to);
  }
}

// A browse alerts the arrow, page, Home and End keys of its list to scroll it: the navigation
// leaves them to it, and takes only the keys it gave the list itself.
TEST(TabStopNav, KeysThatAnotherPartAlertedOnAListStayThatPartsOwn) {
  const int keys[] = {UpKey, DownKey, PgUpKey, PgDnKey, HomeKey, EndKey};
  HeadlessBackend b;
  b.chooseRow(kList, 1).checkpoint("a browse alerts its keys", [&keys](Window& w) {
    int slot = 1;
    // The slots count up from 1, so they stay clear of the slots 251 to 255 that the exclusion
    // test expects to be empty on an excluded control.
    for (int key : keys) w.setProperty(kList, PropAlrt, key, slot++);
  });
  for (int key : keys) b.key(key);
  b.checkpoint("still on the list", [](Window& w) { EXPECT_EQ(w.focus(), kList); })
      .key(RightKey)
      .checkpoint("Right is the navigation's", [](Window& w) { EXPECT_EQ(w.focus(), kDrop); })
      .closeBox();
  const NavRun run = runWindow(b);
  std::vector<int> alerted;
  for (const EventRecord& e : run.events)
    if (e.event == EventAlertKey) alerted.push_back(e.keyCode);
  // RightKey is alerted as well, but by the navigation, and it is the only key takeKey answers 1
  // for; the six keys the browse alerted go through untaken.
  EXPECT_EQ(alerted,
            (std::vector<int>{UpKey, DownKey, PgUpKey, PgDnKey, HomeKey, EndKey, RightKey}));
  EXPECT_EQ(run.handled, (std::vector<int>{RightKey}));
}

TEST(TabStopNav, WhatTheKeysStillDoWhereTheyStay) {
  HeadlessBackend b;
  b.type(kMultiText, "ab")
      .key(EnterKey)
      .checkpoint("a new line",
                  [](Window& w) {
                    EXPECT_EQ(w.focus(), kMultiText);
                    // Enter must reach the multi-line text itself, so its text ends in a line
                    // break after "ab" while the focus stays there.
                    EXPECT_EQ(w.control(kMultiText)->screenText, "ab\r\n");
                  })
      .chooseRow(kList, 1)
      .key(DownKey)
      .checkpoint("the next row", [](Window& w) { EXPECT_EQ(w.choice(kList), 2); })
      .checkpoint("to the check box", [](Window& w) { w.focusTo(kCheck); })
      .key(EnterKey)
      .checkpoint("the check box is not ticked by Enter",
                  [](Window& w) {
                    EXPECT_EQ(w.focus(), kRadioA);
                    // Enter moves the focus from the check box to kRadioA without ticking it.
                    EXPECT_FALSE(w.control(kCheck)->checked);
                  })
      .click(kFirst)
      .key(EnterKey)
      .closeBox();
  const NavRun run = runWindow(b);
  // Enter on a button presses it: the navigation leaves it alone.
  bool firstAccepted = false;
  for (const EventRecord& e : run.events)
    firstAccepted |= e.event == EventAccepted && e.control == kFirst;
  EXPECT_TRUE(firstAccepted);
  // Only two of the three Enters are taken; the one on kFirst goes on to press the button, which
  // the EventAccepted search above finds.
  EXPECT_EQ(run.handled, (std::vector<int>{EnterKey, EnterKey}));
}

TEST(TabStopNav, EnterInAnEntryAcceptsItsNewTextOnTheWayOut) {
  HeadlessBackend b;
  b.type(kEntry, "typed").key(EnterKey).closeBox();
  const NavRun run = runWindow(b);
  bool accepted = false;
  for (const EventRecord& e : run.events)
    accepted |= e.event == EventAccepted && e.control == kEntry;
  EXPECT_TRUE(accepted);
  // Leaving the entry with Enter still accepts it, so its screen text reaches vars.entry.
  EXPECT_STREQ(vars.entry, "typed");
}

TEST(TabStopNav, LeavesAloneEventsBeforeTheBuildAndExcludedControls) {
  {
    SCOPED_TRACE("not built: an alerted key is the window's own");
    HeadlessBackend b;
    b.checkpoint("alert Down itself",
                 [](Window& w) {
                   // Here the window itself alerts Down on the entry; since no navigation was
                   // built, takeKey must leave that alert to the window.
                   w.setProperty(kEntry, PropAlrt, DownKey);
                   w.focusTo(kEntry);
                 })
        .key(DownKey)
        .checkpoint("stays", [](Window& w) { EXPECT_EQ(w.focus(), kEntry); })
        .closeBox();
    const NavRun run = runWindow(b, 0, {}, false);
    EXPECT_TRUE(run.handled.empty());
    bool alerted = false;
    for (const EventRecord& e : run.events) alerted |= e.event == EventAlertKey;
    EXPECT_TRUE(alerted);
  }
  const auto exclude = [](TabStopNav& nav) {
    // Queuing kEntry in EXCLUDEDCONTROL before build stops the keys of its kind from being alerted
    // on it, so Down and Enter below leave the focus where it is.
    nav.EXCLUDEDCONTROL->CT = kEntry;
    nav.EXCLUDEDCONTROL->ADD();
  };
  EXPECT_EQ(focusAfter(kEntry, DownKey, 0, exclude), kEntry);
  EXPECT_EQ(focusAfter(kEntry, EnterKey, 0, exclude), kEntry);
  // Up from the single-line text still lands on the excluded entry: excluding a control stops keys
  // moving off it, not the focus moving onto it.
  EXPECT_EQ(focusAfter(kSingleText, UpKey, 0, exclude), kEntry);  // others still move
  {
    SCOPED_TRACE("an excluded control gets no keys of its kind, but its explicit link's");
    HeadlessBackend b;
    b.checkpoint("slots", [](Window& w) {
       for (int slot = 251; slot <= 255; ++slot) {
         EXPECT_EQ(w.propertyNumber(kEntry, PropAlrt, slot), 0) << slot;
       }
       // The excluded entry still has Tab alerted in kTabSlot because of its link to kCheck, and
       // the link's target has Shift+Tab in kShiftTabSlot.
       EXPECT_EQ(w.propertyNumber(kEntry, PropAlrt, TabStopNav::kTabSlot), TabKey);
       EXPECT_EQ(w.propertyNumber(kCheck, PropAlrt, TabStopNav::kShiftTabSlot), ShiftKey + TabKey);
     }).closeBox();
    runWindow(b, 0, [&](TabStopNav& nav) {
      exclude(nav);
      nav.NEXTTABSTOPCONTROLQ->CT = kEntry;
      nav.NEXTTABSTOPCONTROLQ->NEXTCT = kCheck;
      nav.NEXTTABSTOPCONTROLQ->ADD();
    });
  }
}

TEST(TabStopNav, ExplicitTabOrderLinks) {
  // A link from kEntry to kCheck sends Tab and Down from the entry to the check box, and Shift+Tab
  // and Up from the check box back to the entry; every other control keeps the window's order.
  const auto link = [](TabStopNav& nav) {
    nav.NEXTTABSTOPCONTROLQ->CT = kEntry;
    nav.NEXTTABSTOPCONTROLQ->NEXTCT = kCheck;
    nav.NEXTTABSTOPCONTROLQ->ADD();
  };
  const struct {
    const char* name;
    int from;
    int key;
    int to;
  } cases[] = {
      {"Tab follows the link", kEntry, TabKey, kCheck},
      {"Down follows it too", kEntry, DownKey, kCheck},
      {"Shift+Tab goes back along it", kCheck, ShiftKey + TabKey, kEntry},
      {"Up goes back along it", kCheck, UpKey, kEntry},
      {"Shift+Tab elsewhere is the usual order", kSingleText, ShiftKey + TabKey, kEntry},
      {"Tab on a control without a link", kSingleText, TabKey, kMultiText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(focusAfter(c.from, c.key, 0, link), c.to);
  }
  HeadlessBackend b;
  b.checkpoint("slots", [](Window& w) {
     EXPECT_EQ(w.propertyNumber(kEntry, PropAlrt, TabStopNav::kTabSlot), TabKey);
     EXPECT_EQ(w.propertyNumber(kCheck, PropAlrt, TabStopNav::kShiftTabSlot), ShiftKey + TabKey);
   }).closeBox();
  runWindow(b, 0, link);
}

TEST(TabStopNav, ShiftTabIsTypedThroughTheKeyboardLayer) {
  std::vector<int> typed;
  // setKeySink puts in a catcher and returns the sink that was there before; that sink is put back
  // after the run so later tests type through it again.
  const os::KeySink before = os::setKeySink([&](int key) { typed.push_back(key); });
  HeadlessBackend b;
  // Up from the single-line text is carried out by typing Shift+Tab through the sink; because the
  // catcher swallows it, the focus stays, which shows the window never got that key.
  b.checkpoint("focus", [](Window& w) { w.focusTo(kSingleText); })
      .key(UpKey)
      .checkpoint("the keystroke went to the sink, not the window",
                  [](Window& w) { EXPECT_EQ(w.focus(), kSingleText); })
      .key(DownKey)  // Tab goes through the window's own key buffer
      .checkpoint("moved on", [](Window& w) { EXPECT_EQ(w.focus(), kMultiText); })
      .closeBox();
  runWindow(b);
  os::setKeySink(before);
  // Exactly one keystroke went through the sink, because Down moves on by Tab in the window's own
  // buffer.
  EXPECT_EQ(typed, (std::vector<int>{ShiftKey + TabKey}));
}

TEST(TabStopNav, KillFreesTheQueues) {
  TabStopNav nav;
  nav.create();
  // kill works straight after create, without build, and it clears both queue pointers.
  ASSERT_TRUE(nav.EXCLUDEDCONTROL && nav.NEXTTABSTOPCONTROLQ);
  EXPECT_EQ(nav.INITED, 0);
  nav.kill();
  EXPECT_FALSE(nav.EXCLUDEDCONTROL);
  EXPECT_FALSE(nav.NEXTTABSTOPCONTROLQ);
}

}  // namespace
}  // namespace app
