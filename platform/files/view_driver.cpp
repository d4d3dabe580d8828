/*
 * Implements a view over a primary file. The order methods and setFilter only record what the next
 * SET will use, and changedSinceSet_ notes any change so that canGoOn refuses to continue an older
 * reading. OPEN opens the primary when needed and binds its fields and memos as names for the
 * filter; CLOSE unbinds them. SET starts a key or physical reading through the primary's SET and
 * narrows a key reading with limitToFilter. For an order of fields, SET instead reads every
 * passing record and sorts their positions. NEXT and PREVIOUS go through read, which skips the
 * records the filter rejects.
 */
#include "platform/files/view_driver.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/files/cask_key_image.h"
#include "platform/files/file_driver.h"
#include "platform/runtime/bound_field.h"
#include "platform/runtime/bound_value.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/field_types.h"
#include "platform/runtime/standard_date.h"
#include "platform/runtime/text.h"

namespace files {
namespace {

using runtime::FieldType;

// A memo, as a filter reads it (read only).
class MemoText final : public runtime::BoundValue {
 public:
  // Only a reference to the memo is held, so each get reads its content at that moment.
  explicit MemoText(const Memo& memo) : memo_(memo) {}
  runtime::Value get() const override { return runtime::Value::text(std::string(memo_.content())); }
  // A filter cannot assign to a memo: set always refuses.
  bool set(const runtime::Value&) override { return false; }

 private:
  const Memo& memo_;
};

DriverFile* handleOf(FileDeclaration& file) {
  // The primary's open state holds the driver handle. It may be null, and every caller here checks
  // for that.
  return static_cast<DriverFile*>(file.openState().handle.get());
}

}  // namespace

FileView::~FileView() {
  // A view left open is closed here, so its names are unbound and any primary it opened is closed.
  if (mode_ != 0) CLOSE(*this);
}

void FileView::orderByKey(const KeyDef& key) {
  // Only a change of order or of key marks a change, so ordering by the same key again leaves a
  // reading that can go on.
  changedSinceSet_ |= order_ != Order::Key || key_ != &key;
  order_ = Order::Key;
  key_ = &key;
}

void FileView::orderByFields(std::vector<std::int32_t> fields, bool noCase) {
  // Any order of fields counts as a change, even the same list again.
  changedSinceSet_ = true;
  order_ = Order::Fields;
  fields_ = std::move(fields);
  noCase_ = noCase;
}

void FileView::orderPhysical() {
  changedSinceSet_ |= order_ != Order::Physical;
  order_ = Order::Physical;
}

std::uint64_t FileView::readingMark() const {
  const DriverFile* handle = handleOf(primary_);
  return handle != nullptr ? handle->readingMark() : 0;
}

bool FileView::canGoOn(std::uint64_t mark) {
  DriverFile* handle = handleOf(primary_);
  // An order of fields reads from the sorted_ list made at SET, so it never goes on. Nor does a
  // reading whose order or filter changed since SET.
  return handle != nullptr && mode_ != 0 && order_ != Order::Fields && !changedSinceSet_ &&
         handle->canGoOn(mark);
}

void FileView::expectRecords(std::size_t count) {
  // An order of fields reads by position: nothing is fetched ahead.
  if (DriverFile* handle = handleOf(primary_); handle != nullptr && order_ != Order::Fields)
    handle->expectRecords(count);
}

bool FileView::keyHoldsEveryRecord(const KeyDef& key) {
  DriverFile* handle = handleOf(primary_);
  return handle != nullptr && mode_ != 0 && handle->keyHoldsEveryRecord(keyIndex(key));
}

long long FileView::countBefore(const KeyDef& key, bool fromEnd, long long limit) {
  DriverFile* handle = handleOf(primary_);
  // A count cannot follow a filter from the key alone, so any filter gives -1.
  if (handle == nullptr || mode_ == 0 || filter_) return -1;
  return handle->countBefore(keyIndex(key), fromEnd, limit);
}

bool FileView::setFilter(std::string_view text, runtime::ParseError* error) {
  // An empty text, or one of only spaces, clears the filter. That counts as a change only if there
  // was a filter.
  if (text.find_first_not_of(' ') == std::string_view::npos) {
    changedSinceSet_ |= filter_.has_value();
    filter_.reset();
    return true;
  }
  // The same text again keeps the parsed expression and marks no change, so canGoOn can still
  // hold.
  if (filter_ && text == filterText_) return true;  // set again before each read of a page
  runtime::ParseResult parsed = runtime::Expression::parse(text);
  if (!parsed.ok()) {
    if (error != nullptr) *error = parsed.error;
    return false;
  }
  filter_ = std::move(parsed.expression);
  filterText_.assign(text);
  changedSinceSet_ = true;
  return true;
}

void FileView::bindFields() {
  std::byte* record = primary_.record().data();
  const auto bind = [&](std::string_view name, std::shared_ptr<runtime::BoundValue> variable) {
    // The name's current binding is kept, so unbindFields can restore it.
    std::shared_ptr<runtime::BoundValue> replaced = runtime::boundVariable(name);
    // A field that gives no bound value, or a name BIND refuses, is not recorded, so unbinding
    // never touches it.
    if (variable && runtime::BIND(name, variable))
      bound_.push_back({std::string(name), std::move(variable), std::move(replaced)});
  };
  for (const runtime::FieldDef& field : primary_.layout().fields()) {
    bind(field.label, runtime::boundField(field, record));
  }
  for (const Memo& memo : primary_.memos()) bind(memo.label(), std::make_shared<MemoText>(memo));
}

void FileView::unbindFields() {
  // A name bound again by someone else since (a file manager, the dictionary) keeps that
  // binding; else the name goes back to what it was bound to before the view, so a file
  // manager's or another view's names outlive this view.
  for (auto it = bound_.rbegin(); it != bound_.rend(); ++it) {
    if (runtime::boundVariable(it->name) != it->variable) continue;
    it->replaced ? (void)runtime::BIND(it->name, it->replaced) : runtime::UNBIND(it->name);
  }
  bound_.clear();
}

int FileView::filterOut() {
  // With no filter, every record passes.
  if (!filter_) return 0;
  const runtime::Evaluation result = filter_->evaluate();
  // An evaluation error, such as an unbound name, goes through driverError with kBadFilterErr and
  // the reason.
  if (!result.ok()) return driverError(kBadFilterErr, result.error);
  return result.isTrue() ? 0 : 1;
}

void FileView::limitToFilter() {
  // Only a key reading with a filter is narrowed, and only by the key's first component. That
  // component's sign marks a descending key and is dropped to find the field.
  if (!filter_ || order_ != Order::Key || key_->components.empty()) return;
  DriverFile* handle = handleOf(primary_);
  const runtime::FieldDef* field = primary_.layout().field(std::abs(key_->components.front()));
  // Array fields and non-text fields are left alone, so the reading covers the whole key range.
  if (handle == nullptr || field == nullptr || field->elementCount() > 1) return;
  if (field->type != FieldType::String && field->type != FieldType::CString &&
      field->type != FieldType::PString)
    return;
  const auto isRecordName = [&](std::string_view name) {
    // numberOf gives 0 for a name that is not a field of the layout.
    if (primary_.layout().numberOf(name) != 0) return true;
    for (const Memo& memo : primary_.memos())
      if (runtime::equalTextNoCase(memo.label(), name)) return true;
    return false;
  };
  // Only the first required equality on the key's field that yields a text narrows the reading.
  // The filter still applies every equality record by record.
  for (const runtime::Equality& equality : filter_->requiredEqualities()) {
    if (!runtime::equalTextNoCase(equality.name, field->label)) continue;
    std::optional<runtime::Value> value = equality.literal;
    if (!value) {
      // An equality with another field or memo of the record gives no fixed value.
      if (isRecordName(equality.otherName)) continue;  // changes from record to record
      const std::shared_ptr<runtime::BoundValue> variable =
          runtime::boundVariable(equality.otherName);
      if (!variable) continue;
      value = variable->get();
    }
    // A number compares with a text by its value ("01" = 1): only a text fixes the key's bytes.
    if (!value->isText()) continue;
    // The key's prefix is built from the record buffer: put the value there for the moment.
    std::byte* at = primary_.record().data() + field->offset;
    // The field's bytes are saved before limitKey and put back after it, so the caller's record
    // buffer is unchanged by SET.
    const std::vector<std::byte> kept(at, at + field->totalSize());
    runtime::boundField(*field, primary_.record().data())->set(*value);
    handle->limitKey(keyIndex(*key_), 1);
    std::copy(kept.begin(), kept.end(), at);
    // An error left by writing the value into the buffer is cleared, so SET ends without one.
    runtime::clearError();
    return;
  }
}

int FileView::sortByFields() {
  std::vector<KeyComponent> components;
  // A negative number sorts that field descending; its absolute value is the 1-based field number.
  for (const std::int32_t number : fields_) {
    const runtime::FieldDef* field = primary_.layout().field(std::abs(number));
    if (field == nullptr) return driverError(runtime::BadFieldNumberErr, "no such field");
    components.push_back({field, number < 0});
  }
  std::vector<std::pair<std::string, std::int64_t>> entries;
  // The physical SET restarts the primary. An error there ends the sort with that code and leaves
  // sorted_ as it was.
  SET(primary_);
  if (runtime::ERRORCODE() != 0) return runtime::ERRORCODE();
  DriverFile* handle = handleOf(primary_);
  KeyImage image;
  const auto* record = reinterpret_cast<const unsigned char*>(primary_.record().data());
  for (;;) {
    int code = handle->next();
    // The loop ends only at the end of the file. Records the filter rejects (code 1) are skipped,
    // and any other code ends the sort.
    if (code == kRecordNotAvailableErr) break;
    if (code == 0) code = filterOut();
    if (code == 1) continue;
    if (code != 0) return code;
    // A position of 0 means the driver gives no positions, which read needs in order to fetch each
    // record again.
    if (handle->position() == 0)
      return driverError(kNotSupportedErr, "the file's driver cannot read by position");
    // The key image is built from the record buffer that next has just filled.
    buildKeyImage(components, noCase_, false, record, image);
    entries.emplace_back(image.bytes, handle->position());
  }
  // The stable sort on key bytes keeps equal keys in the order they were read, which is physical
  // order. Records keyed b, a, b at positions 10, 20, 30 give 20, 10, 30.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  sorted_.clear();
  for (const auto& entry : entries) sorted_.push_back(entry.second);
  // The loop stopped on kRecordNotAvailableErr, and that code is cleared so SET succeeds.
  runtime::clearError();
  return 0;
}

int FileView::read(bool forward) {
  DriverFile* handle = handleOf(primary_);
  if (handle == nullptr || mode_ == 0) return driverError(kFileNotOpenErr, "the view is not open");
  // After a record the filter passed over, the buffer is as the handle's read left it.
  bool asLeft = false;
  for (;;) {
    int code = 0;
    if (order_ != Order::Fields) {
      // After a rejected record, readOn goes on from where the handle's last read left it, instead
      // of calling next or previous again.
      code = asLeft ? handle->readOn(forward) : forward ? handle->next() : handle->previous();
    } else {
      const auto count = static_cast<std::ptrdiff_t>(sorted_.size());
      // The first read after SET starts at index 0 going forward or count-1 going back; later
      // reads step by one. Clamping to -1..count keeps the index just outside the ends, so reading
      // back after the end reaches the last record: with 3 records, at_ is 3 at the end and
      // PREVIOUS reads index 2.
      at_ = !started_ ? (forward ? 0 : count - 1) : at_ + (forward ? 1 : -1);
      started_ = true;
      at_ = std::clamp<std::ptrdiff_t>(at_, -1, count);
      if (at_ < 0 || at_ >= count)
        return driverError(kRecordNotAvailableErr, forward ? "at the end" : "at the start");
      code = handle->reget(sorted_[static_cast<std::size_t>(at_)]);
      if (code == kRecordNotAvailableErr) continue;  // deleted since SET
    }
    if (code == 0) code = filterOut();
    // Code 1 means the filter rejected the record, so the loop reads again. 0 or an error is
    // returned.
    if (code != 1) return code;
    asLeft = order_ != Order::Fields;
    // passed_ counts rejected records across reads, and the hook runs at each multiple of
    // passEvery_.
    if (passedOver_ && ++passed_ % passEvery_ == 0) {
      passedOver_();
      asLeft = false;  // the windows may have changed it
    }
  }
}

void OPEN(FileView& view, int mode) {
  runtime::clearError();
  if (view.mode_ != 0) {
    driverError(runtime::FileAlreadyOpenErr, "the view is open");
    return;
  }
  // The view closes the primary later only when it opened it here.
  view.openedPrimary_ = !view.primary_.openState().isOpen();
  if (view.openedPrimary_) {
    OPEN(view.primary_, mode);
    // The primary's error codes and texts are saved before CLOSE and set again after it, so the
    // caller sees why the open failed.
    if (const int code = runtime::ERRORCODE(); code != 0) {
      const std::string driverCode = runtime::FILEERRORCODE();
      const std::string driverText = runtime::FILEERROR();
      CLOSE(view.primary_);
      runtime::setFileError(code, driverCode, driverText);
      return;
    }
  }
  view.bindFields();
  view.mode_ = mode;
  view.started_ = false;
  // A fresh open cannot go on from any earlier reading.
  view.changedSinceSet_ = true;
  view.sorted_.clear();
}

void CLOSE(FileView& view) {
  runtime::clearError();
  if (view.mode_ == 0) return;
  view.unbindFields();
  // A primary that was open before the view stays open.
  if (view.openedPrimary_) CLOSE(view.primary_);
  view.mode_ = 0;
}

int STATUS(const FileView& view) { return view.mode_; }

void SET(FileView& view) {
  runtime::clearError();
  if (view.mode_ == 0) {
    driverError(kFileNotOpenErr, "the view is not open");
    return;
  }
  view.started_ = false;
  // The reading starts with the current order and filter, so canGoOn may continue it until either
  // one changes.
  view.changedSinceSet_ = false;
  switch (view.order_) {
    case FileView::Order::Physical: SET(view.primary_); break;
    case FileView::Order::Key:
      SET(view.primary_, *view.key_);
      // The reading is narrowed only when the key SET succeeded.
      if (runtime::ERRORCODE() == 0) view.limitToFilter();
      break;
    // sortByFields leaves its own error code, and read then walks sorted_.
    case FileView::Order::Fields: view.sortByFields(); break;
  }
}

void SET(FileView& view, SetFrom from) {
  if (from == SetFrom::KeyStart) {
    // Starting from the key's start is the same as a plain SET.
    SET(view);
    return;
  }
  runtime::clearError();
  if (view.mode_ == 0) {
    driverError(kFileNotOpenErr, "the view is not open");
    return;
  }
  if (view.order_ != FileView::Order::Key) {
    driverError(kNotSupportedErr, "only a view in key order starts at the record buffer");
    return;
  }
  view.started_ = false;
  view.changedSinceSet_ = false;
  SET(view.primary_, *view.key_, from);
  if (runtime::ERRORCODE() == 0) view.limitToFilter();
}

void NEXT(FileView& view) {
  runtime::clearError();
  view.read(true);
}

void PREVIOUS(FileView& view) {
  runtime::clearError();
  view.read(false);
}

}  // namespace files
