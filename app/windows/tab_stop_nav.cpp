/*
 * Turns Enter and the arrow keys into focus moves for the current window, and also carries the
 * explicit tab-order links. create makes the two lookup queues and installs the key sink. The
 * owner may fill the queues, then calls build, which walks FIRSTFIELD to LASTFIELD and sets alert
 * keys from kKindAlerts, plus Tab and Shift+Tab for linked controls. build records option_ and
 * built_, so takeKey later accepts only the keys the build gave. takeKey then answers each
 * AlertKey event with a synthetic keystroke or a SELECT.
 */
#include "app/windows/tab_stop_nav.h"

#include <cassert>

#include "platform/os/synthetic_keys.h"
#include "platform/runtime/error_state.h"
#include "platform/window/control_type.h"
#include "platform/window/engine.h"
#include "platform/window/events.h"
#include "platform/window/key_codes.h"
#include "platform/window/properties.h"

namespace app {

namespace tab_stop {

using window::ControlType;

// The kinds the runtime reports without a name of ours: handled like TEXT and like COMBO.
constexpr int kTextLikeType = 40;
constexpr int kComboLikeType = 15;

// The Shift chords are the sums of the Shift code and the base key, so takeKey's case labels match
// KEYCODE values built the same way.
constexpr int kShiftTab = window::ShiftKey + window::TabKey;
constexpr int kShiftEnter = window::ShiftKey + window::EnterKey;
constexpr int kShiftAlone = window::ShiftKey + window::ShiftKeyAlone;

// One alert key the build gives a kind of control.
struct KindAlert {
  int type;
  int slot;
  int key;
  bool singleLineOnly = false;  // only on a single-line TEXT
  bool unlessOption = false;    // not when the build option is set
};

constexpr int code(ControlType t) { return static_cast<int>(t); }

// build and kindAlerts both scan this table, so a row both sets the alert and lets takeKey act on
// that key. Row order does not matter, because gives filters each row alone.
constexpr KindAlert kKindAlerts[] = {
    {code(ControlType::Text), 254, window::EnterKey},
    {code(ControlType::Text), 253, window::DownKey, true},
    {code(ControlType::Text), 255, window::UpKey, true},
    {kTextLikeType, 254, window::EnterKey},
    {kTextLikeType, 253, window::DownKey, true},
    {kTextLikeType, 255, window::UpKey, true},
    {code(ControlType::Spin), 254, window::EnterKey},
    {code(ControlType::Entry), 253, window::DownKey},
    {code(ControlType::Entry), 254, window::EnterKey},
    {code(ControlType::Entry), 255, window::UpKey},
    {code(ControlType::Combo), 255, window::EnterKey},
    {kComboLikeType, 255, window::EnterKey},
    {code(ControlType::List), 253, window::EnterKey},
    {code(ControlType::List), 254, window::RightKey, false, true},
    {code(ControlType::List), 255, window::LeftKey, false, true},
    {code(ControlType::Drop), 253, window::EnterKey},
    {code(ControlType::Drop), 254, window::RightKey, false, true},
    {code(ControlType::Drop), 255, window::LeftKey, false, true},
    {code(ControlType::Button), 252, window::UpKey},
    {code(ControlType::Button), 253, window::DownKey},
    {code(ControlType::Button), 254, window::RightKey},
    {code(ControlType::Button), 255, window::LeftKey},
    {code(ControlType::Radio), 251, window::EnterKey},
    {code(ControlType::Check), 251, window::EnterKey},
    {code(ControlType::Check), 252, window::UpKey},
    {code(ControlType::Check), 253, window::DownKey},
    {code(ControlType::Check), 254, window::RightKey},
    {code(ControlType::Check), 255, window::LeftKey},
};

// The field numbers passed to GET follow these lists: kCtField (1) is CT in both queues and
// kNextCtField (2) is NEXTCT.
constexpr runtime::FieldDef kExcludedFields[] = {
    GD_FIELD(TabStopNav::ExcludedControl, CT, "CT"),
};
constexpr runtime::FieldDef kNextTabStopFields[] = {
    GD_FIELD(TabStopNav::NextTabStopControl, CT, "CT"),
    GD_FIELD(TabStopNav::NextTabStopControl, NEXTCT, "NEXTCT"),
};

window::Window& currentWindow() {
  window::Window* w = window::currentWindow();
  assert(w != nullptr && "the navigation works on the current window");
  return *w;
}

int typeOf(int control) { return currentWindow().propertyNumber(control, window::PropType); }

// Any kind other than TEXT or kTextLikeType is never multi-line, so for it the singleLineOnly test
// in gives always passes.
bool isMultiLineText(int control) {
  const int type = typeOf(control);
  return (type == code(ControlType::Text) || type == kTextLikeType) &&
         currentWindow().propertyNumber(control, window::PropSingle) == 0;
}

// Keystrokes of the operating-system layer go to the focused window's key buffer, as the
// platform's input queue hands them to the window that has the keyboard focus.
void typeIntoFocusedWindow(int key) {
  // Keystrokes arriving while no window is open are dropped rather than buffered.
  if (window::currentWindow() != nullptr) window::PRESSKEY(key);
}

}  // namespace tab_stop

const runtime::RecordLayout& TabStopNav::ExcludedControl::layout() {
  static const runtime::RecordLayout layout(tab_stop::kExcludedFields, sizeof(ExcludedControl));
  return layout;
}

const runtime::RecordLayout& TabStopNav::NextTabStopControl::layout() {
  static const runtime::RecordLayout layout(tab_stop::kNextTabStopFields,
                                            sizeof(NextTabStopControl));
  return layout;
}

void TabStopNav::create() {
  EXCLUDEDCONTROL = std::make_unique<ExcludedQueue>();
  NEXTTABSTOPCONTROLQ = std::make_unique<NextTabStopQueue>();
  // A sink that is already installed is kept, so a second create, or another installer, is not
  // overridden.
  if (!os::hasKeySink()) os::setKeySink(tab_stop::typeIntoFocusedWindow);
}

void TabStopNav::kill() {
  EXCLUDEDCONTROL.reset();
  NEXTTABSTOPCONTROLQ.reset();
}

// 0 stands for both "no queue" and "no entry". With an entry CT=5, NEXTCT=9: (kCtField, 5,
// kNextCtField) gives 9, and (kNextCtField, 9, kCtField) gives 5.
int TabStopNav::linkedControl(int byField, int control, int answerField) {
  if (!NEXTTABSTOPCONTROLQ) return 0;
  NextTabStopQueue& q = *NEXTTABSTOPCONTROLQ;
  (byField == kCtField ? q.CT : q.NEXTCT) = control;
  q.GET({byField});
  // A failed GET, meaning no matching entry, leaves a nonzero error code.
  if (runtime::ERRORCODE() != 0) return 0;
  return answerField == kCtField ? q.CT : q.NEXTCT;
}

bool TabStopNav::excluded(int control) {
  if (!EXCLUDEDCONTROL) return false;
  // CT is an unsigned short, so the control number is narrowed to 16 bits before the lookup.
  EXCLUDEDCONTROL->CT = static_cast<std::uint16_t>(control);
  EXCLUDEDCONTROL->GET({kCtField});
  return runtime::ERRORCODE() == 0;
}

void TabStopNav::alert(int control, int key, int slot) {
  window::setProperty(control, window::PropAlrt, key, slot);
}

void TabStopNav::build(std::uint8_t option) {
  using namespace tab_stop;
  assert(EXCLUDEDCONTROL && NEXTTABSTOPCONTROLQ && "create runs before build");
  option_ = option;
  // Cleared so that a later build records only the controls of its own pass.
  built_.clear();
  const int last = window::LASTFIELD();
  for (int control = window::FIRSTFIELD(); control <= last; ++control) {
    const int type = typeOf(control);
    // Controls of type None are not put in built_, and their links are not looked at.
    if (type == code(ControlType::None)) continue;
    // A control left alone gets no keys of its kind, so its own keys keep working; an
    // explicit link still gives it Tab, and its target Shift+Tab.
    if (!excluded(control)) {
      built_.insert(control);
      for (const KindAlert& a : kKindAlerts) {
        if (gives(a, type, control)) alert(control, a.key, a.slot);
      }
    }
    // This runs for excluded controls too, so a link still sets Tab on the control and Shift+Tab
    // on its target.
    if (const int next = linkedControl(kCtField, control, kNextCtField)) {
      alert(control, window::TabKey, kTabSlot);
      alert(next, kShiftTab, kShiftTabSlot);
    }
  }
  INITED = 1;
}

bool TabStopNav::gives(const tab_stop::KindAlert& a, int type, int control) const {
  // With a nonzero option, the unlessOption rows (Left and Right on lists and drops) are refused.
  if (a.type != type || (a.unlessOption && option_ != 0)) return false;
  return !a.singleLineOnly || !tab_stop::isMultiLineText(control);
}

bool TabStopNav::kindAlerts(int control, int key) const {
  // The answer is worked out again from the table instead of being stored. It matches the build
  // only while option_ and the control's PropSingle are unchanged.
  if (!built_.contains(control)) return false;
  const int type = tab_stop::typeOf(control);
  for (const tab_stop::KindAlert& a : tab_stop::kKindAlerts) {
    if (a.key == key && gives(a, type, control)) return true;
  }
  return false;
}

std::uint8_t TabStopNav::takeKey() {
  using namespace window;
  using namespace tab_stop;
  const int control = FIELD();
  if (!INITED || control == 0 || EVENT() != EventAlertKey) return 0;
  if (excluded(control)) return 0;
  const int key = KEYCODE();
  // Tab and Shift+Tab skip the kind test because build sets them only for explicit links.
  if (key != TabKey && key != kShiftTab && !kindAlerts(control, key)) return 0;
  switch (key) {
    case EnterKey:
      if (isMultiLineText(control)) {
        // A multi-line text keeps Enter as a new line.
        press(kShiftEnter);
        press(kShiftAlone);
      } else {
        press(TabKey);
      }
      return 1;
    case UpKey:
    case LeftKey: press(kShiftTab); return 1;
    case DownKey:
    case RightKey: press(TabKey); return 1;
    // Moves back to the control whose link names this one. Example: with CT=5, NEXTCT=9, Shift+Tab
    // on 9 selects 5. Without a link it asks the window for the tab stop before the control.
    case kShiftTab: {
      const int linked = linkedControl(kNextCtField, control, kCtField);
      SELECT(linked != 0 ? linked : currentWindow().propertyNumber(0, PropPrevTabStop, control));
      return 1;
    }
    case TabKey: {
      // Forward from CT to NEXTCT. Without a link it uses the window's next tab stop.
      const int linked = linkedControl(kCtField, control, kNextCtField);
      SELECT(linked != 0 ? linked : currentWindow().propertyNumber(0, PropNextTabStop, control));
      return 1;
    }
    default: return 0;
  }
}

void TabStopNav::press(int key) {
  assert(window::currentWindow() != nullptr);
  if (key != tab_stop::kShiftTab) {
    window::PRESSKEY(key);
    return;
  }
  // Shift is pressed first and released last, so the Tab down and up fall inside it and the
  // focused window receives a Shift+Tab chord.
  os::keybd_event(os::VkShift, 0, 0, 0);
  os::keybd_event(os::VkTab, 0, 0, 0);
  os::keybd_event(os::VkTab, 0, os::KeyEventKeyUp, 0);
  os::keybd_event(os::VkShift, 0, os::KeyEventKeyUp, 0);
}

}  // namespace app
