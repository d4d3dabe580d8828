/*
 * Shows the records of one file in a paged list control, keeping only one page of rows in a queue
 * whose last field holds each row's place in the current order. init binds the list, queue,
 * relation and window controller and opens a filtered view of the file. The reader for the chosen
 * order is made lazily by resetSort/makeOrder. Pages are read through readShown, which skips
 * records the filter rejects, and are put together in fillFrom, scroll, shiftPage and locate, then
 * handed to show. Events reach takeEvent and end in scrolling, locating, ask or takeSelect.
 * setFilter needs init first, and addLocator and setThumb apply to the order added last.
 */
#include "classlib/browse_manager.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "classlib/bound_memo.h"
#include "classlib/edit_in_place.h"
#include "classlib/error_reporter.h"
#include "classlib/file_manager.h"
#include "classlib/relation_manager.h"
#include "classlib/window_controller.h"
#include "platform/files/file_declaration.h"
#include "platform/files/file_driver.h"
#include "platform/files/view_driver.h"
#include "platform/runtime/bound_field.h"
#include "platform/runtime/error_state.h"
#include "platform/window/dialogs.h"
#include "platform/window/engine.h"
#include "platform/window/key_codes.h"

namespace classlib {
namespace {

// The key code that takeKey turns into an insert request; setAlerts makes the list report it.
constexpr int kInsertKey = 45;
// How many records that are left out a page may read between two looks at the windows.
constexpr std::size_t kSkipsBetweenDraws = 1000;
// A row's place is kept behind a length of two bytes.
constexpr std::size_t kPositionLength = 2;

// Fields that match in type, total size, digits and scale hold values in the same bytes, so
// setQueueRecord can copy them with memcpy instead of converting through bound fields.
bool sameBytes(const runtime::FieldDef& a, const runtime::FieldDef& b) {
  return a.type == b.type && a.totalSize() == b.totalSize() && a.digits == b.digits &&
         a.scale == b.scale;
}

}  // namespace

BrowseManager::BrowseManager() = default;
BrowseManager::~BrowseManager() = default;

// ---------------------------------------------------------------------------------------------
// Set-up.

void BrowseManager::init(int listControl, runtime::QueueBase& queue, RelationManager& relation,
                         WindowController& wm) {
  // Binds the browse to its list, row queue and file, drops any reader and view from an earlier
  // init, and opens a fresh view; no reader exists until resetSort or order() makes one.
  list_ = listControl;
  queue_ = &queue;
  relation_ = &relation;
  fileManager_ = relation.fileManager();
  assert(fileManager_ && fileManager_->file() && "the relation manager's file manager");
  file_ = fileManager_->file();
  wm_ = &wm;
  // The old reader read through view_, so both are dropped before a new FileView replaces the one
  // it wraps.
  view_.kill();
  reader_.reset();
  fileView_ = std::make_unique<files::FileView>(*file_);
  // During long runs of records the view passes over, the window still handles its pending events
  // every kSkipsBetweenDraws records.
  fileView_->onPassedOver(kSkipsBetweenDraws, [] { window::PendingEvents(); });
  view_.init(*fileView_, *fileManager_);
  view_.open();
  killed_ = false;
  loaded_ = false;
  const runtime::RecordLayout& layout = queue.layout();
  // positionIn and storePosition take the queue's last field as the row's place: a two-byte
  // length, then the order's position bytes.
  assert(layout.fieldCount() >= 2 &&
         layout.field(static_cast<int>(layout.fieldCount()))->type == runtime::FieldType::String &&
         "the row queue ends with its mark and its place (a STRING)");
  fieldCopiesPlanned_ = false;
  // A cleared row image that readRows copies into the buffer before each row, so queue fields no
  // mapping fills start blank instead of keeping the previous row's values.
  blankRow_.resize(layout.recordSize());
  runtime::blankRecord(layout, blankRow_.data());
  if (window::Window* w = window::currentWindow()) {
    // The list takes its rows from this manager page by page instead of holding the whole file.
    w->setListSource(list_, this);
    w->setListPaged(list_, true);
  }
  wm.addItem(*this);
}

void BrowseManager::kill() {
  // Runs once: later calls, or a call with no init before it, do nothing.
  if (killed_ || !wm_) return;
  killed_ = true;
  // The in-place editor is stopped before the list loses its source.
  if (EIP) EIP->kill();
  if (window::Window* w = wm_->window()) {
    w->setListPaged(list_, false);
    w->setListSource(list_, nullptr);
  }
  reader_.reset();
  view_.kill();
}

// Key 0 stands for no key: makeOrder then sorts by sortFields or reads by the identity key. The
// returned number is the 1-based order that setSort takes.
int BrowseManager::addSortOrder(int key) {
  assert((key == 0 || (file_ && file_->key(key))) && "a key of the browse's file");
  orders_.push_back(Order{key, {}, nullptr, ThumbNone});
  return static_cast<int>(orders_.size());
}

void BrowseManager::addLocator(Locator& locator) {
  // Applies to the order added last, so it must follow that addSortOrder.
  assert(!orders_.empty());
  orders_.back().locator = &locator;
}

void BrowseManager::setThumb(int mode) {
  assert(!orders_.empty());
  orders_.back().thumbMode = mode;
}

void BrowseManager::addField(int fileField, int queueField) {
  fields_.push_back({fileField, queueField});
  // The next setQueueRecord plans its copies again to include the new mapping.
  fieldCopiesPlanned_ = false;
}

bool BrowseManager::setFilter(std::string_view expression) {
  assert(view_.view() && "setFilter follows init");
  filterBroken_ = false;
  // An expression of only spaces means no filter.
  const bool none = expression.find_first_not_of(' ') == std::string_view::npos;
  if (view_.setFilter(none ? std::string_view() : expression)) return true;
  filterBroken_ = true;
  // A rejected filter is cleared in the view, and filterBroken_ makes validateRecord reject every
  // record, so the list shows no rows instead of the unfiltered file.
  view_.setFilter({});
  // Parsed again only to get the error's message and position for the report.
  const runtime::ParseResult parsed = runtime::Expression::parse(expression);
  ErrorContext context;
  context.file = fileManager_ ? fileManager_->name() : std::string();
  context.message = "The list's filter \"" + std::string(expression) +
                    "\" cannot be used: " + parsed.error.message + " (at " +
                    std::to_string(parsed.error.position) + ").";
  if (ErrorReporter* errors = fileManager_ ? fileManager_->errors() : nullptr) {
    errors->report(MsgGeneral, context);
  }
  return false;
}

bool BrowseManager::setSort(int order) {
  assert(order >= 1 && order <= static_cast<int>(orders_.size()));
  // Choosing the order already chosen does nothing. Before the first load only current_ changes,
  // and the first resetSort applies it.
  if (order == current_) return false;
  current_ = order;
  if (loaded_) resetSort(false);
  return true;
}

bool BrowseManager::setSortFields(std::vector<int> fields, bool keepSelected) {
  // Sort fields are taken only by an order with no key, and only for a file with an identity key.
  // applied_ set to 0 makes resetSort treat the order as changed.
  if (current_ == 0) current_ = 1;
  Order& o = orders_[current_ - 1];
  if (o.key != 0 || identityKey(*file_) == 0) return false;
  o.sortFields = std::move(fields);
  applied_ = 0;
  // updateBuffer reads the selected record into the file buffer so keptSelection_ can take it, and
  // resetSort finds and selects it after the order is remade.
  if (keepSelected && selectedRow() > 0) {
    updateBuffer();
    keptSelection_.take(*file_);
  }
  resetSort(true);
  // Cleared so later resets do not return to this record.
  keptSelection_.clear();
  return true;
}

bool BrowseManager::resetSort(bool force) {
  // With no order added, one is added, and the first order is chosen when none is.
  if (orders_.empty()) addSortOrder();
  if (current_ == 0) current_ = 1;
  // A reader already on the current order is kept unless `force` is set.
  if (applied_ == current_ && reader_ && !force) return false;
  const bool changed = applied_ != current_;
  if (changed || !reader_ || !orders_[current_ - 1].sortFields.empty()) {
    makeOrder();  // a sorted order is made again to take in what was written since
  } else {
    buildThumb();  // a key order reads the file as it is now; only its thumb is made again
  }
  if (changed) setAlerts();  // its locator's keys
  // When the kept record is restored into the buffer, its position decides the page: on the first
  // page the page starts at the first record, else at the record; either way its row is selected.
  if (keptSelection_.restore(*file_)) {
    // Only the first page's places are read to learn whether the kept record is on it.
    const std::string at = reader_->positionOfBuffer();
    fillFrom(onFirstPage(at) ? std::nullopt : std::optional<std::string>(at), at);
  } else {
    fillFrom(std::nullopt, std::nullopt);
  }
  return true;
}

void BrowseManager::makeOrder() {
  // Three cases: a key order; a sort over sortFields made against the identity key, given the
  // reader it replaces; or, with neither, the identity key, else key 1.
  const Order& o = orders_[current_ - 1];
  if (o.key != 0) {
    reader_ = makeKeyOrder(view_, o.key);
  } else if (!o.sortFields.empty()) {
    reader_ = makeSortedOrder(view_, o.sortFields, identityKey(*file_), reader_.get());
  } else {
    const int key = identityKey(*file_) != 0 ? identityKey(*file_) : 1;
    assert(file_->key(key) && "a browsed file has a key");
    reader_ = makeKeyOrder(view_, key);
  }
  // Lets resetSort and reset tell whether the reader is for the chosen order.
  applied_ = current_;
  // Every stored position, after its two length bytes, must fit the place field or storePosition
  // would write past it.
  const runtime::FieldDef& place =
      *queue_->layout().field(static_cast<int>(queue_->layout().fieldCount()));
  assert(reader_->positionSize() + kPositionLength <= place.totalSize() &&
         "the row's place field holds the order's positions");
  (void)place;
  // The thumb belongs to the reader just made.
  buildThumb();
}

BrowseOrder& BrowseManager::order() {
  // A reader is made on first use, so callers always get one.
  if (!reader_) resetSort(true);
  return *reader_;
}

// ---------------------------------------------------------------------------------------------
// Rows.

std::size_t BrowseManager::rowCount() const { return queue_ ? queue_->RECORDS() : 0; }

runtime::Value BrowseManager::field(std::size_t row, int field) const {
  // An empty row or an unknown field number gives empty text instead of failing.
  const std::span<const std::byte> bytes = queue_->row(row);
  const runtime::FieldDef* def = queue_->layout().field(field);
  if (bytes.empty() || !def) return runtime::Value::text({});
  // boundField takes a writable pointer, but only get is called on it here.
  auto value = runtime::boundField(*def, const_cast<std::byte*>(bytes.data()));
  return value ? value->get() : runtime::Value::text({});
}

int BrowseManager::rows() const { return static_cast<int>(rowCount()); }

int BrowseManager::selectedRow() const {
  const window::Window* w = wm_ ? wm_->window() : nullptr;
  const window::Control* c = w ? w->control(list_) : nullptr;
  // 0 when there is no window or list control; otherwise the list's selection, held to at most
  // rows().
  return c ? std::min(c->list.selected, rows()) : 0;
}

int BrowseManager::fileFieldOf(int queueField) const {
  // The first mapping for the queue field wins; 0 when the field is not mapped.
  for (const Mapping& m : fields_) {
    if (m.queueField == queueField) return m.fileField;
  }
  return 0;
}

int BrowseManager::pageSize() const {
  // Never below 1, so page arithmetic elsewhere never sees an empty page.
  const window::Window* w = wm_ ? wm_->window() : window::currentWindow();
  if (!w) return 1;
  // The rows the list shows, read from it as a number (its PropItems gives them as text).
  if (const window::Control* c = w->control(list_); c && c->hasList())
    return std::max(1, c->list.visibleRows(c->at));
  // Controls without a list of their own are asked through the PropItems property.
  return std::max(1, w->propertyNumber(list_, window::PropItems));
}

std::string BrowseManager::positionOf(int row) const {
  return positionIn(queue_->row(static_cast<std::size_t>(row)));
}

std::string BrowseManager::rowPosition(const Row& row) const {
  return positionIn({row.bytes.get(), queue_->layout().recordSize()});
}

// The place field holds the length in two little-endian bytes, then the position: a 3-byte
// position "abc" is stored as 03 00 'a' 'b' 'c'.
std::string BrowseManager::positionIn(std::span<const std::byte> entry) const {
  const runtime::FieldDef& place =
      *queue_->layout().field(static_cast<int>(queue_->layout().fieldCount()));
  // An entry too short to hold the place field has no position.
  if (entry.size() < place.offset + place.totalSize()) return {};
  const auto* at = reinterpret_cast<const unsigned char*>(entry.data()) + place.offset;
  const std::size_t length = at[0] | (std::size_t{at[1]} << 8);
  // A row the browse did not read (the blank row of an insert in place) holds no position:
  // its length bytes are whatever the row was cleared to.
  if (length > place.totalSize() - kPositionLength) return {};
  return std::string(reinterpret_cast<const char*>(at) + kPositionLength, length);
}

// Copies rows first..last, 1-based and inclusive, with first raised to 1 and last held to rows();
// an empty range gives no rows.
std::vector<BrowseManager::Row> BrowseManager::currentRows(int first, int last) {
  std::vector<Row> out;
  last = std::min(last, rows());
  out.reserve(static_cast<std::size_t>(std::max(last - first + 1, 0)));
  for (int r = std::max(first, 1); r <= last; ++r)
    out.push_back(rowOf(queue_->row(static_cast<std::size_t>(r))));
  return out;
}

BrowseManager::Row BrowseManager::rowOf(std::span<const std::byte> bytes) {
  // Each Row owns its bytes in an entry from the queue, ready for replaceRows to hand back through
  // adopt.
  Row row{queue_->spareEntry()};
  std::memcpy(row.bytes.get(), bytes.data(), bytes.size());
  return row;
}

// Writes the reader's current position into the entry's place field in the layout positionIn
// reads; the assert in makeOrder keeps it within the field.
void BrowseManager::storePosition(std::byte* entry) {
  const runtime::FieldDef& place =
      *queue_->layout().field(static_cast<int>(queue_->layout().fieldCount()));
  const std::string position = reader_->position();
  auto* at = reinterpret_cast<unsigned char*>(entry) + place.offset;
  at[0] = static_cast<unsigned char>(position.size() & 0xFF);
  at[1] = static_cast<unsigned char>(position.size() >> 8);
  std::memcpy(at + kPositionLength, position.data(), position.size());
}

// File field numbers past the record's fields name memos: with 10 record fields, file field 12 is
// memo 2. Mappings to a missing queue field, a missing memo or an unknown record field are
// dropped.
void BrowseManager::planQueueRecord() {
  const runtime::RecordLayout& fileLayout = file_->layout();
  const int recordFields = static_cast<int>(fileLayout.fieldCount());
  fieldCopies_.clear();
  for (const Mapping& m : fields_) {
    const runtime::FieldDef* to = queue_->layout().field(m.queueField);
    if (!to) continue;
    if (m.fileField > recordFields) {
      if (file_->memo(m.fileField - recordFields))
        fieldCopies_.push_back({m.fileField, nullptr, to, false});
      continue;
    }
    const runtime::FieldDef* from = fileLayout.field(m.fileField);
    // sameBytes is decided once here, not on every row.
    if (from) fieldCopies_.push_back({m.fileField, from, to, sameBytes(*from, *to)});
  }
  fieldCopiesPlanned_ = true;
}

void BrowseManager::setQueueRecord() {
  // The plan is made on first use after init or after addField.
  if (!fieldCopiesPlanned_) planQueueRecord();
  const int recordFields = static_cast<int>(file_->layout().fieldCount());
  std::byte* row = queue_->bufferBytes().data();
  const std::byte* record = file_->record().data();
  for (const FieldCopy& c : fieldCopies_) {
    if (c.from == nullptr) {
      auto target = runtime::boundField(*c.to, row);
      // A memo's text is read through BoundMemo and set into the queue field.
      if (target) target->set(BoundMemo(*file_->memo(c.fileField - recordFields)).get());
      continue;
    }
    const runtime::FieldDef& from = *c.from;
    if (c.sameBytes) {
      // The bytes of `to`'s size are copied, which sameBytes made equal to the file field's size.
      std::memcpy(row + c.to->offset, record + from.offset, c.to->totalSize());
    } else if (auto source = runtime::boundField(from, file_->record().data())) {
      if (auto target = runtime::boundField(*c.to, row)) target->set(source->get());
    }
  }
}

// Rejects every record while the filter is broken; otherwise accepts each.
int BrowseManager::validateRecord() { return filterBroken_ ? RecordFiltered : RecordOk; }

void BrowseManager::readShown(bool forward, int count, const std::function<void()>& take) {
  if (!view_.isOpen()) return;  // its open failed, and said so
  std::size_t skipped = 0;
  // Reads until `count` accepted records are taken or the order ends or fails. A failed read is
  // reported and stops the loop; RecordOutOfRange stops it; any other rejection is skipped. With
  // 2500 rejected records in a row, window events are handled after the 1000th and 2000th.
  for (int taken = 0; taken < count;) {
    const int code = forward ? reader_->next() : reader_->previous();
    if (code != 0) {
      reportReadFailure(code);
      break;
    }
    // A read that works lets the next failure be reported again.
    readFailureShown_ = false;
    const int check = validateRecord();
    if (check == RecordOutOfRange) break;
    if (check != RecordOk) {
      if (++skipped % kSkipsBetweenDraws == 0) window::PendingEvents();
      continue;
    }
    take();
    ++taken;
  }
}

// Each accepted record becomes a row: blank image, mapped fields, then its place.
std::vector<BrowseManager::Row> BrowseManager::readRows(bool forward, int count) {
  std::vector<Row> out;
  out.reserve(static_cast<std::size_t>(std::max(count, 0)));
  readShown(forward, count, [&] {
    std::memcpy(queue_->bufferBytes().data(), blankRow_.data(), blankRow_.size());  // CLEAR
    setQueueRecord();
    storePosition(queue_->bufferBytes().data());
    out.push_back(rowOf(queue_->bufferBytes()));
  });
  // Records read backward arrive last first, so they are put back in order.
  if (!forward) std::reverse(out.begin(), out.end());
  return out;
}

bool BrowseManager::onFirstPage(const std::string& at) {
  // When every record the view passes is shown, a page's worth of records before the one in
  // the buffer (at `at`) puts it past the first page; the order may count them unread.
  if (!leavesRecordsOut() && reader_->countBefore(pageSize()) >= pageSize()) return false;
  // From here the first page is read from the start and compared by position with `at`.
  const files::ReadHold hold(*file_);
  bool found = false;
  reader_->start();
  readShown(true, pageSize(), [&] { found = found || reader_->position() == at; });
  return found;
}

// Replaces the queue's rows with `rows`, adopting their bytes, and records the page size filled so
// fitPage can tell when the list's height has changed.
void BrowseManager::replaceRows(std::vector<Row> rows, int selected) {
  queue_->FREE();
  // The buffer holds the last row, as when each row went in through it.
  if (!rows.empty()) {
    std::memcpy(queue_->bufferBytes().data(), rows.back().bytes.get(),
                queue_->bufferBytes().size());
  }
  for (Row& r : rows) queue_->adopt(std::move(r.bytes));
  loaded_ = true;
  filledPage_ = pageSize();
  if (window::Window* w = wm_->window()) {
    w->refreshList(list_);
    w->setProperty(list_, window::PropTopRow, 1);
    // The vector keeps its length after its entries' bytes were adopted, so this is the number of
    // rows shown; the selection is held within them, or 0 with none.
    const int count = static_cast<int>(rows.size());
    w->setProperty(list_, window::PropSelected, count == 0 ? 0 : std::clamp(selected, 1, count));
  }
}

// After the page is shown, the selected row's record is read into the file buffer and the edit
// controls follow whether any rows are shown.
void BrowseManager::show(std::vector<Row> rows, int selected) {
  replaceRows(std::move(rows), selected);
  updateBuffer();
  updateControls();
}

// The new row goes after the selected one (first when the page is empty), and the page keeps its
// size by dropping its last row, or its first when the new row is last. With page 5 of 5 rows:
// selected 5 gives at 6, the first row dropped, row 5 returned; selected 2 gives at 3, the last
// row dropped, row 3 returned.
int BrowseManager::addEditRow() {
  std::vector<Row> rows = currentRows();
  queue_->CLEAR();
  setQueueRecord();
  const int at = rows.empty() ? 1 : std::max(selectedRow(), 1) + 1;
  rows.insert(rows.begin() + (at - 1), rowOf(queue_->bufferBytes()));
  int row = at;
  if (static_cast<int>(rows.size()) > pageSize()) {
    if (at < static_cast<int>(rows.size())) {
      rows.pop_back();
    } else {
      rows.erase(rows.begin());
      --row;
    }
  }
  replaceRows(std::move(rows), row);
  return row;
}

// Fills a page starting at position `at`, or at the first record when it is absent, and selects
// the row at position `keep`.
void BrowseManager::fillFrom(const std::optional<std::string>& at,
                             const std::optional<std::string>& keep) {
  const files::ReadHold hold(*file_);  // the page and its selected record in one read
  const int page = pageSize();
  // The row number selected before the refill, used when `keep` is absent or not found.
  const int before = selectedRow();
  int added = 0;  // rows read before `at` to fill the page
  at ? reader_->startAt(*at) : reader_->start();
  std::vector<Row> rows = readRows(true, page);
  if (static_cast<int>(rows.size()) < page && at) {
    // Too few to fill the page: the records before `at` make up the rest. Those from `at` on
    // were all read just now, so reading back starts there; when the page was read from the
    // first record, none come before it.
    reader_->startAt(*at);
    std::vector<Row> earlier = readRows(false, page - static_cast<int>(rows.size()));
    rows.insert(rows.begin(), std::make_move_iterator(earlier.begin()),
                std::make_move_iterator(earlier.end()));
    added = static_cast<int>(earlier.size());
  }
  // The kept record's row; when it is gone, the row now standing where it stood.
  int selected = added + std::max(before, 1);
  for (std::size_t i = 0; keep && i < rows.size(); ++i) {
    if (rowPosition(rows[i]) == *keep) selected = static_cast<int>(i) + 1;
  }
  show(std::move(rows), selected);
}

// Re-reads the page from its current top row, keeping the selected record; with no reader, the
// whole order is set up again.
void BrowseManager::resetFromView() {
  if (!reader_) {
    resetSort(true);
    return;
  }
  const int selected = selectedRow();
  std::optional<std::string> top;
  std::optional<std::string> keep;
  if (rows() > 0) top = positionOf(1);
  if (selected > 0) keep = positionOf(selected);
  fillFrom(top, keep);
}

// Shows the record now in the file buffer, made the selected row.
void BrowseManager::resetAtBuffer(bool orderIsFresh) {
  if (!reader_ || (!orderIsFresh && !orders_[current_ - 1].sortFields.empty())) {
    // A sorted index does not know a record just written: make it again.
    RecordSnapshot written;
    // makeOrder can read records into the file buffer (buildThumb does), so the written record is
    // kept and put back before its position is taken.
    written.take(*file_);
    makeOrder();
    written.restore(*file_);
  }
  const std::string at = reader_->positionOfBuffer();
  // A record that is on the page stays where it is; another one comes in at the top.
  for (int r = 1; r <= rows(); ++r) {
    // A record already on the page keeps the top row and is selected where it stands.
    if (positionOf(r) == at) {
      fillFrom(positionOf(1), at);
      return;
    }
  }
  fillFrom(at, at);
}

void BrowseManager::reportReadFailure(int code) {
  // A record that is not available is not reported, and a failure is reported once until a read
  // works again; with no error reporter nothing is said.
  if (code == files::kRecordNotAvailableErr || readFailureShown_ || !fileManager_->errors()) return;
  readFailureShown_ = true;
  files::endReadHold(*file_);  // the message waits for the user
  ErrorContext context;
  context.file = fileManager_->name();
  fileManager_->errors()->report(MsgReadFailed, context);
}

// Reads the selected row's record into the file buffer by its stored position and sets the list's
// thumb from it.
void BrowseManager::updateBuffer() {
  const int selected = selectedRow();
  int code = runtime::RecordNotFoundErr;  // no row: no record
  if (selected != 0 && reader_) code = reader_->fetch(positionOf(selected));
  const bool read = code == 0;
  if (read) {
    readFailureShown_ = false;
  } else {
    // A record gone since it was listed leaves the buffer blank; a file that cannot be read
    // says so.
    if (code != runtime::RecordNotFoundErr) reportReadFailure(code);
    files::CLEAR(*file_);
  }
  // The thumb percent is 0, and the list is given -1, when no record was read or no thumb is
  // built.
  thumbPercent_ = read && thumb_.built() ? thumb_.percentOf(file_->record().data()) : 0;
  if (window::Window* w = wm_->window()) {
    w->setListThumb(list_, read && thumb_.built() ? thumbPercent_ : -1);
  }
}

void BrowseManager::updateControls() {
  window::Window* w = wm_->window();
  if (!w) return;
  // Each change, delete or select control that is set is enabled only while the list shows rows.
  for (int control : {CHANGECONTROL, DELETECONTROL, SELECTCONTROL}) {
    if (control == 0) continue;
    rows() > 0 ? w->enable(control) : w->disable(control);
  }
}

void BrowseManager::selectRow(int row, bool tellWindow) {
  window::Window* w = wm_->window();
  // A row outside 1..rows() is ignored. tellWindow posts EventNewSelection, whose handling reads
  // the row's record into the buffer.
  if (!w || row < 1 || row > rows()) return;
  w->setProperty(list_, window::PropSelected, row);
  if (tellWindow) w->post(window::EventNewSelection, list_);
}

void BrowseManager::buildThumb() {
  thumb_ = Thumb();
  // Only ThumbTable orders get a thumb: it spans the first field's values from the first record of
  // the order to the last.
  if (orders_[current_ - 1].thumbMode != ThumbTable) return;
  const runtime::FieldDef* field = file_->layout().field(reader_->firstField());
  if (!field) return;
  reader_->start();
  if (reader_->next() != 0) return;
  // Kept because reading the last record next overwrites the file buffer.
  const std::vector<std::byte> first(file_->record().begin(), file_->record().end());
  reader_->start();
  if (reader_->previous() != 0) return;
  thumb_.build(*field, first.data(), file_->record().data());
}

// ---------------------------------------------------------------------------------------------
// Moving through the file.

void BrowseManager::scroll(int action) {
  // With no rows or no reader, only top and bottom do anything: they set the order up again.
  if (!reader_ || rows() == 0) {
    if (action == ScrollTop || action == ScrollBottom) resetSort(true);
    return;
  }
  const files::ReadHold hold(*file_);
  const int page = pageSize();
  const int count = rows();
  const int selected = std::max(selectedRow(), 1);
  // Rows beyond the page, read after the last row (or before the first).
  const auto more = [&](bool forward, int n) {
    // Forward reads start after the last row's position; backward reads start at the first row's
    // position and go before it.
    forward ? reader_->startAfter(positionOf(count)) : reader_->startAt(positionOf(1));
    return readRows(forward, n);
  };
  switch (action) {
    case ScrollUp:
    case ScrollPageUp: {
      const int step = action == ScrollUp ? 1 : page;
      // Inside the page, only the selection moves.
      if (action == ScrollUp && selected > 1) {
        selectRow(selected - 1, true);
        return;
      }
      std::vector<Row> earlier = more(false, step);
      // Nothing before the page: the selection goes to row 1, posting only when it moved.
      if (earlier.empty()) {
        selectRow(1, selected != 1);
        return;
      }
      // Only the rows that stay on the page are copied.
      std::vector<Row> rows = std::move(earlier);
      // With page 10 and 4 earlier rows read, rows 1..6 of the current page stay after them.
      std::vector<Row> kept = currentRows(1, page - static_cast<int>(rows.size()));
      rows.insert(rows.end(), std::make_move_iterator(kept.begin()),
                  std::make_move_iterator(kept.end()));
      // A line up selects the new top row; a page up keeps the same row number.
      show(std::move(rows), action == ScrollUp ? 1 : selected);
      break;
    }
    case ScrollDown:
    case ScrollPageDown: {
      const int step = action == ScrollDown ? 1 : page;
      if (action == ScrollDown && selected < count) {
        selectRow(selected + 1, true);
        return;
      }
      // A page that is not full already ends at the order's last record, so nothing is read.
      std::vector<Row> later = count < page ? std::vector<Row>{} : more(true, step);
      if (later.empty()) {
        selectRow(count, selected != count);
        return;
      }
      // Only the rows that stay on the page are copied.
      const int drop = std::max(count + static_cast<int>(later.size()) - page, 0);
      std::vector<Row> rows = currentRows(drop + 1, count);
      rows.insert(rows.end(), std::make_move_iterator(later.begin()),
                  std::make_move_iterator(later.end()));
      // A line down selects the new bottom row; a page down keeps the same row number.
      show(std::move(rows), action == ScrollDown ? static_cast<int>(rows.size()) : selected);
      break;
    }
    case ScrollTop:
      fillFrom(std::nullopt, std::nullopt);
      selectRow(1, true);
      return;
    case ScrollBottom: {
      // Reading backward from the start gives the last page of the order.
      reader_->start();
      std::vector<Row> rows = readRows(false, page);
      const int last = static_cast<int>(rows.size());
      show(std::move(rows), last);
      break;
    }
    default: return;
  }
  // Posted after a new page, so the selected record is read into the buffer.
  if (window::Window* w = wm_->window()) w->post(window::EventNewSelection, list_);
}

void BrowseManager::takeScroll() {
  window::Window* w = wm_->window();
  if (EIP && EIP->active()) {
    // The row being edited in place stays under its editor: the mouse does not scroll it.
    while (w->takeScrollRequest(list_)) {
    }
    return;
  }
  fitPage();
  const int page = pageSize();
  int delta = 0;
  std::optional<int> thumb;
  // A drag comes as many thumb positions and a wheel as many steps: the last position and
  // the sum of the steps after it make one move.
  while (const std::optional<window::ScrollRequest> request = w->takeScrollRequest(list_)) {
    switch (request->step) {
      case window::ScrollStep::Lines: delta += request->amount; break;
      case window::ScrollStep::Pages: delta += request->amount * page; break;
      case window::ScrollStep::Thumb:
        thumb = request->amount;
        delta = 0;
        break;
    }
  }
  // With a thumb built, the last thumb position maps to a percent: a position at half of
  // window::kThumbRange gives 50. Without one, only the two ends move the page; other positions
  // are ignored.
  if (thumb && thumb_.built()) {
    scrollToPercent(*thumb * 100 / window::kThumbRange);
  } else if (thumb == 0) {
    scroll(ScrollTop);
  } else if (thumb == window::kThumbRange) {
    scroll(ScrollBottom);
  }
  // Steps that came after the last thumb position are applied after it.
  shiftPage(delta);
}

// Moves the page by `delta` rows, reading abs(delta) records past its edge; nothing happens when
// none are read.
void BrowseManager::shiftPage(int delta) {
  if (!reader_ || rows() == 0 || delta == 0) return;
  const files::ReadHold hold(*file_);
  const int page = pageSize();
  const int count = rows();
  const bool forward = delta > 0;
  forward ? reader_->startAfter(positionOf(count)) : reader_->startAt(positionOf(1));
  std::vector<Row> more = readRows(forward, std::abs(delta));
  if (more.empty()) return;
  const std::string kept = positionOf(std::max(selectedRow(), 1));
  // Only the rows that stay on the page are copied.
  std::vector<Row> rows;
  if (forward) {
    // Forward: enough current rows stay that, with the new ones, the page is full. Count 10, page
    // 10 and 3 new rows keep rows 4..10; count 5 keeps all 5, giving 8 rows.
    rows = currentRows(std::max(count + static_cast<int>(more.size()) - page, 0) + 1, count);
    rows.insert(rows.end(), std::make_move_iterator(more.begin()),
                std::make_move_iterator(more.end()));
    const std::size_t drop = rows.size() - std::min(rows.size(), static_cast<std::size_t>(page));
    rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(drop));
  } else {
    rows = std::move(more);
    std::vector<Row> kept = currentRows(1, page - static_cast<int>(rows.size()));
    rows.insert(rows.end(), std::make_move_iterator(kept.begin()),
                std::make_move_iterator(kept.end()));
    // Backward: the new rows go on top and the page is cut back to its size.
    rows.resize(std::min(rows.size(), static_cast<std::size_t>(page)));
  }
  // The selected record when it is still shown, else the row at the edge it went past.
  int selected = forward ? 1 : static_cast<int>(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rowPosition(rows[i]) == kept) selected = static_cast<int>(i) + 1;
  }
  // A selection that left the page is announced, so the buffer follows the new selected row.
  const bool moved = rowPosition(rows[static_cast<std::size_t>(selected - 1)]) != kept;
  show(std::move(rows), selected);
  if (moved) wm_->window()->post(window::EventNewSelection, list_);
}

// Runs only when the list's visible rows differ from the page last filled, after a load.
void BrowseManager::fitPage() {
  const int page = pageSize();
  if (!loaded_ || !reader_ || page == filledPage_) return;
  const int count = rows();
  // A page that grew past its rows is read again to fill it.
  if (count <= page) {
    resetFromView();
    return;
  }
  const int selected = std::max(selectedRow(), 1);
  // The selected row stays shown at the bottom: page shrunk to 4 with row 7 of 10 selected keeps
  // rows 4..7 and selects row 4.
  const int first = std::max(1, selected - page + 1);
  show(currentRows(first, first + page - 1), selected - first + 1);
}

// Puts the locator's value into its field of the file buffer and shows the page starting at the
// first record at or after that value.
void BrowseManager::locate() {
  if (!reader_) resetSort(true);
  const Order& o = orders_[current_ - 1];
  if (o.locator) {
    // A locator with no field of its own uses the order's first field.
    const int field = o.locator->field() != 0 ? o.locator->field() : reader_->firstField();
    o.locator->set(file_->layout(), field, file_->record().data());
  }
  const files::ReadHold hold(*file_);
  const int page = pageSize();
  reader_->startAtBuffer();
  std::vector<Row> rows = readRows(true, page);
  if (rows.empty()) {
    // Nothing at or after the value: the last page, with its last row.
    reader_->start();
    rows = readRows(false, page);
    const int last = static_cast<int>(rows.size());
    show(std::move(rows), last);
  } else {
    int located = 1;
    // A short page is filled from the records before it, which pushes the located row down by
    // their number.
    if (static_cast<int>(rows.size()) < page) {
      reader_->startAt(rowPosition(rows.front()));
      std::vector<Row> earlier = readRows(false, page - static_cast<int>(rows.size()));
      located += static_cast<int>(earlier.size());
      rows.insert(rows.begin(), std::make_move_iterator(earlier.begin()),
                  std::make_move_iterator(earlier.end()));
    }
    show(std::move(rows), located);
  }
  if (window::Window* w = wm_->window()) w->post(window::EventNewSelection, list_);
}

// Blanks the file buffer, lets the thumb set the first field to the value at `percent`, then
// locates it. The locator is held off meanwhile so its typed value does not overwrite the thumb's,
// and is put back after.
void BrowseManager::scrollToPercent(int percent) {
  if (!thumb_.built()) return;
  runtime::blankRecord(file_->layout(), file_->record().data());
  thumb_.set(percent, file_->record().data());
  Locator* locator = orders_[current_ - 1].locator;
  orders_[current_ - 1].locator = nullptr;  // the thumb's value, not the locator's
  locate();
  orders_[current_ - 1].locator = locator;
}

// ---------------------------------------------------------------------------------------------
// Events.

int BrowseManager::takeEvent() {
  // After kill or with no window, every event passes as benign; the in-place editor gets each
  // event first.
  window::Window* w = wm_ ? wm_->window() : nullptr;
  if (killed_ || !w) return LevelBenign;
  if (EIP && EIP->takeEvent()) return LevelBenign;
  const window::EventRecord& e = w->current();
  switch (e.event) {
    case window::EventAccepted: return takeAccepted();
    case window::EventNewSelection:
      if (e.control == list_) return takeNewSelection();
      return LevelBenign;
    case window::EventAlertKey:
      if (e.control == list_) takeKey();
      return LevelBenign;
    case window::EventScrolled:
      if (e.control == list_) takeScroll();
      return LevelBenign;
    default: return LevelBenign;
  }
}

int BrowseManager::takeNewSelection() {
  const window::EventRecord& e = wm_->window()->current();
  // A right mouse release opens the popup instead of changing the buffer.
  if (e.keyCode == window::MouseRightUp) {
    setupPopup();
    if (const int item = popup_.ask()) takePopupChoice(item);
    return LevelBenign;
  }
  Locator* locator = current_ ? orders_[current_ - 1].locator : nullptr;
  // A left click ends the locator's typed value.
  if (locator && e.keyCode == window::MouseLeft) locator->reset();
  updateBuffer();
  return LevelBenign;
}

bool BrowseManager::takeKey() {
  // Returns whether the key was taken; keys not listed go to the locator, which locates when it
  // takes one.
  const int key = wm_->window()->current().keyCode;
  switch (key) {
    case window::UpKey: scroll(ScrollUp); return true;
    case window::DownKey: scroll(ScrollDown); return true;
    case window::PgUpKey: scroll(ScrollPageUp); return true;
    case window::PgDnKey: scroll(ScrollPageDown); return true;
    case window::HomeKey:
    case window::CtrlKey + window::PgUpKey: scroll(ScrollTop); return true;
    case window::EndKey:
    case window::CtrlKey + window::PgDnKey: scroll(ScrollBottom); return true;
    case kInsertKey:
      // Insert and delete keys are taken only when their controls are set, and delete only while
      // rows are shown.
      if (INSERTCONTROL == 0) return false;
      ask(RequestInsert);
      return true;
    case window::DeleteKey:
      if (DELETECONTROL == 0 || rows() == 0) return false;
      ask(RequestDelete);
      return true;
    default: break;
  }
  Locator* locator = current_ ? orders_[current_ - 1].locator : nullptr;
  if (locator && locator->takeKey(key)) {
    locate();
    return true;
  }
  return false;
}

int BrowseManager::takeAccepted() {
  window::Window* w = wm_->window();
  // An accepted list acts as select while the window was asked to select, else as change when the
  // change control is usable.
  const int control = w->accepted();
  const auto usable = [&](int c) {
    const window::Control* ctl = c ? w->control(c) : nullptr;
    return ctl && !ctl->disabled && !ctl->hidden;
  };
  if (control == 0) return LevelBenign;
  if (control == list_) {
    if (wm_->REQUEST == RequestSelect) {
      takeSelect();
    } else if (usable(CHANGECONTROL)) {
      ask(RequestChange);
    }
  } else if (control == SELECTCONTROL) {
    takeSelect();
  } else if (control == INSERTCONTROL) {
    ask(RequestInsert);
  } else if (control == CHANGECONTROL) {
    ask(RequestChange);
  } else if (control == DELETECONTROL) {
    ask(RequestDelete);
  } else if (Locator* locator = current_ ? orders_[current_ - 1].locator : nullptr;
             locator && control == locator->control() && locator->takeAccepted()) {
    locate();
  }
  return LevelBenign;
}

int BrowseManager::ask(int request) {
  // Every request but insert needs a row.
  if (request != RequestInsert && rows() == 0) return ResponseCancelled;
  if (ASKPROCEDURE == 0) {
    // With no ask procedure, the in-place editor handles the request, first bound to this browse,
    // and ask returns cancelled at once.
    if (EIP) {
      if (EIP->browse() != this) EIP->init(*this);
      EIP->ask(request);
    }
    return ResponseCancelled;
  }
  // Change and delete work on the selected row's record, so it is read into the buffer first;
  // insert keeps the buffer as it is.
  if (request != RequestInsert) updateBuffer();
  const int response = wm_->run(ASKPROCEDURE, request);
  // A cancelled request rereads the selected record; a completed delete refills the page around
  // where it was; a completed insert or change shows the written record.
  if (response != ResponseCompleted) {
    updateBuffer();
  } else if (request == RequestDelete) {
    resetFromView();
  } else {
    resetAtBuffer();
  }
  return response;
}

void BrowseManager::takeSelect() {
  // With no rows nothing is chosen; otherwise the selected record goes into the buffer before the
  // window closes as completed.
  if (rows() == 0) return;
  updateBuffer();
  wm_->RESPONSE = ResponseCompleted;
  wm_->window()->post(window::EventCloseWindow);
}

void BrowseManager::setupPopup() {
  // Entries whose control is disabled or hidden are added unusable. popupEntries_ pairs each item
  // number with its text so takePopupChoice can tell them apart from the popup sources' items.
  popup_.clear();
  popupEntries_.clear();
  window::Window* w = wm_->window();
  const auto usable = [&](int c) {
    const window::Control* ctl = w->control(c);
    return ctl && !ctl->disabled && !ctl->hidden;
  };
  if (EDITVIAPOPUP) {
    const std::pair<int, std::string_view> entries[] = {{INSERTCONTROL, kPopupInsert},
                                                        {CHANGECONTROL, kPopupChange},
                                                        {DELETECONTROL, kPopupDelete}};
    for (const auto& [control, text] : entries) {
      if (control != 0) popupEntries_.emplace_back(popup_.addItem(text, usable(control)), text);
    }
  }
  if (SELECTCONTROL != 0) {
    popupEntries_.emplace_back(popup_.addItem(kPopupSelect, usable(SELECTCONTROL)), kPopupSelect);
  }
  for (PopupSource* source : popupSources_) popup_.appendSource(*source);
}

bool BrowseManager::takePopupChoice(int item) {
  // The browse's own entries are matched first, by text; any other item goes to the popup sources
  // in order.
  for (const auto& [number, text] : popupEntries_) {
    if (number != item) continue;
    if (text == kPopupSelect) {
      takeSelect();
    } else {
      ask(text == kPopupInsert   ? RequestInsert
          : text == kPopupChange ? RequestChange
                                 : RequestDelete);
    }
    return true;
  }
  for (PopupSource* source : popupSources_) {
    if (source->takePopup(item)) return true;
  }
  return false;
}

void BrowseManager::reset(bool force) {
  // A browse never loaded, with no reader or with a changed order is set up again. A forced reset
  // remakes a sorted order so it takes in new writes, then re-reads the page.
  if (killed_) return;
  if (!loaded_ || !reader_ || applied_ != current_) {
    resetSort(true);
  } else if (force) {
    if (!orders_[current_ - 1].sortFields.empty()) makeOrder();
    resetFromView();
  }
}

void BrowseManager::setAlerts() {
  window::Window* w = wm_ ? wm_->window() : nullptr;
  if (!w || killed_) return;
  // The list reports each navigation, insert and delete key so takeKey receives them.
  for (int key : {window::UpKey, window::DownKey, window::PgUpKey, window::PgDnKey, window::HomeKey,
                  window::EndKey, window::CtrlKey + window::PgUpKey,
                  window::CtrlKey + window::PgDnKey, kInsertKey, window::DeleteKey}) {
    w->setProperty(list_, window::PropAlrt, key);
  }
  const Locator* locator = current_ ? orders_[current_ - 1].locator : nullptr;
  // A locator with no control of its own gets the typed keys from the list.
  if (locator && locator->control() == 0) {
    for (int key : Locator::typedKeys()) w->setProperty(list_, window::PropAlrt, key);
  }
}

bool BrowseManager::takeToolbar(int action) {
  switch (action) {
    case ToolbarTop: scroll(ScrollTop); return true;
    case ToolbarPageUp: scroll(ScrollPageUp); return true;
    case ToolbarUp: scroll(ScrollUp); return true;
    case ToolbarDown: scroll(ScrollDown); return true;
    case ToolbarPageDown: scroll(ScrollPageDown); return true;
    case ToolbarBottom: scroll(ScrollBottom); return true;
    // Returns false when the action's control is not set; otherwise acts and returns true.
    case ToolbarInsert: return INSERTCONTROL != 0 && (ask(RequestInsert), true);
    case ToolbarChange: return CHANGECONTROL != 0 && (ask(RequestChange), true);
    case ToolbarDelete: return DELETECONTROL != 0 && (ask(RequestDelete), true);
    case ToolbarSelect: return SELECTCONTROL != 0 && (takeSelect(), true);
    default: return false;
  }
}

}  // namespace classlib
