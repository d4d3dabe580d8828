#include "classlib/browse_order.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <map>

#include "classlib/integer_key_image.h"
#include "classlib/key_sort_entries.h"
#include "classlib/record_snapshot.h"
#include "classlib/sort_images.h"
#include "classlib/view_manager.h"
#include "classlib/whole_sort_entries.h"
#include "platform/files/cask_key_image.h"
#include "platform/files/file_declaration.h"
#include "platform/files/file_driver.h"
#include "platform/files/view_driver.h"
#include "platform/runtime/error_state.h"

namespace classlib {
namespace {

constexpr int kEnd = files::kRecordNotAvailableErr;

// The fields of a record, as bytes side by side, and back.
class FieldBytes {
 public:
  FieldBytes(const files::FileDeclaration& file, std::vector<int> fields)
      : fields_(std::move(fields)) {
    for (int f : fields_) {
      definitions_.push_back(file.layout().field(f));
      size_ += definitions_.back()->totalSize();
    }
  }

  std::size_t size() const { return size_; }
  const std::vector<int>& fields() const { return fields_; }
  const std::vector<const runtime::FieldDef*>& definitions() const { return definitions_; }

  std::string of(const std::byte* record) const {
    std::string out;
    out.reserve(size_);
    appendTo(out, record);
    return out;
  }
  void appendTo(std::string& out, const std::byte* record) const {
    for (const runtime::FieldDef* d : definitions_)
      out.append(reinterpret_cast<const char*>(record) + d->offset, d->totalSize());
  }

  void put(std::string_view bytes, std::byte* record) const {
    assert(bytes.size() >= size_);
    std::size_t at = 0;
    for (const runtime::FieldDef* d : definitions_) {
      std::memcpy(record + d->offset, bytes.data() + at, d->totalSize());
      at += d->totalSize();
    }
  }

  // Compares the fields of two records in the runtime's order.
  int compare(const std::byte* a, const std::byte* b, bool noCase) const {
    for (const runtime::FieldDef* d : definitions_) {
      if (const int c = runtime::compareFieldValues(*d, a, b, noCase)) return c;
    }
    return 0;
  }

 private:
  std::vector<int> fields_;
  std::vector<const runtime::FieldDef*> definitions_;  // of fields_, in their order
  std::size_t size_ = 0;
};

std::int32_t readInt32(std::string_view bytes) {
  std::int32_t n = 0;
  std::memcpy(&n, bytes.data(), sizeof n);
  return n;
}

std::string int32Bytes(std::int32_t n) {
  return std::string(reinterpret_cast<char*>(&n), sizeof n);
}

// ---------------------------------------------------------------------------------------------

class KeyOrder : public BrowseOrder {
 public:
  KeyOrder(ViewManager& view, int key)
      : view_(view),
        file_(view.view()->primary()),
        keyNumber_(key),
        key_(*file_.key(key)),
        order_(file_, keyFields(key_)),
        identityKey_(identityKey(file_)),
        identity_(file_, identityKey_ != 0 && identityKey_ != key
                             ? keyFields(*file_.key(identityKey_))
                             : std::vector<int>{}),
        ordinals_(identityKey_ == 0),
        noCase_((key_.flags & files::KeyNoCase) != 0),
        scratchA_(file_.recordLength()),
        scratchB_(file_.recordLength()) {}

  void start() override {
    set(false);
    pending_ = Pending::None;
    haveLast_ = false;
  }
  void startAt(std::string_view position) override { expect(Pending::At, position); }
  void startAfter(std::string_view position) override { expect(Pending::After, position); }
  void startAtBuffer() override {
    set(true);
    pending_ = Pending::None;
    haveLast_ = false;
  }

  int next() override {
    if (pending_ == Pending::After && goesOnAfterTarget()) {
      pending_ = Pending::None;
      return step(true);
    }
    return pending_ != Pending::None ? resolve(true) : step(true);
  }
  int previous() override { return pending_ != Pending::None ? resolve(false) : step(false); }

  std::string position() override {
    std::string position = positionOfRecord();
    if (fresh_) lastRead_ = position;  // the place of the record just read
    fresh_ = false;
    return position;
  }

  std::string positionOfBuffer() override {
    if (!ordinals_) return positionOfRecord();
    // Which of the records with these key values is it? The last that equals it byte for byte.
    RecordSnapshot wanted;
    wanted.take(file_);
    const std::string k = order_.of(record());
    std::int32_t found = 0;
    set(true);
    for (std::int32_t n = 0;; ++n) {
      view_.next();
      if (runtime::ERRORCODE() != 0 || !sameKey(k)) break;
      if (wanted.same(file_)) found = n;
    }
    wanted.restore(file_);
    haveLast_ = false;
    return k + int32Bytes(found);
  }

  int fetch(std::string_view position) override {
    pending_ = Pending::None;
    haveLast_ = false;
    fresh_ = false;  // the buffer gets another record; the reading stays where it stood
    if (ordinals_) {
      const std::int32_t wanted = readInt32(position.substr(order_.size()));
      order_.put(position, record());
      set(true);
      for (std::int32_t n = 0; n <= wanted; ++n) {
        view_.next();
        const int code = runtime::ERRORCODE();
        if (code != 0 && code != kEnd) return code;  // the file cannot be read
        if (code != 0 || !sameKey(position)) {
          runtime::setError(runtime::RecordNotFoundErr);
          return runtime::RecordNotFoundErr;
        }
      }
      return 0;
    }
    order_.put(position, record());
    if (identity_.size() == 0) {
      files::GET(file_, key_);
    } else {
      identity_.put(position.substr(order_.size()), record());
      files::GET(file_, *file_.key(identityKey_));
    }
    return runtime::ERRORCODE();
  }

  std::size_t positionSize() const override {
    return order_.size() + (ordinals_ ? sizeof(std::int32_t) : identity_.size());
  }
  int firstField() const override { return order_.fields().front(); }

 private:
  enum class Pending { None, At, After };

  std::byte* record() { return file_.record().data(); }

  // Starts the view in this order: at its first (last) record, or at the buffer's key values.
  void set(bool atBuffer) {
    view_.setOrder(keyNumber_);
    atBuffer ? view_.resetAtBuffer() : view_.reset();
  }

  void expect(Pending kind, std::string_view position) {
    pending_ = kind;
    target_.assign(position);
    haveLast_ = false;
  }

  std::string positionOfRecord() {
    std::string position;
    position.reserve(positionSize());
    order_.appendTo(position, record());
    if (ordinals_) {
      position.append(int32Bytes(ordinal_));
    } else {
      identity_.appendTo(position, record());
    }
    return position;
  }

  // Whether reading after the target can go on from where the view stands instead of finding
  // the target again: the record read last, forwards, was the target, and the view's reading
  // stands as it stood then, over a file unchanged since.
  bool goesOnAfterTarget() {
    return !ordinals_ && lastForward_ && !lastRead_.empty() && target_ == lastRead_ &&
           view_.canGoOn(readMark_);
  }

  // True when the record buffer's order-key values equal those at the front of `bytes`, by the
  // key's rules (letter case, trailing spaces). The comparison reads only the key's fields, so
  // only those are put into the scratch record.
  bool sameKey(std::string_view bytes) {
    order_.put(bytes, scratchA_.data());
    return order_.compare(scratchA_.data(), record(), noCase_) == 0;
  }

  // True when the buffer holds the record of `target_` (a file with a unique key).
  bool sameRecord() {
    if (identity_.size() == 0) return true;  // the order key is unique itself
    identity_.put(std::string_view(target_).substr(order_.size()), scratchB_.data());
    const bool noCase = (file_.key(identityKey_)->flags & files::KeyNoCase) != 0;
    return identity_.compare(scratchB_.data(), record(), noCase) == 0;
  }

  int read(bool forward) {
    forward ? view_.next() : view_.previous();
    const int code = runtime::ERRORCODE();
    lastRead_.clear();
    fresh_ = code == 0;
    lastForward_ = forward;
    readMark_ = view_.readingMark();
    return code;
  }

  int step(bool forward) {
    if (const int code = read(forward); code != 0) return code;
    track(forward);
    return 0;
  }

  // Keeps the ordinal of the record just read (files without a unique key).
  void track(bool forward) {
    if (!ordinals_) return;
    const bool sameRun = haveLast_ && sameKey(lastKey_);
    if (forward) {
      ordinal_ = sameRun ? ordinal_ + 1 : 0;
    } else {
      ordinal_ = sameRun ? ordinal_ - 1 : runLength() - 1;
    }
    lastKey_ = order_.of(record());
    haveLast_ = true;
  }

  // The number of records with the buffer's order-key values. The buffer holds the last of
  // them, just read backwards; reading backwards goes on from it afterwards.
  std::int32_t runLength() {
    RecordSnapshot last;
    last.take(file_);
    const std::string k = order_.of(record());
    std::int32_t count = 0;
    set(true);
    for (view_.next(); runtime::ERRORCODE() == 0 && sameKey(k); view_.next()) ++count;
    last.restore(file_);
    set(true);
    view_.previous();
    return std::max<std::int32_t>(count, 1);
  }

  // The first read after startAt or startAfter: finds the target's record among those with its
  // key values.
  int resolve(bool forward) {
    const Pending kind = pending_;
    pending_ = Pending::None;
    order_.put(target_, record());
    set(true);
    if (runtime::ERRORCODE() != 0) return runtime::ERRORCODE();
    if (ordinals_) return resolveOrdinal(kind, forward);
    for (int seen = 0;; ++seen) {
      if (const int code = read(forward); code != 0) return code;
      if (!sameKey(target_)) {
        if (seen == 0) return 0;  // no record has these values: this one follows where it stood
        // The record is gone from among others with its key values: read them all again.
        order_.put(target_, record());
        set(true);
        return read(forward);
      }
      if (!sameRecord()) continue;
      const bool deliverThis = forward ? kind == Pending::At : kind == Pending::After;
      return deliverThis ? 0 : read(forward);
    }
  }

  int resolveOrdinal(Pending kind, bool forward) {
    const std::int32_t target = readInt32(std::string_view(target_).substr(order_.size()));
    if (forward) {
      const std::int32_t wanted = kind == Pending::At ? target : target + 1;
      for (std::int32_t n = 0;; ++n) {
        if (const int code = read(true); code != 0) return code;
        if (!sameKey(target_) || n == wanted) {
          ordinal_ = sameKey(target_) ? n : 0;
          lastKey_ = order_.of(record());
          haveLast_ = true;
          return 0;
        }
      }
    }
    // Backwards: count the records with the target's values, then step back to the wanted one.
    std::int32_t count = 0;
    for (view_.next(); runtime::ERRORCODE() == 0 && sameKey(target_); view_.next()) {
      ++count;
    }
    const std::int32_t wanted = std::min(kind == Pending::At ? target - 1 : target, count - 1);
    order_.put(target_, record());
    set(true);
    if (wanted < 0) {
      // The record before all of them.
      for (std::int32_t n = 0; n < count; ++n) {
        if (const int code = read(false); code != 0) return code;
      }
      return step(false);
    }
    for (std::int32_t n = count - 1; n >= wanted; --n) {
      if (const int code = read(false); code != 0) return code;
    }
    ordinal_ = wanted;
    lastKey_ = order_.of(record());
    haveLast_ = true;
    return 0;
  }

  ViewManager& view_;
  files::FileDeclaration& file_;
  int keyNumber_;
  const files::KeyDef& key_;
  FieldBytes order_;
  int identityKey_;
  FieldBytes identity_;  // no fields when the order key is the unique key
  bool ordinals_;
  bool noCase_;
  std::vector<std::byte> scratchA_;
  std::vector<std::byte> scratchB_;
  Pending pending_ = Pending::None;
  std::string target_;
  bool haveLast_ = false;
  std::string lastKey_;
  std::int32_t ordinal_ = 0;
  // The record read last: its place (once position() gave it), its direction and the view's
  // reading mark after it.
  std::string lastRead_;
  bool fresh_ = false;  // the buffer holds it and position() has not given its place yet
  bool lastForward_ = false;
  std::uint64_t readMark_ = 0;
};

// ---------------------------------------------------------------------------------------------

class SortedOrder : public BrowseOrder, private SortImages {
 public:
  static constexpr char kMovedMark = '\x01';

  SortedOrder(ViewManager& view, const std::vector<int>& fields, int identity,
              const SortedOrder* before)
      : view_(view),
        file_(view.view()->primary()),
        identityKey_(*file_.key(identity)),
        sort_(file_, unsigned_(fields)),
        identity_(file_, keyFields(identityKey_)),
        identityNoCase_((identityKey_.flags & files::KeyNoCase) != 0),
        identityFields_(identity_.definitions()),
        identityInImage_(readableFromImage(identityFields_)),
        scratch_(file_.recordLength()) {
    for (int f : fields) descending_.push_back(f < 0);
    // The rows of the list still hold the places the order before gave.
    if (before != nullptr && before->sort_.fields() == sort_.fields() &&
        before->descending_ == descending_) {
      moved_ = before->moved_;
    }
    const SortImages& images = *this;
    bool backwards = false;
    if (const int key = orderingKey(fields, backwards); key != 0) {
      entries_ = std::make_unique<KeySortEntries>(view_, key, backwards, images);
    } else {
      entries_ = std::make_unique<WholeSortEntries>(view_, identity, images);
    }
  }

  void start() override {
    fromFirst_ = true;
    fromLast_ = true;
  }
  void startAt(std::string_view position) override {
    place(entries_->lowerBound(imageAt(position), scratch_.data()));
  }
  void startAfter(std::string_view position) override {
    const std::string image = imageAt(position);
    std::ptrdiff_t k = entries_->lowerBound(image, scratch_.data());
    if (k < entries_->end() && entries_->image(k) == image) ++k;
    place(k);
  }
  void startAtBuffer() override {
    std::string image;
    appendSortImage(image, file_.record().data());
    place(entries_->lowerBound(image, file_.record().data()));
  }

  int next() override {
    if (fromFirst_) place(entries_->edge(true));
    for (;; ++forward_) {
      if (forward_ >= entries_->end() && !entries_->extend(true)) break;
      if (const int code = readEntry(forward_); code != runtime::RecordNotFoundErr) {
        if (code == 0) place(forward_ + 1, forward_);
        return code;
      }
    }
    runtime::setError(kEnd);
    return kEnd;
  }

  int previous() override {
    if (fromLast_) place(entries_->edge(false));
    for (;; --backward_) {
      if (backward_ <= entries_->first() && !entries_->extend(false)) break;
      const std::ptrdiff_t i = backward_ - 1;
      if (const int code = readEntry(i); code != runtime::RecordNotFoundErr) {
        if (code == 0) place(i + 1, i);
        return code;
      }
    }
    runtime::setError(kEnd);
    return kEnd;
  }

  // The sort fields as the record read last has them and its unique key as the entry has it.
  // When another connection changed the record since its entry was made so that it sorts
  // elsewhere now, the place ends in a mark and is remembered with the entry's image: reading
  // from it goes on where the entry stands, and the place is not that of the record as it now
  // is (positionOfBuffer).
  std::string position() override {
    std::string position = sort_.of(file_.record().data()) + identityAt(last_);
    if (imageOf(file_.record().data()) != entries_->image(last_)) {
      position += kMovedMark;
      moved_[position] = entries_->image(last_);
    }
    return position;
  }
  std::string positionOfBuffer() override {
    return sort_.of(file_.record().data()) + identity_.of(file_.record().data());
  }
  int fetch(std::string_view position) override {
    identity_.put(position.substr(sort_.size()), file_.record().data());
    files::GET(file_, identityKey_);
    return runtime::ERRORCODE();
  }
  long long countBefore(long long limit) override { return entries_->countBefore(limit); }
  std::size_t positionSize() const override {
    return sort_.size() + identity_.size() + sizeof kMovedMark;
  }
  int firstField() const override { return sort_.fields().front(); }

 private:
  static std::vector<int> unsigned_(const std::vector<int>& fields) {
    std::vector<int> out;
    for (int f : fields) out.push_back(std::abs(f));
    return out;
  }

  static const unsigned char* recordBytes(const std::byte* record) {
    return reinterpret_cast<const unsigned char*>(record);
  }

  // A key of the file that gives the records in this order but for the order of equal ones
  // (KeySortEntries): its components are the sort fields, each the way round the sort takes
  // it or each the other way (then `backwards` is set), its texts compared without regard to
  // letter case as the sort compares them, and it holds every record the view can read.
  // 0 when there is none.
  int orderingKey(const std::vector<int>& fields, bool& backwards) {
    for (std::size_t k = 0; k < file_.keyCount(); ++k) {
      const files::KeyDef& key = file_.keys()[k];
      if (key.components.size() != fields.size()) continue;
      const bool reversed = (key.components.front() < 0) != (fields.front() < 0);
      bool orders = true;
      for (std::size_t i = 0; orders && i < fields.size(); ++i) {
        const runtime::FieldDef& field = *file_.layout().field(std::abs(fields[i]));
        orders = std::abs(key.components[i]) == std::abs(fields[i]) &&
                 ((key.components[i] < 0) != (fields[i] < 0)) == reversed &&
                 ((key.flags & files::KeyNoCase) != 0 || !isText(field));
      }
      const int number = static_cast<int>(k + 1);
      if (orders && view_.keyHoldsEveryRecord(number)) {
        backwards = reversed;
        return number;
      }
    }
    return 0;
  }

  static bool isText(const runtime::FieldDef& field) {
    return field.type == runtime::FieldType::String || field.type == runtime::FieldType::CString ||
           field.type == runtime::FieldType::PString || field.type == runtime::FieldType::Group;
  }

  // next() goes on at entry `next`, previous() at the entry before it.
  void place(std::ptrdiff_t next) {
    fromFirst_ = false;
    fromLast_ = false;
    forward_ = next;
    backward_ = next;
  }
  // After entry `read` was read: next() goes on after it, previous() before it.
  void place(std::ptrdiff_t next, std::ptrdiff_t read) {
    place(next);
    backward_ = read;
    last_ = read;
  }

  // The bytes of the unique key of entry `i`.
  std::string identityAt(std::ptrdiff_t i) const {
    if (!identityInImage_) return std::string(entries_->identity(i));
    const std::string_view image = entries_->image(i);
    return fieldsFromImage(identityFields_, image.substr(image.size() - identity_.size()));
  }

  int readEntry(std::ptrdiff_t i) {
    identity_.put(identityAt(i), file_.record().data());
    files::GET(file_, identityKey_);
    return runtime::ERRORCODE();
  }

  void appendSortImage(std::string& image, const std::byte* record) const override {
    for (std::size_t i = 0; i < sort_.fields().size(); ++i) {
      const files::KeyComponent component{file_.layout().field(sort_.fields()[i]), descending_[i]};
      files::appendKeyComponent(image, component, recordBytes(record), true);
    }
  }

  void makeEntry(const std::byte* record, std::string& image,
                 std::string& identity) const override {
    image.clear();
    appendImage(image, record);
    if (identityInImage_) {
      identity.clear();
    } else {
      identity = identity_.of(record);
    }
  }

  // The image of the sort fields and then the unique key of `record`.
  void appendImage(std::string& image, const std::byte* record) const {
    appendSortImage(image, record);
    for (const int field : identity_.fields()) {
      files::appendKeyComponent(image, {file_.layout().field(field), false}, recordBytes(record),
                                identityNoCase_);
    }
  }

  std::string imageOf(const std::byte* record) const {
    std::string image;
    appendImage(image, record);
    return image;
  }

  // The image of the record at `position`, its fields put into scratch_: the entry's, when the
  // position was given for a record that had moved, else made from the position's fields.
  std::string imageAt(std::string_view position) {
    sort_.put(position, scratch_.data());
    identity_.put(position.substr(sort_.size()), scratch_.data());
    if (const auto moved = moved_.find(position); moved != moved_.end()) return moved->second;
    return imageOf(scratch_.data());
  }

  ViewManager& view_;
  files::FileDeclaration& file_;
  const files::KeyDef& identityKey_;
  FieldBytes sort_;
  FieldBytes identity_;
  bool identityNoCase_;
  std::vector<const runtime::FieldDef*> identityFields_;
  bool identityInImage_;  // the entries keep the unique key's image only (integer_key_image.h)
  std::vector<bool> descending_;
  std::vector<std::byte> scratch_;
  std::unique_ptr<SortedEntries> entries_;
  std::map<std::string, std::string, std::less<>> moved_;  // positions of moved records
  bool fromFirst_ = true;                                  // next() reads the order's first entry
  bool fromLast_ = true;                                   // previous() reads its last one
  std::ptrdiff_t forward_ = 0;                             // the entry next() reads first
  std::ptrdiff_t backward_ = 0;  // previous() reads the entry before this one
  std::ptrdiff_t last_ = 0;      // the entry read last
};

}  // namespace

std::vector<int> keyFields(const files::KeyDef& key) {
  std::vector<int> out;
  for (std::int32_t c : key.components) out.push_back(std::abs(c));
  return out;
}

int identityKey(const files::FileDeclaration& file) {
  int firstUnique = 0;
  for (std::size_t i = 0; i < file.keyCount(); ++i) {
    const files::KeyDef& k = file.keys()[i];
    if (!k.unique()) continue;
    if (k.flags & files::KeyPrimary) return static_cast<int>(i + 1);
    if (firstUnique == 0) firstUnique = static_cast<int>(i + 1);
  }
  return firstUnique;
}

std::unique_ptr<BrowseOrder> makeKeyOrder(ViewManager& view, int key) {
  assert(view.view() && view.view()->primary().key(key) && "a key of the view's file");
  return std::make_unique<KeyOrder>(view, key);
}

std::unique_ptr<BrowseOrder> makeSortedOrder(ViewManager& view, std::vector<int> fields,
                                             int identity, const BrowseOrder* before) {
  assert(view.view() && !fields.empty());
  const files::KeyDef* key = view.view()->primary().key(identity);
  assert(key && key->unique());
  (void)key;
  return std::make_unique<SortedOrder>(view, fields, identity,
                                       dynamic_cast<const SortedOrder*>(before));
}

}  // namespace classlib
