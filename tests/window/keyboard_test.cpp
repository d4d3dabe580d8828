// Tab order, alert keys and the key buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/window/key_codes.h"
#include "test_window.h"

namespace window::testing {
namespace {

// The controls that received the focus, in order.
std::vector<int> selections(const std::vector<EventRecord>& events) {
  // Only focus events are kept, in the order they arrived.
  std::vector<int> out;
  for (const EventRecord& e : events) {
    if (e.event == EventSelected) out.push_back(e.control);
  }
  return out;
}

TEST(TabOrder, TabAndShiftTabWalkTheControlsThatCanTakeTheFocus) {
  const struct {
    const char* name;
    std::function<void(Window&)> setUp;
    int key;
    // Ten key presses after the opening Selected give eleven expected entries.
    std::vector<int> expected;  // the first entry's Selected, then one per key
  } cases[] = {
      {"forward, wrapping, one radio of the option, the list on its tab",
       {},
       TabKey,
       {5, 6, 7, 9, 13, 17, 18, 26, 27, 28, 5}},
      {"backward", {}, ShiftKey + TabKey, {5, 28, 27, 26, 18, 17, 13, 9, 7, 6, 5}},
      {"the chosen radio is the option's tab stop",
       [](Window&) {
         std::strcpy(vars().ide, "Studio");
         // With ide set to Studio and the window redisplayed, radio 10 is chosen, and it replaces
         // 9 as the option's stop.
         DISPLAY();
       },
       TabKey,
       {5, 6, 7, 10, 13, 17, 18, 26, 27, 28, 5}},
      {"disabled, hidden and disabled-parent controls are skipped",
       [](Window& w) {
         DISABLE(kCountEntry);
         HIDE(kCancelButton);
         w.setProperty(kGroup, PropDisable, 1);
       },
       TabKey,
       {5, 7, 9, 13, 17, 5, 7, 9, 13, 17, 5}},
      {"the other tab's controls replace the first tab's",
       [](Window& w) { w.setProperty(kSheet, PropSelected, 2); },
       TabKey,
       {5, 6, 7, 9, 15, 16, 17, 18, 26, 27, 28}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    HeadlessBackend b;
    // The set-up runs inside the open window, before any key is pressed.
    if (c.setUp) b.checkpoint("set up", c.setUp);
    for (int i = 0; i < 10; ++i) b.key(c.key);
    b.closeBox();
    EXPECT_EQ(selections(runTestWindow(b)), c.expected);
  }
}

TEST(TabOrder, CtrlTabAndCtrlPageKeysChangeTheTabWhereverTheFocusIs) {
  const struct {
    const char* name;
    int focus;
    std::function<void(Window&)> setUp;
    int key;
    int choice;  // the sheet's tab afterwards
  } cases[] = {
      {"Ctrl+Tab from a control outside the sheet", kOkButton, {}, CtrlKey + TabKey, 2},
      {"Ctrl+PgDn from the name", kNameEntry, {}, CtrlKey + PgDnKey, 2},
      {"Ctrl+Shift+Tab goes round from the first tab",
       kOkButton,
       {},
       CtrlKey + ShiftKey + TabKey,
       2},
      {"Ctrl+PgUp from inside the sheet", kList, {}, CtrlKey + PgUpKey, 2},
      {"a hidden tab is passed over", kOkButton, [](Window&) { HIDE(kTabTwo); }, CtrlKey + TabKey,
       1},
      {"a control's own alert key comes first", kList,
       [](Window& w) { w.setProperty(kList, PropAlrt, CtrlKey + PgDnKey); }, CtrlKey + PgDnKey, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    HeadlessBackend b;
    int choice = 0;
    b.checkpoint("set up",
                 [&](Window& w) {
                   if (c.setUp) c.setUp(w);
                   // The focus is moved before the key, so each case starts from the control that
                   // case names.
                   w.focusTo(c.focus);
                 })
        .key(c.key)
        .checkpoint("after the key", [&](Window& w) { choice = w.choice(kSheet); })
        .closeBox();
    const std::vector<EventRecord> events = runTestWindow(b);
    EXPECT_EQ(choice, c.choice);
    bool newSelection = false;
    for (const EventRecord& e : events)
      newSelection |= e.event == EventNewSelection && e.control == kSheet;
    // A tab change through keys raises the same sheet event a click would, and the cases that stay
    // on tab 1 raise none.
    EXPECT_EQ(newSelection, c.choice == 2) << "the sheet reports a new tab as for a click";
  }
}

TEST(TabOrder, NextAndPrevTabStopProperties) {
  reset();
  HeadlessBackend b;
  b.checkpoint("read", [](Window& w) {
     // Control 0 stands for the control that has the focus. A third argument names a different
     // control to start from.
     EXPECT_EQ(w.propertyNumber(0, PropNextTabStop), kCountEntry);  // after the focus
     EXPECT_EQ(w.propertyNumber(0, PropPrevTabStop), kCombo);
     EXPECT_EQ(w.propertyNumber(0, PropNextTabStop, kActiveCheck), kClassicRadio);
     EXPECT_EQ(w.propertyNumber(kList, PropNextTabStop), kOkButton);
     // A control that is not a stop still reports the next control that is.
     EXPECT_EQ(w.propertyNumber(kNamePrompt, PropNextTabStop), kNameEntry);  // not a stop
     // This tab stop property is read-only, so setting it fails.
     EXPECT_FALSE(w.setProperty(0, PropNextTabStop, 3));
   }).closeBox();
  runTestWindow(b);
}

TEST(AlertKeys, AnAlertedKeyIsReportedInsteadOfItsAction) {
  reset();
  HeadlessBackend b;
  // Enter, Down and Up alerted on the name entry, as a form's navigation does; its handler
  // turns Enter and Down into Tab through the key buffer and Up into Shift+Tab.
  const Handler navigate = [](Window& w) {
    if (EVENT() == EventOpenWindow) {
      // The last argument chooses the alert slot; without it, the key goes into the first free
      // slot.
      w.setProperty(kNameEntry, PropAlrt, DownKey, 253);
      w.setProperty(kNameEntry, PropAlrt, EnterKey, 254);
      w.setProperty(kNameEntry, PropAlrt, UpKey, 255);
      w.setProperty(kCountEntry, PropAlrt, UpKey);  // the first free slot
    }
    if (EVENT() == EventAlertKey) {
      if (KEYCODE() == EnterKey || KEYCODE() == DownKey) PRESSKEY(TabKey);
      if (KEYCODE() == UpKey) PRESSKEY(ShiftKey + TabKey);
    }
  };
  // In the expected trace, Enter is turned into Tab, which accepts the name and moves to the
  // count. Up on the count goes back to the name, and Down goes forward again. Left is not alerted
  // anywhere, so it raises no event.
  b.type(kNameEntry, "x").key(EnterKey).key(UpKey).key(DownKey).key(LeftKey).closeBox();
  const auto events = runTestWindow(b, navigate);
  const std::vector<EventRecord> expected = {
      {EventOpenWindow, 0},
      {EventSelected, kNameEntry},
      {EventAlertKey, kNameEntry, EnterKey},
      {EventAccepted, kNameEntry},
      {EventSelected, kCountEntry},
      {EventAlertKey, kCountEntry, UpKey},
      {EventSelected, kNameEntry},
      {EventAlertKey, kNameEntry, DownKey},
      {EventSelected, kCountEntry},
      {EventCloseWindow, 0},
  };
  std::vector<EventRecord> plain = events;
  // Mouse positions are zeroed so that the comparison only looks at events, controls and keys.
  for (EventRecord& e : plain) e.mouseX = e.mouseY = 0;
  EXPECT_EQ(plain, expected) << describeEvents(events);
  // The typed text survives the alerted Enter, because the text was accepted before the focus
  // moved on.
  EXPECT_STREQ(vars().name, "x");
}

TEST(AlertKeys, WindowWideKeysListKeysAndTexts) {
  reset();
  HeadlessBackend b;
  const Handler setUp = [](Window& w) {
    if (EVENT() == EventOpenWindow) {
      // An alert on control 0 covers every control and is reported with the control that has the
      // focus, kNameEntry here.
      w.setProperty(0, PropAlrt, CtrlH);  // the history key, in every control
      w.setProperty(kList, PropAlrt, RightKey, 254);
      w.setProperty(kList, PropAlrt, MouseRightUp);
      w.setProperty(kNotesText, PropAlrt, EnterKey, 254);
    }
    if (EVENT() == EventAlertKey && FIELD() == kNotesText) {
      // Enter is alerted on the notes text, so the handler presses Shift+Enter back to get the new
      // line the text would otherwise lose.
      PRESSKEY(ShiftKey + EnterKey);  // a multi-line text gets its new line back
      PRESSKEY(ShiftKey + ShiftKeyAlone);
    }
  };
  b.key(CtrlH)
      .chooseRow(kList, 1)
      .key(RightKey)
      .key(DownKey)  // not alerted: the platform moves the selection
      .rightClick(kList, 3)
      .click(kTabTwo)
      .type(kNotesText, "a")
      .key(EnterKey)
      .checkpoint("new line",
                  [](Window& w) {
                    EXPECT_EQ(w.control(kNotesText)->screenText, "a\r\n");
                    // MouseRightUp, set without a slot, took slot 1 as the first free one.
                    EXPECT_EQ(w.property(kList, PropAlrt, 1), std::to_string(MouseRightUp));
                    EXPECT_EQ(w.property(kList, PropAlrt, 254), std::to_string(RightKey));
                    EXPECT_EQ(w.property(0, PropAlrt), std::to_string(CtrlH));
                  })
      .closeBox();
  const auto events = runTestWindow(b, setUp);
  std::vector<EventRecord> alerts;
  for (EventRecord e : events) {
    if (e.event == EventAlertKey || e.event == EventNewSelection) {
      e.mouseX = e.mouseY = 0;
      alerts.push_back(e);
    }
  }
  const std::vector<EventRecord> expected = {
      {EventAlertKey, kNameEntry, CtrlH},    {EventNewSelection, kList, MouseLeft},
      {EventAlertKey, kList, RightKey},      {EventNewSelection, kList, DownKey},
      {EventAlertKey, kList, MouseRightUp},  {EventNewSelection, kSheet, 0},
      {EventAlertKey, kNotesText, EnterKey},
  };
  EXPECT_EQ(alerts, expected) << describeEvents(events);
}

TEST(ListKeys, CtrlEnterInAListIsItsDoubleClickWhateverEnterIsAlertedFor) {
  reset();
  HeadlessBackend b;
  const Handler setUp = [](Window& w) {
    if (EVENT() == EventOpenWindow) w.setProperty(kList, PropAlrt, EnterKey, 253);
  };
  b.chooseRow(kList, 2)
      .key(EnterKey)  // alerted: only reported
      .key(CtrlKey + EnterKey)
      .checkpoint("the focus stays on the list", [](Window& w) { EXPECT_EQ(w.focus(), kList); })
      .closeBox();
  const auto events = runTestWindow(b, setUp);
  std::vector<EventRecord> seen;
  for (EventRecord e : events) {
    if (e.control != kList || (e.event != EventAlertKey && e.event != EventAccepted)) continue;
    e.mouseX = e.mouseY = 0;
    seen.push_back(e);
  }
  const std::vector<EventRecord> expected = {{EventAlertKey, kList, EnterKey},
                                             {EventAccepted, kList, CtrlKey + EnterKey}};
  EXPECT_EQ(seen, expected) << describeEvents(events);
}

}  // namespace
}  // namespace window::testing
