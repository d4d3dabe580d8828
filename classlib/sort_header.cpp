/*
 * Sorts a browse by one of its list's columns, chosen by a click on a header or by Ctrl+Right and
 * Ctrl+Left, which step to the next or previous column that maps to a file field. Column numbers
 * are 1-based, negative for descending order, and 0 for no sort. Each accepted sort is queued to
 * the IniManager under SortColumn plus the list control's number, and restoreSort reads it back
 * once. init must run before events arrive, since it sets the alert keys the key steps rely on.
 */
#include "classlib/sort_header.h"

#include <cstdlib>

#include "classlib/browse_manager.h"
#include "classlib/ini_manager.h"
#include "classlib/window_controller.h"
#include "platform/window/engine.h"
#include "platform/window/key_codes.h"

namespace classlib {
namespace {

constexpr int kNextColumnKey = window::CtrlKey + window::RightKey;
constexpr int kPreviousColumnKey = window::CtrlKey + window::LeftKey;

}  // namespace

void SortHeader::init(BrowseManager& browse, IniManager* ini, std::string_view procedure) {
  browse_ = &browse;
  // Without a procedure name nothing is stored or restored.
  ini_ = procedure.empty() ? nullptr : ini;
  procedure_ = procedure;
  column_ = 0;
  restored_ = false;
  setAlerts();
}

std::string SortHeader::entryName() const {
  return "SortColumn" + std::to_string(browse_ ? browse_->listControl() : 0);
}

int SortHeader::columnCount() const {
  const window::Window* w = browse_ ? browse_->windowController()->window() : nullptr;
  const window::Control* list = w ? w->control(browse_->listControl()) : nullptr;
  return list ? static_cast<int>(list->list.format.columns.size()) : 0;
}

int SortHeader::fieldOfColumn(int column) const {
  const window::Window* w = browse_ ? browse_->windowController()->window() : nullptr;
  const window::Control* list = w ? w->control(browse_->listControl()) : nullptr;
  if (!list || column < 1 || column > columnCount()) return 0;
  return browse_->fileFieldOf(
      list->list.format.columns[static_cast<std::size_t>(column) - 1].field);
}

int SortHeader::nextSortable(int from, int step) const {
  const int n = columnCount();
  // Starting from 0 or n + 1 lets the first step land on column 1 going forward or column n going
  // back.
  if (from == 0) from = step > 0 ? 0 : n + 1;  // no column yet: start at either end
  for (int i = 1; i <= n; ++i) {
    // Wraps both ways: with 4 columns, from 4 and step 1 gives ((3 + 1) % 4 + 4) % 4 + 1 = 1; from
    // 1 and step -1 gives 4. Columns mapping to no field are passed over, and 0 comes back when
    // none maps.
    const int column = ((from - 1 + step * i) % n + n) % n + 1;
    if (fieldOfColumn(column) != 0) return column;
  }
  return 0;
}

bool SortHeader::sortBy(int column) { return sort(column, true); }

bool SortHeader::sort(int column, bool keepSelected) {
  if (!browse_) return false;
  const int field = fieldOfColumn(std::abs(column));
  // Column 0 clears the sort; any other must map to a file field.
  if (column != 0 && field == 0) return false;
  const bool sorted = browse_->setSortFields(
      column == 0 ? std::vector<int>{} : std::vector<int>{column < 0 ? -field : field},
      keepSelected);
  if (!sorted) return false;
  // The column is kept and queued only once the browse has taken the new order.
  column_ = column;
  if (ini_) ini_->queueSortOrder(procedure_, column_, entryName());
  return true;
}

bool SortHeader::restoreSort() {
  if (restored_ || !browse_) return false;
  // Marked before the lookup, so a restore is tried only once even when nothing is stored.
  restored_ = true;
  if (!ini_) return false;
  const int column = ini_->fetchSortOrder(procedure_, 0, entryName());
  return column != 0 && sort(column, false);
}

int SortHeader::takeEvent() {
  window::Window* w = browse_ ? browse_->windowController()->window() : nullptr;
  if (!w || w->current().control != browse_->listControl()) return 0;
  const window::EventRecord& e = w->current();
  if (e.event == window::EventHeaderPressed) {
    const int clicked = w->control(browse_->listControl())->list.clickColumn;
    // A click on the header already sorted flips its direction; a click on any other sorts it
    // ascending.
    sortBy(std::abs(column_) == clicked ? -column_ : clicked);
    return 1;
  }
  if (e.event == window::EventAlertKey &&
      (e.keyCode == kNextColumnKey || e.keyCode == kPreviousColumnKey)) {
    // Steps from the sorted column regardless of direction; the new column sorts ascending.
    const int next = nextSortable(std::abs(column_), e.keyCode == kNextColumnKey ? 1 : -1);
    if (next != 0) sortBy(next);
    return 1;
  }
  return 0;
}

void SortHeader::setAlerts() {
  window::Window* w = browse_ ? browse_->windowController()->window() : nullptr;
  if (!w) return;
  // Without these alerts the two key combinations would not arrive as alert-key events.
  w->setProperty(browse_->listControl(), window::PropAlrt, kNextColumnKey);
  w->setProperty(browse_->listControl(), window::PropAlrt, kPreviousColumnKey);
}

void SortHeader::kill() {
  browse_ = nullptr;
  ini_ = nullptr;
}

}  // namespace classlib
