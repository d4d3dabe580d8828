// Event scripts per kind of link: a button, an entry with a launch key, a text link with its
// region, a list column, and the mouse poll that ends a hover.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "link_fixture.h"
#include "link_window.h"
#include "platform/runtime/error_state.h"
#include "platform/runtime/number_text.h"
#include "platform/window/key_codes.h"

namespace linkpulse::testing {
namespace {

using window::EventRecord;
using window::HeadlessBackend;
using window::Window;
using Files = std::vector<std::string>;

// The cursor the tests expect on an active link.
constexpr const char* kHand = "~hand2.cur";

class Events : public LinkTest {
 protected:
  // Runs a headless window around manager_ with `setup` and returns the recorded events for
  // counting.
  std::vector<EventRecord> run(HeadlessBackend& b, const std::function<void()>& setup) {
    return runLinkWindow(b, manager_, setup);
  }
  // Properties come back as text; converting them to a number lets colours and styles be compared
  // as integers.
  int prop(int control, int p, int index = 0) {
    return static_cast<int>(runtime::textToLong(window::getProperty(control, p, index)));
  }
  // The item of `control` (and `column`), fetched into the ITEMQ buffer.
  LinkItem& item(int control, int column = 0) {
    // Sets the lookup fields and gets by them. The returned reference is the queue's buffer, so
    // the next call to item overwrites it and each value must be checked at once.
    manager_.ITEMQ->CONTROL = control;
    manager_.ITEMQ->COLUMN = column;
    manager_.ITEMQ->GET({ItemControl, ItemColumn});
    EXPECT_EQ(runtime::ERRORCODE(), 0) << "no item for " << control << "," << column;
    return manager_.ITEMQ->buffer();
  }

  // manager_ shares the fake system_, which records every opened address in system_.opened.
  TestManager manager_{system_};
};

int count(const std::vector<EventRecord>& events, int event, int control) {
  return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const EventRecord& e) {
    return e.event == event && e.control == control;
  }));
}

// Each case runs a fresh manager and clears system_.opened, so each case sees only its own
// launches.
TEST_F(Events, AButtonLaunchesItsAddress) {
  const struct {
    const char* name;
    std::function<void(TestManager&)> setup;
    Files opened;
  } cases[] = {
      {"its url",
       [](TestManager& m) { m.AddItem(kVisitButton, "www.visit.example", {}, {}, {}, 0); },
       {"www.visit.example"}},
      {"the address hook comes first",
       [](TestManager& m) {
         m.hookAddress = "www.hook.example";
         m.AddItem(kVisitButton, "www.visit.example", {}, {}, {}, 0);
       },
       {"www.hook.example"}},
      {"without a url the button's text",
       [](TestManager& m) { m.AddItem(kVisitButton, {}, {}, {}, {}, 0); },
       {"Visit"}},
      {"a Skype name gets its function",
       [](TestManager& m) {
         m.ITEMQ->SKYPEFUNCTION = 3;
         m.AddItem(kVisitButton, "echo123", {}, {}, {}, 0);
         // AddItem resets SKYPEFUNCTION, so a setting made for one item is not used by the next.
         EXPECT_EQ(m.ITEMQ->SKYPEFUNCTION, 0) << "the setting does not carry over";
       },
       {"skype:echo123?add"}},
      {"an inactive link launches nothing",
       [](TestManager& m) {
         m.AddItem(kVisitButton, "www.visit.example", {}, {}, {}, 0);
         // SetActive returns 1 for a control that has an item and 0 for kSiteEntry, which has none
         // here.
         EXPECT_EQ(m.SetActive(kVisitButton, 0), 1);
         EXPECT_EQ(m.SetActive(kSiteEntry, 0), 0);
       },
       {}},
      {"nor one under AcceptAll",
       [](TestManager& m) {
         m.AddItem(kVisitButton, "www.visit.example", {}, {}, {}, 0);
         // Setting AcceptAll on window 0 keeps the click from launching.
         window::setProperty(0, window::PropAcceptAll, 1);
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    system_.opened.clear();
    TestManager manager(system_);
    HeadlessBackend b;
    b.click(kVisitButton).closeBox();
    runLinkWindow(b, manager, [&] { c.setup(manager); });
    EXPECT_EQ(system_.opened, c.opened);
  }
}

TEST_F(Events, AddItemSetsUpTheControl) {
  HeadlessBackend b;
  b.checkpoint("look", [&](Window&) {
    manager_.AddItem(kVisitButton, "www.visit.example", {}, {}, {}, 0);
    // By default an item has a NORMAL colour of 0, the control keeps font colour -1, and no cursor
    // is set.
    EXPECT_EQ(item(kVisitButton).NORMAL, 0);
    EXPECT_EQ(window::getProperty(kVisitButton, window::PropFontColor), "-1");
    EXPECT_EQ(window::getProperty(kVisitButton, window::PropCursor), "");

    const struct {
      std::optional<int> flags;
      int underline;
      int event;
      bool underlined;
    } cases[] = {
        {std::nullopt, 0, 0, false}, {1, 1, 0, true}, {31, 1, 15, true}, {30, 0, 15, true}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.flags.value_or(-1));
      // The font style is reset and the queue freed on each pass, so that an underline or item
      // from an earlier case cannot pass this case.
      window::setProperty(kNotesText, window::PropFontStyle, 0);
      manager_.ITEMQ->FREE();
      // Each case passes only the optional flags; the cases give the expected UNDERLINE, USEEVENT
      // and underline style for each one.
      manager_.AddItem(kNotesText, "www.notes.example", 0x123456, {}, c.flags, 0);
      EXPECT_EQ(item(kNotesText).UNDERLINE, c.underline);
      EXPECT_EQ(item(kNotesText).USEEVENT, c.event);
      EXPECT_EQ((prop(kNotesText, window::PropFontStyle) & window::FontUnderline) != 0,
                c.underlined);
      EXPECT_EQ(prop(kNotesText, window::PropFontColor), 0x123456);
    }
  });
  b.closeBox();
  run(b, {});
}

// The final AddItem argument, 13, becomes the entry's launch key and alert key. Enter launches the
// text typed on screen, not the stale URL.
TEST_F(Events, AnEntryLaunchesItsScreenTextWithItsKey) {
  HeadlessBackend b;
  b.checkpoint("set up",
               [&](Window&) {
                 EXPECT_EQ(item(kSiteEntry).USESTDACTION, 13);
                 EXPECT_EQ(item(kSiteEntry).USEEVENT, window::EventAlertKey);
                 EXPECT_EQ(prop(kSiteEntry, window::PropAlrt, 1), 13);
                 EXPECT_EQ(window::getProperty(kSiteEntry, window::PropCursor), kHand);
               })
      .type(kSiteEntry, "www.typed.example")
      .key(window::EnterKey)
      .checkpoint("the URL follows the screen text on refresh",
                  [&](Window&) {
                    manager_.Refresh(kSiteEntry);
                    EXPECT_EQ(item(kSiteEntry).URL.clipped(), "www.typed.example");
                    // Making the entry inactive and refreshing it releases the alert key and
                    // clears the cursor. The second Enter therefore launches nothing, and only one
                    // address is opened.
                    manager_.SetActive(kSiteEntry, 0);
                    manager_.Refresh(kSiteEntry);
                    EXPECT_EQ(prop(kSiteEntry, window::PropAlrt, 1), 0) << "the key is let go";
                    EXPECT_EQ(window::getProperty(kSiteEntry, window::PropCursor), "");
                  })
      .key(window::EnterKey)
      .closeBox();
  run(b, [&] { manager_.AddItem(kSiteEntry, "www.stale.example", {}, {}, {}, 13); });
  EXPECT_EQ(system_.opened, Files{"www.typed.example"});
}

// CHECKURLS makes Refresh look up a handler for each address. "report.zzz" stays inactive with
// colour -1 until the fake registry holds an open command for its type.
TEST_F(Events, RefreshChecksAddressesAgainstTheRegistry) {
  HeadlessBackend b;
  b.type(kSiteEntry, "report.zzz")
      .checkpoint("no handler",
                  [&](Window&) {
                    manager_.Refresh(0);
                    EXPECT_EQ(item(kSiteEntry).ACTIVE, 0);
                    EXPECT_EQ(prop(kSiteEntry, window::PropFontColor), -1) << "inactive colour";
                  })
      .checkpoint("a handler",
                  [&](Window&) {
                    system_.values = {{"zzzfile\\shell\\open\\command", "viewer %1"}};
                    manager_.Refresh(kSiteEntry);
                    EXPECT_EQ(item(kSiteEntry).ACTIVE, 1);
                    EXPECT_EQ(prop(kSiteEntry, window::PropFontColor), 0x0000FF);
                  })
      .closeBox();
  run(b, [&] {
    manager_.CHECKURLS = 1;
    manager_.AddItem(kSiteEntry, {}, 0x0000FF, {}, {}, 0);
  });
}

// AddTextItem lays a region over the text at kSiteString + kRegionOffset. Moving the mouse in sets
// WORKING and the bright colour and weight (700); moving it out restores 0x0000FF and 400. A click
// on the region launches.
TEST_F(Events, ATextLinkHoversThroughItsRegion) {
  constexpr int region = kSiteString + kRegionOffset;
  HeadlessBackend b;
  b.checkpoint("one region over the text",
               [&](Window& w) {
                 const window::Control* r = w.control(region);
                 ASSERT_NE(r, nullptr);
                 EXPECT_EQ(r->type, window::ControlType::Region);
                 EXPECT_EQ(r->at, w.control(kSiteString)->at);
                 EXPECT_EQ(r->cursor, kHand);
                 EXPECT_TRUE(r->imm);
                 EXPECT_FALSE(r->hidden);
                 EXPECT_EQ(w.control(region + 1), nullptr);
                 EXPECT_EQ(prop(kSiteString, window::PropFontColor), 0x0000FF);
               })
      .mouseOver(kSiteString)
      .checkpoint("bright under the mouse",
                  [&](Window&) {
                    EXPECT_EQ(item(kSiteString).WORKING, 1);
                    EXPECT_EQ(prop(kSiteString, window::PropFontColor), 0x00FF00);
                    EXPECT_EQ(prop(kSiteString, window::PropFontStyle), 700);
                  })
      .mouseAt(290, 190)
      .checkpoint("normal again",
                  [&](Window&) {
                    EXPECT_EQ(item(kSiteString).WORKING, 0);
                    EXPECT_EQ(prop(kSiteString, window::PropFontColor), 0x0000FF);
                    EXPECT_EQ(prop(kSiteString, window::PropFontStyle), 400);
                  })
      .click(region)
      .closeBox();
  run(b, [&] {
    manager_.AddTextItem(kSiteString, {}, 0x0000FF, 0x00FF00, 400, 700);
    manager_.SetActive(kSiteString, 1);
    manager_.Refresh(0);
    manager_.ITEMQ->FREE();
    // After FREE, a second AddTextItem must reuse the region; the checkpoint finds no control at
    // region + 1.
    manager_.AddTextItem(kSiteString, {}, 0x0000FF, 0x00FF00, 400, 700);  // no second region
  });
  EXPECT_EQ(system_.opened, Files{"www.string.example"});
}

TEST_F(Events, AnInactiveTextLinkTakesItsParentsLook) {
  HeadlessBackend b;
  b.checkpoint("inactive", [&](Window&) {
     // An inactive text link takes the parent's font colour, and its region is disabled with no
     // cursor.
     window::setProperty(kGroup, window::PropFontColor, 0x808080);
     manager_.SetActive(kGroupString, 0);
     manager_.Refresh(kGroupString);
     EXPECT_EQ(prop(kGroupString, window::PropFontColor), 0x808080);
     EXPECT_EQ(prop(kGroupString + kRegionOffset, window::PropDisable), 1);
     EXPECT_EQ(window::getProperty(kGroupString + kRegionOffset, window::PropCursor), "");
   }).closeBox();
  run(b, [&] { manager_.AddTextItem(kGroupString, "www.group.example", 0x0000FF, {}, {}, {}); });
  EXPECT_EQ(window::getProperty(kGroupString, window::PropParent), "");
}

// The item is made inactive while it is hovered. Moving away and letting timers run must still end
// the hover with exactly one mouse-out on the region.
TEST_F(Events, AnItemMadeInactiveUnderTheMouseStopsItsMouseOut) {
  constexpr int region = kSiteString + kRegionOffset;
  HeadlessBackend b;
  b.mouseOver(kSiteString)
      .checkpoint("made inactive", [&](Window&) { manager_.SetActive(kSiteString, 0); })
      .mouseAt(290, 190)
      .timer()
      .timer()
      .timer()
      .checkpoint("no hover left", [&](Window&) { EXPECT_EQ(item(kSiteString).WORKING, 0); })
      .closeBox();
  const auto events = run(b, [&] { manager_.AddTextItem(kSiteString, {}, 1, 2, {}, {}); });
  EXPECT_EQ(count(events, window::EventMouseOut, region), 1);
}

// The region moves away while the mouse stays still, so the window sends no mouse-out. The timer
// poll must notice this, clear WORKING and record one mouse-out.
TEST_F(Events, ThePollEndsAHoverTheWindowDidNotSee) {
  HeadlessBackend b;
  b.mouseOver(kHotRegion)
      .checkpoint("the region moves away from the mouse",
                  [&](Window&) {
                    EXPECT_EQ(item(kHotRegion).WORKING, 1);
                    window::SETPOSITION(kHotRegion, 0, 0, 5, 5);
                  })
      .timer()
      .timer()
      .checkpoint("hover ended", [&](Window&) { EXPECT_EQ(item(kHotRegion).WORKING, 0); })
      .closeBox();
  const auto events =
      run(b, [&] { manager_.AddItem(kHotRegion, "www.hot.example", {}, {}, {}, 0); });
  EXPECT_EQ(count(events, window::EventMouseOut, kHotRegion), 1);
}

// Column 2 gets normal and hover colours and flag -2; column 1 gets hover -1. The checkpoint shows
// that column 2 uses style 2 with style 3 for hover, and column 1 uses style 4. Double-clicking
// each cell launches its text, and hovering column 2 shows the hand until the mouse leaves.
TEST_F(Events, AListColumnLinksItsCells) {
  HeadlessBackend b;
  b.checkpoint("styles",
               [&](Window&) {
                 EXPECT_EQ(item(kSiteList, 2).STYLE, 2);
                 EXPECT_EQ(item(kSiteList, 2).HANDCURSOR, 1);
                 EXPECT_EQ(item(kSiteList, 1).STYLE, 4);
                 EXPECT_EQ(prop(kSiteList, window::PropListStyleFontStyle, 2),
                           window::FontUnderline);
                 EXPECT_EQ(prop(kSiteList, window::PropListStyleFontColor, 2), 0x0000FF);
                 EXPECT_EQ(prop(kSiteList, window::PropListStyleFontColor, 3), 0x00FF00);
                 EXPECT_EQ(prop(kSiteList, window::PropListColumnStyle, 2), 2);
                 EXPECT_EQ(prop(kSiteList, window::PropListColumnStyle, 1), 4);
               })
      .doubleClick(kSiteList, 1, 2)
      .doubleClick(kSiteList, 2, 1)
      .checkpoint("a right-button event launches nothing",
                  [](Window& w) { w.listActivate(kSiteList, 1, window::MouseRight); })
      .checkpoint("over column 2",
                  [](Window& w) {
                    const window::Rect cell = w.cellRect(kSiteList, 1, 2);
                    w.mouseMoved(cell.x + 2, cell.y + 1);
                  })
      .timer()
      .checkpoint("the hand shows",
                  [&](Window&) {
                    EXPECT_EQ(window::getProperty(kSiteList, window::PropCursor), kHand);
                    EXPECT_EQ(item(kSiteList, 2).WORKING, 1);
                  })
      .mouseAt(290, 190)
      .timer()
      .checkpoint("and goes",
                  [&](Window&) {
                    EXPECT_EQ(window::getProperty(kSiteList, window::PropCursor), "");
                    EXPECT_EQ(item(kSiteList, 2).WORKING, 0);
                  })
      .closeBox();
  run(b, [&] {
    manager_.AddItem(kSiteList, "2", 0x0000FF, 0x00FF00, -2, 0);
    manager_.AddItem(kSiteList, "1", 0x111111, -1, {}, 0);
  });
  EXPECT_EQ(system_.opened, (Files{"cell2", "cell1"}));
  // The styles the manager set on cells, in order, during the run.
  EXPECT_EQ(manager_.cellStyles, (std::vector<int>{0, 2, 1, 3, 1, 2}));
}

// Only column 2 has a link, so a double-click on column 1 launches nothing.
TEST_F(Events, AClickOnAColumnWithoutALinkLaunchesNothing) {
  HeadlessBackend b;
  b.doubleClick(kSiteList, 1, 1).closeBox();
  run(b, [&] { manager_.AddItem(kSiteList, "2", 0x0000FF, {}, {}, 0); });
  EXPECT_TRUE(system_.opened.empty());
}

// The buffer property is set to 0 before Init. Flags 0 turn buffered drawing on, and flags 1 leave
// it off.
TEST_F(Events, InitDrawsThroughABufferUnlessTold) {
  for (const int flags : {0, 1}) {
    HeadlessBackend b;
    b.checkpoint("buffer", [&](Window&) {
       EXPECT_EQ(prop(0, window::PropBuffer), flags == 0 ? 1 : 0);
     }).closeBox();
    run(b, [&] {
      window::setProperty(0, window::PropBuffer, 0);
      manager_.Init(window::EventTimer, flags);
    });
  }
}

TEST_F(Events, ColumnLinksFollowTheirColumns) {
  // The command line turns on traces and the /XPCheck stop box that is shown on each column move.
  commandLine("/LPDebug /XPCheck");
  HeadlessBackend b;
  b.checkpoint("tracked",
               [&](Window&) {
                 // Tracking with flag 1 holds one record per linked column, and record 2 belongs
                 // to column 2. Flag 2 rebuilds the records rather than adding to them.
                 manager_.TrackFormats(kSiteList, 1);
                 ASSERT_EQ(manager_.TRACKERQ->RECORDS(), 2u);
                 manager_.TRACKERQ->GET(2);
                 EXPECT_EQ(manager_.TRACKERQ->COLUMNNO, 2);
                 manager_.TrackFormats(kSiteList, 2);
                 EXPECT_EQ(manager_.TRACKERQ->RECORDS(), 2u) << "flag 2 starts afresh";
               })
      .moveColumn(kSiteList, 1, 2)
      .checkpoint("moved by the user",
                  [&](Window&) {
                    traces_.clear();
                    // With empty lists, MoveColumns finds the user's move itself and returns 0.
                    // The two columns' colours swap, and the moves are traced.
                    EXPECT_EQ(manager_.MoveColumns(kSiteList, {}, {}), 0);
                    EXPECT_EQ(item(kSiteList, 1).NORMAL, 0x0000FF);
                    EXPECT_EQ(item(kSiteList, 2).NORMAL, 0x111111);
                    EXPECT_EQ(traces_.front(), "LinkPulse: Which Cols: 2 to 1;1 to 2;");
                    EXPECT_EQ(traces_.back(), "LinkPulse: \r\nPerm Change: 2 to 1;1 to 2;");
                  })
      .checkpoint("moved by the caller",
                  [&](Window&) {
                    ColumnList from{}, to{};
                    from[0] = 1, to[0] = 2;
                    from[1] = 2, to[1] = 1;
                    from[2] = 7, to[2] = 1;  // no link on column 7
                    // The caller's list moves 1 and 2 and returns 2, because the move of column 7,
                    // which has no link, is not counted. The colours and column styles follow
                    // their columns.
                    EXPECT_EQ(manager_.MoveColumns(kSiteList, from, to), 2);
                    EXPECT_EQ(item(kSiteList, 2).NORMAL, 0x0000FF);
                    EXPECT_EQ(item(kSiteList, 1).NORMAL, 0x111111);
                    EXPECT_EQ(prop(kSiteList, window::PropListColumnStyle, 2), 2);
                    EXPECT_EQ(prop(kSiteList, window::PropListColumnStyle, 1), 4);
                  })
      .closeBox();
  // One Ignore answer is queued for each of the two moves.
  expectBox(runtime::ButtonIgnore);  // the diagnostic stop of /XPCheck, once per move
  expectBox(runtime::ButtonIgnore);
  run(b, [&] {
    manager_.AddItem(kSiteList, "2", 0x0000FF, {}, {}, 0);
    manager_.AddItem(kSiteList, "1", 0x111111, {}, {}, 0);
  });
  EXPECT_EQ(boxes().front().caption, "Stop");
  EXPECT_EQ(boxes().front().text, "2 to 1;1 to 2;");
}

}  // namespace
}  // namespace linkpulse::testing
