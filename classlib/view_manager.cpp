/*
 * Keeps a file view's order, filter and open state for a browse: setOrder, setOrderFields and
 * setFilter only record their choice, and open and each reset or resetAtBuffer apply it to the
 * view. Records are then read with next and previous, which answer the runtime's error code.
 * changedSinceStart_ notes whether order or filter changed since the last start, so canGoOn
 * refuses to go on with a reading made under other settings. Only a view this manager opened is
 * ever closed by it.
 */
#include "classlib/view_manager.h"

#include <cassert>
#include <cstdlib>

#include "classlib/error_reporter.h"
#include "classlib/file_manager.h"
#include "classlib/file_path.h"
#include "platform/files/view_driver.h"
#include "platform/runtime/error_state.h"
#include "upkeep/file_open.h"

namespace classlib {

ViewManager::~ViewManager() { close(); }

// Begins marked as changed, so canGoOn says no until the first reset.
void ViewManager::init(files::FileView& view, FileManager& primary) {
  close();
  view_ = &view;
  primary_ = &primary;
  orderKey_ = 0;
  orderFields_.clear();
  noCase_ = false;
  filter_.clear();
  changedSinceStart_ = true;
}

int ViewManager::open() {
  assert(view_ && primary_ && primary_->errors() && "open needs the view and its file manager");
  // Answers LevelNotify when the view cannot be opened; order and filter are applied on every call
  // all the same.
  int level = LevelBenign;
  if (!open_) {
    upkeep::ds_FileOpen(*view_, kViewAccessMode);
    const int code = runtime::ERRORCODE();
    if (code == 0 || code == runtime::FileAlreadyOpenErr) {
      open_ = true;
      // An already open view counts as open but is left open by close.
      openedView_ = code == 0;
    } else {
      // A file that its file manager has just reported it cannot open is said once.
      if (!primary_->openFailureReported()) {
        ErrorContext context;
        context.file = primary_->name();
        if (primary_->file()) context.path = filePath(*primary_->file());
        primary_->errors()->report(MsgViewOpenFailed, context);
      }
      level = LevelNotify;
    }
  }
  applyOrder();
  applyFilter();
  return level;
}

void ViewManager::applyOrder() {
  // Field order wins over a key; with neither, records come in physical order.
  if (!orderFields_.empty()) {
    view_->orderByFields(orderFields_, noCase_);
  } else if (orderKey_ != 0) {
    view_->orderByKey(*view_->primary().key(orderKey_));
  } else {
    view_->orderPhysical();
  }
}

void ViewManager::applyFilter() {
  const bool accepted = view_->setFilter(filter_);
  assert(accepted && "setFilter keeps only expressions");
  (void)accepted;
}

bool ViewManager::setOrder(int key) {
  assert(view_ && "setOrder needs the view");
  // Key 0 is allowed and means physical order; an unknown key changes nothing.
  if (key != 0 && view_->primary().key(key) == nullptr) return false;
  // Counts as a change when the key differs or a field order is dropped.
  changedSinceStart_ |= key != orderKey_ || !orderFields_.empty();
  orderKey_ = key;
  orderFields_.clear();
  return true;
}

bool ViewManager::setOrderFields(std::vector<std::int32_t> fields, bool noCase) {
  assert(view_ && "setOrderFields needs the view");
  if (fields.empty()) return false;
  for (const std::int32_t field : fields) {
    // Fields are signed numbers checked by their absolute value; a zero or unknown field rejects
    // the whole list and leaves the order as it was.
    if (field == 0 || view_->primary().layout().field(std::abs(field)) == nullptr) return false;
  }
  orderFields_ = std::move(fields);
  noCase_ = noCase;
  changedSinceStart_ = true;
  return true;
}

bool ViewManager::setFilter(std::string_view filter) {
  // An empty filter clears it; one that does not parse is refused and the old filter stays.
  if (!filter.empty() && !runtime::Expression::parse(filter).ok()) return false;
  changedSinceStart_ |= filter != filter_;
  filter_ = filter;
  return true;
}

int ViewManager::reset() { return start(false); }

int ViewManager::resetAtBuffer() { return start(true); }

int ViewManager::start(bool atBuffer) {
  // Cleared first, so a reading started now may be continued through canGoOn.
  changedSinceStart_ = false;
  applyOrder();
  applyFilter();
  // From the record buffer the view is set at the buffer's values, otherwise at the start of the
  // order.
  files::SET(*view_, atBuffer ? files::SetFrom::RecordBuffer : files::SetFrom::KeyStart);
  return runtime::ERRORCODE();
}

int ViewManager::next() {
  files::NEXT(*view_);
  return runtime::ERRORCODE();
}

int ViewManager::previous() {
  files::PREVIOUS(*view_);
  return runtime::ERRORCODE();
}

std::uint64_t ViewManager::readingMark() const { return view_ ? view_->readingMark() : 0; }

bool ViewManager::canGoOn(std::uint64_t mark) {
  // False once order or filter changed since the last start, or when the view is closed.
  return open_ && view_ && !changedSinceStart_ && view_->canGoOn(mark);
}

void ViewManager::expectRecords(std::size_t count) {
  if (open_ && view_) view_->expectRecords(count);
}

bool ViewManager::keyHoldsEveryRecord(int key) {
  const files::KeyDef* def = view_ ? view_->primary().key(key) : nullptr;
  return open_ && def != nullptr && view_->keyHoldsEveryRecord(*def);
}

long long ViewManager::countBefore(int key, bool fromEnd, long long limit) {
  const files::KeyDef* def = view_ ? view_->primary().key(key) : nullptr;
  // -1 when the view is closed or has no such key, as countBefore's callers expect for an unknown
  // count.
  if (!open_ || def == nullptr) return -1;
  return view_->countBefore(*def, fromEnd, limit);
}

void ViewManager::close() {
  // Only a view opened here is closed; the flags are cleared in every case.
  if (openedView_) files::CLOSE(*view_);
  open_ = false;
  openedView_ = false;
}

void ViewManager::kill() {
  close();
  view_ = nullptr;
  primary_ = nullptr;
}

}  // namespace classlib
