// The entries of a sorted browse order made in one pass over the whole view, in the order of
// the file's unique key (letting the windows draw meanwhile), then sorted (SortIndex). The
// places a list shows stay where the pass put them, however the records change after it.
#pragma once

#include "classlib/sort_index.h"
#include "classlib/sorted_entries.h"

namespace classlib {

class SortImages;
class ViewManager;

class WholeSortEntries final : public SortedEntries {
 public:
  // Reads every record `view` (attached, open) passes, in the order of its file's unique key
  // `identity` (1-based), making each one's entry with `images`.
  WholeSortEntries(ViewManager& view, int identity, const SortImages& images);

  std::ptrdiff_t first() const override { return 0; }
  std::ptrdiff_t end() const override { return static_cast<std::ptrdiff_t>(index_.size()); }
  std::string_view image(std::ptrdiff_t i) const override {
    return index_.image(static_cast<std::size_t>(i));
  }
  std::string_view identity(std::ptrdiff_t i) const override {
    return index_.identity(static_cast<std::size_t>(i));
  }
  bool extend(bool) override { return false; }
  std::ptrdiff_t edge(bool forward) override { return forward ? first() : end(); }
  std::ptrdiff_t lowerBound(std::string_view image, const std::byte*) override {
    return static_cast<std::ptrdiff_t>(index_.lowerBound(image));
  }
  // Entries may stand for records deleted since they were made: they are read to be counted.
  long long countBefore(long long) override { return -1; }

 private:
  SortIndex index_;
};

}  // namespace classlib
