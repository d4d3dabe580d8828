#include "classlib/key_sort_entries.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "classlib/record_snapshot.h"
#include "classlib/sort_images.h"
#include "classlib/view_manager.h"
#include "platform/files/view_driver.h"
#include "platform/runtime/error_state.h"
#include "platform/window/dialogs.h"

namespace classlib {

KeySortEntries::KeySortEntries(ViewManager& view, int key, bool backwards, const SortImages& images)
    : view_(view),
      file_(view.view()->primary()),
      key_(key),
      backwards_(backwards),
      images_(images) {}

bool KeySortEntries::extend(bool forward) {
  if (!started_ || (forward ? holdsLast_ : holdsFirst_)) return false;
  Reading reading = forward ? read(true, backValues_.data(), backSkip_)
                            : read(false, frontValues_.data(), frontSkip_);
  const bool any = !reading.entries.empty();
  hold(forward, std::move(reading));
  return any;
}

std::ptrdiff_t KeySortEntries::edge(bool forward) {
  if (!started_ || !(forward ? holdsFirst_ : holdsLast_)) {
    held_.clear();
    first_ = 0;
    started_ = true;
    holdsFirst_ = forward;
    holdsLast_ = !forward;
    hold(forward, read(forward, nullptr, {}));
  }
  return forward ? first() : end();
}

std::ptrdiff_t KeySortEntries::lowerBound(std::string_view image, const std::byte* values) {
  // The entries held are whole runs, from the run of frontSkip_ to that of backSkip_, and no
  // record lies between them that is not held.
  const bool afterFront = holdsFirst_ || image >= frontSkip_;
  const bool beforeBack = holdsLast_ || image < backSkip_ || image.starts_with(backSkip_);
  if (!started_ || !afterFront || !beforeBack) {
    restartAt(values);
    extend(true);
  }
  const auto it =
      std::lower_bound(held_.begin(), held_.end(), image,
                       [](const Entry& entry, std::string_view i) { return entry.image < i; });
  return first_ + (it - held_.begin());
}

long long KeySortEntries::countBefore(long long limit) {
  // The records before the buffer's in this order are those before it in the key's order,
  // or after it when the order reads the key backwards; the key's index counts them.
  return view_.countBefore(key_, backwards_, limit);
}

KeySortEntries::Reading KeySortEntries::read(bool forward, const std::byte* from,
                                             const std::string& skip) {
  Reading out;
  std::byte* record = file_.record().data();
  const std::size_t length = file_.recordLength();
  RecordSnapshot saved;
  saved.take(file_);
  view_.setOrder(key_);
  int code = 0;
  if (from != nullptr) {
    std::memcpy(record, from, length);
    code = view_.resetAtBuffer();
  } else {
    code = view_.reset();
  }
  // The chunk and the record that ends its last run, unless runs of equal values go on.
  view_.expectRecords(kChunk + 1);
  const bool keyForward = forward != backwards_;
  std::string sort;
  std::string run;  // the sort image of the run read last
  std::size_t taken = 0;
  while (code == 0 && (code = keyForward ? view_.next() : view_.previous()) == 0) {
    sort.clear();
    images_.appendSortImage(sort, record);
    if (!skip.empty() && sort == skip) continue;
    if (sort != run) {
      if (taken >= kChunk) {
        out.ended = false;
        break;
      }
      run = sort;
      out.last.assign(record, record + length);  // the run's values, for the next reading
    }
    Entry& entry = out.entries.emplace_back();
    images_.makeEntry(record, entry.image, entry.identity);
    if (++taken % kRecordsBetweenDraws == 0) window::PendingEvents();
  }
  saved.restore(file_);
  runtime::clearError();
  return out;
}

void KeySortEntries::hold(bool forward, Reading reading) {
  std::sort(reading.entries.begin(), reading.entries.end(),
            [](const Entry& a, const Entry& b) { return a.image < b.image; });
  if (!reading.entries.empty()) {
    (forward ? backSkip_ : frontSkip_) = sortImage(reading.last.data());
    (forward ? backValues_ : frontValues_) = std::move(reading.last);
  }
  (forward ? holdsLast_ : holdsFirst_) = reading.ended;
  if (forward) {
    for (Entry& entry : reading.entries) held_.push_back(std::move(entry));
  } else {
    for (auto it = reading.entries.rbegin(); it != reading.entries.rend(); ++it)
      held_.push_front(std::move(*it));
    first_ -= static_cast<std::ptrdiff_t>(reading.entries.size());
  }
}

void KeySortEntries::restartAt(const std::byte* values) {
  held_.clear();
  first_ = 0;
  started_ = true;
  holdsFirst_ = false;
  holdsLast_ = false;
  frontValues_.assign(values, values + file_.recordLength());
  frontSkip_ = sortImage(values);  // read by the first reading forward
  backValues_ = frontValues_;
  backSkip_.clear();
}

std::string KeySortEntries::sortImage(const std::byte* record) const {
  std::string image;
  images_.appendSortImage(image, record);
  return image;
}

}  // namespace classlib
