// The entries of a sorted browse order read through a key of the file whose components are
// the sort fields, ordered as they are and by the same letter-case rule (forwards, or
// backwards when every sort field goes the other way round), and that holds every record.
// The key gives the records in the order of their sort fields, those with the same values in
// the order of their record numbers: the entries are read a run of equal values at a time and
// each run is sorted by its records' unique key, so that the order is the one a whole sort
// makes (WholeSortEntries). Only the entries around the places the list reads are held: at
// least kChunk records' at a time, whole runs, so a file of up to kChunk records is held
// whole at its first read. A record changed after its entry was read stays at its entry's
// place; one changed before is read where it then stands.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "classlib/sorted_entries.h"

namespace files {
class FileDeclaration;
}

namespace classlib {

class SortImages;
class ViewManager;

class KeySortEntries final : public SortedEntries {
 public:
  // The records read at least at a time: about a list's page, so that a sort shows its page
  // after reading little more than that page.
  static constexpr std::size_t kChunk = 16;

  // Over `view` (attached, open) in the order of key `key` (1-based) of its file, backwards
  // when `backwards`, making each record's entry with `images`. Reads nothing yet.
  KeySortEntries(ViewManager& view, int key, bool backwards, const SortImages& images);

  std::ptrdiff_t first() const override { return first_; }
  std::ptrdiff_t end() const override { return first_ + static_cast<std::ptrdiff_t>(held_.size()); }
  std::string_view image(std::ptrdiff_t i) const override { return at(i).image; }
  std::string_view identity(std::ptrdiff_t i) const override { return at(i).identity; }
  bool extend(bool forward) override;
  std::ptrdiff_t edge(bool forward) override;
  std::ptrdiff_t lowerBound(std::string_view image, const std::byte* values) override;
  long long countBefore(long long limit) override;

 private:
  struct Entry {
    std::string image;
    std::string identity;
  };
  // What one reading gave: entries in the order read, the record read last, whether the
  // reading came to the end of the view.
  struct Reading {
    std::vector<Entry> entries;
    std::vector<std::byte> last;
    bool ended = true;
  };

  const Entry& at(std::ptrdiff_t i) const { return held_[static_cast<std::size_t>(i - first_)]; }
  // Reads in the order's direction (forward, or back) whole runs of at least kChunk records:
  // from the values of the sort fields in `from`, or from the view's end when it is null,
  // passing over the records whose sort image is `skip` (held already).
  Reading read(bool forward, const std::byte* from, const std::string& skip);
  // Holds the entries of `reading` after the others (forward) or before them.
  void hold(bool forward, Reading reading);
  // Lets every entry go; the next reading forward starts at the sort fields in `values`.
  void restartAt(const std::byte* values);
  std::string sortImage(const std::byte* record) const;

  ViewManager& view_;
  files::FileDeclaration& file_;
  int key_;
  bool backwards_;
  const SortImages& images_;
  std::deque<Entry> held_;
  std::ptrdiff_t first_ = 0;
  bool holdsFirst_ = false;  // no entry comes before those held
  bool holdsLast_ = false;   // no entry comes after them
  // Where a reading before (after) those held starts: a record with the sort values of the
  // first (last) one held, and its sort image, whose records are passed over.
  std::vector<std::byte> frontValues_;
  std::string frontSkip_;
  std::vector<std::byte> backValues_;
  std::string backSkip_;
  bool started_ = false;  // whether the anchors above were set
};

}  // namespace classlib
