// The entries of a sorted browse order, one a record in the order of their images (SortImages):
// all of them (WholeSortEntries), or those around the places read so far (KeySortEntries).
// The entries held are numbered first() to end() - 1; holding more keeps their numbers.
#pragma once

#include <cstddef>
#include <string_view>

namespace classlib {

// How many records a long pass reads between two looks at the windows.
inline constexpr std::size_t kRecordsBetweenDraws = 1000;

class SortedEntries {
 public:
  virtual ~SortedEntries() = default;

  virtual std::ptrdiff_t first() const = 0;
  virtual std::ptrdiff_t end() const = 0;
  virtual std::string_view image(std::ptrdiff_t i) const = 0;
  virtual std::string_view identity(std::ptrdiff_t i) const = 0;
  // Holds the entries that come right after end() (forward) or before first(). False when
  // there are none.
  virtual bool extend(bool forward) = 0;
  // Holds the first entries of the order (forward) or its last ones; answers first(), or end().
  virtual std::ptrdiff_t edge(bool forward) = 0;
  // The number of the first entry whose image is not before `image` (a whole image, or that
  // of the sort fields alone: the entries that begin with it are not before it), holding the
  // entries around it; end() when it follows every entry held. `values` is a record whose sort
  // fields have the values `image` was made of. The entries held before may be let go.
  virtual std::ptrdiff_t lowerBound(std::string_view image, const std::byte* values) = 0;
  // A number of records, up to `limit`, that surely come before the record in the file's
  // buffer, told without reading records: those whose sort fields come before its values
  // (equal ones are not counted). -1 when it cannot tell.
  virtual long long countBefore(long long limit) = 0;
};

}  // namespace classlib
