// How a sorted browse order makes the images of a record, for the entries that hold its places.
#pragma once

#include <cstddef>
#include <string>

namespace classlib {

class SortImages {
 public:
  virtual ~SortImages() = default;
  // Appends to `image` the key image of the sort fields of `record`: descending ones
  // inverted, texts folded.
  virtual void appendSortImage(std::string& image, const std::byte* record) const = 0;
  // Sets `image` to the image of the sort fields and then the unique key of `record`, whose
  // byte order is the order of the records, and `identity` to the bytes of its unique key the
  // entry keeps beside the image (empty when the image holds them).
  virtual void makeEntry(const std::byte* record, std::string& image,
                         std::string& identity) const = 0;
};

}  // namespace classlib
