/*
 * Builds the whole sorted list at construction: the primary's record buffer is saved, every record
 * the view passes is read in identity-key order into the index, then the buffer is restored and
 * the index sorted.
 */
#include "classlib/whole_sort_entries.h"

#include <string>

#include "classlib/record_snapshot.h"
#include "classlib/sort_images.h"
#include "classlib/view_manager.h"
#include "platform/files/view_driver.h"
#include "platform/runtime/error_state.h"
#include "platform/window/dialogs.h"

namespace classlib {

WholeSortEntries::WholeSortEntries(ViewManager& view, int identity, const SortImages& images) {
  files::FileDeclaration& file = view.view()->primary();
  RecordSnapshot saved;
  saved.take(file);
  view.setOrder(identity);
  std::size_t read = 0;
  std::string image;
  std::string identityBytes;
  // A failed reset's error code ends the loop before any record is read.
  for (int code = view.reset() == 0 ? view.next() : runtime::ERRORCODE(); code == 0;
       code = view.next()) {
    images.makeEntry(file.record().data(), image, identityBytes);
    index_.add(image, identityBytes);
    if (++read % kRecordsBetweenDraws == 0) window::PendingEvents();
  }
  saved.restore(file);
  index_.sort();
  runtime::clearError();
}

}  // namespace classlib
