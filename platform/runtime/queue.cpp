/*
 * Holds fixed-size records and moves them through one record buffer. ADD copies the buffer in, GET
 * copies an entry out and sets a 1-based pointer, and PUT and DELETE act on the pointed entry.
 * order_ holds the keys the entries are known to be sorted by, which lets firstAbove and find
 * halve instead of scanning. Any insert or PUT that breaks that order clears it. FREE empties the
 * queue and keeps some blocks in spare_ for later adds. Each operation reports through the error
 * state.
 */
#include "platform/runtime/queue.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/runtime/error_state.h"

namespace runtime {

QueueBase::QueueBase(const RecordLayout& layout)
    : layout_(layout), ownBuffer_(std::make_unique<std::byte[]>(layout.recordSize())) {
  buffer_ = ownBuffer_.get();
  blankRecord(layout_, buffer_);
}

// Works on the caller's buffer as it stands: the queue neither blanks nor frees it.
QueueBase::QueueBase(const RecordLayout& layout, std::byte* buffer)
    : layout_(layout), buffer_(buffer) {}

QueueBase::~QueueBase() = default;

std::span<const std::byte> QueueBase::row(std::size_t n) const {
  if (n < 1 || n > entries_.size()) return {};
  return {entries_[n - 1].get(), layout_.recordSize()};
}

// A key list holds 1 to kMaxKeyFields field numbers, each nonzero and naming a layout field; a
// negative number means descending.
bool QueueBase::validKeys(std::span<const int> keys) const {
  if (keys.empty() || keys.size() > kMaxKeyFields) return false;
  return std::all_of(keys.begin(), keys.end(),
                     [&](int k) { return k != 0 && layout_.field(std::abs(k)) != nullptr; });
}

// The first key field that differs decides, its sign flipped for a negative key. With keys {2, -1}
// and field 2 equal, a lower field 1 in a gives 1.
int QueueBase::compare(std::span<const int> keys, const std::byte* a, const std::byte* b) const {
  for (const int k : keys) {
    const int c = compareFieldValues(*layout_.field(std::abs(k)), a, b, false);
    if (c != 0) return k < 0 ? -c : c;
  }
  return 0;
}

// Reuses a block kept by FREE before allocating; the allocation can throw bad_alloc, which insert
// catches.
QueueBase::Entry QueueBase::spareEntry() {
  if (spare_.empty()) return Entry(new std::byte[layout_.recordSize()]);
  Entry entry = std::move(spare_.back());
  spare_.pop_back();
  return entry;
}

// The index before which the buffer goes in the order of `keys`: after every entry that is not
// above it. Halving when the entries are in that order, else the first entry above it.
std::size_t QueueBase::firstAbove(std::span<const int> keys) const {
  // Entries equal to the buffer stay before it, so a new entry goes after its equals: with key
  // values 1, 3, 3, 5 and a buffer of 3, the answer is 3.
  const auto above = [&](const Entry& e) { return compare(keys, e.get(), buffer_) > 0; };
  // Halving needs the known order with the same fields and directions.
  if (std::ranges::equal(order_, keys)) {
    const auto it = std::partition_point(entries_.begin(), entries_.end(),
                                         [&](const Entry& e) { return !above(e); });
    return static_cast<std::size_t>(it - entries_.begin());
  }
  return static_cast<std::size_t>(std::find_if(entries_.begin(), entries_.end(), above) -
                                  entries_.begin());
}

// The index of the first entry equal to the buffer on `keys`; entries_.size() when none is.
std::size_t QueueBase::find(std::span<const int> keys) const {
  // Keys matching a prefix of the known order by field number can halve whatever their signs,
  // since equality does not depend on direction.
  const bool ordered = keys.size() <= order_.size() &&
                       std::equal(keys.begin(), keys.end(), order_.begin(),
                                  [](int k, int o) { return std::abs(k) == std::abs(o); });
  if (ordered) {
    // Equal entries are together in the known order; take its directions for the halving.
    const std::span<const int> prefix(order_.data(), keys.size());
    const auto it = std::partition_point(entries_.begin(), entries_.end(), [&](const Entry& e) {
      return compare(prefix, e.get(), buffer_) < 0;
    });
    // The first entry not below the buffer is the only candidate for the first equal one.
    if (it != entries_.end() && compare(prefix, it->get(), buffer_) == 0)
      return static_cast<std::size_t>(it - entries_.begin());
    return entries_.size();
  }
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return compare(keys, e.get(), buffer_) == 0;
  });
  return static_cast<std::size_t>(it - entries_.begin());
}

// Forgets the known order when the entry at `index` no longer sits between its neighbours.
void QueueBase::keepOrderAround(std::size_t index) {
  if (order_.empty()) return;
  const std::byte* entry = entries_[index].get();
  const bool afterPrevious = index == 0 || compare(order_, entries_[index - 1].get(), entry) <= 0;
  const bool beforeNext =
      index + 1 == entries_.size() || compare(order_, entry, entries_[index + 1].get()) <= 0;
  if (!afterPrevious || !beforeNext) order_.clear();
}

void QueueBase::insert(std::size_t index, std::span<const int> keys) {
  Entry entry;
  try {
    entry = spareEntry();
  } catch (const std::bad_alloc&) {
    setError(OutOfMemoryErr);
    return;
  }
  std::memcpy(entry.get(), buffer_, layout_.recordSize());
  insertEntry(index, keys, std::move(entry));
}

void QueueBase::insertEntry(std::size_t index, std::span<const int> keys, Entry entry) {
  try {
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
  } catch (const std::bad_alloc&) {
    setError(OutOfMemoryErr);
    return;
  }
  // One entry is in any order, so the first keyed add records its keys.
  if (entries_.size() == 1 && !keys.empty()) order_.assign(keys.begin(), keys.end());
  keepOrderAround(index);
  pointer_ = index + 1;
  clearError();
}

void QueueBase::ADD() { insert(entries_.size(), {}); }

void QueueBase::adopt(Entry entry) {
  // The entry must be a recordSize block such as spareEntry gives.
  assert(entry && "an entry from spareEntry");
  insertEntry(entries_.size(), {}, std::move(entry));
}

void QueueBase::ADD(std::span<const int> keys) {
  if (!validKeys(keys)) return setError(BadFieldNumberErr);
  insert(firstAbove(keys), keys);
}

void QueueBase::GET(std::size_t n) {
  if (n < 1 || n > entries_.size()) return setError(EntryNotFoundErr);
  std::memcpy(buffer_, entries_[n - 1].get(), layout_.recordSize());
  pointer_ = n;
  clearError();
}

void QueueBase::GET(std::span<const int> keys) {
  if (!validKeys(keys)) return setError(BadFieldNumberErr);
  const std::size_t index = find(keys);
  if (index == entries_.size()) return setError(EntryNotFoundErr);
  GET(index + 1);
}

void QueueBase::PUT() {
  if (pointer_ == 0) return setError(EntryNotFoundErr);
  std::memcpy(entries_[pointer_ - 1].get(), buffer_, layout_.recordSize());
  keepOrderAround(pointer_ - 1);
  clearError();
}

void QueueBase::DELETE() {
  if (pointer_ == 0) return setError(EntryNotFoundErr);
  // The block is released, not kept; removing an entry leaves the rest in order, so order_ stays.
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pointer_ - 1));
  pointer_ = 0;
  clearError();
}

void QueueBase::FREE() {
  // A queue that is emptied and filled again (a list's page) takes its entries' memory back.
  const std::size_t keep = kSpareBytes / std::max<std::size_t>(layout_.recordSize(), 1);
  for (Entry& entry : entries_) {
    if (spare_.size() >= keep) break;
    spare_.push_back(std::move(entry));
  }
  entries_.clear();
  order_.clear();
  pointer_ = 0;
  clearError();
}

void QueueBase::SORT(std::span<const int> keys) {
  if (!validKeys(keys)) return setError(BadFieldNumberErr);
  // The sort is stable, so entries equal on the keys keep their previous order; the pointer is
  // reset because positions moved.
  std::stable_sort(entries_.begin(), entries_.end(), [&](const Entry& a, const Entry& b) {
    return compare(keys, a.get(), b.get()) < 0;
  });
  order_.assign(keys.begin(), keys.end());
  pointer_ = 0;
  clearError();
}

void QueueBase::CLEAR() {
  // Only the buffer is blanked; entries stay.
  blankRecord(layout_, buffer_);
  clearError();
}

}  // namespace runtime
