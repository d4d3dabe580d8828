/*
 * Keeps the program's settings file through GETINI and PUTINI. Each public operation first waits
 * for queued sort-order writes, then takes the critical section and calls a Locked helper; the
 * helpers never lock, so they can call one another. Each successful write records its section
 * through rememberSection, which builds the list that kill stores back under Sectors. A list is a
 * Count entry plus numbered item entries. Sort orders given to queueSortOrder are written on a
 * thread started by the first one, which takes the same critical section for each write.
 */
#include "classlib/ini_manager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

#include "platform/runtime/ini_file.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/text.h"

namespace classlib {
namespace {

// The whole number in `text`; nothing when it holds something else or is out of range.
std::optional<int> wholeNumber(std::string_view text) {
  // Text that NUMERIC accepts still gives nothing when it holds a fraction such as 12.5 or lies
  // outside int's range; only then is the cast below in range.
  if (!runtime::NUMERIC(text)) return std::nullopt;
  const double value = runtime::textToReal(text);
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max() ||
      value != std::trunc(value)) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

std::string itemEntry(std::string_view name, std::size_t number) {
  return std::string(name) + runtime::longToText(static_cast<long long>(number));
}

std::string countEntry(std::string_view name) { return std::string(name) + "Count"; }

// True when `entry` is the item entry of list `name` with a number above `count`.
bool itemBeyond(std::string_view entry, std::string_view name, std::size_t count) {
  // For list "Sector" with count 2, the entry "Sector3" qualifies: its rest "3" is a whole number
  // above 2. "SectorCount" fails at wholeNumber, and the prefix is compared without regard to
  // letter case.
  if (entry.size() <= name.size() || !runtime::equalTextNoCase(entry.substr(0, name.size()), name))
    return false;
  const std::optional<int> number = wholeNumber(entry.substr(name.size()));
  // Rebuilding the entry from the number rejects other spellings of the same number: "Sector03"
  // gives 3, but "Sector3" is one byte shorter, so it is left alone.
  return number && *number > 0 && std::cmp_greater(*number, count) &&
         itemEntry(name, static_cast<std::size_t>(*number)).size() == entry.size();
}

}  // namespace

bool IniManager::init(std::string_view fileName) {
  // Waiting happens before the critical section is taken because the writer thread needs that
  // section to finish a write. Writes queued earlier therefore land in the file set before this
  // call.
  finishQueuedWrites();
  runtime::CriticalSectionGuard guard(lock_);
  if (fileName.empty() || fileName.size() > kMaxFileNameLength) return false;
  fileName_ = fileName;
  initialised_ = true;
  sectors_.clear();
  sectorKeys_.clear();
  // This read comes after initialised_ is set, because fetchLocked answers only defaults while the
  // manager is uninitialised.
  for (const std::string& section : fetchListLocked(kSectorsSection, kSectorList)) {
    rememberSection(section);
  }
  return true;
}

bool IniManager::initialised() const {
  finishQueuedWrites();
  runtime::CriticalSectionGuard guard(lock_);
  return initialised_;
}

std::string IniManager::fileName() const {
  finishQueuedWrites();
  runtime::CriticalSectionGuard guard(lock_);
  return fileName_;
}

std::string IniManager::fetch(std::string_view section, std::string_view entry,
                              std::string_view defaultValue) const {
  finishQueuedWrites();
  runtime::CriticalSectionGuard guard(lock_);
  return fetchLocked(section, entry, defaultValue);
}

bool IniManager::update(std::string_view section, std::string_view entry, std::string_view value) {
  finishQueuedWrites();
  runtime::CriticalSectionGuard guard(lock_);
  return updateLocked(section, entry, value);
}

std::optional<WindowPosition> IniManager::fetchPosition(std::string_view procedure) const {
  finishQueuedWrites();
  runtime::CriticalSectionGuard guard(lock_);
  const std::optional<int> x = wholeNumber(fetchLocked(procedure, kXEntry, {}));
  const std::optional<int> y = wholeNumber(fetchLocked(procedure, kYEntry, {}));
  const std::optional<int> width = wholeNumber(fetchLocked(procedure, kWidthEntry, {}));
  const std::optional<int> height = wholeNumber(fetchLocked(procedure, kHeightEntry, {}));
  // One missing or non-numeric entry discards the other three, so a caller never gets a
  // half-stored position.
  if (!x || !y || !width || !height) return std::nullopt;
  return WindowPosition{*x, *y, *width, *height};
}

bool IniManager::storePosition(std::string_view procedure, const WindowPosition& position) {
  finishQueuedWrites();
  runtime::CriticalSectionGuard guard(lock_);
  // The && stops at the first failed write, so entries before it stay written and those after it
  // are not tried.
  return updateLocked(procedure, kXEntry, runtime::longToText(position.x)) &&
         updateLocked(procedure, kYEntry, runtime::longToText(position.y)) &&
         updateLocked(procedure, kWidthEntry, runtime::longToText(position.width)) &&
         updateLocked(procedure, kHeightEntry, runtime::longToText(position.height));
}

int IniManager::fetchSortOrder(std::string_view procedure, int defaultOrder,
                               std::string_view entry) const {
  finishQueuedWrites();
  runtime::CriticalSectionGuard guard(lock_);
  return wholeNumber(fetchLocked(procedure, entry, {})).value_or(defaultOrder);
}

bool IniManager::storeSortOrder(std::string_view procedure, int order, std::string_view entry) {
  finishQueuedWrites();
  runtime::CriticalSectionGuard guard(lock_);
  return updateLocked(procedure, entry, runtime::longToText(order));
}

void IniManager::queueSortOrder(std::string_view procedure, int order, std::string_view entry) {
  const std::lock_guard<std::mutex> queue(queueLock_);
  queued_.push_back({std::string(procedure), std::string(entry), runtime::longToText(order)});
  // The thread is started once, by the first queued write, and runs until the destructor sets
  // stopping_ and joins it.
  if (!writer_.joinable()) writer_ = std::thread([this] { writeQueued(); });
  queueChanged_.notify_all();
}

IniManager::~IniManager() {
  {
    const std::lock_guard<std::mutex> queue(queueLock_);
    // stopping_ is set under queueLock_ so that the writer's wait cannot miss it. The writer still
    // makes every write already queued before it returns, so the join below waits for them.
    stopping_ = true;
    queueChanged_.notify_all();
  }
  if (writer_.joinable()) writer_.join();
}

void IniManager::finishQueuedWrites() const {
  std::unique_lock<std::mutex> queue(queueLock_);
  // Checking writing_ as well as the queue matters: the writer pops a write before making it, so
  // an empty queue alone does not mean the file is written.
  queueChanged_.wait(queue, [this] { return queued_.empty() && !writing_; });
}

void IniManager::writeQueued() {
  std::unique_lock<std::mutex> queue(queueLock_);
  for (;;) {
    queueChanged_.wait(queue, [this] { return stopping_ || !queued_.empty(); });
    if (queued_.empty()) return;  // stopping, and every write made
    const QueuedWrite write = std::move(queued_.front());
    queued_.pop_front();
    // writing_ is set before queueLock_ is released, so finishQueuedWrites keeps waiting while
    // this write is made outside that lock.
    writing_ = true;
    queue.unlock();
    {
      // lock_ is taken only after queueLock_ is released. Callers wait on the queue without
      // holding lock_, so neither lock is held while the other is awaited.
      runtime::CriticalSectionGuard guard(lock_);
      updateLocked(write.section, write.entry, write.value);
    }
    queue.lock();
    writing_ = false;
    queueChanged_.notify_all();
  }
}

std::vector<std::string> IniManager::fetchList(std::string_view section,
                                               std::string_view name) const {
  finishQueuedWrites();
  runtime::CriticalSectionGuard guard(lock_);
  return fetchListLocked(section, name);
}

bool IniManager::storeList(std::string_view section, std::string_view name,
                           const std::vector<std::string>& items) {
  finishQueuedWrites();
  runtime::CriticalSectionGuard guard(lock_);
  return storeListLocked(section, name, items);
}

std::vector<std::string> IniManager::sectors() const {
  finishQueuedWrites();
  runtime::CriticalSectionGuard guard(lock_);
  return sectors_;
}

bool IniManager::kill() {
  finishQueuedWrites();
  runtime::CriticalSectionGuard guard(lock_);
  if (!initialised_) return true;
  // The sector list is stored before initialised_ is cleared, since storeListLocked writes nothing
  // for an uninitialised manager.
  const bool written = storeListLocked(kSectorsSection, kSectorList, sectors_);
  initialised_ = false;
  fileName_.clear();
  sectors_.clear();
  sectorKeys_.clear();
  return written;
}

std::string IniManager::fetchLocked(std::string_view section, std::string_view entry,
                                    std::string_view defaultValue) const {
  // While uninitialised, GETINI is never called, so nothing is read from a default profile.
  if (!initialised_) return std::string(defaultValue);
  return runtime::GETINI(section, entry, defaultValue, fileName_);
}

bool IniManager::updateLocked(std::string_view section, std::string_view entry,
                              std::string_view value) {
  // The section is remembered only after PUTINI succeeds, so a failed write adds nothing to the
  // known sections.
  if (!initialised_ || !runtime::PUTINI(section, entry, value, fileName_)) return false;
  rememberSection(section);
  return true;
}

std::vector<std::string> IniManager::fetchListLocked(std::string_view section,
                                                     std::string_view name) const {
  std::vector<std::string> items;
  const int count = wholeNumber(fetchLocked(section, countEntry(name), {})).value_or(0);
  if (count <= 0) return items;
  // The count comes from the file: the list has no more items than its section has entries.
  const auto held = static_cast<int>(
      std::min<std::size_t>(runtime::iniEntries(section, fileName_).size(), INT_MAX));
  for (int number = 1; number <= std::min(count, held); ++number) {
    items.push_back(fetchLocked(section, itemEntry(name, static_cast<std::size_t>(number)), {}));
  }
  return items;
}

bool IniManager::storeListLocked(std::string_view section, std::string_view name,
                                 const std::vector<std::string>& items) {
  if (!initialised_) return false;
  const int before = wholeNumber(fetchLocked(section, countEntry(name), {})).value_or(0);
  // An unchanged list is not written again: each item written reads and replaces the file.
  if (std::cmp_equal(before, items.size()) && fetchListLocked(section, name) == items) return true;
  // The count is written before the items, so a failure part-way leaves a count that names items
  // not yet rewritten.
  if (!updateLocked(section, countEntry(name), runtime::longToText(std::ssize(items)))) {
    return false;
  }
  for (std::size_t number = 1; number <= items.size(); ++number) {
    if (!updateLocked(section, itemEntry(name, number), items[number - 1])) return false;
  }
  // Items of a longer list that was stored before; only entries the file holds are looked at,
  // whatever count it gave.
  for (const std::string& entry : runtime::iniEntries(section, fileName_)) {
    if (!itemBeyond(entry, name, items.size())) continue;
    // PUTINI is called directly with no value to remove the entry; the count's write already
    // remembered the section.
    if (!runtime::PUTINI(section, entry, std::nullopt, fileName_)) return false;
  }
  return true;
}

void IniManager::rememberSection(std::string_view section) {
  // Sectors itself is never listed, so kill does not store it in its own list.
  if (runtime::equalTextNoCase(section, kSectorsSection)) return;
  // A set of the names as equalTextNoCase compares them keeps a file of many sections linear.
  if (sectorKeys_.insert(runtime::UPPER(runtime::CLIP(section))).second) {
    sectors_.emplace_back(section);
  }
}

}  // namespace classlib
