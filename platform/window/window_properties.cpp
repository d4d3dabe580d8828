// Properties of windows and controls, read and written by number.
#include <string>

#include "platform/runtime/number_text.h"
#include "platform/window/window.h"

namespace window {
namespace {

// Switches read back as "1" when on and as the empty string when off, and truth() reads both of
// these back the same way.
std::string flag(bool on) { return on ? "1" : ""; }

// A property value as a switch: a non-zero number, or a text that is not a number.
bool truth(std::string_view v) {
  // Empty or all-space text is off.
  if (v.find_first_not_of(' ') == std::string_view::npos) return false;
  // Text made only of spaces, zeros, points and signs, such as "0.0" or "-0", is on only if
  // textToReal reads it as non-zero. Any other character, as in "2" or "yes", makes it on.
  return runtime::textToReal(v) != 0 || v.find_first_not_of(" 0.+-") != std::string_view::npos;
}

// The cast truncates toward zero, so "2.9" gives 2 and "-2.9" gives -2.
int number(std::string_view v) { return static_cast<int>(runtime::textToReal(v)); }

std::string num(int n) { return std::to_string(n); }

// Reads or writes an alert slot: index 1 to 255; index 0 reads the first slot and writes the
// key into the first empty one.
std::string alertSlot(const std::array<int, 256>& slots, int index) {
  // An index outside 0 to 255 reads as empty text rather than failing.
  if (index < 0 || index > 255) return {};
  const int v = slots[index == 0 ? 1 : index];
  // A zero slot counts as empty and reads as "", not "0".
  return v ? num(v) : std::string();
}

// Returns false only for an index outside 0 to 255, or when index 0 finds all 255 slots holding
// other keys. A direct write with index 1 to 255 overwrites that slot, and writing 0 there empties
// it.
bool setAlertSlot(std::array<int, 256>& slots, int index, int key) {
  if (index < 0 || index > 255) return false;
  if (index > 0) {
    slots[index] = key;
    return true;
  }
  // Adding key 0 through index 0 has nothing to add and still succeeds.
  if (key == 0) return true;
  // Scans in slot order and stops at the first match or the first empty slot. With slot 1 = 65 and
  // slot 2 = 0, key 65 returns at slot 1 and key 66 lands in slot 2.
  for (int slot = 1; slot < 256; ++slot) {
    if (slots[slot] == key) return true;
    if (slots[slot] == 0) {
      slots[slot] = key;
      return true;
    }
  }
  return false;
}

}  // namespace

// Reads the text form through property() and truncates it the way number() does.
int Window::propertyNumber(int target, int prop, int index) const {
  return number(property(target, prop, index));
}

bool Window::setProperty(int target, int prop, int value, int index) {
  // A list's rows are set as the number they are, without going through its text.
  if (target != 0 && (prop == PropSelected || prop == PropTopRow)) {
    // A list control skips the text round trip and returns setListRow's result. That result is
    // false for a selection outside the row range.
    if (Control* c = find(target); c && c->hasList()) return setListRow(*c, prop, value);
  }
  // Every other case goes through the text overload, with 42 written as "42".
  return setProperty(target, prop, std::to_string(value), index);
}

// Target 0 is the window itself; property() routes here before looking up any control.
std::string Window::windowProperty(int prop, int index) const {
  switch (prop) {
    case PropText: return title_;
    case PropIcon: return icon_;
    case PropXpos: return num(at_.x);
    case PropYpos: return num(at_.y);
    case PropWidth: return num(at_.width);
    case PropHeight: return num(at_.height);
    case PropTimer: return num(timer_);
    // Index 0 means status pane 1, the same mapping setWindowProperty uses when writing.
    case PropStatusText: return statusText(index == 0 ? 1 : index);
    case PropBuffer: return num(buffer_);
    case PropAcceptAll: return flag(acceptAll_ != 0);
    case PropClientHandle: return num(id_);
    case PropCursor: return cursor_;
    // The window always reports type "0", and property() reports the same for a control number
    // that does not exist.
    case PropType: return "0";
    case PropAlrt: return alertSlot(alrt_, index);
    // Index 0 starts the tab walk from the focused control, any other index starts from that
    // control. The second argument, 1 or -1, picks the direction.
    case PropNextTabStop: return num(nextTabStop(index == 0 ? focus_ : index, 1));
    case PropPrevTabStop: return num(nextTabStop(index == 0 ? focus_ : index, -1));
    // Unrecognised properties are kept per (prop, index) pair in extra_ and read as empty until
    // written.
    default: {
      const auto it = extra_.find({prop, index});
      return it == extra_.end() ? std::string() : it->second;
    }
  }
}

// Returns false only for the four computed properties. Each stored change notifies target 0 with
// the kind of change, except buffer, accept-all and alert slots, which notify nothing.
bool Window::setWindowProperty(int prop, std::string_view value, int index) {
  switch (prop) {
    case PropText:
      title_ = value;
      notify(0, ChangeText);
      return true;
    case PropIcon:
      icon_ = value;
      // The icon reports ChangeText, the same change kind as the title.
      notify(0, ChangeText);
      return true;
    case PropXpos:
      at_.x = number(value);
      notify(0, ChangeGeometry);
      return true;
    case PropYpos:
      at_.y = number(value);
      notify(0, ChangeGeometry);
      return true;
    case PropWidth:
      at_.width = number(value);
      notify(0, ChangeGeometry);
      return true;
    case PropHeight:
      at_.height = number(value);
      notify(0, ChangeGeometry);
      return true;
    case PropTimer:
      // A negative timer is clamped to 0, so "-5" stores 0. The backend is told directly instead
      // of through notify().
      timer_ = std::max(0, number(value));
      backend_.timerChanged(*this, timer_);
      return true;
    case PropStatusText:
      statusTexts_[index == 0 ? 1 : index] = value;
      notify(0, ChangeStatusBar);
      return true;
    case PropBuffer: buffer_ = number(value); return true;
    case PropAcceptAll: acceptAll_ = truth(value) ? 1 : 0; return true;
    case PropCursor:
      cursor_ = value;
      notify(0, ChangeLook);
      return true;
    // The alert slot's own result passes through, so a full table or an out-of-range index returns
    // false.
    case PropAlrt: return setAlertSlot(alrt_, index, number(value));
    case PropType:
    case PropClientHandle:
    case PropNextTabStop:
    // These are computed at read time and cannot be written.
    case PropPrevTabStop: return false;
    // Any other property is stored verbatim, so a later read of the same (prop, index) returns
    // this text.
    default: extra_[{prop, index}] = value; return true;
  }
}

// Returns true and fills out when prop belongs to the list. Returns false so the caller falls back
// to general control properties. setProperty uses the same true/false answer to decide whether a
// write goes to setListProperty.
bool Window::listProperty(const Control& c, int prop, int index, std::string& out) const {
  const ListView& l = c.list;
  const int columns = static_cast<int>(l.format.columns.size());
  // Columns are numbered from 1. With 3 columns, indexes 1 to 3 are valid while 0 and 4 are not.
  const bool columnOk = index >= 1 && index <= columns;
  switch (prop) {
    case PropFormat: out = l.format.text(); return true;
    case PropSelected: out = num(l.selected); return true;
    // Items is the number of rows that fit in the control's rectangle, not the number of rows
    // held.
    case PropItems: out = num(l.visibleRows(c.at)); return true;
    case PropTopRow: out = num(l.top); return true;
    case PropRowCount: out = num(static_cast<int>(l.rowCount())); return true;
    case PropFrom: out = c.fromText; return true;
    case PropLineHeight: out = num(l.lineHeight); return true;
    case PropIconList: {
      const auto it = l.icons.find(index);
      out = it == l.icons.end() ? std::string() : it->second;
      return true;
    }
    case PropListMouseRow: out = num(l.mouseRow); return true;
    case PropListMouseColumn: out = num(l.mouseColumn); return true;
    case PropListClickColumn: out = num(l.clickColumn); return true;
    case PropListMouseZone: out = num(l.mouseZone); return true;
    case PropListStyleFontStyle:
    case PropListStyleFontColor: {
      const auto it = l.styles.find(index);
      if (it == l.styles.end()) {
        // A style index never written reads as font style "0" or as ColorNone.
        out = prop == PropListStyleFontStyle ? "0" : num(ColorNone);
      } else {
        out = num(prop == PropListStyleFontStyle ? it->second.fontStyle : it->second.fontColor);
      }
      return true;
    }
    case PropListColumnFormat:
      // An invalid column reads as "" for its format, "0" for its cell style, and "" for the
      // exists flag.
      out = columnOk ? l.format.columns[index - 1].text() : "";
      return true;
    case PropListColumnExists: out = flag(columnOk); return true;
    case PropListColumnStyle:
      out = columnOk ? num(l.format.columns[index - 1].cellStyle) : "0";
      return true;
    default: return false;
  }
}

// Called only for properties listProperty recognises, so an unknown prop never reaches this
// switch.
bool Window::setListProperty(Control& c, int prop, std::string_view value, int index) {
  ListView& l = c.list;
  const int columns = static_cast<int>(l.format.columns.size());
  const bool columnOk = index >= 1 && index <= columns;
  switch (prop) {
    case PropFormat: {
      auto parsed = parseListFormat(value);
      // A format that fails to parse leaves the old one in place and reports false.
      if (!parsed) return false;
      l.format = std::move(*parsed);
      notify(c.number, ChangeListFormat);
      return true;
    }
    case PropSelected:
    case PropTopRow: return setListRow(c, prop, number(value));
    case PropFrom:
      // The text is kept on the control for reads and also handed to the list. A new source can
      // change rows, selection and scroll at once.
      c.fromText = value;
      l.setFromText(value);
      notify(c.number, ChangeListRows | ChangeListSelection | ChangeListScroll);
      return true;
    case PropLineHeight:
      // Negative heights are clamped to 0.
      l.lineHeight = std::max(0, number(value));
      notify(c.number, ChangeListFormat);
      return true;
    case PropIconList:
      // Icons are numbered from 1; a read of index 0 simply finds no entry.
      if (index < 1) return false;
      l.icons[index] = value;
      notify(c.number, ChangeListFormat);
      return true;
    case PropListStyleFontStyle:
      // operator[] creates the style entry on first write, so any index is accepted. The entry's
      // other field keeps its default value.
      l.styles[index].fontStyle = number(value);
      notify(c.number, ChangeLook);
      return true;
    case PropListStyleFontColor:
      l.styles[index].fontColor = number(value);
      notify(c.number, ChangeLook);
      return true;
    case PropListColumnFormat: {
      if (!columnOk) return false;
      auto parsed = parseListColumn(value);
      if (!parsed) return false;
      l.format.columns[index - 1] = std::move(*parsed);
      // Fields are resolved again over the whole format after one column is replaced.
      resolveFields(l.format);
      notify(c.number, ChangeListFormat);
      return true;
    }
    case PropListColumnStyle:
      if (!columnOk) return false;
      l.format.columns[index - 1].setCellStyle(number(value));
      notify(c.number, ChangeLook);
      return true;
    case PropListMouseRow:
    case PropListMouseColumn:
    case PropListClickColumn:
    case PropListMouseZone:
    case PropListColumnExists:
    case PropItems:
    // These reflect the list's state or its shape and are read-only.
    case PropRowCount: return false;
    default: return false;
  }
}

bool Window::setListRow(Control& c, int prop, int row) {
  ListView& l = c.list;
  if (prop == PropTopRow) {
    // The top row is not range-checked here; scrollTo receives it together with the control's
    // rectangle.
    l.scrollTo(row, c.at);
    notify(c.number, ChangeListScroll);
    return true;
  }
  // A selection from 0 to rowCount inclusive is accepted, so with 5 rows the values 0 to 5 pass
  // and -1 or 6 are refused.
  if (row < 0 || row > static_cast<int>(l.rowCount())) return false;
  l.selected = row;
  // Selecting can scroll the list to bring the row into view, so both changes are reported.
  l.ensureVisible(row, c.at);
  notify(c.number, ChangeListSelection | ChangeListScroll);
  return true;
}

std::string Window::property(int target, int prop, int index) const {
  if (target == 0) return windowProperty(prop, index);
  const Control* c = control(target);
  // A missing control answers type "0" like the window does, and every other property as empty
  // text.
  if (!c) return prop == PropType ? "0" : std::string();
  if (c->hasList()) {
    std::string out;
    // List properties take precedence over general ones of the same number. For example,
    // PropSelected on a list is its row number, not a checked flag.
    if (listProperty(*c, prop, index, out)) return out;
  }
  switch (prop) {
    case PropSingle: return flag(c->single);
    case PropParent: return num(c->parent);
    // An editable control whose text is empty shows its picture in place of the text; setProperty
    // mirrors this choice.
    case PropText: return c->text.empty() && isEditableType(c->type) ? c->picture : c->text;
    case PropType: return num(static_cast<int>(c->type));
    case PropXpos: return num(c->at.x);
    case PropYpos: return num(c->at.y);
    case PropWidth: return num(c->at.width);
    case PropHeight: return num(c->at.height);
    case PropFontColor: return num(c->fontColor);
    case PropFontStyle: return num(c->fontStyle);
    case PropRangeLow: return num(c->rangeLow);
    case PropRangeHigh: return num(c->rangeHigh);
    case PropCursor: return c->cursor;
    case PropDisable: return flag(c->disabled);
    case PropHide: return flag(c->hidden);
    case PropIcon: return c->icon;
    case PropImm: return flag(c->imm);
    case PropMsg: return c->msg;
    case PropReadOnly: return flag(c->readOnly);
    case PropTip: return c->tip;
    case PropProgress: return num(c->progress);
    case PropScreenText: return c->screenText;
    case PropAlrt: return alertSlot(c->alrt, index);
    case PropNextTabStop: return num(nextTabStop(target, 1));
    case PropPrevTabStop: return num(nextTabStop(target, -1));
    case PropPicture: return c->picture;
    case PropValue: return c->value;
    case PropTrueValue: return c->trueValue;
    case PropFalseValue: return c->falseValue;
    // A sheet's selection is its chosen tab number, while other controls report their checked
    // state as a flag.
    case PropSelected: return c->type == ControlType::Sheet ? num(c->choice) : flag(c->checked);
    default: {
      const auto it = c->extra.find({prop, index});
      return it == c->extra.end() ? std::string() : it->second;
    }
  }
}

bool Window::setProperty(int target, int prop, std::string_view value, int index) {
  if (target == 0) return setWindowProperty(prop, value, index);
  Control* c = find(target);
  if (!c) return false;
  if (c->hasList()) {
    std::string ignored;
    // The probe uses listProperty with its output discarded, so reads and writes agree on which
    // properties belong to the list.
    if (listProperty(*c, prop, index, ignored)) return setListProperty(*c, prop, value, index);
  }
  switch (prop) {
    case PropSingle:
      c->single = truth(value);
      notify(target, ChangeState);
      return true;
    case PropParent: {
      const int parent = number(value);
      // A control cannot be its own parent, and a non-zero parent must name an existing control.
      // Writing 0 detaches it.
      if (parent == target || (parent != 0 && !control(parent))) return false;
      c->parent = parent;
      notify(target, ChangeGeometry | ChangeState);
      return true;
    }
    case PropText:
      // Once the control has text, writes go to the text; while the text is empty, an editable
      // control's write goes to its picture.
      if (c->text.empty() && isEditableType(c->type)) {
        c->picture = value;
        displayControl(*c);
      } else {
        c->text = value;
        // Only these three control types are redisplayed after a text change.
        if (c->type == ControlType::String || c->type == ControlType::StringAlt ||
            c->type == ControlType::Prompt) {
          displayControl(*c);
        }
      }
      notify(target, ChangeText);
      return true;
    case PropXpos:
      c->at.x = number(value);
      notify(target, ChangeGeometry);
      return true;
    case PropYpos:
      c->at.y = number(value);
      notify(target, ChangeGeometry);
      return true;
    case PropWidth:
      c->at.width = number(value);
      notify(target, ChangeGeometry);
      return true;
    case PropHeight:
      c->at.height = number(value);
      notify(target, ChangeGeometry);
      return true;
    case PropFontColor:
      c->fontColor = number(value);
      notify(target, ChangeLook);
      return true;
    case PropFontStyle:
      c->fontStyle = number(value);
      notify(target, ChangeLook);
      return true;
    case PropRangeLow:
      c->rangeLow = number(value);
      notify(target, ChangeProgress);
      return true;
    case PropRangeHigh:
      c->rangeHigh = number(value);
      notify(target, ChangeProgress);
      return true;
    case PropProgress:
      c->progress = number(value);
      notify(target, ChangeProgress);
      return true;
    case PropCursor:
      c->cursor = value;
      notify(target, ChangeLook);
      return true;
    case PropIcon:
      c->icon = value;
      notify(target, ChangeLook);
      return true;
    case PropTip:
      c->tip = value;
      notify(target, ChangeLook);
      return true;
    // The message and imm settings are stored without any notification.
    case PropMsg: c->msg = value; return true;
    case PropImm: c->imm = truth(value); return true;
    case PropReadOnly:
      c->readOnly = truth(value);
      notify(target, ChangeState);
      return true;
    // These go through disable()/enable() and hide()/unhide() rather than setting the fields here.
    case PropDisable: truth(value) ? disable(target) : enable(target); return true;
    case PropHide: truth(value) ? hide(target) : unhide(target); return true;
    case PropScreenText:
      // The screen text and the shown text both take the new value.
      c->screenText = c->shownText = value;
      notify(target, ChangeScreenText);
      return true;
    case PropAlrt: return setAlertSlot(c->alrt, index, number(value));
    case PropPicture:
      c->picture = value;
      displayControl(*c);
      return true;
    case PropValue: c->value = value; return true;
    case PropTrueValue: c->trueValue = value; return true;
    case PropFalseValue: c->falseValue = value; return true;
    case PropSelected:
      if (c->type == ControlType::Sheet) {
        int tabs = 0;
        // Counts the Tab controls whose parent is this sheet. With 3 such tabs, only 1 to 3 are
        // accepted.
        for (const auto& [n, t] : controls_)
          tabs += t.parent == target && t.type == ControlType::Tab;
        const int tab = number(value);
        if (tab < 1 || tab > tabs) return false;
        c->choice = tab;
        notify(target, ChangeChoice);
        return true;
      }
      // Only sheets accept a selection write; the checked state of other controls cannot be set
      // through it.
      return false;
    case PropType:
    case PropNextTabStop:
    case PropPrevTabStop: return false;
    default: c->extra[{prop, index}] = value; return true;
  }
}

}  // namespace window
